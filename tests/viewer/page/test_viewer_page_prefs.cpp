/*
 * Checks that the viewer page type writes and reads per-monitor preferences in the "Viewer page"
 * section of the settings document. Broadcasting 51 (closing) writes one "Viewer N" group for each
 * monitor that has a viewer page, and broadcasting 50 (start-up) applies a stored group to that
 * page's window. The fixture builds monitors with a display scale, so stored info box widths are
 * in unscaled units. The two helpers flatten dictionaries and arrays into vectors, so key order
 * and contents can be compared in one assertion.
 */
#include "viewer_page_type_fixture.h"

#include "graphics/view_type.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <list>

namespace vemi::test {
namespace {

// A view type that only has an id (its toolbar group is never built).
class named_view_type final : public graphics::view_type
{
public:
    // The single id answers every name query, so the saved "View types" keys can be matched to it.
    named_view_type(std::shared_ptr<application> app, std::wstring id) : view_type(std::move(app)), id(std::move(id)) {}
    void get_id(std::wstring& out) override { out = id; }
    int get_flag() override { return 0; }
    void get_name(std::wstring& out, int) override { out = id; }
    void get_display_name(std::wstring& out) override { out = id; }
    // Yields no view window; these types only need to exist in the registry.
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>&, int) override
    {
        out.reset();
    }
    std::wstring id;
};

// A null dictionary gives an empty vector, so a missing group fails by comparison rather than by
// crashing. Keys keep the order get_keys lists them, which the tests rely on.
std::vector<std::wstring> keys_of(const std::shared_ptr<xml::dictionary>& d)
{
    std::list<std::wstring> keys;
    if (d)
        d->get_keys(keys);
    return {keys.begin(), keys.end()};
}

// Stops at count(), and a null array gives an empty vector.
std::vector<std::wstring> strings_of(const std::shared_ptr<xml::array>& a)
{
    std::vector<std::wstring> out;
    for (int i = 0; a && i < a->count(); ++i)
        out.push_back(a->get_string(i));
    return out;
}

TEST(viewer_page_prefs, closing_writes_each_page_group_in_order_and_replaces_the_section)
{
    temp_folder folder;
    // Two monitors at scale 1.5, so widths are divided by 1.5 when written.
    viewer_pages_fixture f(2, 1.5);
    ASSERT_TRUE(f.type);
    const auto kept = std::make_shared<named_view_type>(f.app, L"VIEWTYPE_KEPT");
    const auto fresh = std::make_shared<named_view_type>(f.app, L"VIEWTYPE_NEW");
    // Both view types are registered, but only one has a stored toolbar list, which shows whether
    // lists are carried over or made for every type.
    ASSERT_EQ(f.app->graphics->register_view_type(kept, 1), 1);
    ASSERT_EQ(f.app->graphics->register_view_type(fresh, 1), 1);
    // Seeds an unrelated key, a Viewer 0 group with a saved toolbar list, and a Viewer 7 group for
    // a monitor the fixture does not have.
    f.app->settings = settings_from_text(
        f.app, folder / "vemi_settings.xml",
        "<key>Other</key><integer>5</integer>"
        "<key>Viewer page</key><dict>"
        "<key>Viewer 0</key><dict><key>Toolbar items</key><dict><key>View types</key><dict>"
        "<key>VIEWTYPE_KEPT</key><array><string>EXPORT</string><string>PRINT</string></array>"
        "</dict></dict></dict>"
        "<key>Viewer 7</key><dict><key>Info Box Width</key><integer>300</integer></dict>"
        "</dict>");
    ASSERT_TRUE(f.app->settings);
    ASSERT_TRUE(f.window(0));
    ASSERT_TRUE(f.window(1));
    // Stored as 200: the width is cut to 301 before the division (301 / 1.5 = 200.67, truncated).
    // 301.7 / 1.5 would give 201.
    f.window(0)->set_info_box_width(301.7);
    // Hides the history bar on monitor 1 only, so the two groups differ in History Bar Visible.
    f.window(1)->show_history_bar(0, 1);

    // The closing event saves the document exactly once.
    f.app->broadcast(51, 0, 0);
    EXPECT_EQ(f.app->saves, 1);

    // Reloads from disk, so the assertions see what was persisted rather than the in-memory
    // document.
    const auto reread = xml::load_pdoc(f.app, (folder / "vemi_settings.xml").wstring());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->get_integer(L"Other"), 5) << "other sections stay";
    const auto section = reread->get_dictionary(L"Viewer page");
    // The whole section is replaced, so Viewer 7 is gone. The keys outside the section survive.
    EXPECT_EQ(keys_of(section), (std::vector<std::wstring>{L"Viewer 0", L"Viewer 1"}))
        << "a monitor without a viewer page loses its group";
    const auto g0 = section->get_dictionary(L"Viewer 0");
    // Keys are written in a fixed order, and the order is part of the expectation.
    EXPECT_EQ(keys_of(g0), (std::vector<std::wstring>{L"Info Box Width", L"Info Box Visible", L"History Bar Width",
                                                       L"History Bar Visible", L"History Bar Tree Height",
                                                       L"Toolbar items"}));
    EXPECT_EQ(g0->get_integer(L"Info Box Width"), 200) << "301 / 1.5, truncated";
    EXPECT_EQ(g0->get_integer(L"Info Box Visible"), 1);
    EXPECT_EQ(g0->get_integer(L"History Bar Width"), 210) << "not divided by the scale";
    EXPECT_EQ(g0->get_integer(L"History Bar Visible"), 1);
    // The tree height is stored as a string with six decimals.
    EXPECT_EQ(g0->get_string(L"History Bar Tree Height"), L"0.500000");
    const auto items = g0->get_dictionary(L"Toolbar items");
    EXPECT_EQ(keys_of(items), (std::vector<std::wstring>{L"Main", L"View types"}));
    EXPECT_TRUE(strings_of(items->get_array(L"Main")).empty()) << "every row-1 widget shown";
    const auto types = items->get_dictionary(L"View types");
    EXPECT_EQ(keys_of(types), (std::vector<std::wstring>{L"VIEWTYPE_KEPT"}));
    EXPECT_EQ(strings_of(types->get_array(L"VIEWTYPE_KEPT")), (std::vector<std::wstring>{L"EXPORT", L"PRINT"}));
    const auto g1 = section->get_dictionary(L"Viewer 1");
    EXPECT_EQ(g1->get_integer(L"Info Box Width"), 200);
    EXPECT_EQ(g1->get_integer(L"History Bar Visible"), 0);
    // Monitor 1 had no stored group, so its View types dictionary is empty even with two types
    // registered.
    EXPECT_TRUE(keys_of(g1->get_dictionary(L"Toolbar items")->get_dictionary(L"View types")).empty());

    // Written through a temporary file that does not stay behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "vemi_settings.xml.tmp"));
    // A second argument of 0 removes each view type from the graphics registry again.
    f.app->graphics->register_view_type(kept, 0);
    f.app->graphics->register_view_type(fresh, 0);
}

TEST(viewer_page_prefs, start_up_applies_widths_within_bounds_and_typed_keys_only)
{
    temp_folder folder;
    // One monitor at scale 1.5. The bounds below are in stored units, and accepted values are
    // multiplied by 1.5.
    viewer_pages_fixture f(1, 1.5);
    ASSERT_TRUE(f.type);
    const auto w = f.window(0);
    ASSERT_TRUE(w);
    wnd_rect parent;
    w->get_parent()->get_client_rect(parent);
    // R, the right edge of the page window's parent, sets the upper bound.
    const int right = int(parent.x + parent.width);
    struct width_case
    {
        std::string stored;
        double expected;
    };
    // A stored width is accepted only above 150 (100 x 1.5) and below R - 150. For example, 151
    // passes and becomes 151 x 1.5 = 226.5. Rejected or mistyped values leave the width at 300.
    const width_case cases[] = {
        {"<integer>150</integer>", 300},                                  // 100 x 1.5 is not above the bound
        {"<integer>151</integer>", 226.5},                                // accepted: scale times the number
        {"<integer>" + std::to_string(right - 150) + "</integer>", 300},  // not below R - 100 x 1.5
        {"<integer>" + std::to_string(right - 151) + "</integer>", 1.5 * (right - 151)},
        {"<integer>-40</integer>", 300},
        {"<string>200</string>", 300}, // mistyped: missing
    };
    // Gives each case its own settings file.
    int n = 0;
    for (const auto& c : cases) {
        // Resets the width to 300 before each case, so a rejected value shows as an unchanged 300.
        w->set_info_box_width(300);
        f.app->settings = settings_from_text(f.app, folder / ("s" + std::to_string(n++) + ".xml"),
                                             "<key>Viewer page</key><dict><key>Viewer 0</key><dict>"
                                             "<key>Info Box Width</key>" +
                                                 c.stored + "</dict></dict>");
        f.app->broadcast(50, 0, 0);
        EXPECT_EQ(w->get_info_box_width(), c.expected) << c.stored;
    }
    // Visibilities, and a mistyped one that is ignored.
    f.app->settings = settings_from_text(f.app, folder / "v.xml",
                                         "<key>Viewer page</key><dict><key>Viewer 0</key><dict>"
                                         "<key>Info Box Visible</key><integer>0</integer>"
                                         "<key>History Bar Visible</key><string>0</string>"
                                         "<key>History Bar Tree Height</key><string>nan</string>"
                                         "</dict></dict>");
    // The integer visibility is applied. The History Bar Visible value, stored as a string, is
    // ignored, so the bar stays visible.
    f.app->broadcast(50, 0, 0);
    EXPECT_EQ(w->is_info_box_visible(), 0);
    EXPECT_EQ(w->is_history_bar_visible(), 1);
    // Another label index is not this page's group.
    f.app->settings = settings_from_text(f.app, folder / "other.xml",
                                         "<key>Viewer page</key><dict><key>Viewer 3</key><dict>"
                                         "<key>Info Box Visible</key><integer>1</integer></dict></dict>");
    // Only the group labelled with the page's own index is read, so the earlier hidden state
    // stays.
    f.app->broadcast(50, 0, 0);
    EXPECT_EQ(w->is_info_box_visible(), 0);
}

TEST(viewer_page_prefs, without_a_settings_document_nothing_is_read_or_written)
{
    viewer_pages_fixture f(1, 1.0);
    ASSERT_TRUE(f.type);
    // No settings document at all.
    f.app->settings = nullptr;
    f.app->broadcast(50, 0, 0);
    f.app->broadcast(51, 0, 0);
    // Neither event saves.
    EXPECT_EQ(f.app->saves, 0);
    // The width keeps its default of 200.
    EXPECT_EQ(f.window(0)->get_info_box_width(), 200.0);
}

} // namespace
} // namespace vemi::test
