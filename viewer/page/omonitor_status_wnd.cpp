/*
 * Runs the status strip of a monitor frame. It creates pages from page types and keeps them with a
 * parallel list of integer keys that also tag their buttons in the button group. It shows one page
 * at a time by hiding the other pages' windows, placing the chosen page's windows and rebuilding
 * the frame's menu bar. Application events add a page when the frame's monitor lists the new
 * type's id, and remove every page of a removed type. on_init registers the listener; on_destroy
 * or the destructor drops it.
 */
#include "viewer/page/omonitor_status_wnd.h"

#include "core/application.h"
#include "core/pages/page.h"
#include "core/pages/page_type_manager.h"
#include "core/text/localisation_table.h"
#include "gui/gui_button_group.h"
#include "gui/gui_dialog.h"
#include "platform/message.h"
#include "viewer/page/omonitor_menu_wnd.h"
#include "viewer/page/omonitor_wnd.h"

namespace vemi {

namespace {

// The strip's dialog: the button group of the pages; Enter and Escape close
// nothing.
class dial_monitor_status final : public gui_dialog
{
public:
    dial_monitor_status() : gui_dialog(omonitor_status_wnd::template_id) {}

    gui_button_group group;

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
            // The button group itself does not tell which button was pressed; the strip reads the
            // selection.
            if (id == omonitor_status_wnd::button_group_id) {
                if (auto* strip = dynamic_cast<omonitor_status_wnd*>(get_logic_window()))
                    strip->on_button(group.get_selected_item());
                return 0;
            }
        }
        return gui_dialog::on_message(msg);
    }

protected:
    void do_data_exchange() override
    {
        // get_button_group answers null until this subclassing has made the group a window.
        if (const platform::window_handle h = item(omonitor_status_wnd::button_group_id))
            group.subclass(h);
    }

    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        group.layout_rect = {0, 0, 150, 20};
        // Item widths from the captions in the strip's font.
        group.layout_mode = 2;
        return false;
    }
};

// The caption of a page's button: the two page types of the program are named
// in the user's language; any other type, or a table that lacks the text,
// keeps the type's own name.
std::wstring page_button_caption(const application* app, const page_type& type)
{
    static constexpr std::pair<std::wstring_view, std::string_view> keys[] = {
        {L"DATABASE", "PREF_USER_MAIN_PAGE_DATABASE"},
        {L"VIEWER", "PREF_SYSTEM_MONITOR_COMBO_ITEM_VIEWER"},
    };
    if (app)
        for (const auto& [id, key] : keys)
            if (type.get_id() == id) {
                // A missing key yields an empty text, so the type's own name is the fallback.
                const std::wstring& text = app->get_localisation_table()[key];
                if (!text.empty())
                    return text;
            }
    return type.get_name();
}

std::shared_ptr<base_wnd> as_wnd(const std::shared_ptr<page_window>& w)
{
    return std::dynamic_pointer_cast<base_wnd>(w);
}

int on_page_type_event(std::shared_ptr<application>& /*app*/, int event_id, void* data, std::intptr_t a,
                       std::intptr_t /*b*/)
{
    // `data` is the strip that registered in on_init, and `a` carries the page_type pointer.
    auto* strip = static_cast<omonitor_status_wnd*>(data);
    auto* type = reinterpret_cast<page_type*>(a);
    if (!strip || !type)
        return 0;
    if (event_id == event_page_type_added) {
        const auto frame = std::dynamic_pointer_cast<omonitor_wnd>(strip->get_parent());
        const auto owner = frame ? frame->get_monitor() : nullptr;
        // shared_from_this requires the type to be owned by a shared pointer already.
        if (owner && owner->has_page(type->get_id()))
            strip->add_page(type->shared_from_this());
    } else if (event_id == event_page_type_removed) {
        strip->remove_pages_of_type(type);
    }
    return 0;
}

} // namespace

omonitor_status_wnd::omonitor_status_wnd(std::shared_ptr<application> app, std::weak_ptr<omonitor_wnd> frame)
    : wnd(std::move(app)), m_frame(std::move(frame))
{
}

omonitor_status_wnd::~omonitor_status_wnd()
{
    // Runs only when on_destroy did not already remove the listeners, so they are never removed
    // twice.
    if (m_listening && m_application) {
        m_application->remove_listener(event_page_type_added, this);
        m_application->remove_listener(event_page_type_removed, this);
    }
}

int omonitor_status_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(as_wnd(parent), std::make_unique<dial_monitor_status>(), flag, show != 0, nullptr,
                     template_id);
}

gui_button_group* omonitor_status_wnd::get_button_group() const
{
    auto* dialog = dynamic_cast<dial_monitor_status*>(get_dialog());
    // Null until do_data_exchange has subclassed the control.
    return dialog && dialog->group.is_window() ? &dialog->group : nullptr;
}

void omonitor_status_wnd::on_init()
{
    if (m_application) {
        m_application->add_listener(event_page_type_added, this, &on_page_type_event);
        m_application->add_listener(event_page_type_removed, this, &on_page_type_event);
        m_listening = true;
    }
}

void omonitor_status_wnd::on_destroy()
{
    if (m_listening && m_application) {
        m_application->remove_listener(event_page_type_added, this);
        m_application->remove_listener(event_page_type_removed, this);
    }
    m_listening = false;
}

void omonitor_status_wnd::on_size(int, double, double)
{
    // The side windows are placed first; they depend on the group's current width, not on the new
    // rectangle.
    layout_side_windows();
    gui_button_group* group = get_button_group();
    if (!group)
        return;
    wnd_rect client;
    get_client_rect(client);
    const double s = get_scale();
    const int height = int(client.height);
    // The buttons span 21*s pixels ending 7*s above the strip's bottom, each term truncated on its
    // own. A height of 40 at scale 1.25 gives 40-26-8 = 6 to 40-8 = 32.
    group->layout_rect = {0, height - int(21 * s) - int(7 * s), int(client.width), height - int(7 * s)};
    group->layout_items();
}

void omonitor_status_wnd::on_button(int)
{
    const std::shared_ptr<page> current = get_current_page();
    const auto type = current ? current->get_type() : nullptr;
    // The pressed index is ignored; the selected button's page is looked up again by its type id.
    if (const auto frame = m_frame.lock(); frame && type)
        frame->show_page(type->get_id(), 1);
}

double omonitor_status_wnd::get_buttons_width() const
{
    const gui_button_group* group = get_button_group();
    return (group ? double(group->window_rect().width()) : 0.0) + 100.0;
}

void omonitor_status_wnd::layout_side_windows()
{
    wnd_rect client;
    get_client_rect(client);
    const std::shared_ptr<page> p = get_current_page();
    if (!p)
        return;
    // Each side window takes half of what the buttons leave: width 1000 and a group 300 wide give
    // (1000-400)/2 = 300, so left spans 0 to 300 and right spans 700 to 1000.
    const double side = (client.width - get_buttons_width()) * 0.5;
    if (const auto left = as_wnd(p->get_second_window()))
        left->set_position(0, 0, side, client.height);
    if (const auto right = as_wnd(p->get_third_window()))
        right->set_position(client.width - side, 0, side, client.height);
}

void omonitor_status_wnd::layout_page(const std::shared_ptr<page>& p)
{
    const auto frame = m_frame.lock();
    if (!p || !frame)
        return;
    wnd_rect client;
    frame->get_client_rect(client);
    double top = 0;
    double bottom = 0;
    // With the bars hidden, the main window fills the whole frame and the side windows get zero
    // height.
    if (!frame->are_bars_hidden()) {
        top = frame->is_menu_shown() ? frame->get_menu_height() : 0;
        bottom = frame->is_status_shown() ? frame->get_status_height() : 0;
    }
    if (const auto main = as_wnd(p->get_main_window()))
        main->set_position(0, top, client.width, client.height - bottom - top);
    // The side split uses the frame's width with this strip's button width.
    const double side = (client.width - get_buttons_width()) * 0.5;
    if (const auto left = as_wnd(p->get_second_window()))
        left->set_position(0, 0, side, bottom);
    if (const auto right = as_wnd(p->get_third_window()))
        right->set_position(client.width - side, 0, side, bottom);
}

void omonitor_status_wnd::add_page(const std::shared_ptr<page_type>& type)
{
    const auto frame = m_frame.lock();
    if (!type || !frame)
        return;
    std::shared_ptr<page> p;
    // The page is created for the frame, which is passed as its monitor_wnd.
    type->create_page(p, std::static_pointer_cast<monitor_wnd>(frame));
    if (!p)
        return;
    // Keys start at 1 and are never reused, so 0 in button_of means "not found", and a removed
    // button's key cannot match a later page.
    const int key = m_next_key++;
    m_pages.push_back(p);
    m_keys.push_back(key);
    gui_button_group* group = get_button_group();
    if (group)
        group->add_item(page_button_caption(m_application.get(), *type), nullptr, key);
    // The first page added becomes the shown page, with argument 0.
    if (!get_current_page())
        show_page(type->get_id(), 0);
    if (group) {
        // The group is hidden whenever it has no items, so it is shown again here.
        group->show(platform::sw_show_na);
        group->layout_items();
    }
    // The group's width changed: the side windows follow it.
    layout_side_windows();
}

void omonitor_status_wnd::remove_pages_of_type(const page_type* type)
{
    // Iterates a copy because remove_page erases from m_pages.
    const std::vector<std::shared_ptr<page>> copy = m_pages;
    for (const auto& p : copy)
        if (p->get_type().get() == type)
            remove_page(p);
}

void omonitor_status_wnd::remove_page(const std::shared_ptr<page>& p)
{
    if (!p)
        return;
    // The button index must be looked up before the key is erased below.
    const int button = button_of(p.get());
    p->close();
    gui_button_group* group = get_button_group();
    if (group && button >= 0)
        group->remove_item(button);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == p) {
            m_pages.erase(m_pages.begin() + std::ptrdiff_t(i));
            m_keys.erase(m_keys.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    if (group) {
        // An empty group is hidden; the current page is not replaced here.
        if (group->items.empty())
            group->show(platform::sw_hide);
        group->layout_items();
    }
    layout_side_windows();
}

int omonitor_status_wnd::button_of(const page* p) const
{
    int key = 0;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == p)
            key = m_keys[i];
    if (key == 0)
        return -1;
    const gui_button_group* group = get_button_group();
    if (!group)
        return -1;
    for (std::size_t i = 0; i < group->items.size(); ++i)
        if (group->items[i]->user_data == key)
            return int(i);
    return -1;
}

std::shared_ptr<page> omonitor_status_wnd::show_page(const std::wstring& type_id, int argument)
{
    // The loops run over a copy, so they stay valid if m_pages changes during the window calls.
    const std::vector<std::shared_ptr<page>> copy = m_pages;
    std::shared_ptr<page> target;
    for (const auto& p : copy) {
        const auto type = p->get_type();
        if (type && type->get_id() == type_id)
            target = p;
    }
    if (!target)
        return nullptr;
    // Selecting first makes get_current_page answer the target; m_current covers the case without
    // a group.
    select_button(button_of(target.get()));
    for (const auto& p : copy) {
        if (p == target)
            continue;
        for (const auto& w : {p->get_main_window(), p->get_second_window(), p->get_third_window()})
            if (const auto shown = as_wnd(w))
                shown->show(false, false);
    }
    m_current = target;
    // The windows are placed before they are shown, and on_show comes last with the caller's
    // argument.
    layout_page(target);
    if (const auto frame = m_frame.lock())
        if (const auto bar = frame->get_menu_wnd())
            bar->rebuild(target);
    for (const auto& w : {target->get_main_window(), target->get_second_window(), target->get_third_window()})
        if (const auto shown = as_wnd(w))
            shown->show(true, false);
    if (const auto main = target->get_main_window())
        main->on_show(argument);
    return target;
}

std::shared_ptr<page> omonitor_status_wnd::get_current_page() const
{
    const gui_button_group* group = get_button_group();
    if (!group)
        return m_current.lock();
    // With a group, only the selection decides; m_current is consulted only when there is no
    // group.
    const int selected = group->get_selected_item();
    if (selected < 0)
        return nullptr;
    const int key = group->items[std::size_t(selected)]->user_data;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_keys[i] == key)
            return m_pages[i];
    return nullptr;
}

std::shared_ptr<page> omonitor_status_wnd::find_page(const std::wstring& type_id) const
{
    // Answers the first page of the type, whereas show_page takes the last.
    for (const auto& p : m_pages) {
        const auto type = p->get_type();
        if (type && type->get_id() == type_id)
            return p;
    }
    return nullptr;
}

void omonitor_status_wnd::select_button(int index)
{
    // Does nothing before the group exists.
    if (gui_button_group* group = get_button_group())
        group->select_item(index);
}

} // namespace vemi
