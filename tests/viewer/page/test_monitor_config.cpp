/*
 * Tests monitors and monitor configurations. One group covers a single monitor's pages, scale,
 * label index and cloning. Another covers configurations built over fixed display rectangles:
 * splitting one display into virtual strips, limiting the strip count, and loading per-monitor
 * settings from XML text written to a temporary file. Each configuration case builds its own
 * app_fixture, so registered page types and monitors never carry over between cases. Each
 * temporary settings file is removed straight after load.
 */
#include "viewer_test_support.h"

#include "db/xml/xml_pdoc.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_config.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// Owns a viewer application whose page-type registry exists before any test touches it; the
// destructor releases the application at the end of each case.
struct app_fixture
{
    app_fixture()
    {
        app = std::make_shared<viewer_application>();
        // Must run before register_standard_types, which calls set on app->page_types.
        app->make_page_types();
    }
    ~app_fixture() { app->release(); }
    // "DATABASE" (required, unique) and "VIEWER" (unique), as registered.
    void register_standard_types()
    {
        app->page_types->set(std::make_shared<watched_page_type>(app, L"DATABASE", L"Database", 1, 1), 1);
        app->page_types->set(std::make_shared<watched_page_type>(app, L"VIEWER", L"Viewer", 0, 1), 1);
    }
    std::shared_ptr<viewer_application> app;
};

// Returns the monitor's page list so it can be compared whole with an expected vector.
std::vector<std::wstring> pages_of(const omonitor& m)
{
    return m.pages();
}

fs::path temporary_file(const char* name)
{
    // The process id keeps concurrent runs of the test binary from sharing a file, and the name
    // keeps files within one run apart.
    return fs::temp_directory_path() / (std::string("vemi_monitors_") + std::to_string(::getpid()) + "_" + name);
}

TEST(monitor, pages_scale_labels_and_clone)
{
    // A monitor made without an application starts with a work width of 128 and label index -1,
    // meaning no label.
    auto m = create_monitor(nullptr, L"0");
    EXPECT_EQ(m->get_name(), L"0");
    EXPECT_EQ(m->get_work_rect().width, 128);
    EXPECT_EQ(m->get_label_index(), -1);
    // add_page answers 1 when the page is added and 0 for a duplicate, so the count stays at 1.
    EXPECT_EQ(m->add_page(L"VIEWER"), 1);
    EXPECT_EQ(m->add_page(L"VIEWER"), 0);
    EXPECT_EQ(m->get_page_count(), 1);
    // Indices outside the list give an empty string instead of failing.
    EXPECT_EQ(m->get_page(-1), L"");
    EXPECT_EQ(m->get_page(1), L"");
    EXPECT_EQ(m->get_page(0), L"VIEWER");
    // Page lookup is case-sensitive: "viewer" does not match "VIEWER".
    EXPECT_EQ(m->has_page(L"viewer"), 0);
    EXPECT_EQ(m->has_page(L"VIEWER"), 1);
    // Removing a page the monitor lacks answers 0.
    EXPECT_EQ(m->remove_page(L"DATABASE"), 0);

    // 1.3 is refused and the scale stays 1.0, while 3.0 is accepted; the font size is then 24,
    // that is 8 per unit of scale.
    EXPECT_EQ(m->set_scale(1.3), 0);
    EXPECT_EQ(m->get_scale(), 1.0);
    EXPECT_EQ(m->set_scale(3.0), 1);
    EXPECT_EQ(m->get_font_size(), 24.0);

    m->add_page(L"DATABASE");
    m->set_label_index(2);
    m->set_work_rect(10, 20, 300, 400);
    // The clone copies pages, label index, scale and work rectangle but has no window of its own.
    const auto copy = m->clone();
    EXPECT_EQ(copy->get_window(), nullptr);
    EXPECT_EQ(pages_of(*copy), (std::vector<std::wstring>{L"VIEWER", L"DATABASE"}));
    EXPECT_EQ(copy->get_label_index(), 2);
    EXPECT_EQ(copy->get_scale(), 3.0);
    EXPECT_EQ(copy->get_work_rect().height, 400);

    // Clearing the pages also drops the label index back to -1.
    m->clear_pages();
    EXPECT_EQ(m->get_page_count(), 0);
    EXPECT_EQ(m->get_label_index(), -1);
}

// A display size and the three work rectangles its strips must get, as x, y, width, height.
struct strip_case
{
    double width, height;
    monitor_rect expected[3];
};

TEST(monitor_config, virtual_strips_side_by_side_when_wide_else_stacked)
{
    // Wide and tall displays split along their longer side. 1000 / 3 gives 333, and the last strip
    // takes the remaining 334, so the strips cover the display exactly. The square 900 x 900 case
    // splits side by side, so a tie counts as wide.
    const strip_case cases[] = {
        {1000, 800, {{0, 0, 333, 800}, {333, 0, 333, 800}, {666, 0, 334, 800}}},
        {800, 1000, {{0, 0, 800, 333}, {0, 333, 800, 333}, {0, 666, 800, 334}}},
        {900, 900, {{0, 0, 300, 900}, {300, 0, 300, 900}, {600, 0, 300, 900}}},
    };
    for (const strip_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        app_fixture f;
        auto config = create_monitor_config(f.app, fixed_displays({{0, 0, c.width, c.height}}));
        // Mode 1 is the virtual mode; here it is asked for with 3 strips, and set_mode answers 1
        // when it accepts.
        ASSERT_EQ(config->set_mode(1, 3), 1);
        const auto& strips = config->get_virtual_monitors();
        ASSERT_EQ(strips.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const monitor_rect r = strips[std::size_t(i)]->get_work_rect();
            EXPECT_EQ(r.x, c.expected[i].x) << i;
            EXPECT_EQ(r.y, c.expected[i].y) << i;
            EXPECT_EQ(r.width, c.expected[i].width) << i;
            EXPECT_EQ(r.height, c.expected[i].height) << i;
            // Each strip keeps the whole display as its monitor rectangle, while its work
            // rectangle is only its strip.
            EXPECT_EQ(strips[std::size_t(i)]->get_monitor_rect().width, c.width);
            // Strips are named by their index: "0", "1", "2".
            EXPECT_EQ(strips[std::size_t(i)]->get_name(), std::to_wstring(i));
            EXPECT_TRUE(strips[std::size_t(i)]->is_active());
        }
        EXPECT_EQ(config->get_monitors().size(), 3u) << "the virtual list is in force";
    }
}

TEST(monitor_config, set_mode_refuses_counts_outside_one_to_ten)
{
    app_fixture f;
    auto config = create_monitor_config(f.app, fixed_displays({{0, 0, 1000, 800}}));
    // After refresh the configuration is in real mode (0) with a virtual count of 1. The refused
    // calls below must leave both unchanged.
    config->refresh();
    int count = 0;
    // 0, 11 and -1 lie outside 1 to 10 and are refused with 0.
    for (int bad : {0, 11, -1}) {
        EXPECT_EQ(config->set_mode(1, bad), 0) << bad;
        EXPECT_EQ(config->get_mode(&count), 0);
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(config->set_mode(1, 4), 1);
    EXPECT_EQ(config->get_virtual_monitors().size(), 4u);
    // Switching to real mode keeps the earlier virtual count of 4 and ignores the 7 passed in.
    // get_monitors then lists the single real display.
    EXPECT_EQ(config->set_mode(0, 7), 1);
    EXPECT_EQ(config->get_mode(&count), 0);
    EXPECT_EQ(count, 4) << "real mode keeps the virtual count";
    EXPECT_EQ(config->get_monitors().size(), 1u);
}

TEST(monitor_config, two_displays_without_settings)
{
    app_fixture f;
    auto config = create_monitor_config(f.app, fixed_displays({{0, 0, 1024, 768}, {1024, 0, 1024, 768}}));
    f.app->config1 = config;
    // Without settings, every display becomes a real monitor named by its index and placed at its
    // display's position.
    config->load(nullptr);
    const auto& real = config->get_real_monitors();
    ASSERT_EQ(real.size(), 2u);
    EXPECT_EQ(real[0]->get_name(), L"0");
    EXPECT_EQ(real[1]->get_name(), L"1");
    EXPECT_EQ(real[1]->get_work_rect().x, 1024);
    // The page types are registered only after load. The first monitor then becomes active, with
    // VIEWER before DATABASE and label index 0; the second stays inactive with no pages and label
    // -1.
    f.register_standard_types();
    EXPECT_TRUE(real[0]->is_active());
    EXPECT_EQ(pages_of(*real[0]), (std::vector<std::wstring>{L"VIEWER", L"DATABASE"}));
    EXPECT_EQ(real[0]->get_label_index(), 0);
    EXPECT_FALSE(real[1]->is_active());
    EXPECT_EQ(real[1]->get_page_count(), 0);
    EXPECT_EQ(real[1]->get_label_index(), -1);
}

TEST(monitor_config, stored_labels_database_twice_and_none_active)
{
    app_fixture f;
    // Here the page types exist before load, unlike the previous test.
    f.register_standard_types();
    auto config = create_monitor_config(
        f.app, fixed_displays({{0, 0, 800, 600}, {800, 0, 800, 600}, {1600, 0, 800, 600}}));
    const fs::path file = temporary_file("labels.xml");
    // An unfinished dict: each use appends the LabelIndex value and closes the integer and the
    // dict. All three stored entries are active with VIEWER and DATABASE, and their label indices
    // are 1, 1 and 7.
    const char* viewer_entry = "<dict><key>Active</key><integer>1</integer><key>Pages</key><array>"
                               "<string>VIEWER</string><string>DATABASE</string></array>"
                               "<key>LabelIndex</key><integer>";
    const std::string body = std::string("<key>Monitors</key><dict><key>Real</key><array>") + viewer_entry +
                             "1</integer></dict>" + viewer_entry + "1</integer></dict>" + viewer_entry +
                             "7</integer></dict></array></dict>";
    config->load(settings_from_text(f.app, file, body));
    fs::remove(file);
    const auto& real = config->get_real_monitors();
    ASSERT_EQ(real.size(), 3u);
    // The first keeps 1; the duplicate 1 becomes 0; the out-of-range 7 becomes 2. The indices end
    // up distinct, each being the lowest one not yet taken.
    EXPECT_EQ(real[0]->get_label_index(), 1);
    EXPECT_EQ(real[1]->get_label_index(), 0);
    EXPECT_EQ(real[2]->get_label_index(), 2);
    // Although every entry lists DATABASE, only the first monitor keeps it.
    EXPECT_TRUE(real[0]->has_page(L"DATABASE"));
    EXPECT_FALSE(real[1]->has_page(L"DATABASE"));
    EXPECT_FALSE(real[2]->has_page(L"DATABASE"));

    // A list without an active monitor: its first becomes active and gets
    // the database page.
    auto idle = create_monitor_config(f.app, fixed_displays({{0, 0, 800, 600}, {800, 0, 800, 600}}));
    // The second stored entry is an empty dict.
    const fs::path file2 = temporary_file("idle.xml");
    idle->load(settings_from_text(f.app, file2,
                                  "<key>Monitors</key><dict><key>Real</key><array><dict><key>Active</key>"
                                  "<integer>0</integer></dict><dict/></array></dict>"));
    fs::remove(file2);
    ASSERT_EQ(idle->get_real_monitors().size(), 2u);
    EXPECT_TRUE(idle->get_real_monitors()[0]->is_active());
    // The promoted monitor gets only the database page, not VIEWER.
    EXPECT_EQ(pages_of(*idle->get_real_monitors()[0]), std::vector<std::wstring>{L"DATABASE"});
    EXPECT_FALSE(idle->get_real_monitors()[1]->is_active());
}

// A stored Font Factor in percent and the scale the monitor must end up with.
struct font_case
{
    int percent;
    double scale;
};

TEST(monitor_config, load_reads_scale_flags_and_takes_entries_by_position)
{
    // 100, 225 and 300 become percent / 100. 130 and 325 fall back to 1.0, just as set_scale
    // refuses 1.3.
    const font_case fonts[] = {{100, 1.0}, {130, 1.0}, {225, 2.25}, {300, 3.0}, {325, 1.0}};
    for (const font_case& c : fonts) {
        SCOPED_TRACE(c.percent);
        app_fixture f;
        auto config = create_monitor_config(f.app, fixed_displays({{0, 0, 800, 600}}));
        const fs::path file = temporary_file("font.xml");
        config->load(settings_from_text(f.app, file,
                                        "<key>Monitors</key><dict><key>Real</key><array><dict><key>Active</key>"
                                        "<integer>1</integer><key>Font Factor</key><integer>" +
                                            std::to_string(c.percent) +
                                            "</integer><key>OpenGL Support</key><integer>1</integer>"
                                            "</dict></array></dict>"));
        fs::remove(file);
        ASSERT_EQ(config->get_real_monitors().size(), 1u);
        EXPECT_EQ(config->get_real_monitors()[0]->get_scale(), c.scale);
        // The OpenGL Support flag is read from the same entry.
        EXPECT_EQ(config->get_real_monitors()[0]->get_opengl_support(), 1);
    }

    // Two stored entries, three displays: the third keeps the defaults; four
    // stored entries, three displays: the fourth is ignored.
    for (int stored : {2, 4}) {
        SCOPED_TRACE(stored);
        app_fixture f;
        auto config = create_monitor_config(
            f.app, fixed_displays({{0, 0, 800, 600}, {800, 0, 800, 600}, {1600, 0, 800, 600}}));
        // Entry i is active with the single page "P<i>"; pages show which stored entry reached
        // which display.
        std::string entries;
        for (int i = 0; i < stored; ++i)
            entries += "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>P" +
                       std::to_string(i) + "</string></array></dict>";
        const fs::path file = temporary_file("entries.xml");
        config->load(settings_from_text(f.app, file,
                                        "<key>Monitors</key><dict><key>Real</key><array>" + entries +
                                            "</array></dict>"));
        fs::remove(file);
        const auto& real = config->get_real_monitors();
        ASSERT_EQ(real.size(), 3u);
        // Entries are matched to displays by position, so entry 1 always lands on the second
        // display.
        EXPECT_TRUE(real[1]->has_page(L"P1"));
        if (stored == 2) {
            EXPECT_FALSE(real[2]->is_active());
            EXPECT_EQ(real[2]->get_page_count(), 0);
        } else {
            EXPECT_TRUE(real[2]->has_page(L"P2"));
            EXPECT_FALSE(real[2]->has_page(L"P3"));
        }
    }
}

TEST(monitor_config, load_keeps_at_most_ten_virtual_monitors)
{
    app_fixture f;
    auto config = create_monitor_config(f.app, fixed_displays({{0, 0, 1200, 800}}));
    std::string entries;
    // Twelve stored virtual entries, two more than the limit.
    for (int i = 0; i < 12; ++i)
        entries += "<dict><key>Active</key><integer>1</integer></dict>";
    const fs::path file = temporary_file("virtual.xml");
    config->load(settings_from_text(f.app, file,
                                    "<key>Monitors</key><dict><key>Mode</key><integer>1</integer>"
                                    "<key>Virtual</key><array>" +
                                        entries + "</array></dict>"));
    fs::remove(file);
    int count = 0;
    // Mode 1 comes from the settings, and the count is cut to 10, with the extra entries dropped.
    EXPECT_EQ(config->get_mode(&count), 1);
    EXPECT_EQ(count, 10);
    ASSERT_EQ(config->get_virtual_monitors().size(), 10u);
    for (const auto& m : config->get_virtual_monitors())
        EXPECT_GE(m->get_work_rect().width, 1.0);
    // 1200 / 10 = 120 leaves no remainder, so even the last strip is exactly 120 wide.
    EXPECT_EQ(config->get_virtual_monitors().back()->get_work_rect().width, 120);

    // A work area narrower than the strips still gives strips a pixel wide.
    auto narrow = create_monitor_config(f.app, fixed_displays({{0, 0, 5, 3}}));
    // 5 pixels split into 10 strips would give less than a pixel each, yet every strip must still
    // be at least 1 wide.
    ASSERT_EQ(narrow->set_mode(1, 10), 1);
    for (const auto& m : narrow->get_virtual_monitors())
        EXPECT_GE(m->get_work_rect().width, 1.0);
}

} // namespace
} // namespace vemi::test
