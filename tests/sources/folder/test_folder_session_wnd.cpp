// The folder session window offscreen: selecting the node scans its folder,
// the panel shows the search, and the node gets its session.

#include "core/managers/node.h"
#include "core/managers/node_area.h"
#include "core/test_event_fake_application.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/dialog.h"
#include "sources/folder/dial_folder_node_session.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_node_session_wnd.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"
#include "support/gui_loop.h"

#include "scan_folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using vemi::testing::pump_until;

class session_application : public fake_application
{
public:
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<dicom_manager> manager;
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// The database-page area that shows the node.
class fake_owner : public base, public session_window_owner
{
public:
    using base::base;
    std::shared_ptr<node> get_owner() override { return shown; }
    std::shared_ptr<node> shown;
};

class counting_area : public node_area
{
public:
    void search() override { ++searches; }
    int searches = 0;
};

class folder_session_wnd_test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string dump = (std::filesystem::temp_directory_path() /
                                  ("vemi_session_" + std::to_string(::getpid()) + ".tsv"))
                                     .string();
        ASSERT_TRUE(make_scan_folder("vemi_session_", folder, dump));
        std::filesystem::remove(dump);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        app = std::make_shared<session_application>();
        app->table = localisation_table(localisation_table::map_type{
            {"PLUG_FOLDER_DIAL_SESSION_STATIC_WAIT", L"Please wait during the search for DICOM files..."},
            {"PLUG_FOLDER_DIAL_SESSION_STATIC_FOUND", L"Found:"},
            {"GEN_CANCEL", L"Cancel"}});
        app->manager = create_dicom_manager(app);
        type = std::make_shared<folder_node_type>(app);
        // The connection holds the node's session (the node only refers to it).
        connection_type_ = std::make_shared<folder_connection_type>(app);
        conn = connection_type_->create_connection(folder.wstring());
        the_node = type->create_node(L"", folder.wstring(), L"", conn);
        area = std::make_shared<counting_area>();
        the_node->set_area(area);
        owner = std::make_shared<fake_owner>(app);
        owner->shown = the_node;
        // The page's window that holds the session window (any top-level dialog).
        host = std::make_shared<wnd>(app);
        ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1226), 0, true, resource_module(nullptr), 1226,
                               L"", 0, 1.0),
                  1);
    }
    void TearDown() override
    {
        host->destroy_window();
        app->manager.reset();
    }

    std::wstring panel_text(folder_node_session_wnd_mfc& w, int index)
    {
        auto* d = w.session_dialog();
        if (!d)
            return L"<no dialog>";
        auto* c = d->strip().panel().control(index);
        return c && c->is_window() ? c->get_text() : L"<no control>";
    }
    void select() { app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(the_node.get()), 0); }

    static inline std::filesystem::path folder;
    std::shared_ptr<session_application> app;
    std::shared_ptr<folder_node_type> type;
    std::shared_ptr<node> the_node;
    std::shared_ptr<counting_area> area;
    std::shared_ptr<fake_owner> owner;
    std::shared_ptr<wnd> host;
    std::shared_ptr<folder_connection_type> connection_type_;
    std::shared_ptr<connection> conn;
};

TEST_F(folder_session_wnd_test, selecting_the_node_scans_once_and_hands_the_session_over)
{
    auto made = the_node->create_session_window(owner);
    auto w = std::dynamic_pointer_cast<folder_node_session_wnd_mfc>(made);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    EXPECT_TRUE(w->can_start_scan());
    EXPECT_EQ(panel_text(*w, 1), L"Please wait during the search for DICOM files...");
    EXPECT_EQ(panel_text(*w, 2), L"");
    EXPECT_EQ(panel_text(*w, 3), L"Found:");
    EXPECT_EQ(panel_text(*w, 4), L"");
    EXPECT_EQ(panel_text(*w, 5), L"Cancel");

    // Another node's selection starts nothing.
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(owner.get()), 0);
    EXPECT_FALSE(w->is_scanning());

    select();
    EXPECT_EQ(w->get_folder_path(), folder.wstring());
    ASSERT_TRUE(pump_until([&] { return the_node->get_session() != nullptr; }, 30s));
    auto s = std::dynamic_pointer_cast<folder_session_info>(the_node->get_session());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->session_id, the_node->get_source_uid());
    folder_scan direct(app->manager, L"");
    std::atomic<bool> no{false};
    const auto expected = direct.run(folder.wstring(), no);
    EXPECT_EQ(s->patients().size(), expected.patients.size()) << "what a scan of the folder finds";
    ASSERT_EQ(expected.found, 8);
    for (const auto& p : s->patients())
        EXPECT_EQ(p->header().pair1_text, the_node->get_source_uid());
    EXPECT_EQ(area->searches, 1);
    ASSERT_TRUE(pump_until([&] { return panel_text(*w, 4) == L"8"; }, 10s)) << "the final count is shown";

    // The panel, then the dark window around the strip.
    auto* d = w->session_dialog();
    ASSERT_TRUE(d);
    platform::bitmap panel_shot = d->strip().panel().grab_client();
    platform::bitmap window_shot = d->grab_client();
    const auto out = std::filesystem::path(VEMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(panel_shot.save(out / "folder_session_panel.png", platform::image_file_type::png));
    EXPECT_TRUE(window_shot.save(out / "folder_session_window.png", platform::image_file_type::png));
    ASSERT_TRUE(window_shot.lock());
    const std::uint8_t* corner = window_shot.bits() + 2 * window_shot.stride() + 2 * 4;
    EXPECT_EQ(int(corner[2]), 30);
    EXPECT_EQ(int(corner[1]), 30);
    EXPECT_EQ(int(corner[0]), 30);
    window_shot.unlock();

    // Selected again: the node has its session, nothing is scanned again.
    EXPECT_FALSE(w->can_start_scan());
    select();
    EXPECT_FALSE(w->is_scanning());
    EXPECT_EQ(area->searches, 1);
    w->destroy_window();
}

// A folder large enough that the panel is seen while the scan still runs;
// the picture goes beside the test output.
TEST_F(folder_session_wnd_test, the_panel_mid_scan)
{
    const auto big = folder.string() + "_big";
    std::filesystem::remove_all(big);
    std::filesystem::create_directories(big);
    std::filesystem::path sample;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename() == "i5.dcm")
            sample = e.path();
    ASSERT_FALSE(sample.empty());
    constexpr int copies = 3000;
    for (int i = 0; i < copies; ++i)
        std::filesystem::copy_file(sample, big + "/f" + std::to_string(100000 + i) + ".dcm");
    auto big_connection = connection_type_->create_connection(from_utf8(big));
    auto big_node = type->create_node(L"", from_utf8(big), L"", big_connection);
    owner->shown = big_node;

    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(big_node.get()), 0);
    ASSERT_TRUE(pump_until([&] { return !panel_text(*w, 4).empty(); }, 30s));
    const bool still_scanning = w->is_scanning();
    const std::wstring count = panel_text(*w, 4);
    auto* d = w->session_dialog();
    ASSERT_TRUE(d);
    platform::bitmap shot = d->strip().panel().grab_client();
    const auto out = std::filesystem::path(VEMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(shot.save(out / "folder_session_panel_mid_scan.png", platform::image_file_type::png));
    EXPECT_EQ(panel_text(*w, 2), from_utf8(big));
    EXPECT_GE(std::stoi(count), 0);
    if (still_scanning) {
        EXPECT_LE(std::stoi(count), copies);
    }

    ASSERT_TRUE(pump_until([&] { return big_node->get_session() != nullptr; }, 60s));
    ASSERT_TRUE(pump_until([&] { return panel_text(*w, 4) == std::to_wstring(copies); }, 10s));
    w->destroy_window();
    std::filesystem::remove_all(big);
}

TEST_F(folder_session_wnd_test, cancel_before_the_first_entry_still_gives_a_session)
{
    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    select();
    w->stop_scan(1); // the Cancel button
    ASSERT_TRUE(pump_until([&] { return the_node->get_session() != nullptr; }, 30s));
    auto s = std::dynamic_pointer_cast<folder_session_info>(the_node->get_session());
    ASSERT_TRUE(s);
    EXPECT_LE(s->patients().size(), 8u);
    EXPECT_EQ(area->searches, 1);
    w->destroy_window();
}

TEST_F(folder_session_wnd_test, without_its_area_the_window_does_nothing_for_the_node)
{
    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    owner.reset(); // the area closed
    EXPECT_TRUE(w->is_closed());
    select();
    EXPECT_FALSE(w->is_scanning());
    w->start_scan();
    EXPECT_FALSE(w->is_scanning());
    EXPECT_EQ(the_node->get_session(), nullptr);
    w->destroy_window();
}

TEST_F(folder_session_wnd_test, closing_the_window_mid_scan_cancels_it)
{
    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    select();
    w->destroy_window(); // waits for the scan (a second at most)
    EXPECT_FALSE(w->is_scanning());
    vemi::testing::pump_for(50ms);
    EXPECT_EQ(the_node->get_session(), nullptr) << "a closed window hands nothing over";
}

} // namespace
} // namespace vemi::test
