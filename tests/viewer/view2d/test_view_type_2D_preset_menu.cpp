// The preset menu rows shared by the IMAGE menu and the preset widgets:
// blocks per set combination, labels, ids in both sets, the enabled and
// checked states against a container, applying, the editor and Memorize.

#include "viewer/view2d/view_type_2D_preset_menu.h"

#include "core/managers/node_manager.h"
#include "view_menu_test_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace vemi::view_menu_testing;

// The IMAGE menu's window-level layout and a widget's colour LUT layout.
preset_menu_layout menu_wl_layout()
{
    // Every id and text field is filled in here so the expected dumps below can be read straight
    // against it; widget_cl_layout starts from this layout and overrides only what differs.
    preset_menu_layout l;
    l.kind = L"WL";
    l.id_prefix = L"IMAGE|WINDOW_LEVELS|";
    l.reset_id = L"RESET_WL";
    l.site_heading_id = L"FROM_CONNECTION";
    // memorize and manually turn on the CEDITOR/UEDITOR rows and the MANUALLY row seen in the
    // IMAGE menu dumps; the widget layout sets both to false, and its dump has none of those rows
    // and no third separator.
    l.memorize = true;
    l.manually = true;
    // With this flag the reset row is never checked. In the enabled/checked cases, the flagged
    // case gives reset 10 where the otherwise equal unflagged case gives 11.
    l.reset_never_checked = true;
    l.reset_text = L"Original";
    l.presets_text = L"Presets";
    l.personal_text = L"Personal";
    l.local_text = L"Local";
    l.memorize_text = L"Memorize";
    l.manually_text = L"Set Manually";
    l.editor_text = L"Editor...";
    return l;
}

preset_menu_layout widget_cl_layout()
{
    // Copying the menu layout keeps every text field, so only ids, flags and the reset label
    // change for the widget.
    auto l = menu_wl_layout();
    l.kind = L"CL";
    // An empty prefix yields the widget's bare ids, such as RESET_CL and CPRESET|S1. The classify
    // and fill tests look those ids up directly.
    l.id_prefix.clear();
    l.reset_id = L"RESET_CL";
    l.site_heading_id = L"FROM_SITE";
    l.memorize = false;
    l.manually = false;
    l.reset_never_checked = false;
    // With this flag the reset row is checked only while the container has an image box. The case
    // without one shows reset as 10 (enabled, unchecked) instead of 11.
    l.reset_check_needs_image_box = true;
    l.reset_text = L"None";
    return l;
}

// Flattens the entries to one line each so a whole menu compares as a single string. The line
// holds the id and the quoted text, then "sep" for separator entries, then the shortcut as
// key+modifiers when a key is set.
std::wstring dump(const std::vector<preset_menu_entry>& entries)
{
    std::wostringstream out;
    for (const auto& e : entries) {
        out << e.id << L" '" << e.text << L"'";
        // Kind 1 marks a separator. fill_preset_menu passes this kind on, and the item it makes
        // for SEPARATOR1 reports is_separator.
        if (e.kind() == 1)
            out << L" sep";
        // A key of -1 means no shortcut. Only S1 carries one, 112 with modifiers 2, so it is the
        // only line with a key suffix.
        if (e.key != -1)
            out << L" key " << e.key << L"+" << int(e.modifiers);
        out << L"\n";
    }
    return out.str();
}

// Chooses which preference sets make_sets builds. user_is_default only takes effect when user is
// also true.
struct sets_setup
{
    bool user = true;
    bool user_is_default = false;
    bool site = true;
};

// Site presets "S1" (active, key 112+2), "S2" (inactive), "BOTH"; user
// presets "U1" and "BOTH"; all of kind `kind`.
preset_menu_sets make_sets(const sets_setup& s, const std::wstring& kind)
{
    preset_menu_sets sets;
    if (s.user) {
        sets.user = db::preference_set_base<wchar_t>::create();
        sets.user->groups[kind] = {make_preset(kind, L"U1", L"Mine"), make_preset(kind, L"BOTH", L"Both (user)")};
        // A preset of the other kind is added to the user set so each dump also shows that only
        // the requested kind's group is listed.
        sets.user->groups[kind == L"WL" ? L"CL" : L"WL"] = {make_preset(kind == L"WL" ? L"CL" : L"WL", L"X", L"X")};
    }
    if (s.site) {
        sets.site = db::preference_set_base<wchar_t>::create();
        auto first = make_preset(kind, L"S1", L"Lung");
        first->shortcut_key = 112;
        first->shortcut_modifiers = 2;
        // S2 gets a trailing 0 and never shows in any dump, and finding it by id returns nothing,
        // so it acts as an inactive preset.
        sets.site->groups[kind] = {first, make_preset(kind, L"S2", L"Off", 0),
                                   make_preset(kind, L"BOTH", L"Both (site)")};
    }
    sets.user_is_default = s.user && s.user_is_default;
    // The origin becomes the text in the site heading and in the site Memorize row, for example
    // "Presets - Room (Hospital)". A default user set switches it to "Local".
    sets.origin = sets.user_is_default ? L"Local" : L"Room (Hospital)";
    return sets;
}

TEST(preset_menu, blocks_per_set_combination)
{
    struct block_case
    {
        const char* what;
        sets_setup s;
        const wchar_t* expected;
    };
    // Headings and the four-space indent appear only when a site set exists; a lone default user
    // set lists its presets flat. Site rows use CPRESET and the site heading id, user rows use
    // UPRESET and FROM_USER. SEPARATOR2 and the Memorize rows need a set.
    const block_case cases[] = {
        {"site and personal user set", {true, false, true},
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|FROM_CONNECTION 'Presets - Room (Hospital)'\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|S1 '    Lung' key 112+2\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|BOTH '    Both (site)'\n"
         L"IMAGE|WINDOW_LEVELS|FROM_USER 'Presets - Personal'\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|U1 '    Mine'\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH '    Both (user)'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR2 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|CEDITOR 'Memorize - Room (Hospital)'\n"
         L"IMAGE|WINDOW_LEVELS|UEDITOR 'Memorize - Personal'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually'\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...'\n"},
        {"default user set alone: no headings, no indent", {true, true, false},
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|U1 'Mine'\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH 'Both (user)'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR2 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|UEDITOR 'Memorize - Personal'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually'\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...'\n"},
        {"default user set and a site set (a first run): each heading names its own set", {true, true, true},
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|FROM_CONNECTION 'Presets - Local'\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|S1 '    Lung' key 112+2\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|BOTH '    Both (site)'\n"
         L"IMAGE|WINDOW_LEVELS|FROM_USER 'Presets - Personal'\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|U1 '    Mine'\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH '    Both (user)'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR2 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|CEDITOR 'Memorize - Local'\n"
         L"IMAGE|WINDOW_LEVELS|UEDITOR 'Memorize - Personal'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually'\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...'\n"},
        {"no sets: no presets, no second separator, no Memorize", {false, false, false},
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original'\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' sep\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually'\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE tags any mismatch with the case description. A fresh layout and fresh sets
        // are built for each case.
        EXPECT_EQ(dump(build_preset_menu_entries(menu_wl_layout(), make_sets(c.s, L"WL"))), c.expected);
    }
}

TEST(preset_menu, widget_rows_without_memorize_and_manually)
{
    // Same sets as the first IMAGE case, but without prefix, Memorize, Manually or the third
    // separator. SEPARATOR2 leads straight into the editor row.
    EXPECT_EQ(dump(build_preset_menu_entries(widget_cl_layout(), make_sets({true, false, true}, L"CL"))),
              L"RESET_CL 'None'\n"
              L"SEPARATOR1 '' sep\n"
              L"FROM_SITE 'Presets - Room (Hospital)'\n"
              L"CPRESET|S1 '    Lung' key 112+2\n"
              L"CPRESET|BOTH '    Both (site)'\n"
              L"FROM_USER 'Presets - Personal'\n"
              L"UPRESET|U1 '    Mine'\n"
              L"UPRESET|BOTH '    Both (user)'\n"
              L"SEPARATOR2 '' sep\n"
              L"EDITOR 'Editor...'\n");
    // A set without presets of the kind still shows its heading, but no
    // second separator follows.
    auto sets = make_sets({true, false, false}, L"CL");
    // Removing the CL group leaves the user set with no presets of the requested kind. Only its
    // FROM_USER heading remains, followed directly by EDITOR.
    sets.user->groups.erase(L"CL");
    EXPECT_EQ(dump(build_preset_menu_entries(widget_cl_layout(), sets)),
              L"RESET_CL 'None'\nSEPARATOR1 '' sep\nFROM_USER 'Presets - Personal'\nEDITOR 'Editor...'\n");
}

TEST(preset_menu, one_id_in_both_sets_finds_each_sets_own_preset)
{
    const auto layout = menu_wl_layout();
    const auto sets = make_sets({true, false, true}, L"WL");
    struct find_case
    {
        const wchar_t* id;
        // An empty name means find_preset_by_menu_id must return null for that id.
        const wchar_t* name; // "" none
        preset_menu_row row;
        bool known;
    };
    // BOT and BOTHX are still classified as site preset rows but find nothing, so a preset is
    // matched on its whole id, not on a prefix. A different prefix (COLOR_LUT) or an unknown
    // suffix (OTHER) is not classified at all. One id, BOTH, resolves per set through CPRESET or
    // UPRESET.
    const find_case cases[] = {
        {L"IMAGE|WINDOW_LEVELS|CPRESET|BOTH", L"Both (site)", preset_menu_row::site_preset, true},
        {L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH", L"Both (user)", preset_menu_row::user_preset, true},
        {L"IMAGE|WINDOW_LEVELS|CPRESET|S1", L"Lung", preset_menu_row::site_preset, true},
        {L"IMAGE|WINDOW_LEVELS|CPRESET|S2", L"", preset_menu_row::site_preset, true}, // inactive
        {L"IMAGE|WINDOW_LEVELS|UPRESET|S1", L"", preset_menu_row::user_preset, true}, // not in the user set
        {L"IMAGE|WINDOW_LEVELS|CPRESET|BOT", L"", preset_menu_row::site_preset, true},
        {L"IMAGE|WINDOW_LEVELS|CPRESET|BOTHX", L"", preset_menu_row::site_preset, true},
        {L"IMAGE|COLOR_LUT|CPRESET|S1", L"", preset_menu_row::site_preset, false},
        {L"IMAGE|WINDOW_LEVELS|RESET_WL", L"", preset_menu_row::reset, true},
        {L"IMAGE|WINDOW_LEVELS|FROM_CONNECTION", L"", preset_menu_row::site_heading, true},
        {L"IMAGE|WINDOW_LEVELS|FROM_USER", L"", preset_menu_row::user_heading, true},
        {L"IMAGE|WINDOW_LEVELS|CEDITOR", L"", preset_menu_row::site_memorize, true},
        {L"IMAGE|WINDOW_LEVELS|UEDITOR", L"", preset_menu_row::user_memorize, true},
        {L"IMAGE|WINDOW_LEVELS|MANUALLY", L"", preset_menu_row::manually, true},
        {L"IMAGE|WINDOW_LEVELS|EDITOR", L"", preset_menu_row::editor, true},
        {L"IMAGE|WINDOW_LEVELS|SEPARATOR2", L"", preset_menu_row::separator, true},
        {L"IMAGE|WINDOW_LEVELS|OTHER", L"", preset_menu_row::separator, false},
    };
    for (const auto& c : cases) {
        // Narrows the wide id one character at a time for the trace message. That is enough for
        // these ASCII ids.
        SCOPED_TRACE(::testing::Message() << std::string(c.id, c.id + std::wcslen(c.id)));
        // The row is seeded so that it is defined even when classify rejects the id. Only known
        // ids have their row compared below.
        preset_menu_row row = preset_menu_row::editor;
        preset_item_ptr preset;
        ASSERT_EQ(classify_preset_menu_id(layout, sets, c.id, row, preset), c.known);
        const auto found = find_preset_by_menu_id(layout, sets, c.id);
        // classify's preset output and find_preset_by_menu_id must agree, including on null.
        EXPECT_EQ(found, preset);
        EXPECT_EQ(found ? found->name : L"", c.name);
        if (c.known) {
            EXPECT_EQ(row, c.row);
        }
    }
    // The widget's bare ids: "MANUALLY" is no row of the colour LUT layout.
    preset_menu_row row;
    preset_item_ptr preset;
    // Because manually is false in the widget layout, its bare MANUALLY id is rejected. FROM_SITE
    // is accepted because it is that layout's site heading id.
    EXPECT_FALSE(classify_preset_menu_id(widget_cl_layout(), sets, L"MANUALLY", row, preset));
    EXPECT_TRUE(classify_preset_menu_id(widget_cl_layout(), sets, L"FROM_SITE", row, preset));
    EXPECT_EQ(row, preset_menu_row::site_heading);
}

TEST(preset_menu, enabled_and_checked_against_the_container)
{
    const auto lung = make_preset(L"CL", L"S1", L"Lung");
    const auto mine = make_preset(L"CL", L"U1", L"Mine");
    struct look_case
    {
        const char* what;
        bool container;
        const wchar_t* supported;
        std::shared_ptr<db::preference_item_base<wchar_t>> common;
        int mixed;
        bool image_box;
        // reset, heading, lung, mine, gone preset, memorize, manually, editor: enabled and checked
        const wchar_t* expected;
        bool never_check_reset = false;
    };
    const look_case cases[] = {
        {"no container: only the editor", false, L"", nullptr, 0, false, L"00 00 00 00 00 00 00 10"},
        {"kind not supported", true, L"WL", nullptr, 0, true, L"00 00 00 00 00 10 10 10"},
        {"no common preset: reset checked", true, L"CL", nullptr, 0, true, L"11 00 10 10 00 10 10 10"},
        {"reset needs an image box in the widget", true, L"CL", nullptr, 0, false, L"10 00 10 10 00 00 00 10"},
        {"mixed presets: nothing checked", true, L"CL", nullptr, 1, true, L"10 00 10 10 00 10 10 10"},
        {"common preset checked", true, L"CL", lung, 0, true, L"10 00 11 10 00 10 10 10"},
        {"never checked reset (window levels)", true, L"CL", nullptr, 0, true, L"10 00 10 10 00 10 10 10", true},
    };
    // The fifth entry is a site preset row with a null preset. It stands for a preset that no
    // longer exists, and it stays 00 in every case.
    const preset_menu_row rows[] = {preset_menu_row::reset,         preset_menu_row::site_heading,
                                    preset_menu_row::site_preset,   preset_menu_row::user_preset,
                                    preset_menu_row::site_preset,   preset_menu_row::site_memorize,
                                    preset_menu_row::manually,      preset_menu_row::editor};
    // The presets line up with rows by index: lung goes with the site preset row, mine with the
    // user preset row, and the other rows get null.
    const preset_item_ptr presets[] = {nullptr, nullptr, lung, mine, nullptr, nullptr, nullptr, nullptr};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_app();
        // The container stays null for the first case. read_preset_menu_state accepts that, and
        // only the editor is then enabled.
        std::shared_ptr<menu_container> container;
        if (c.container) {
            container = std::make_shared<menu_container>(app);
            container->supported = c.supported;
            container->common = c.common;
            container->mixed = c.mixed;
            if (c.image_box) {
                // The image box affects only the image-box case. has_image_box is set together
                // with the renderer.
                container->image_box = std::make_shared<graphics::renderer>(app);
                container->has_image_box = 1;
            }
        }
        auto layout = widget_cl_layout();
        // Overriding only this flag lets the last case differ from the "no common preset" case in
        // just one setting.
        layout.reset_never_checked = c.never_check_reset;
        const auto state = read_preset_menu_state(container, L"CL");
        std::wstring got;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const auto look = preset_menu_entry_look(layout, rows[i], presets[i], state);
            if (i)
                got += L' ';
            got += look.enabled ? L'1' : L'0';
            got += look.checked ? L'1' : L'0';
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(preset_menu, apply_editor_and_memorize)
{
    auto app = make_app();
    auto window = std::make_shared<recording_preference_wnd>(app);
    app->preference_window = window;
    auto container = std::make_shared<menu_container>(app);

    // Each accepted call is recorded as "apply", the kind, then the preset's name or "none" for a
    // null preset. The CL preset offered for WL and the call without a container add nothing, so
    // exactly two calls are recorded.
    apply_preset(container, L"OT", make_preset(L"OT", L"O1", L"Ramp"));
    apply_preset(container, L"CF", nullptr);
    apply_preset(container, L"WL", make_preset(L"CL", L"C1", L"Hot")); // wrong kind: refused
    apply_preset(nullptr, L"WL", nullptr);
    EXPECT_EQ(container->calls, (std::vector<std::wstring>{L"apply OT Ramp 111", L"apply CF none 111"}));

    const wchar_t* const kinds[] = {L"WL", L"CL", L"OT", L"CF", L"HP"};
    // Five kinds are opened but four requests arrive. Given the indices checked below, WL, CL, OT
    // and CF each open a page, and HP opens none.
    for (const auto* kind : kinds)
        open_preset_editor(*app, kind);
    ASSERT_EQ(window->requests.size(), 4u);
    EXPECT_EQ(window->requests[1].page_name, L"COLOR LUTS");
    EXPECT_EQ(window->requests[3].page_name, L"CONVOLUTION FILTERS");
    EXPECT_EQ(window->requests[3].first, -1);
    EXPECT_EQ(window->requests[3].second, -1);
    EXPECT_EQ(window->requests[3].third, 0);

    // Memorize: the images' common window, else 50 / 200.
    window->requests.clear();
    // same_window set with center 40 and width 400 is expected to yield those exact values, and
    // the 4 passed in comes back as the request's second field.
    container->same_window = 1;
    container->center = 40.0;
    container->width = 400.0;
    memorize_window_level(*app, container, 4);
    container->same_window = 0;
    // Only one of the three calls from here on produces a request, the 50/200 fallback with second
    // 0. That holds whether makes_window_levels is on or off.
    memorize_window_level(*app, container, 0);
    memorize_window_level(*app, nullptr, 0);
    app->makes_window_levels = false;
    memorize_window_level(*app, container, 0);
    ASSERT_EQ(window->requests.size(), 2u);
    const double expected[2][2] = {{40.0, 400.0}, {50.0, 200.0}};
    const int second[2] = {4, 0};
    for (int i = 0; i < 2; ++i) {
        const auto& r = window->requests[i];
        EXPECT_EQ(r.page_name, L"WINDOW LEVELS");
        EXPECT_EQ(r.first, 1);
        EXPECT_EQ(r.second, second[i]);
        EXPECT_EQ(r.third, 1);
        // The request's first_reference carries the window level that was made. Casting it back
        // lets its center and width be checked.
        const auto made = std::static_pointer_cast<db::window_level_base<wchar_t>>(r.first_reference);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->get_center(), expected[i][0]);
        EXPECT_EQ(made->get_width(), expected[i][1]);
    }
}

TEST(preset_menu, sets_and_origin_label_from_the_application)
{
    auto app = make_app();
    // With no current session the origin falls back to the label passed in.
    EXPECT_EQ(read_preset_menu_sets(*app, L"Local").origin, L"Local"); // no session
    app->user_set = db::preference_set_base<wchar_t>::create();
    app->site_set = db::preference_set_base<wchar_t>::create();
    app->nodes = std::make_shared<onode_manager>(app);
    auto hospital = std::make_shared<session_node>(app, L"Hospital");
    auto room = std::make_shared<session_node>(app, L"Room", std::make_shared<test_session>());
    // The session node is placed under a parent named Hospital. The origin then reads "Room
    // (Hospital)": the node's name, with its parent's name in parentheses.
    ASSERT_TRUE(hospital->set_parent(app->nodes->get_root(), 0));
    ASSERT_TRUE(room->set_parent(hospital, 0));
    app->current_session = room->own_session;
    auto sets = read_preset_menu_sets(*app, L"Local");
    EXPECT_EQ(sets.user, app->user_set);
    EXPECT_EQ(sets.site, app->site_set);
    EXPECT_FALSE(sets.user_is_default);
    EXPECT_EQ(sets.origin, L"Room (Hospital)");
    // Detaching the node leaves the session held by no node, so the origin falls back to "Local"
    // again.
    ASSERT_TRUE(room->set_parent(nullptr, 0));
    EXPECT_EQ(read_preset_menu_sets(*app, L"Local").origin, L"Local"); // detached: no node holds the session
    // Once the default set is the user set, user_is_default turns true.
    app->default_set = app->user_set;
    sets = read_preset_menu_sets(*app, L"Local");
    EXPECT_TRUE(sets.user_is_default);
    EXPECT_EQ(sets.origin, L"Local");
}

TEST(preset_menu, fill_makes_items_with_preset_shortcuts)
{
    auto app = make_app();
    auto m = app->create_menu(L"P", L"p");
    const auto entries = build_preset_menu_entries(widget_cl_layout(), make_sets({true, false, true}, L"CL"));
    // The callback gets each entry's id, text and kind, and must return the item it created. Here
    // it also appends the item, so the menu's count can be compared with the entry count.
    fill_preset_menu(entries, [&](const std::wstring& id, const std::wstring& text, int kind) {
        auto item = app->create_menu_item(id, text, 0, kind, nullptr);
        m->append_item(item);
        return item;
    });
    ASSERT_EQ(m->get_item_count(), int(entries.size()));
    EXPECT_EQ(m->find_item(L"SEPARATOR1")->is_separator(), 1);
    std::uint8_t modifiers = 0;
    // S1's key 112 and modifiers 2 are carried from the preset onto its item. The reset item
    // reports -1, and accepts a null modifiers pointer.
    EXPECT_EQ(m->find_item(L"CPRESET|S1")->get_shortcut(&modifiers), 112);
    EXPECT_EQ(modifiers, 2);
    EXPECT_EQ(m->find_item(L"RESET_CL")->get_shortcut(nullptr), -1);
}

} // namespace
