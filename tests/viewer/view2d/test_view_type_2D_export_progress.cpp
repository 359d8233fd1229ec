// The "Export Images" progress window over the real export worker and
// pydicom's CT and MR files: no images, a failing image among three, Cancel
// while an image is in hand, a DICOMDIR that cannot be written, Open Folder
// and a worker that takes no request.  The window's controls are recorded
// (its dialog is a plain one); the real dialog runs in the end-to-end
// journey.

#include "view2d_test_support.h"

#include "core/text/builtin_localisation.h"
#include "core/text/text_utils.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "gui/folder_url.h"
#include "platform/shell.h"
#include "support/message_pump.h"
#include "viewer/view2d/export/view_type_2D_export_progress_wnd.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace vemi::view2d_testing {
namespace {

namespace fs = std::filesystem;

const fs::path pydicom_files = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

// A worker that holds request number `held` until the test lets it go, and
// counts the requests the window asked for.
class held_worker final : public oview_type_2D_export_progress_thread
{
public:
    using oview_type_2D_export_progress_thread::oview_type_2D_export_progress_thread;
    int post_message(int id, std::intptr_t wparam, std::intptr_t lparam) override
    {
        const int queued = oview_type_2D_export_progress_thread::post_message(id, wparam, lparam);
        if (id == request_message && queued)
            ++posted;
        return queued;
    }
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override
    {
        if (id == request_message && ++m_requests == held) {
            std::unique_lock lock(m_lock);
            m_released.wait(lock, [this] { return m_free; });
        }
        oview_type_2D_export_progress_thread::on_message(id, wparam, lparam);
    }
    void release()
    {
        {
            std::lock_guard lock(m_lock);
            m_free = true;
        }
        m_released.notify_all();
    }
    int held = 0;
    int posted = 0; // GUI thread

private:
    int m_requests = 0; // the worker's own
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_free = false; // guarded by m_lock
};

// A worker that never runs: every request is refused.
class idle_worker final : public oview_type_2D_export_progress_thread
{
public:
    using oview_type_2D_export_progress_thread::oview_type_2D_export_progress_thread;
    int start() override { return 0; }
};

// The progress window with its controls recorded.
class recorded_progress_wnd final : public view_type_2D_export_progress_wnd
{
public:
    using view_type_2D_export_progress_wnd::view_type_2D_export_progress_wnd;

    void relayout() override {}
    void enable_control(int control, bool enable) override { enabled[control] = enable; }
    void set_control_text(int control, const std::wstring& text) override
    {
        texts[control] = text;
        written[control].push_back(text);
    }
    void set_progress_range(int, int low, int high) override { range = {low, high}; }
    void set_progress_pos(int, int p) override { position = p; }
    int add_list_column(const std::wstring& title, int width) override
    {
        columns.emplace_back(title, width);
        return int(columns.size());
    }
    void refresh_list() override { ++refreshes; }
    void end_modal(int result) override { ended = result; }

    std::map<int, bool> enabled;
    std::map<int, std::wstring> texts;
    std::map<int, std::vector<std::wstring>> written; // every text set, in order
    std::pair<int, int> range{-1, -1};
    int position = -1;
    std::vector<std::pair<std::wstring, int>> columns;
    int refreshes = 0;
    int ended = -1;
    enum class worker_kind { real, held, idle } kind = worker_kind::real;
    int hold_at = 0; // the request a held worker keeps
    std::shared_ptr<held_worker> held;

protected:
    std::shared_ptr<oview_type_2D_export_progress_thread> create_worker() override
    {
        const auto self = std::static_pointer_cast<wnd>(shared_from_this());
        if (kind == worker_kind::idle)
            return std::make_shared<idle_worker>(get_application(), self);
        if (kind == worker_kind::held) {
            held = std::make_shared<held_worker>(get_application(), self);
            held->held = hold_at; // before the worker starts
            return held;
        }
        return view_type_2D_export_progress_wnd::create_worker();
    }
};

struct progress_world
{
    progress_world() { w.app->table = core::load_builtin_localisation_table(L"EN"); }

    // A renderer of `file` (a pydicom file) in a series of its own; an empty
    // name gives a renderer without an image.
    std::shared_ptr<graphics::renderer> shown(const std::string& file)
    {
        const auto type = w.app->manager->find_renderer_type(L"2D RENDERER");
        auto r = std::dynamic_pointer_cast<graphics::renderer_2d>(type ? type->create_renderer() : nullptr);
        if (!r || file.empty())
            return r;
        auto image = w.open_image(pydicom_files / file);
        EXPECT_TRUE(image) << file;
        auto series = opened_series::create();
        series->set_record(db::series_base::create());
        series->set_image(image, 0, 1);
        images.push_back(image);
        series_list.push_back(series); // the image holds its series weakly
        auto picture = graphics::image::create(L"image");
        picture->set_application(w.app);
        picture->set_opened_image(image);
        picture->set_parent(r->get_images_group());
        r->set_main_image(picture);
        r->set_current_image(picture);
        r->fit_to_view(100, 100);
        r->set_auto_hide(0);
        r->set_mode(0, 1.0);
        return r;
    }

    // Opens the window (modeless on a plain dialog, so that replies reach
    // it) and waits until the export is over.
    std::shared_ptr<recorded_progress_wnd> run(const std::shared_ptr<view_type_2D_export_info>& settings,
                                               recorded_progress_wnd::worker_kind kind =
                                                   recorded_progress_wnd::worker_kind::real,
                                               int hold_at = 0)
    {
        auto window = std::make_shared<recorded_progress_wnd>(w.app);
        window->kind = kind;
        window->settings = settings;
        window->renderers = &renderers;
        window->target_folder = target.wstring();
        window->close_when_done = 1;
        window->hold_at = hold_at;
        window->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);
        windows.push_back(window);
        return window;
    }

    ~progress_world()
    {
        for (const auto& window : windows)
            window->destroy_window();
    }

    view_world w;
    fs::path target = [] {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const fs::path f = fs::path(VEMI_BINARY_DIR) / "export_progress" / info->name();
        fs::remove_all(f);
        fs::create_directories(f);
        return f;
    }();
    std::list<std::shared_ptr<graphics::renderer>> renderers;
    std::vector<std::shared_ptr<opened_image>> images;
    std::vector<std::shared_ptr<opened_series>> series_list;
    std::vector<std::shared_ptr<recorded_progress_wnd>> windows;
};

std::shared_ptr<view_type_2D_export_info> progress_settings(int format)
{
    auto s = create_view_type_2D_export_info();
    s->format = format;
    s->templates.push_back(create_view_type_2D_export_template());
    return s;
}

bool export_over(const std::shared_ptr<recorded_progress_wnd>& window)
{
    return testing::pump_until([&] { return !window->is_running(); });
}

TEST(view_type_2D_export_progress, an_empty_list_finishes_at_once)
{
    progress_world p;
    const auto window = p.run(progress_settings(3));
    ASSERT_TRUE(export_over(window));
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::info_text], L"The export has been completed.");
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::cancel_button], L"Close");
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::details_button], L"Details >>");
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::failed_label], L"Failed:");
    EXPECT_EQ(window->range, (std::pair<int, int>{0, 0}));
    EXPECT_EQ(window->columns, (std::vector<std::pair<std::wstring, int>>{{L"Error", 300}, {L"Item", 800}}));
    EXPECT_TRUE(window->failures().empty());
    EXPECT_EQ(window->ended, 0); // close_when_done without failures
    EXPECT_FALSE(window->details_shown());
}

TEST(view_type_2D_export_progress, one_failing_image_of_three_opens_the_list_and_keeps_the_window)
{
    progress_world p;
    auto settings = progress_settings(3);
    // CT images need a 9000 pixel wide picture: more than the worker draws.
    auto ct = create_view_type_2D_export_template();
    ct->name = L"CT";
    ct->same_as_default = 0;
    ct->size_mode = 2;
    ct->width = 9000;
    settings->templates.push_back(ct);
    p.renderers = {p.shown("MR_small.dcm"), p.shown("CT_small.dcm"), p.shown("MR_small.dcm")};
    const auto window = p.run(settings);
    ASSERT_TRUE(export_over(window));
    EXPECT_EQ(window->position, 3);
    EXPECT_EQ(window->range, (std::pair<int, int>{0, 3}));
    EXPECT_EQ(window->get_succeeded_count(), 2) << ::testing::PrintToString(window->cell_text(0, 1));
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::failed_count], L"1");
    // The count is written when it changes, not again (and repainted) for
    // every image.
    EXPECT_EQ(window->written[view_type_2D_export_progress_wnd::failed_count],
              (std::vector<std::wstring>{L"0", L"1"}));
    ASSERT_EQ(window->failures().size(), 1u);
    EXPECT_TRUE(window->details_shown());
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::details_button], L"Details <<");
    EXPECT_EQ(window->ended, -1); // stays open whatever close_when_done says
    EXPECT_EQ(window->cell_text(0, 1), L"Invalid image dimensions.");
    const auto series = p.images[1]->get_series()->get_record();
    EXPECT_EQ(window->cell_text(0, 2), db::describe_entity(series, false) + L" | Instance Number: 1");
    EXPECT_EQ(window->cell_text(1, 1), L"");
    EXPECT_TRUE(fs::exists(p.target / "Export0000"));
}

// Cancel while request `held_at` waits in the worker, the window having
// counted `counted` images: requests wait ahead of it in the worker, and
// Cancel takes them back; the held image is still written and counted, and
// no other.
TEST(view_type_2D_export_progress, cancel_lets_the_image_in_hand_finish_and_sends_no_more)
{
    struct cancel_case
    {
        int held_at, counted;
    };
    for (const cancel_case c : {cancel_case{6, 5}, cancel_case{1, 0}}) {
        SCOPED_TRACE(c.held_at);
        progress_world p;
        for (int i = 0; i < 10; ++i)
            p.renderers.push_back(p.shown("MR_small.dcm"));
        const auto window = p.run(progress_settings(3), recorded_progress_wnd::worker_kind::held, c.held_at);
        ASSERT_TRUE(window->held);
        ASSERT_TRUE(testing::pump_until([&] { return window->position == c.counted; }));
        // The window asked for more than the held image, not for all.
        EXPECT_GT(window->held->posted, c.held_at);
        EXPECT_LT(window->held->posted, 10);
        window->press_cancel();
        EXPECT_FALSE(window->enabled[view_type_2D_export_progress_wnd::cancel_button]);
        EXPECT_TRUE(window->is_running());
        window->held->release();
        ASSERT_TRUE(export_over(window));
        EXPECT_EQ(window->get_succeeded_count(), c.held_at);
        EXPECT_EQ(window->position, c.held_at);
        EXPECT_TRUE(window->failures().empty());
        EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::info_text], L"The export has been canceled.");
        EXPECT_TRUE(window->enabled[view_type_2D_export_progress_wnd::cancel_button]);
        EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::cancel_button], L"Close");
        EXPECT_FALSE(window->is_cancel_requested()); // cleared: nothing failed
        EXPECT_EQ(window->ended, 0);                 // and close_when_done closed it
        std::size_t written = 0;
        for (const auto& e : fs::recursive_directory_iterator(p.target))
            written += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(written, std::size_t(c.held_at));
    }
}

TEST(view_type_2D_export_progress, a_dicomdir_that_cannot_be_written_is_an_uncounted_row)
{
    progress_world p;
    auto settings = progress_settings(0);
    settings->add_dicomdir = 1;
    settings->create_root_folder = 0;
    // A folder where the DICOMDIR's temporary file should go (permissions
    // stop no root; a folder named DICOMDIR would hold an earlier export,
    // which the export leaves alone).
    fs::create_directories(p.target / "DICOMDIR.tmp");
    p.renderers = {p.shown("CT_small.dcm"), p.shown("MR_small.dcm")};
    const auto window = p.run(settings);
    ASSERT_TRUE(export_over(window));
    EXPECT_EQ(window->get_succeeded_count(), 2);
    EXPECT_EQ(window->get_failed_count(), 0);
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::failed_count], L"0");
    ASSERT_EQ(window->failures().size(), 1u);
    EXPECT_EQ(window->failures()[0].code, 0);
    EXPECT_EQ(window->cell_text(0, 1), L"Failed to write the DICOMDIR");
    EXPECT_EQ(window->cell_text(0, 2), L"");
    EXPECT_TRUE(window->details_shown());
    EXPECT_TRUE(window->enabled[view_type_2D_export_progress_wnd::folder_button]);
    // The captures stay written.
    EXPECT_TRUE(fs::is_regular_file(p.target / "SR0000" / "IMG0001"));
    EXPECT_TRUE(fs::is_regular_file(p.target / "SR0001" / "IMG0001"));
}

// The DICOMDIR is written by the worker once every image is counted, while
// the window stays running and takes a Cancel: the run ends with the
// worker's reply, and the DICOMDIR then lists every image.
TEST(view_type_2D_export_progress, the_worker_writes_the_dicomdir_and_its_reply_ends_the_run)
{
    progress_world p;
    auto settings = progress_settings(0);
    settings->add_dicomdir = 1;
    settings->create_root_folder = 0;
    p.renderers = {p.shown("CT_small.dcm"), p.shown("MR_small.dcm")};
    // The third message the worker takes asks for the DICOMDIR.
    const auto window = p.run(settings, recorded_progress_wnd::worker_kind::held, 3);
    ASSERT_TRUE(window->held);
    ASSERT_TRUE(testing::pump_until([&] { return window->held->posted == 3; }));
    EXPECT_EQ(window->get_succeeded_count(), 2);
    EXPECT_TRUE(window->is_running());
    // Only the name the export took for it, empty, so far.
    const fs::path dicomdir = p.target / "DICOMDIR";
    ASSERT_TRUE(fs::is_regular_file(dicomdir));
    EXPECT_EQ(fs::file_size(dicomdir), 0u);
    window->press_cancel();
    EXPECT_TRUE(window->is_running());
    window->held->release();
    ASSERT_TRUE(export_over(window));
    EXPECT_TRUE(window->failures().empty());
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::cancel_button], L"Close");
    EXPECT_EQ(window->ended, 0);
    // Read back: both captures are listed by their folder and name.
    std::ifstream in(dicomdir, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* listed : {"SR0000\\IMG0001", "SR0001\\IMG0001"})
        EXPECT_NE(bytes.find(listed), std::string::npos) << listed;
}

TEST(view_type_2D_export_progress, open_folder_opens_the_root_folder_by_its_address)
{
    progress_world p;
    std::vector<std::wstring> opened;
    platform::shell::set_url_opener([&](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    p.target /= "out dir #1 %";
    fs::create_directories(p.target / "Export0000");
    p.renderers = {p.shown("MR_small.dcm")};
    const auto window = p.run(progress_settings(3));
    ASSERT_TRUE(export_over(window));
    EXPECT_EQ(window->get_succeeded_count(), 1);
    EXPECT_TRUE(window->enabled[view_type_2D_export_progress_wnd::folder_button]);
    EXPECT_EQ(fs::path(window->get_folder_to_open()), p.target / "Export0001");
    window->open_folder();
    window->settings->create_root_folder = 0;
    window->open_folder();
    platform::shell::set_url_opener({});
    ASSERT_EQ(opened.size(), 2u);
    const std::wstring folder = make_file_url(p.target.wstring());
    EXPECT_EQ(opened[0], folder + L"/Export0001");
    EXPECT_EQ(opened[1], folder);
    EXPECT_NE(folder.find(L"/out%20dir%20%231%20%25"), std::wstring::npos) << folder;
}

TEST(view_type_2D_export_progress, open_folder_without_a_file_manager_tells_where_the_files_are)
{
    progress_world p;
    platform::shell::set_url_opener([](const std::wstring&) { return false; });
    p.renderers = {p.shown("MR_small.dcm")};
    const auto window = p.run(progress_settings(3));
    ASSERT_TRUE(export_over(window));
    p.w.app->messages.clear();
    window->open_folder();
    platform::shell::set_url_opener({});
    ASSERT_EQ(p.w.app->messages.size(), 1u) << "nothing told the user";
    const std::wstring& shown = p.w.app->messages[0];
    EXPECT_NE(shown.find(L"No file manager could open the folder. The files are in:"), std::wstring::npos) << to_utf8(shown);
    EXPECT_NE(shown.find(window->get_folder_to_open() + L"|OK"), std::wstring::npos) << to_utf8(shown);
}

TEST(view_type_2D_export_progress, file_addresses_encode_what_a_path_may_hold)
{
    struct case_row
    {
        const wchar_t* path;
        const wchar_t* url;
    };
    constexpr case_row rows[] = {
        {L"/tmp/plain", L"file:///tmp/plain"},
        {L"/tmp/a b#c%d", L"file:///tmp/a%20b%23c%25d"},
        {L"/tmp/caf\u00e9", L"file:///tmp/caf%C3%A9"},
        {L"/tmp/x?y", L"file:///tmp/x%3Fy"},
    };
    for (const case_row& r : rows)
        EXPECT_EQ(make_file_url(r.path), r.url);
    EXPECT_FALSE(open_folder_in_shell(L""));
}

TEST(view_type_2D_export_progress, a_worker_that_takes_no_request_fails_each_image_and_lets_the_window_close)
{
    progress_world p;
    p.renderers = {p.shown("MR_small.dcm"), p.shown("CT_small.dcm")};
    const auto window = p.run(progress_settings(3), recorded_progress_wnd::worker_kind::idle);
    ASSERT_TRUE(export_over(window));
    EXPECT_EQ(window->get_failed_count(), 2);
    EXPECT_EQ(window->position, 2);
    ASSERT_EQ(window->failures().size(), 2u);
    EXPECT_EQ(window->failures()[0].code, 101);
    EXPECT_EQ(window->cell_text(0, 1), L"Internal error.");
    EXPECT_TRUE(window->enabled[view_type_2D_export_progress_wnd::cancel_button]);
    EXPECT_EQ(window->texts[view_type_2D_export_progress_wnd::cancel_button], L"Close");
    window->press_cancel();
    EXPECT_EQ(window->ended, 0);
}

} // namespace
} // namespace vemi::view2d_testing
