// The shortcuts editor's logic over a small "PS_SHORTCUTS" set: which rows
// it lists once the names come from the default set, which rows it marks as
// colliding, what each choice writes, when it announces, and the bytes the
// edited set saves.
#include "core/text/key_names.h"
#include "core/values/property_base.h"
#include "db/byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "editor_fixture.h"
#include "preferences/property_sets/property_set_factories.h"
#include "preferences/property_sets/shortcut_wnd.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace vemi::testing {
namespace {

using set_ptr = std::shared_ptr<db::property_set_base<wchar_t>>;

// A shortcut of the fixture: category, identifier, display name and keys.
struct shortcut_spec
{
    // Must name one of the three groups that shortcut_set creates, because the looked-up group is
    // used at once without a check.
    const wchar_t* category;
    const wchar_t* id;
    // Becomes the shortcut's id field, which is the display name the editor shows; an empty name
    // stands for a shortcut as read from a file, whose name the editor takes from the default set.
    const wchar_t* name;
    // Written into the shortcut as it is; the tests compare it back through stored() and never
    // decode its bits.
    std::uint8_t modifiers;
    // A key code, or -1 for no key; the empty key choice also stores -1.
    std::int32_t key;
    // Button mask: 1 is shown as "Left button" and 2 as "Right button", and the choice "Left and
    // Right buttons" (index 4) stores 3.
    std::uint8_t mouse;
};

// Categories in their order: "GENERAL" (with "MAP"), "IMGTOOL" (mouse) and
// "IMGACTION"; each map keeps insertion order.
set_ptr shortcut_set(const std::vector<shortcut_spec>& shortcuts, bool with_category_names = true)
{
    // The id "PS_SHORTCUTS" matters: create_shortcut_wnd answers a set with that id and returns
    // null for "PS_GENERAL".
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"Shortcuts");
    // The third tuple value becomes the group's "MOUSE" byte; only IMGTOOL gets 1, and a mouse
    // choice in a group with 0 leaves the buttons untouched.
    for (const auto& [id, name, mouse] : {std::tuple{L"GENERAL", L"General", 0},
                                          std::tuple{L"IMGTOOL", L"Image Tools", 1},
                                          std::tuple{L"IMGACTION", L"Image Actions", 0}}) {
        auto group = property_map_base<wchar_t>::create(id, false, -1, 0);
        // With false, NAME is empty as in a loaded file; the editor still shows "General" and the
        // other names, which it takes from the default set.
        group->set_string(L"NAME", with_category_names ? name : L"");
        group->set_uchar(L"MOUSE", std::uint8_t(mouse));
        // Only GENERAL carries "MAP", the byte store_map_flag writes; in the golden bytes it
        // follows NAME and MOUSE in GENERAL alone.
        if (std::wstring(id) == L"GENERAL")
            group->set_uchar(L"MAP", 0);
        // Groups are added in this order, and both the rows and the saved bytes follow it.
        set->add_group(group);
    }
    for (const shortcut_spec& s : shortcuts) {
        // Each spec gets a shortcut-typed entry in its category's group; entries keep spec order,
        // which becomes the row order inside a category.
        auto entry = set->find_group(s.category)->find_property(s.id, true, property_type::shortcut);
        shortcut_base<wchar_t> value;
        value.id = s.name;
        value.modifiers = s.modifiers;
        value.key = s.key;
        value.mouse_buttons = s.mouse;
        entry->set_shortcut(value);
    }
    return set;
}

// The application's default set holds "PS_SHORTCUTS" with the names.
class shortcut_application final : public editor_application
{
public:
    // The tests push a named "PS_SHORTCUTS" set into this set's "PS" group, and the editor looks
    // display names up there.
    std::shared_ptr<preference_set> get_default_preference_set() const override { return defaults; }
    std::shared_ptr<preference_set> defaults = db::preference_set_base<wchar_t>::create();
};

// Replaces each window hook of shortcut_wnd with fields and counters, so a test reads what the
// window would have shown and sets what the user would have chosen.
class shortcut_host final : public shortcut_wnd
{
public:
    using shortcut_wnd::shortcut_wnd;
    // Only counted; a mouse choice that changes nothing must still raise this by one.
    void refresh_list() override { ++refreshes; }
    // Maps the test's row index through get_row; when no entry comes back the category is cleared
    // as well, so a caller sees neither.
    void get_selected_row(entry_pointer& entry, category_pointer& category) override
    {
        entry = get_row(selected, category);
        if (!entry)
            category.reset();
    }
    void add_modifier_choice(const std::wstring& text) override { modifiers.push_back(text); }
    void add_key_choice(const std::wstring& text) override { keys.push_back(text); }
    void add_mouse_choice(const std::wstring& text) override { mice.push_back(text); }
    // Control values live in a map keyed by control id; store_map_flag reads the check box back
    // through get_control_value.
    void set_control_value(int item, int value) override { values[item] = value; }
    void set_control_text(int item, const std::wstring& text) override { texts[item] = text; }
    // A control never set reads as -1.
    int get_control_value(int item) override { return values.count(item) ? values[item] : -1; }

    // One text per listed row from the conflict column: "!" for a row that collides with another,
    // empty otherwise.
    std::vector<std::wstring> marks() const
    {
        std::vector<std::wstring> out;
        for (int r = 0; r < row_count(); ++r)
            out.push_back(get_cell_text(r, conflict_column));
        return out;
    }

    // -1 is "no row selected"; every choice made in that state writes and announces nothing.
    int selected = -1;
    int refreshes = 0;
    std::vector<std::wstring> modifiers, keys, mice;
    std::map<int, int> values;
    std::map<int, std::wstring> texts;
};

constexpr int key_a = 0x41;
constexpr int key_f2 = 0x71;

// Two GENERAL, two IMGTOOL and one IMGACTION shortcut; no pair collides, so on_init leaves all
// five rows unmarked.
const std::vector<shortcut_spec> named_shortcuts = {
    {L"GENERAL", L"QUIT", L"Quit", 2, 0x51, 0},
    {L"GENERAL", L"USER_PREF", L"User Preferences", 0, key_f2, 0},
    {L"IMGTOOL", L"WL", L"Window Level", 0, -1, 1},
    {L"IMGTOOL", L"PAN", L"Pan", 0, -1, 2},
    {L"IMGACTION", L"FLIP", L"Flip", 1, key_a, 0},
};

// Reads back what the editor wrote into the set; the error code is not checked.
shortcut_base<wchar_t> stored(const set_ptr& set, const wchar_t* category, const wchar_t* id)
{
    int error = 0;
    return set->find_group(category)->get_property(id)->get_shortcut(error);
}

} // namespace

TEST(shortcut_editor, rows_take_their_names_from_the_default_set)
{
    auto app = std::make_shared<shortcut_application>();
    // The named set becomes the default set's "PS_SHORTCUTS", the source of names for any other
    // set the editor opens.
    app->defaults->groups[L"PS"].push_back(shortcut_set(named_shortcuts));
    // As read from a file: no display names, one shortcut the defaults do
    // not know, and the default set's own keys changed.
    std::vector<shortcut_spec> loaded;
    for (shortcut_spec s : named_shortcuts) {
        s.name = L"";
        loaded.push_back(s);
    }
    // Quit's modifiers now differ from the default set's, to show that taking the name does not
    // take the default's keys.
    loaded[0].modifiers = 4;
    // OLD exists only in the loaded set, so six entries give five rows.
    loaded.push_back({L"GENERAL", L"OLD", L"", 0, key_a, 0});
    const set_ptr set = shortcut_set(loaded, false);

    // The last argument is the notify flag: with 1 each choice is announced, with 0 only written.
    shortcut_host w(app, set, 1);
    ASSERT_EQ(w.row_count(), 5) << "the unknown shortcut is not listed";
    // Column 1 holds the name, 2 the category name, 3 the modifiers, 4 the key and 5 the buttons;
    // columns 0 and 5 are empty here because nothing collides and only the image tools have
    // buttons.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"", L"Quit", L"General", L"Alt", L"Q", L""},
        {L"", L"User Preferences", L"General", L"", L"F2", L""},
        {L"", L"Window Level", L"Image Tools", L"", L"", L"Left button"},
        {L"", L"Pan", L"Image Tools", L"", L"", L"Right button"},
        {L"", L"Flip", L"Image Actions", L"Shift", L"A", L""},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(w.get_cell_text(r, c), expected[std::size_t(r)][std::size_t(c)]) << r << "," << c;
    // Constructing the window alone already writes the default names into the edited set; on_init
    // is not called.
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").id, L"Quit") << "the names are written into the edited set";
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").modifiers, 4) << "the loaded keys stay";
    // A row past the end or below zero gives empty text rather than failing.
    EXPECT_EQ(w.get_cell_text(5, 1), L"") << "out of range";
    EXPECT_EQ(w.get_cell_text(-1, 1), L"");

    // The default set's own item is listed as it is.
    shortcut_host own(app, app->defaults->find_property_set(L"PS_SHORTCUTS"), 1);
    EXPECT_EQ(own.row_count(), 5);

    // Without a set: no rows, the check box unticked.
    shortcut_host none(app, nullptr, 1);
    // on_init copes with a null set: no rows, and the "MAP" check box is set to 0.
    none.on_init();
    EXPECT_EQ(none.row_count(), 0);
    EXPECT_EQ(none.values[shortcut_wnd::map_check], 0);
}

TEST(shortcut_editor, choices_of_the_three_edited_columns)
{
    auto app = std::make_shared<shortcut_application>();
    shortcut_host w(app, shortcut_set(named_shortcuts), 1);
    // on_init fills the three choice lists through the add_*_choice hooks and writes the check box
    // label.
    w.on_init();
    EXPECT_EQ(w.modifiers, (std::vector<std::wstring>{L"", L"Alt", L"Ctrl", L"Shift", L"Alt+Ctrl", L"Ctrl+Shift",
                                                      L"Alt+Shift", L"Alt+Ctrl+Shift"}));
    EXPECT_EQ(w.mice, (std::vector<std::wstring>{L"", L"Left button", L"Right button", L"Middle button",
                                                 L"Left and Right buttons", L"Right and Middle buttons",
                                                 L"Left and Middle buttons", L"Left, Middle and Right buttons"}));
    std::vector<int> codes;
    list_shortcut_keys(codes);
    // The key list has 74 codes and the key choices one more, because index 0 is the empty choice;
    // key choice i therefore stands for code i - 1 of the list.
    ASSERT_EQ(codes.size(), 74u);
    ASSERT_EQ(w.keys.size(), 75u) << "every code of the key list has a name";
    EXPECT_EQ(w.keys[0], L"");
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(w.keys[i + 1], virtual_key_name(codes[i])) << "names in key-list order, " << i;
    EXPECT_EQ(w.texts[shortcut_wnd::map_check], L"Map the control key to the command key on Apple computers");
    // Masks 1 to 7 each have a text; 0 and anything past 7, or negative, give empty text.
    for (int f = 1; f <= 7; ++f)
        EXPECT_FALSE(w.mouse_buttons_text(f).empty()) << f;
    for (int f : {0, 8, -1, 255})
        EXPECT_EQ(w.mouse_buttons_text(f), L"") << f;
}

TEST(shortcut_editor, conflicts_over_all_pairs)
{
    struct conflict_case
    {
        const char* what;
        std::vector<shortcut_spec> shortcuts;
        std::vector<std::wstring> marks;
    };
    // Each case lists shortcuts and the expected mark per row in row order; only the third case
    // has rows that stay unmarked among marked ones (G3 with key 0x42).
    const conflict_case cases[] = {
        {"a general and an image action shortcut with the same key and modifiers",
         {{L"GENERAL", L"G", L"g", 2, key_a, 0}, {L"IMGACTION", L"X", L"x", 2, key_a, 0}},
         {L"!", L"!"}},
        {"same key, other modifiers", {{L"GENERAL", L"G", L"g", 2, key_a, 0}, {L"IMGACTION", L"X", L"x", 1, key_a, 0}},
         {L"", L""}},
        {"three with one key and two with another, interleaved",
         {{L"GENERAL", L"G1", L"g1", 0, key_a, 0},
          {L"GENERAL", L"G2", L"g2", 0, key_f2, 0},
          {L"GENERAL", L"G3", L"g3", 0, 0x42, 0},
          {L"IMGTOOL", L"T1", L"t1", 0, key_a, 4},
          {L"IMGACTION", L"X1", L"x1", 0, key_f2, 0},
          {L"IMGACTION", L"X2", L"x2", 0, key_a, 0}},
         {L"!", L"!", L"", L"!", L"!", L"!"}},
        {"two image tools with the left button and no key",
         {{L"IMGTOOL", L"T1", L"t1", 0, -1, 1}, {L"IMGTOOL", L"T2", L"t2", 0, -1, 1}},
         {L"!", L"!"}},
        {"left button with key A and without key",
         {{L"IMGTOOL", L"T1", L"t1", 0, key_a, 1}, {L"IMGTOOL", L"T2", L"t2", 0, -1, 1}},
         {L"", L""}},
        {"neither key nor buttons", {{L"IMGTOOL", L"T1", L"t1", 0, -1, 0}, {L"IMGTOOL", L"T2", L"t2", 0, -1, 0}},
         {L"", L""}},
        {"mouse buttons outside a mouse category",
         {{L"GENERAL", L"G", L"g", 0, -1, 1}, {L"IMGACTION", L"X", L"x", 0, -1, 1}},
         {L"", L""}},
    };
    auto app = std::make_shared<shortcut_application>();
    for (const conflict_case& c : cases) {
        // A new window per case, so marks from one case never carry into the next.
        shortcut_host w(app, shortcut_set(c.shortcuts), 1);
        w.on_init();
        EXPECT_EQ(w.marks(), c.marks) << c.what;
    }
}

TEST(shortcut_editor, each_choice_writes_refreshes_and_announces)
{
    auto app = std::make_shared<shortcut_application>();
    const set_ptr set = shortcut_set(named_shortcuts);
    shortcut_host w(app, set, 1);
    w.on_init();
    ASSERT_EQ(w.marks(), (std::vector<std::wstring>(5, L"")));
    // The announcement's arguments arrive as integers: a is the set as an item_base pointer, b the
    // group of the edited row, so both are compared as addresses.
    const auto general = reinterpret_cast<std::intptr_t>(set->find_group(L"GENERAL").get());
    const auto image_action = reinterpret_cast<std::intptr_t>(set->find_group(L"IMGACTION").get());
    const auto set_address =
        reinterpret_cast<std::intptr_t>(static_cast<const db::item_base<wchar_t>*>(set.get()));

    // Nothing without a selected row.
    w.set_row_key(1);
    EXPECT_TRUE(app->events.empty());

    // Flip takes Quit's key and modifiers: both marked, one 102 each.
    w.selected = 4;
    w.set_row_modifiers(2); // Ctrl
    // The index of "Q" in the key choices; the leading empty choice shifts it one past the key
    // list's position.
    w.set_row_key(int(std::find(w.keys.begin(), w.keys.end(), L"Q") - w.keys.begin()));
    EXPECT_EQ(stored(set, L"IMGACTION", L"FLIP").modifiers, 2);
    EXPECT_EQ(stored(set, L"IMGACTION", L"FLIP").key, 0x51);
    // Quit (row 0) and Flip (row 4) now share key and modifiers across two categories, so both
    // rows are marked.
    EXPECT_EQ(w.marks(), (std::vector<std::wstring>{L"!", L"", L"", L"", L"!"}));
    // Two choices were made, so two announcements, both for Flip's group.
    ASSERT_EQ(app->events.size(), 2u);
    for (const auto& e : app->events) {
        EXPECT_EQ(e.id, 102);
        EXPECT_EQ(e.a, set_address);
        EXPECT_EQ(e.b, image_action);
    }

    // Changing Quit removes both marks; the empty choices store -1 and 0.
    w.selected = 0;
    // Index 0 is the empty key choice and stores -1; Quit and Flip no longer match, so both marks
    // go.
    w.set_row_key(0);
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").key, -1);
    EXPECT_EQ(w.marks(), (std::vector<std::wstring>(5, L"")));
    w.set_row_modifiers(0);
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").modifiers, 0);
    // b is now the GENERAL group, the category of the row being edited.
    EXPECT_EQ(app->events.back().b, general);
    w.set_row_modifiers(8);
    // 99 is past the 75 key choices; the test expects no key (-1) rather than a failure.
    w.set_row_key(99);
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").key, -1) << "a key index past the list stores none";

    // A mouse choice for a category without "MOUSE" 1 changes nothing but
    // still refreshes and announces.
    const std::size_t sent = app->events.size();
    const int refreshed = w.refreshes;
    // Quit's group has "MOUSE" 0, so the buttons stay 0.
    w.set_row_mouse(1);
    EXPECT_EQ(stored(set, L"GENERAL", L"QUIT").mouse_buttons, 0);
    EXPECT_EQ(app->events.size(), sent + 1);
    EXPECT_EQ(w.refreshes, refreshed + 1);

    // An image tool takes the buttons; the empty choice clears them.
    w.selected = 3;
    // Row 3 is Pan in IMGTOOL, whose "MOUSE" 1 lets the buttons change.
    w.set_row_mouse(4); // Left and Right
    EXPECT_EQ(stored(set, L"IMGTOOL", L"PAN").mouse_buttons, 3);
    w.set_row_mouse(0);
    EXPECT_EQ(stored(set, L"IMGTOOL", L"PAN").mouse_buttons, 0);

    // The check box stores "MAP" and announces nothing.
    const std::size_t before_map = app->events.size();
    // The check box is set by writing the control value that store_map_flag reads back.
    w.values[shortcut_wnd::map_check] = 1;
    w.store_map_flag();
    int error = 0;
    EXPECT_EQ(set->find_group(L"GENERAL")->get_uchar(L"MAP", error, nullptr), 1);
    EXPECT_EQ(app->events.size(), before_map);

    // With notify 0 the values are still written but nothing is sent.
    auto quiet_app = std::make_shared<shortcut_application>();
    const set_ptr quiet_set = shortcut_set(named_shortcuts);
    // notify 0: the set still changes while quiet_app's events stay empty.
    shortcut_host quiet(quiet_app, quiet_set, 0);
    quiet.on_init();
    quiet.selected = 1;
    quiet.set_row_modifiers(7);
    EXPECT_EQ(stored(quiet_set, L"GENERAL", L"USER_PREF").modifiers, 7);
    EXPECT_TRUE(quiet_app->events.empty());
}

TEST(shortcut_editor, factory_answers_only_the_shortcut_set)
{
    auto app = std::make_shared<shortcut_application>();
    // The factory makes a window for a "PS_SHORTCUTS" set and returns null for any other id tried
    // here.
    EXPECT_NE(create_shortcut_wnd(app, shortcut_set(named_shortcuts), 1), nullptr);
    auto other = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
    EXPECT_EQ(create_shortcut_wnd(app, other, 1), nullptr);
}

TEST(shortcut_editor, edited_set_saves_its_golden_bytes)
{
    auto app = std::make_shared<shortcut_application>();
    // Only two shortcuts, so the edited set's rows are Quit (row 0) and Window Level (row 1), in
    // category order.
    const set_ptr set = shortcut_set({{L"GENERAL", L"QUIT", L"Quit", 2, 0x51, 0},
                                      {L"IMGTOOL", L"WL", L"Window Level", 0, -1, 1}});
    app->defaults->groups[L"PS"].push_back(set);
    shortcut_host w(app, set, 1);
    w.on_init();
    w.selected = 0;
    w.set_row_modifiers(4); // Alt+Ctrl
    w.set_row_key(int(std::find(w.keys.begin(), w.keys.end(), L"F2") - w.keys.begin()));
    w.selected = 1;
    // Index 7 is "Left, Middle and Right buttons"; the payload below stores it as mask 7.
    w.set_row_mouse(7); // all three
    w.values[shortcut_wnd::map_check] = 1;
    w.store_map_flag();

    // The payload lists the three groups in creation order, each with its name, a byte and its
    // entry count, then its entries in insertion order; QUIT carries the edited modifiers, F2 and
    // no buttons, and WL no modifiers, key -1 and mask 7.
    test::byte_builder payload;
    payload.i32(3);
    payload.text("GENERAL").u8(0).i32(4);
    // "MAP" is 1 here because store_map_flag ran after the check box was set.
    payload.text("NAME").i32(15).text("General").text("MOUSE").i32(4).u8(0).text("MAP").i32(4).u8(1);
    payload.text("QUIT").i32(19).u8(6).i32(key_f2).u8(0);
    payload.text("IMGTOOL").u8(0).i32(3);
    payload.text("NAME").i32(15).text("Image Tools").text("MOUSE").i32(4).u8(1);
    payload.text("WL").i32(19).u8(0).i32(-1).u8(7);
    payload.text("IMGACTION").u8(0).i32(2);
    payload.text("NAME").i32(15).text("Image Actions").text("MOUSE").i32(4).u8(0);
    // The set's header fields, its display name and further fields precede the payload, which is
    // written with its size.
    const auto expected = test::byte_builder()
                              .header(6, "PS_SHORTCUTS", "PS", "1.0.0.0", -1)
                              .text("Shortcuts")
                              .i32(1)
                              .text("")
                              .i32(-1)
                              .u8(0)
                              .sized(payload.bytes)
                              .bytes;
    // written() gives the bytes the edited set writes, compared with the expected bytes in full.
    EXPECT_EQ(test::written(*set), expected);

    test::temp_folder first;
    test::temp_folder second;
    // The whole default set, which holds this edited set, is saved, loaded back through the item
    // factory and saved again into a second folder.
    ASSERT_TRUE(db::save_preference_set_file(*app->defaults, first.path()));
    const auto back = db::load_preference_set_file(first.path() / "local_user_preferences.cfg",
                                                   [](const std::wstring& type, const std::wstring& version) {
                                                       return db::create_preference_item<wchar_t>(type, version);
                                                   });
    ASSERT_NE(back, nullptr);
    const auto read = back->find_property_set(L"PS_SHORTCUTS");
    ASSERT_NE(read, nullptr);
    // The loaded set writes the same bytes as the edited one, so the format survives a round trip.
    EXPECT_EQ(test::written(*read), expected);
    ASSERT_TRUE(db::save_preference_set_file(*back, second.path()));
    const auto bytes_of = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Both saved files must match byte for byte.
    EXPECT_EQ(bytes_of(first.path() / "local_user_preferences.cfg"),
              bytes_of(second.path() / "local_user_preferences.cfg"));
}

} // namespace vemi::testing
