#include "viewer/view2d/dial_view_type_2D_widget.h"

#include "core/menu/menu.h"
#include "gui/gui_menu.h"
#include "gui/native_menus.h"
#include "gui/wnd.h"
#include "platform/menu.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"

#include <algorithm>
#include <cwchar>

namespace vemi {

int track_widget_menu(menu& model, mfc_dialog* owner, unsigned flags, int x, int y)
{
    platform_native_menu_factory factory;
    std::unique_ptr<native_menu> converted = model.create_win32_menu(factory);
    auto* native = dynamic_cast<platform_native_menu*>(converted.get());
    if (!native)
        return 0;
    gui_menu wrapper;
    wrapper.attach_owner_drawn(native->release(), owner);
    platform::menu* popup = wrapper.get_menu() ? wrapper.get_menu()->sub_menu(0) : nullptr;
    const int chosen = popup ? popup->track(flags | platform::tpm::return_cmd, x, y,
                                            owner ? owner->handle() : platform::window_handle{})
                             : 0;
    if (chosen > 0)
        if (const std::shared_ptr<menu_item> item = model.find_item_by_command(chosen))
            item->execute();
    return chosen;
}

int widget_icon_index(double scale)
{
    for (int k = 0; k <= 8; ++k)
        if (scale == 1.0 + 0.25 * k)
            return k;
    return -1;
}

dial_view_type_2D_widget::dial_view_type_2D_widget(int template_id) : gui_dialog(template_id) {}

dial_view_type_2D_widget::~dial_view_type_2D_widget() = default;

double dial_view_type_2D_widget::scale() const
{
    const wnd* w = get_logic_window();
    return w ? w->get_scale() : 1.0;
}

void dial_view_type_2D_widget::set_tooltip(int id, const std::wstring& text)
{
    m_tooltip_texts[id] = text;
    if (const platform::window_handle h = item(id))
        m_tooltips.add_tool(h);
}

bool dial_view_type_2D_widget::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    m_tooltips.create(handle());
    for (const auto& [id, text] : m_tooltip_texts)
        if (const platform::window_handle h = item(id))
            m_tooltips.add_tool(h);
    return true;
}

void dial_view_type_2D_widget::place(platform::window& c, double x, double y, double cx, double cy)
{
    if (c.is_window())
        c.set_position(int(x), int(y), int(cx), int(cy), platform::swp_no_zorder | platform::swp_no_activate);
}

platform::lresult dial_view_type_2D_widget::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::erase_background: {
        if (msg.paint_dc) {
            const double s = scale();
            const platform::rect client = client_rect();
            const int top = int(4 * s);
            const int bottom = int(client.height() - 4 * s);
            if (bottom > top) {
                msg.paint_dc->fill_solid_rect({0, top, 1, bottom}, platform::rgb(0, 0, 0));
                const int x = int(s);
                msg.paint_dc->fill_solid_rect({x, top, x + 1, bottom}, platform::rgb(60, 60, 60));
            }
        }
        return 1;
    }
    case wm::size: {
        const platform::lresult r = gui_dialog::on_message(msg);
        layout();
        return r;
    }
    case wm::notify: {
        auto* header = reinterpret_cast<platform::notify_header*>(msg.l);
        if (header && header->code == platform::ttn_need_text) {
            auto* request = reinterpret_cast<platform::tooltip_text_request*>(msg.l);
            const auto found = m_tooltip_texts.find(int(msg.w));
            if (found == m_tooltip_texts.end() || found->second.empty())
                return 0;
            const std::size_t n = std::min<std::size_t>(found->second.size(), 79);
            std::wmemcpy(request->text, found->second.data(), n);
            request->text[n] = 0;
            return 1;
        }
        break;
    }
    case wm::command:
        if (platform::command_code(msg) == platform::bn::clicked) {
            on_click(platform::command_id(msg));
            return 0;
        }
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
