// The studies list over real files: pydicom's character-set samples (read
// where pydicom keeps them) written into a folder by the system Python, then
// scanned by the folder source and searched through the view window.  Every
// cell equals what pydicom decoded, name filters narrow the list as the
// script's own matcher does and the name sort follows code points.

#include "view_screen_support.h"

#include "core/text/text_utils.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "dicom/dicom_manager.h"
#include "gui/controls/gui_datagrid.h"
#include "../../sources/folder/scanned_folder_source.h"

#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// One study as the Python script reported it. The series and image counts are compared with the
// pane as decimal text.
struct expected_study
{
    std::wstring uid, pid, name, desc, accnum;
    int series = 0, images = 0;
};

// Everything the script's JSON gives: the studies, each name filter text paired with the set of
// study UIDs it must leave shown, and the study UIDs in ascending name order.
struct expectations
{
    std::vector<expected_study> studies;
    std::vector<std::pair<std::wstring, std::set<std::wstring>>> filters;
    std::vector<std::wstring> name_order;
};

// True only when the system python3 imports pydicom (its output discarded) and the sample file
// exists at that path. If either check fails, the fixture skips.
bool have_pydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0 &&
           fs::exists("/usr/lib/python3/dist-packages/pydicom/data/charset_files/chrH31.dcm");
}

// Writes the folder and reads the script's JSON.
bool write_folder(const fs::path& folder, expectations& out)
{
    // The JSON path is the folder's path with ".json" appended, so it sits beside the folder, not
    // inside it, and is removed once read.
    const fs::path json = folder.string() + ".json";
    const std::string command = std::string("/usr/bin/python3 \"") + VEMI_SOURCE_DIR +
                                "/tests/database/view/write_view_studies.py\" \"" + folder.string() + "\" \"" +
                                json.string() + "\"";
    // A non-zero exit from the script fails here, before any attempt to read a JSON that may not
    // exist.
    if (std::system(command.c_str()) != 0)
        return false;
    boost::property_tree::ptree root;
    // read_json throws on a malformed file and get_child on a missing key, so such JSON fails the
    // test through the exception, not through the return value.
    boost::property_tree::read_json(json.string(), root);
    fs::remove(json);
    // Elements of a JSON array get empty keys in a ptree, so only the value of each pair is used.
    for (const auto& [unused, s] : root.get_child("studies")) {
        expected_study e;
        e.uid = from_utf8(s.get<std::string>("uid"));
        e.pid = from_utf8(s.get<std::string>("pid"));
        e.name = from_utf8(s.get<std::string>("name"));
        e.desc = from_utf8(s.get<std::string>("desc"));
        e.accnum = from_utf8(s.get<std::string>("accnum"));
        e.series = s.get<int>("series");
        e.images = s.get<int>("images");
        out.studies.push_back(e);
    }
    // Under "filters", each key is the filter text and its child array lists the UIDs. Keys and
    // values alike are UTF-8, turned into wide text.
    for (const auto& [text, uids] : root.get_child("filters")) {
        std::set<std::wstring> set;
        for (const auto& [unused, uid] : uids)
            set.insert(from_utf8(uid.get_value<std::string>()));
        out.filters.emplace_back(from_utf8(text), set);
    }
    for (const auto& [unused, uid] : root.get_child("name_order"))
        out.name_order.push_back(from_utf8(uid.get_value<std::string>()));
    return true;
}

// Each test gets its own folder, named after the process id, written by the script. A fresh dicom
// manager and the folder source open it, and the area is pointed at the opened node; a missing
// pydicom skips before anything is written.
struct real_files : ::testing::Test
{
    void SetUp() override
    {
        if (!have_pydicom())
            GTEST_SKIP() << "the system Python has no pydicom";
        folder = fs::temp_directory_path() / ("vemi_view_files_" + std::to_string(::getpid()));
        // A leftover folder of the same name is removed first, so the script writes into an empty
        // place.
        fs::remove_all(folder);
        ASSERT_TRUE(write_folder(folder, expected));
        // The tests below read rows against these counts: three studies from the script and five
        // found by the scan.
        ASSERT_EQ(expected.studies.size(), 3u);

        screen = std::make_unique<view_screen>(1.0, 1400, 700);
        auto& app = screen->app;
        app->manager = create_dicom_manager(app);
        ASSERT_TRUE(opened.open(app, app->nodes, app->manager, folder));
        ASSERT_EQ(opened.scan.found, 5);
        source = opened.folder_node;
        screen->area->source = source;
    }
    void TearDown() override
    {
        opened.close();
        screen.reset();
        // TearDown still runs after a skip, and `folder` is still empty then, so this check keeps
        // it from removing anything.
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // Runs the study search and pumps until its answer is shown.
    void search()
    {
        screen->view->search_studies(1);
        settle();
    }
    void settle()
    {
        // Polls up to 500 times at 10 ms, about five seconds, then pumps 20 ms more so posts that
        // land just after the search ends are shown too.
        for (int i = 0; i < 500 && screen->view->is_study_search_running(); ++i)
            vemi::testing::pump_for(std::chrono::milliseconds(10));
        vemi::testing::pump_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(screen->view->is_study_search_running());
    }
    // A set, so the filter check ignores the order of the rows.
    std::set<std::wstring> shown_uids()
    {
        std::set<std::wstring> out;
        for (int row = 0; row < screen->view->get_study_row_count(); ++row)
            out.insert(ostudies_series_icons_view_type_wnd::study_of_row(screen->view->get_study_row(row))
                           ->header()
                           .id);
        return out;
    }
    // Cells, filters and sorts are addressed by the grid's key for a column, not by the column
    // constant itself.
    int key(int column) { return screen->view->get_study_column_key(column); }

    fs::path folder;
    expectations expected;
    std::unique_ptr<view_screen> screen;
    scanned_folder_source opened;
    std::shared_ptr<node> source;
};

// Rows are matched by UID rather than position, since the search need not show them in any order.
// Each expected UID must name exactly one row.
TEST_F(real_files, every_cell_equals_the_decoded_files)
{
    search();
    auto& pane = *screen->frame().studies_pane();
    ASSERT_EQ(screen->view->get_study_row_count(), 3);
    std::map<std::wstring, int> row_of;
    // Every study UID cell is indexed to its row before any comparison.
    for (int row = 0; row < 3; ++row)
        row_of[cell_text(pane, row, key(STUDY_COL_UID))] = row;
    for (const auto& e : expected.studies) {
        ASSERT_EQ(row_of.count(e.uid), 1u) << to_utf8(e.uid);
        const int row = row_of[e.uid];
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_PID)), e.pid);
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_NAME)), e.name) << to_utf8(e.pid);
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_DESC)), e.desc) << to_utf8(e.pid);
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_ACCNUM)), e.accnum) << to_utf8(e.pid);
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_SRCNT)), std::to_wstring(e.series)) << to_utf8(e.pid);
        EXPECT_EQ(cell_text(pane, row, key(STUDY_COL_IMCNT)), std::to_wstring(e.images)) << to_utf8(e.pid);
    }
}

TEST_F(real_files, name_filters_narrow_as_the_script_matches)
{
    search();
    // Each filter text is typed into the name column in turn, with no clearing in between, and the
    // rows shown must equal the script's match for that text.
    for (const auto& [text, uids] : expected.filters) {
        // The expectation's text is passed as a named copy, so on_text_filter cannot alter the
        // expected value.
        std::wstring typed = text;
        screen->view->on_text_filter(key(STUDY_COL_NAME), typed);
        settle();
        EXPECT_EQ(shown_uids(), uids) << to_utf8(text);
    }
    // An empty name filter must bring back all three rows.
    std::wstring cleared;
    screen->view->on_text_filter(key(STUDY_COL_NAME), cleared);
    settle();
    EXPECT_EQ(screen->view->get_study_row_count(), 3);
}

TEST_F(real_files, the_name_sort_follows_code_points)
{
    search();
    auto& grid = screen->frame().studies_pane()->grid();
    // Direction 1 must give the script's order and direction 0 its exact reverse.
    grid.sort_rows(&grid, key(STUDY_COL_NAME), 1);
    std::vector<std::wstring> order;
    for (int row = 0; row < screen->view->get_study_row_count(); ++row)
        order.push_back(
            ostudies_series_icons_view_type_wnd::study_of_row(screen->view->get_study_row(row))->header().id);
    EXPECT_EQ(order, expected.name_order);
    grid.sort_rows(&grid, key(STUDY_COL_NAME), 0);
    std::vector<std::wstring> reversed;
    for (int row = 0; row < screen->view->get_study_row_count(); ++row)
        reversed.push_back(
            ostudies_series_icons_view_type_wnd::study_of_row(screen->view->get_study_row(row))->header().id);
    EXPECT_EQ(reversed, std::vector<std::wstring>(expected.name_order.rbegin(), expected.name_order.rend()));
}

} // namespace
} // namespace vemi::test
