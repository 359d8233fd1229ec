// The database page window on its real dialogs, offscreen: the source width
// and the page settings, the splitter's band and clamping, the default
// source, the modality lists and the left column's items.

#include "page_window_fixture.h"
#include "support/temp_folder.h"

#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "database/page/odatabase_page_type_wnd_mfc.h"
#include "gui/controls/gui_tree_item.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vemi::page_testing {
namespace {

namespace fs = std::filesystem;

// A settings file in a folder of the test's own.
struct temp_settings
{
    test::temp_folder folder;
    // The settings file's path inside the test's own folder, so saved settings never touch a
    // shared file.
    std::string file() const { return folder.narrow("vemi_settings.xml"); }
};

TEST(page_window, source_width_is_scaled_at_start_and_saved_unscaled)
{
    auto app = make_application();
    temp_settings t;
    // Empty settings, backed by the temporary file that the close broadcast writes to.
    app->settings = settings_from("", t.file());
    ASSERT_TRUE(app->settings);
    open_page p(app, 1.5, 1000);
    // At scale 1.5 the default width of 250 becomes 375 and the toolbar's 70 becomes 105.
    EXPECT_DOUBLE_EQ(p.page->get_source_width(), 375.0);
    EXPECT_DOUBLE_EQ(p.page->get_toolbar_height(), 105.0);
    // Broadcast 51 writes the page settings; the page answers 0.
    EXPECT_EQ(app->broadcast(51, 0, 0), 0) << "the page never vetoes the close";
    auto saved = xml::create_pdoc(nullptr);
    ASSERT_TRUE(saved->load(fs::path(t.file()).wstring()));
    const auto group = saved->get_dictionary(L"Database page");
    ASSERT_TRUE(group);
    // The width is saved divided by the scale: 375 / 1.5 = 250.
    EXPECT_EQ(group->get_integer(L"Source Width"), 250);
    const auto e = group->get_dictionary(L"Export");
    ASSERT_TRUE(e);
    // With no export settings given, the defaults are written: format "DICOM", root folder 1,
    // compression 0.
    EXPECT_EQ(e->get_string(L"Format"), L"DICOM");
    EXPECT_EQ(e->get_integer(L"Root folder"), 1);
    EXPECT_EQ(e->get_integer(L"Compression"), 0);

    // Read back at the same scale: 250 becomes 375 again.
    p.page->set_source_width(200);
    app->settings = saved;
    app->broadcast(50, 0, 0);
    EXPECT_DOUBLE_EQ(p.page->get_source_width(), 375.0);
}

TEST(page_window, a_stored_width_applies_only_strictly_inside_the_window)
{
    struct case_t
    {
        int stored;
        double expected;
    };
    // The page is 1000 wide: 100 and 900 stay out, 101 and 899 go in.
    for (const case_t c : {case_t{100, 250}, case_t{101, 101}, case_t{900, 250}, case_t{899, 899}, case_t{-5, 250}}) {
        auto app = make_application();
        temp_settings t;
        app->settings = settings_from("<key>Database page</key><dict><key>Source Width</key><integer>" +
                                          std::to_string(c.stored) + "</integer></dict>",
                                      t.file());
        open_page p(app, 1.0, 1000);
        // Broadcast 50 reads the settings into the page that is already open.
        app->broadcast(50, 0, 0);
        EXPECT_DOUBLE_EQ(p.page->get_source_width(), c.expected) << "stored " << c.stored;
    }
}

TEST(page_window, export_settings_keep_defaults_for_unknown_values)
{
    struct case_t
    {
        const char* format;
        int compression;
        int expected_format;
        int expected_compression;
    };
    // The format name is matched case-sensitively. "TIFF" gives 4 and "tiff" falls back to 0.
    // Compression 7 and -1 fall back to 0, while 2 and 1 are kept.
    for (const case_t c : {case_t{"TIFF", 2, 4, 2}, case_t{"tiff", 7, 0, 0}, case_t{"PNG", -1, 3, 0},
                           case_t{"JPEG", 1, 2, 1}}) {
        auto app = make_application();
        temp_settings t;
        app->settings = settings_from(std::string("<key>Database page</key><dict><key>Export</key><dict>") +
                                          "<key>Format</key><string>" + c.format + "</string>" +
                                          "<key>Compression</key><integer>" + std::to_string(c.compression) +
                                          "</integer><key>All frames</key><integer>1</integer>" +
                                          "<key>Root folder</key><integer>2</integer>" +
                                          "<key>Output directory</key><string>/data/out</string>" +
                                          "</dict></dict>",
                                      t.file());
        open_page p(app, 1.0, 1000);
        app->broadcast(50, 0, 0);
        export_options o;
        p.page->get_export_options(o);
        EXPECT_EQ(o.format, c.expected_format) << c.format;
        EXPECT_EQ(o.compression, c.expected_compression) << c.compression;
        EXPECT_EQ(o.all_frames, 1);
        // Root folder 2 is stored but reads as 0.
        EXPECT_EQ(o.root_folder, 0) << "only 1 sets a flag";
        EXPECT_EQ(o.output_directory, L"/data/out");
    }
}

// With no settings object, the read and the write are skipped and the width stays at the default
// 250.
TEST(page_window, without_settings_nothing_is_read_or_written)
{
    auto app = make_application();
    open_page p(app, 1.0, 800);
    app->broadcast(50, 0, 0);
    app->broadcast(51, 0, 0);
    EXPECT_DOUBLE_EQ(p.page->get_source_width(), 250.0);
}

TEST(page_window, splitter_band_and_drag_limits)
{
    auto app = make_application();
    open_page p(app, 1.0, 1000);
    ASSERT_TRUE(p.page->get_source_bar());
    const double top = p.page->layout_top();
    EXPECT_DOUBLE_EQ(top, 70.0);
    // The band is the four columns 246–249 just left of the 250-wide source, and only below the
    // toolbar: y = 70 is outside and y = 71 is inside.
    EXPECT_TRUE(p.page->in_splitter_band(249, 300));
    EXPECT_TRUE(p.page->in_splitter_band(246, 300));
    EXPECT_FALSE(p.page->in_splitter_band(245, 300));
    EXPECT_FALSE(p.page->in_splitter_band(250, 300));
    EXPECT_FALSE(p.page->in_splitter_band(249, 70)) << "the toolbar band";
    EXPECT_TRUE(p.page->in_splitter_band(249, 71));

    struct case_t
    {
        double x, right, expected;
    };
    // With x at 249 and the width at 250, each result is right + 1 clamped to [100, 900]. 309
    // gives 310, 99 gives 100, 100 gives 101, 19 gives 100 and 1049 stops at 900.
    for (const case_t c : {case_t{249, 249 - 230, 100}, case_t{249, 309, 310}, case_t{249, 249 + 800, 900},
                           case_t{249, 249 - 150, 100}, case_t{249, 249 - 149, 101}})
        EXPECT_DOUBLE_EQ(p.page->dragged_width(c.x, c.right), c.expected) << c.right;
    // Finishing the drag applies the width and resizes the source bar's client area to match.
    p.page->finish_splitter_drag(249, 309);
    EXPECT_DOUBLE_EQ(p.page->get_source_width(), 310.0);
    EXPECT_EQ(p.page->get_source_bar()->get_dialog()->client_rect().width(), 310);

    // In a window 180 pixels wide every drag gives 80: the upper bound wins.
    open_page narrow(app, 1.0, 180);
    for (double right : {0.0, 100.0, 400.0})
        EXPECT_DOUBLE_EQ(narrow.page->dragged_width(100, right), 80.0) << right;
}

TEST(page_window, a_press_in_the_source_bar_band_starts_the_drag_through_event_70)
{
    auto app = make_application();
    open_page p(app, 1.0, 1000);
    const auto bar = p.page->get_source_bar();
    ASSERT_TRUE(bar && bar->get_dialog());
    // The static handler takes the application as a shared pointer to the base type.
    std::shared_ptr<application> base = app;
    platform::message m;
    m.number = platform::wm::left_button_down;
    m.target = bar->get_dialog()->handle();
    for (const int x : {249, 245, 100}) {
        m.position = {x, 200}; // the source bar starts below the toolbar
        // The message is passed by address as an integer, with the page as the context.
        const int answer = odatabase_page_type_wnd_mfc::on_pre_translate_message(
            base, 70, p.page.get(),
            reinterpret_cast<std::intptr_t>(&m), 0);
        // Only x = 249 lies in the band: that press returns 2 and starts the drag, while 245 and
        // 100 return 0.
        EXPECT_EQ(answer, x == 249 ? 2 : 0) << x;
        // The capture taken by the drag is released so the next press starts with no capture.
        if (answer == 2)
            platform::release_capture();
    }
}

TEST(page_window, default_source_follows_the_connection_path_or_takes_the_first_source)
{
    struct case_t
    {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // An empty path, an unknown first part, a bare "PACS" or a leading '/' falls back to the first
    // source, Able. A path is followed as deep as it matches, so "PACS/Archive/Nope" stops at
    // Archive.
    const case_t cases[] = {
        {L"", L"Able"},
        {L"PACS/Archive", L"Archive"},
        {L"PACS/Archive/Sub", L"Sub"},
        {L"PACS/Archive/Nope", L"Archive"},
        {L"PACS/Missing", L"Able"},
        {L"PACS", L"Able"},
        {L"Nope/Archive", L"Able"},
        {L"/Archive", L"Able"},
    };
    for (const case_t& c : cases) {
        auto app = make_application();
        auto type = std::make_shared<test_node_type>(app);
        const auto group = add_category(*app, L"Group");
        add_source(*app, type, L"Able", group);
        // Only Archive is added with "PACS", and Sub sits under Archive; this is the tree the
        // paths are matched against.
        auto archive = add_source(*app, type, L"Archive", group, L"PACS");
        add_source(*app, type, L"Sub", archive);
        app->connections->set_connection(archive->keep, 1);
        app->connections->set_default_connection(c.path);
        open_page p(app, 1.0, 1000);
        std::shared_ptr<node> selected;
        p.page->select_default_source(selected);
        ASSERT_TRUE(selected) << c.path;
        EXPECT_EQ(selected->get_name(), c.expected) << c.path;
        // The source chosen by default also becomes the page's current source.
        EXPECT_EQ(p.page->get_current_source(), selected);
    }
}

TEST(page_window, selecting_a_node_without_item_broadcasts_only_for_no_node)
{
    auto app = make_application();
    auto type = std::make_shared<test_node_type>(app);
    const auto group = add_category(*app, L"Group");
    auto listed = add_source(*app, type, L"Listed", group);
    open_page p(app, 1.0, 1000);
    // A node that was never added to the page's tree.
    auto stray = std::make_shared<test_node>(app, type, L"Stray", nullptr);
    const int before = app->count(2552);
    // Selecting a node with no tree item sends no 2552 broadcast; null sends one, and a listed
    // node sends one carrying its pointer.
    p.page->select_source(stray);
    EXPECT_EQ(app->count(2552), before);
    p.page->select_source(nullptr);
    EXPECT_EQ(app->count(2552), before + 1);
    p.page->select_source(listed);
    EXPECT_EQ(app->count(2552), before + 2);
    EXPECT_EQ(app->events.back().second, reinterpret_cast<std::intptr_t>(listed.get()));
    EXPECT_EQ(p.page->get_current_source(), listed);
}

TEST(page_window, modalities_from_the_preferences)
{
    struct case_t
    {
        const wchar_t* value;
        std::size_t count;
        const wchar_t* first;
        const wchar_t* last;
    };
    // "ALL" expands to 39 codes from AS to XC, "CT|MR" splits at '|' into two, and no value gives
    // an empty list.
    for (const case_t c : {case_t{L"ALL", 39, L"AS", L"XC"}, case_t{L"CT|MR", 2, L"CT", L"MR"},
                           case_t{nullptr, 0, nullptr, nullptr}}) {
        auto app = make_application();
        app->preferences = preferences_with(c.value);
        open_page p(app, 1.0, 800);
        std::list<std::wstring> out;
        p.page->get_modalities(out);
        ASSERT_EQ(out.size(), c.count);
        // The same codes, in order, for the export templates' modality list.
        database_page_host& host = *p.page;
        EXPECT_EQ(host.get_modality_list(), std::vector<std::wstring>(out.begin(), out.end()));
        if (c.count) {
            EXPECT_EQ(out.front(), c.first);
            EXPECT_EQ(out.back(), c.last);
        }
    }
    auto app = make_application();
    open_page p(app, 1.0, 800);
    std::list<std::wstring> defaults;
    // Without any preferences the default list still has 39 codes.
    p.page->get_default_modalities(defaults);
    EXPECT_EQ(defaults.size(), 39u);
}

TEST(page_window, left_column_items_run_by_position_with_their_ids)
{
    auto app = make_application();
    open_page p(app, 1.0, 800);
    std::vector<int> ran;
    auto record = [&ran](const std::shared_ptr<database_page_type_wnd>& page, int id) {
        EXPECT_TRUE(page);
        ran.push_back(id);
    };
    // Ids start at 1 and go up by one for each item added.
    EXPECT_EQ(p.page->add_left_column_item(L"one", record), 1);
    EXPECT_EQ(p.page->add_left_column_item(L"two", record), 2);
    EXPECT_EQ(p.page->add_left_column_item(L"three", record), 3);
    // Running goes by 0-based position: 2 runs the third item, whose id 3 is recorded, while 3 and
    // -1 are out of range and do nothing.
    p.page->run_left_column_item(2);
    p.page->run_left_column_item(3);
    p.page->run_left_column_item(-1);
    EXPECT_EQ(ran, (std::vector<int>{3}));
    // Removal goes by id: 2 removes "two", and the unknown 42 does nothing.
    p.page->remove_left_column_item(2);
    p.page->remove_left_column_item(42);
    std::list<std::wstring> texts;
    p.page->get_left_column_item_texts(texts);
    EXPECT_EQ(texts, (std::list<std::wstring>{L"one", L"three"}));
    EXPECT_EQ(p.page->add_left_column_item(L"four", record), 4) << "ids are never reused";
    // After the removal, position 1 is "three", so id 3 is recorded again.
    p.page->run_left_column_item(1);
    EXPECT_EQ(ran, (std::vector<int>{3, 3}));
}

} // namespace
} // namespace vemi::page_testing
