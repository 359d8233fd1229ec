#include "dicom/tags/dial_dicom_tag.h"

#include "core/application.h"
#include "dicom/tags/dicom_tag_wnd.h"
#include "dicom/tags/tag_window_layout.h"
#include "gui/gui_theme.h"
#include "gui/wnd.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/screens.h"

namespace vemi {

namespace tag_window_dialog {

platform::font bold_font_of(const platform::dialog& d)
{
    platform::font f = d.dialog_font();
    f.weight = 700;
    return f;
}

void set_application_icon(platform::dialog& d, const std::shared_ptr<application>& app)
{
    if (app && app->load_application_icon())
        platform::send_message(d.handle(), platform::wm::set_icon, 1, app->load_application_icon());
}

void subclass_item(platform::dialog& d, platform::window& control, int id)
{
    if (platform::window_handle h = d.item(id))
        control.subclass(h);
}

void place_item(platform::dialog& d, int id, int x, int y, int width, int height, bool keep_size)
{
    platform::window* w = platform::window_from_handle(d.item(id));
    if (!w)
        return;
    std::uint32_t flags = platform::swp_no_zorder;
    if (keep_size)
        flags |= platform::swp_no_size;
    w->set_position(x, y, width, height, flags);
}

void centre_over_owner(platform::window& w)
{
    platform::rect area;
    if (platform::window* owner = platform::window_from_handle(w.parent()))
        area = owner->window_rect();
    else if (std::vector<platform::screens::monitor> m = platform::screens::monitors(); !m.empty())
        area = m.front().work;
    else
        return;
    const platform::rect r = w.window_rect();
    w.move_to(area.left + (area.width() - r.width()) / 2, area.top + (area.height() - r.height()) / 2);
}

} // namespace tag_window_dialog

dial_dicom_tag::dial_dicom_tag() : gui_dialog(tag_browser_template) {}

dial_dicom_tag::~dial_dicom_tag() = default;

odicom_tag_wnd* dial_dicom_tag::logic() const
{
    return dynamic_cast<odicom_tag_wnd*>(get_logic_window());
}

std::shared_ptr<application> dial_dicom_tag::app() const
{
    odicom_tag_wnd* w = logic();
    return w ? w->get_application() : nullptr;
}

platform::window* dial_dicom_tag::list(int id) const
{
    return platform::window_from_handle(item(id));
}

void dial_dicom_tag::do_data_exchange()
{
    tag_window_dialog::subclass_item(*this, m_close_button, 2);
}

bool dial_dicom_tag::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    tag_window_dialog::set_application_icon(*this, app());
    m_header_font = tag_window_dialog::bold_font_of(*this);
    return true;
}

void dial_dicom_tag::apply_theme()
{
    const std::shared_ptr<application> a = app();
    gui_theme* theme = a ? a->get_current_theme() : nullptr;
    if (!theme)
        return;
    set_theme(theme->general_100);
}

void dial_dicom_tag::layout()
{
    if (!m_close_button.is_window())
        return;
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    // The outer size is measured once the window shows: before that its
    // frame is not known, and a size read then would shrink the next browser.
    if (is_visible()) {
        const platform::rect outer = window_rect();
        set_remembered_tag_browser_size({outer.width(), outer.height()});
    }
    const platform::rect client = client_rect();
    const platform::rect button = m_close_button.client_rect();
    const tag_browser_layout l = layout_tag_browser(s, client.width(), client.height(), button.width(),
                                                    button.height());
    using tag_window_dialog::place_item;
    place_item(*this, 2, l.close_button.x, l.close_button.y, 0, 0, true);
    place_item(*this, tag_window_group_list_id, l.group_list.x, l.group_list.y, l.group_list.width,
               l.group_list.height, false);
    place_item(*this, tag_window_tag_list_id, l.tag_list.x, l.tag_list.y, l.tag_list.width, l.tag_list.height,
               false);
}

int dial_dicom_tag::get_selected_group_row() const
{
    platform::window_handle h = item(tag_window_group_list_id);
    return h ? int(platform::send_message(h, platform::lb::get_cur_sel)) : -1;
}

void dial_dicom_tag::select_group_row(int row)
{
    if (platform::window_handle h = item(tag_window_group_list_id))
        platform::send_message(h, platform::lb::set_cur_sel, platform::wparam(row));
}

void dial_dicom_tag::refresh_list(int)
{
}

platform::lresult dial_dicom_tag::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    if (msg.number == wm::size) {
        const platform::lresult r = gui_dialog::on_message(msg);
        layout();
        return r;
    }
    if (msg.number == wm::command && platform::command_id(msg) == tag_window_group_list_id &&
        platform::command_code(msg) == platform::lbn::sel_change) {
        if (odicom_tag_wnd* w = logic())
            w->refresh_list(odicom_tag_wnd::tag_list);
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
