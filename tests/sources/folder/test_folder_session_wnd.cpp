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
#include "platform/control.h"
#include "platform/dialog.h"
#include "platform/message.h"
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
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using vemi::testing::pump_until;

// The fixture's application: get_dicom_manager returns whatever `manager` holds (set in SetUp,
// reset in TearDown) and get_current_theme returns the dark theme made with the object.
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
    // Returns `shown`, so a test decides which node the window serves by reassigning it before the
    // window is made.
    std::shared_ptr<node> get_owner() override { return shown; }
    std::shared_ptr<node> shown;
};

// Counts search() calls instead of searching; the tests expect one per session handed to the node,
// so 1 after the first scan and 2 after a completed rescan.
class counting_area : public node_area
{
public:
    void search() override { ++searches; }
    int searches = 0;
};

class folder_session_wnd_test : public ::testing::Test
{
protected:
    // Builds the scanned folder once for the whole suite; the dump file carries the process id so
    // concurrent runs do not collide, and it is removed at once because only the folder is used.
    // Tests that need other contents copy files into sibling folders instead of changing this one.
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
        // The panel's static texts; the first test compares controls 1, 3 and 5 against these
        // exact strings.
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
        // The area is set on the node so a handed-over session triggers counting_area::search.
        the_node->set_area(area);
        owner = std::make_shared<fake_owner>(app);
        owner->shown = the_node;
        // The page's window that holds the session window (any top-level dialog).
        host = std::make_shared<wnd>(app);
        // create must return 1; any other value stops the test before a session window is placed
        // in the host.
        ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1226), 0, true, resource_module(nullptr), 1226,
                               L"", 0, 1.0),
                  1);
    }
    // The host window goes first, then the manager, so no window still uses it when it is dropped.
    void TearDown() override
    {
        host->destroy_window();
        app->manager.reset();
    }

    // Reads the text of the panel control at `index`; a missing dialog or control yields a marker
    // string so the comparison fails readably instead of dereferencing null. The tests use 1 for
    // the wait text, 2 for the folder path, 3 for the label, 4 for the count and 5 for Cancel.
    std::wstring panel_text(folder_node_session_wnd_mfc& w, int index)
    {
        auto* d = w.session_dialog();
        if (!d)
            return L"<no dialog>";
        auto* c = d->strip().panel().control(index);
        return c && c->is_window() ? c->get_text() : L"<no control>";
    }
    // Broadcasts the selection event with the node's address as the first argument; the window
    // reacts only when it equals its own node's address.
    void select() { app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(the_node.get()), 0); }

    // Shared by all tests of the suite, so it is static and filled in SetUpTestSuite.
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
    // Made through the node, so the cast checks the node builds this window type.
    auto made = the_node->create_session_window(owner);
    auto w = std::dynamic_pointer_cast<folder_node_session_wnd_mfc>(made);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    // Before any session the window allows a scan; after the node gets one it does not.
    EXPECT_TRUE(w->can_start_scan());
    EXPECT_EQ(panel_text(*w, 1), L"Please wait during the search for DICOM files...");
    EXPECT_EQ(panel_text(*w, 2), L"");
    EXPECT_EQ(panel_text(*w, 3), L"Found:");
    EXPECT_EQ(panel_text(*w, 4), L"");
    EXPECT_EQ(panel_text(*w, 5), L"Cancel");

    // Another node's selection starts nothing.
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(owner.get()), 0);
    // The owner's address is not the node's, so the broadcast is ignored.
    EXPECT_FALSE(w->is_scanning());

    select();
    EXPECT_EQ(w->get_folder_path(), folder.wstring());
    // The session is handed over asynchronously; pump_until runs the GUI loop until the predicate
    // holds or 30 seconds pass.
    ASSERT_TRUE(pump_until([&] { return the_node->get_session() != nullptr; }, 30s));
    auto s = std::dynamic_pointer_cast<folder_session_info>(the_node->get_session());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->session_id, the_node->get_source_uid());
    // A direct scan of the same folder, never stopped, gives the reference result the session is
    // compared with.
    folder_scan direct(app->manager, L"");
    std::atomic<bool> no{false};
    const auto expected = direct.run(folder.wstring(), no);
    EXPECT_EQ(s->patients().size(), expected.patients.size()) << "what a scan of the folder finds";
    ASSERT_EQ(expected.found, 8);
    // Each patient in the session is tagged with the node's source uid.
    for (const auto& p : s->patients())
        EXPECT_EQ(p->header().pair1_text, the_node->get_source_uid());
    EXPECT_EQ(area->searches, 1);
    // The count label may be updated after the session is handed over, so it is polled separately.
    ASSERT_TRUE(pump_until([&] { return panel_text(*w, 4) == L"8"; }, 10s)) << "the final count is shown";

    // The panel, then the dark window around the strip.
    auto* d = w->session_dialog();
    ASSERT_TRUE(d);
    // The panel and the whole dialog are grabbed and saved under the build folder for inspection.
    platform::bitmap panel_shot = d->strip().panel().grab_client();
    platform::bitmap window_shot = d->grab_client();
    const auto out = std::filesystem::path(VEMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(panel_shot.save(out / "folder_session_panel.png", platform::image_file_type::png));
    EXPECT_TRUE(window_shot.save(out / "folder_session_window.png", platform::image_file_type::png));
    ASSERT_TRUE(window_shot.lock());
    // Points at the pixel two rows and two columns in, assuming 4 bytes per pixel: row offset 2 ×
    // stride, column offset 2 × 4 = 8 bytes. All three colour bytes must be 30, a dark grey,
    // whatever their order.
    const std::uint8_t* corner = window_shot.bits() + 2 * window_shot.stride() + 2 * 4;
    EXPECT_EQ(int(corner[2]), 30);
    EXPECT_EQ(int(corner[1]), 30);
    EXPECT_EQ(int(corner[0]), 30);
    window_shot.unlock();

    // Selected again: the node has its session, nothing is scanned again.
    EXPECT_FALSE(w->can_start_scan());
    // The node already has its session, so this selection starts no scan and the search count
    // stays 1.
    select();
    EXPECT_FALSE(w->is_scanning());
    EXPECT_EQ(area->searches, 1);
    w->destroy_window();
}

// A folder large enough that the panel is seen while the scan still runs;
// the picture goes beside the test output.
TEST_F(folder_session_wnd_test, the_panel_mid_scan)
{
    // Removed first so files left by an earlier run do not change the count.
    const auto big = folder.string() + "_big";
    std::filesystem::remove_all(big);
    std::filesystem::create_directories(big);
    std::filesystem::path sample;
    // Takes a path to i5.dcm from the fixture folder; if several match, the last one found wins.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename() == "i5.dcm")
            sample = e.path();
    ASSERT_FALSE(sample.empty());
    // 3000 copies named f100000.dcm to f102999.dcm, enough for the scan to still run when the
    // first count appears.
    constexpr int copies = 3000;
    for (int i = 0; i < copies; ++i)
        std::filesystem::copy_file(sample, big + "/f" + std::to_string(100000 + i) + ".dcm");
    auto big_connection = connection_type_->create_connection(from_utf8(big));
    auto big_node = type->create_node(L"", from_utf8(big), L"", big_connection);
    owner->shown = big_node;

    // Built directly; it serves big_node because owner->shown was just changed.
    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(big_node.get()), 0);
    // The count label fills in once the scan reports progress.
    ASSERT_TRUE(pump_until([&] { return !panel_text(*w, 4).empty(); }, 30s));
    // Read before the screenshot; the upper bound is only checked if the scan was still running at
    // that moment.
    const bool still_scanning = w->is_scanning();
    const std::wstring count = panel_text(*w, 4);
    auto* d = w->session_dialog();
    ASSERT_TRUE(d);
    platform::bitmap shot = d->strip().panel().grab_client();
    const auto out = std::filesystem::path(VEMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(shot.save(out / "folder_session_panel_mid_scan.png", platform::image_file_type::png));
    EXPECT_EQ(panel_text(*w, 2), from_utf8(big));
    // stoi throws if the label is not a number, failing the test.
    EXPECT_GE(std::stoi(count), 0);
    if (still_scanning) {
        EXPECT_LE(std::stoi(count), copies);
    }

    ASSERT_TRUE(pump_until([&] { return big_node->get_session() != nullptr; }, 60s));
    // Once the session exists, the label must reach the full number of copies.
    ASSERT_TRUE(pump_until([&] { return panel_text(*w, 4) == std::to_wstring(copies); }, 10s));
    w->destroy_window();
    std::filesystem::remove_all(big);
}

// Holds the scan thread when a given number of files has been added, until
// the test lets it go (also when the test fails first).
struct scan_gate
{
    // Shared through a shared_ptr so the observer lambda, run on the scan thread, keeps it alive
    // even after the gate is gone.
    struct state
    {
        std::mutex lock;
        std::condition_variable changed;
        // -1 until the constructor sets the count to stop at.
        std::int32_t hold_at = -1;
        bool held = false;
        bool released = false;
    };
    std::shared_ptr<state> s = std::make_shared<state>();

    explicit scan_gate(std::int32_t at) { s->hold_at = at; }
    // Releasing in the destructor keeps the scan thread from staying blocked when a failed ASSERT
    // leaves the test early.
    ~scan_gate() { release(); }
    folder_node_session_wnd::scan_observer observer() const
    {
        // Called with the number of files added so far; every other count returns at once. At the
        // chosen count it marks itself held, wakes wait_held and blocks the scan thread until
        // release().
        return [s = s](std::int32_t found) {
            std::unique_lock guard(s->lock);
            if (found != s->hold_at)
                return;
            s->held = true;
            s->changed.notify_all();
            s->changed.wait(guard, [&] { return s->released; });
        };
    }
    // Waits until the scan is held; false when it never came there.
    bool wait_held()
    {
        std::unique_lock guard(s->lock);
        // Returns the predicate's value, so false after 60 seconds without reaching the held
        // count.
        return s->changed.wait_for(guard, 60s, [&] { return s->held; });
    }
    void release()
    {
        {
            std::lock_guard guard(s->lock);
            // Set under the lock, then notified, so the blocked observer sees `released` when it
            // wakes.
            s->released = true;
        }
        s->changed.notify_all();
    }
};

// Each image record of the patients, in list order, with its study.
template <typename F>
void for_each_image(const std::vector<std::shared_ptr<db::patient_base>>& patients, F f)
{
    // Walks patient, study, series and image in child order; the image is cast to image_base, so f
    // gets null for a child of another type.
    for (const auto& p : patients)
        for (const auto& study : p->children())
            for (const auto& series : study->children())
                for (const auto& image : series->children())
                    f(*study, std::dynamic_pointer_cast<db::image_base>(image));
}

// The images of a session, as (study uid, sop uid) in list order.
std::vector<std::pair<std::wstring, std::wstring>> images_of(const std::vector<std::shared_ptr<db::patient_base>>& patients)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for_each_image(patients, [&](const auto& study, const auto& image) {
        // Pairs each image's study header id with its own header id.
        out.emplace_back(study.header().id, image->header().id);
    });
    return out;
}

std::vector<std::pair<std::wstring, std::wstring>> images_of(const std::shared_ptr<node>& n)
{
    // An empty list when the node has no session or a session of another type.
    auto s = std::dynamic_pointer_cast<folder_session_info>(n->get_session());
    return s ? images_of(s->patients()) : std::vector<std::pair<std::wstring, std::wstring>>{};
}

// Presses the panel's Cancel as a click does.
void press_cancel(folder_node_session_wnd_mfc& w)
{
    auto* d = w.session_dialog();
    ASSERT_TRUE(d);
    // Sends the command message directly to the panel, with control id
    // folder_session_first_control + 4 and the clicked notification, as a button click would.
    platform::send_message(d->strip().panel().handle(), platform::wm::command,
                           platform::make_wparam(folder_session_first_control + 4, platform::bn::clicked), 0);
}

// Cancel pressed while the scan has added three of the eight files: the
// node gets those three, the records a scan cancelled at the same file
// makes, and its list is searched; the area's refresh then scans the whole
// folder again.
TEST_F(folder_session_wnd_test, cancel_mid_scan_hands_over_what_was_found)
{
    folder_scan direct(app->manager, L"");
    std::atomic<bool> stop{false};
    // The added callback sets the stop flag when the third file is added, so this reference scan
    // stops there and yields exactly three images.
    direct.set_added([&](std::int32_t found) { stop = found == 3; });
    const auto first_three = images_of(direct.run(folder.wstring(), stop).patients);
    ASSERT_EQ(first_three.size(), 3u);

    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    // Holds the scan thread right after its third file, the same point where the reference scan
    // stopped.
    scan_gate gate(3);
    w->set_scan_observer(gate.observer());
    select();
    ASSERT_TRUE(gate.wait_held());
    press_cancel(*w);
    // While the scan thread is held, the cancel is pressed but nothing is handed over and the
    // window still counts as scanning.
    vemi::testing::pump_for(50ms);
    EXPECT_EQ(the_node->get_session(), nullptr) << "nothing before the scan sees the cancel";
    EXPECT_TRUE(w->is_scanning());
    gate.release();
    // After release the scan sees the cancel and hands over the three files it had.
    ASSERT_TRUE(pump_until([&] { return the_node->get_session() != nullptr; }, 30s));
    EXPECT_FALSE(w->is_scanning());
    EXPECT_EQ(images_of(the_node), first_three);
    EXPECT_EQ(area->searches, 1);
    // A partial session still counts as a session, so the panel is no longer needed.
    EXPECT_FALSE(w->needs_session());

    // The refresh reads the whole folder.
    EXPECT_TRUE(w->rescan());
    ASSERT_TRUE(pump_until([&] { return images_of(the_node).size() == 8u; }, 30s));
    EXPECT_EQ(area->searches, 2);
    w->destroy_window();
}

// A folder of the scan folder's files, half of them at first.
struct growing_folder
{
    // Created as the source path plus "_growing", beside the fixture folder.
    std::filesystem::path root;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> later; // from, to

    growing_folder(const std::filesystem::path& source, const std::vector<std::wstring>& files)
    {
        root = source.string() + "_growing";
        std::filesystem::remove_all(root);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::filesystem::path from = files[i];
            // Keeps each file's path relative to the source, so subfolders repeat in the copy.
            const std::filesystem::path to = root / std::filesystem::relative(from, source);
            // Even indices are copied now and odd ones kept for later; with 8 files, 4 each.
            if (i % 2 == 0)
                copy(from, to);
            else
                later.emplace_back(from, to);
        }
    }
    ~growing_folder() { std::filesystem::remove_all(root); }
    static void copy(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(from, to);
    }
    void add_the_rest()
    {
        for (const auto& [from, to] : later)
            copy(from, to);
    }
};

// Lists every image's file path as a direct scan of the folder finds it, in child order.
std::vector<std::wstring> image_files(const std::shared_ptr<dicom_manager>& manager, const std::filesystem::path& folder)
{
    folder_scan direct(manager, L"");
    std::atomic<bool> no{false};
    std::vector<std::wstring> out;
    for_each_image(direct.run(folder.wstring(), no).patients,
                   [&](const auto&, const auto& image) { out.push_back(image->file_path); });
    return out;
}

// Files copied into a listed folder: the refresh scans it again; the node
// keeps its list (and the page the panel) until the new scan is complete,
// then the new list replaces it and is searched.  A refresh cancelled
// midway keeps the list it had; the next one reads everything.
TEST_F(folder_session_wnd_test, refresh_rescans_and_keeps_the_list_until_the_new_one_is_complete)
{
    const auto files = image_files(app->manager, folder);
    ASSERT_EQ(files.size(), 8u);
    growing_folder grown(folder, files);
    auto grown_connection = connection_type_->create_connection(grown.root.wstring());
    auto grown_node = type->create_node(L"", grown.root.wstring(), L"", grown_connection);
    // The fixture's counting area, so searches keep counting from 0 in this test.
    grown_node->set_area(area);
    owner->shown = grown_node;

    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    // With no session yet there is nothing to refresh, so rescan returns false.
    EXPECT_FALSE(w->rescan()) << "no list yet: the selection scans first";
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(grown_node.get()), 0);
    ASSERT_TRUE(pump_until([&] { return grown_node->get_session() != nullptr; }, 30s));
    const auto first = grown_node->get_session();
    EXPECT_EQ(images_of(grown_node).size(), 4u);
    EXPECT_EQ(area->searches, 1);

    grown.add_the_rest();
    // Selected again or searched again, the list stays the scan's.
    app->broadcast(folder_node_session_wnd::event_source_selected, std::intptr_t(grown_node.get()), 0);
    EXPECT_FALSE(w->is_scanning());

    struct case_t
    {
        bool cancel;
        std::size_t images_after;
        int searches_after;
    };
    // Cancelled first: the old four-image list stays and no search happens. Then complete: all 8
    // files, a new session and a second search. Reversing the order would change the expected
    // numbers.
    for (const case_t c : {case_t{true, 4u, 1}, case_t{false, 8u, 2}}) {
        SCOPED_TRACE(c.cancel ? "cancelled" : "complete");
        const auto before = grown_node->get_session();
        // Held after the second file, so the count label reads 2 when the refresh is cancelled
        // there.
        scan_gate gate(2);
        w->set_scan_observer(gate.observer());
        ASSERT_TRUE(w->rescan());
        // A second call while the scan runs still returns true.
        EXPECT_TRUE(w->rescan()) << "one scan at a time";
        ASSERT_TRUE(gate.wait_held());
        EXPECT_TRUE(w->is_scanning());
        EXPECT_TRUE(w->needs_session()) << "the panel shows while the folder is read";
        EXPECT_EQ(grown_node->get_session(), before) << "the list stays meanwhile";
        if (c.cancel)
            press_cancel(*w);
        gate.release();
        ASSERT_TRUE(pump_until([&] { return !w->is_scanning(); }, 30s));
        EXPECT_FALSE(w->needs_session());
        EXPECT_EQ(images_of(grown_node).size(), c.images_after);
        // The session object is replaced only when the refresh completes.
        EXPECT_EQ(grown_node->get_session() == before, c.cancel);
        EXPECT_EQ(area->searches, c.searches_after);
        EXPECT_EQ(panel_text(*w, 4), std::to_wstring(c.cancel ? 2 : 8)) << "the count of this scan";
    }
    EXPECT_NE(grown_node->get_session(), first);
    auto s = std::dynamic_pointer_cast<folder_session_info>(grown_node->get_session());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->session_id, grown_node->get_source_uid()) << "the same source, a new list";
    for (const auto& p : s->patients())
        EXPECT_EQ(p->header().pair1_text, grown_node->get_source_uid());
    w->destroy_window();
    // Points the owner back at the fixture's node before the grown folder and its node go away.
    owner->shown = the_node;
}

TEST_F(folder_session_wnd_test, without_its_area_the_window_does_nothing_for_the_node)
{
    auto w = std::make_shared<folder_node_session_wnd_mfc>(owner);
    ASSERT_EQ(w->create_window(host, 0, true), 1);
    // Releasing the fixture's pointer to the owner makes the window report itself closed; after
    // that neither a matching selection nor a direct start_scan starts a scan.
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
    // Pumping lets any late hand-over arrive before checking that none came.
    vemi::testing::pump_for(50ms);
    EXPECT_EQ(the_node->get_session(), nullptr) << "a closed window hands nothing over";
}

} // namespace
} // namespace vemi::test
