/*
 * Builds a one-monitor configuration whose single monitor window hosts the "DATABASE" page inside
 * an existing view window. open_database_page_stand_in makes a child dialog over the view and
 * attaches it to a frame window. It then has the page type create the page with the monitor window
 * as host, and sizes the page's main window to the dialog. A 250 ms timer keeps the dialog at the
 * view's client size, and each resize of the dialog stretches the page window in turn.
 * close_database_page_stand_in closes the page before destroying the frame.
 */
#include "database/page/database_page_stand_in.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "database/page/odatabase_page_type_wnd_mfc.h"
#include "platform/control_messages.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/dialog_template.h"
#include "platform/message.h"

namespace vemi {

namespace {

// Identifier of the polling timer that refits the dialog to the view; on_message recognises it by
// this value.
constexpr std::uint32_t follow_timer = 1;

// The frame that fills the main view and holds the page window.
class stand_in_frame_dialog : public gui_dialog
{
public:
    explicit stand_in_frame_dialog(platform::window_handle view) : m_view(view) {}

    std::shared_ptr<base_wnd> page;

    // Repositions only when the width or height differs, so an idle tick costs no set_position. A
    // view handle that no longer resolves leaves the dialog as it is.
    void follow_view()
    {
        platform::window* view = platform::window_from_handle(m_view);
        if (!view)
            return;
        const platform::rect r = view->client_rect();
        const platform::rect mine = client_rect();
        if (mine.width() != r.width() || mine.height() != r.height())
            set_position(0, 0, r.width(), r.height(), platform::swp_no_zorder);
    }

    platform::lresult on_message(platform::message& msg) override
    {
        // The follow timer is consumed here and never reaches the base dialog.
        if (msg.number == platform::wm::timer && msg.w == follow_timer) {
            follow_view();
            return 0;
        }
        // The base handler runs first, so client_rect below already reports the new size. Until
        // open sets page, size messages only reach the base.
        const platform::lresult r = gui_dialog::on_message(msg);
        if (msg.number == platform::wm::size && page) {
            const platform::rect c = client_rect();
            page->set_position(0, 0, c.width(), c.height());
        }
        return r;
    }

private:
    platform::window_handle m_view;
};

class stand_in_frame_wnd : public wnd
{
public:
    using wnd::wnd;
};

class stand_in_monitor_wnd final : public monitor_wnd, public database_page_frame
{
public:
    std::shared_ptr<base_wnd> get_frame_window() override { return frame; }
    std::shared_ptr<stand_in_frame_wnd> frame;
    std::shared_ptr<page> database;

    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 0; }
    // The page is closed before its parent frame is destroyed. Resetting both pointers makes a
    // second call do nothing.
    void destroy_window() override
    {
        if (database)
            database->close();
        database.reset();
        if (frame)
            frame->destroy_window();
        frame.reset();
    }
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    // Answers the one page only when its type id matches, e.g. "DATABASE". Any other id, or no
    // page yet, gives empty.
    std::shared_ptr<page> find_page(const std::wstring& type_id) override
    {
        const auto type = database ? database->get_type() : nullptr;
        return type && type->get_id() == type_id ? database : nullptr;
    }
};

class stand_in_monitor final : public monitor
{
public:
    std::shared_ptr<stand_in_monitor_wnd> window = std::make_shared<stand_in_monitor_wnd>();
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
};

class stand_in_config final : public monitor_config
{
public:
    std::shared_ptr<stand_in_monitor> only = std::make_shared<stand_in_monitor>();
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {only}; }
    void assign_page_types() override {}
};

} // namespace

database_page_frame::~database_page_frame() = default;

// A parent that is itself a logic window wins over a frame holder's frame window.
std::shared_ptr<base_wnd> page_parent_window(const std::shared_ptr<page_window>& parent)
{
    if (auto own = std::dynamic_pointer_cast<base_wnd>(parent))
        return own;
    if (const auto holder = std::dynamic_pointer_cast<database_page_frame>(parent))
        return holder->get_frame_window();
    return nullptr;
}

std::shared_ptr<monitor_config> open_database_page_stand_in(const std::shared_ptr<application>& app,
                                                            platform::window_handle view)
{
    // A missing application, manager or registered type, or a view handle that does not resolve,
    // ends with empty before any window is made.
    const auto types = app ? app->get_page_type_manager() : nullptr;
    const auto type = types ? types->find_by_id(L"DATABASE") : nullptr;
    platform::window* view_window = platform::window_from_handle(view);
    if (!type || !view_window)
        return nullptr;
    auto config = std::make_shared<stand_in_config>();
    auto& host = *config->only->window;
    host.frame = std::make_shared<stand_in_frame_wnd>(app);
    auto dialog = std::make_unique<stand_in_frame_dialog>(view);
    // The raw pointer outlives the move below: on attach the dialog's ownership passes to the
    // frame window, which host.frame keeps alive.
    stand_in_frame_dialog* frame_dialog = dialog.get();
    platform::dialog_template t;
    t.style = platform::ws::child | platform::ws::visible | platform::ws::clip_children;
    // Only a starting size; follow_view right after attaching resizes the dialog to the view.
    t.cx = 100;
    t.cy = 100;
    if (!dialog->create_indirect(t, view) || !host.frame->attach(nullptr, std::move(dialog), 0, true))
        return nullptr;
    frame_dialog->set_background_color(platform::rgb(30, 30, 30), false);
    frame_dialog->follow_view();
    frame_dialog->set_timer(follow_timer, 250);

    std::shared_ptr<page> database;
    // The monitor window is the host, but its find_page answers this page only once host.database
    // is set below.
    type->create_page(database, config->only->window);
    auto page_wnd =
        std::dynamic_pointer_cast<odatabase_page_type_wnd_mfc>(database ? database->get_main_window() : nullptr);
    // When the page has no main window of the expected class, the frame already made is torn down.
    if (!page_wnd) {
        host.destroy_window();
        return nullptr;
    }
    host.database = database;
    // Setting page turns on the size forwarding in on_message. The explicit set_position below
    // covers the size the dialog already has.
    frame_dialog->page = page_wnd;
    page_wnd->show(true, false);
    const platform::rect c = frame_dialog->client_rect();
    page_wnd->set_position(0, 0, c.width(), c.height());
    return config;
}

void close_database_page_stand_in(const std::shared_ptr<monitor_config>& config)
{
    // A configuration not made by open_database_page_stand_in is ignored.
    auto* c = dynamic_cast<stand_in_config*>(config.get());
    if (c && c->only && c->only->window)
        c->only->window->destroy_window();
}

} // namespace vemi
