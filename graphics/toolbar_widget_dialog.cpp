/*
 * Holds the shared helpers and the dialog base for toolbar widgets. Free functions pick
 * scale-specific PNG resources, show a menu model as an owner-drawn popup and run the chosen item,
 * and fill tooltip buffers. toolbar_widget_dialog keeps tooltip texts in a map keyed by control
 * id. A control becomes a tool in set_tooltip when its window already exists, or in on_init_dialog
 * once the tooltip control is created, and answer_tooltip reads the same map. Run-time buttons are
 * owned in m_buttons, placed through toolbar_button_metrics and removed together with their tool
 * and text.
 */
#include "graphics/toolbar_widget_dialog.h"

#include "core/menu/menu.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "gui/gui_menu.h"
#include "gui/native_menus.h"
#include "gui/wnd.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"

#include <algorithm>
#include <cwchar>

namespace vemi {

namespace {

// BS_PUSHLIKE: the button keeps a pushed look while its state is set.
constexpr std::uint32_t bs_push_like = 0x1000;

} // namespace

// No visible bit is among these styles, so a new button stays hidden until it is shown.
const std::uint32_t toolbar_widget_dialog::run_time_button_style =
    platform::ws::child | platform::bs::flat | bs_push_like | platform::bs::owner_draw;

// The comparison is exact: 1.75 gives 3 and 3.0 gives 8, while 1.3 gives -1.
int toolbar_widget_scale_index(double scale)
{
    for (int k = 0; k <= 8; ++k)
        if (scale == 1.0 + 0.25 * k)
            return k;
    return -1;
}

std::shared_ptr<bitmap> load_toolbar_widget_image(int base_id, double scale, int off_list_index)
{
    const int k = toolbar_widget_scale_index(scale);
    // Example: base 500 at scale 1.5 loads 502; at 1.3 with off_list_index 0 it loads 500.
    return load_bitmap_from_resource(base_id + (k < 0 ? off_list_index : k), "PNG");
}

int track_toolbar_widget_menu(menu& model, mfc_dialog* owner, unsigned flags, int x, int y)
{
    platform_native_menu_factory factory;
    std::unique_ptr<native_menu> converted = model.create_win32_menu(factory);
    // Only the platform implementation can hand over a native menu; any other conversion result
    // ends with 0.
    auto* native = dynamic_cast<platform_native_menu*>(converted.get());
    if (!native)
        return 0;
    gui_menu wrapper;
    // Ownership of the native menu passes to the wrapper, which draws its items through owner.
    wrapper.attach_owner_drawn(native->release(), owner);
    platform::menu* popup = wrapper.get_menu() ? wrapper.get_menu()->sub_menu(0) : nullptr;
    // return_cmd makes track answer with the chosen id, so the item can be run right here.
    const int chosen = popup ? popup->track(flags | platform::tpm::return_cmd, x, y,
                                            owner ? owner->handle() : platform::window_handle{})
                             : 0;
    if (chosen > 0)
        if (const std::shared_ptr<menu_item> item = model.find_item_by_command(chosen))
            item->execute();
    return chosen;
}

bool copy_tooltip_text(const std::wstring& text, wchar_t (&buffer)[80])
{
    const std::size_t n = std::min<std::size_t>(text.size(), 79);
    // Example: a 100-character text copies 79 characters and puts the zero at index 79.
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n > 0;
}

toolbar_button_metrics toolbar_button_metrics::at(double s)
{
    toolbar_button_metrics m;
    // Each value is truncated: s = 1.25 gives size 40, gap 2 and margin 8.
    m.scale = s;
    m.size = int(32 * s);
    m.gap = int(2 * s);
    m.margin = int(7 * s);
    return m;
}

double toolbar_button_metrics::preferred_width(int n) const
{
    // Example at s = 1: three buttons give 96 + 7 + 4 + 5 = 112.
    return n * size + 7 * scale + (n - 1) * gap + 5 * scale;
}

toolbar_widget_dialog::toolbar_widget_dialog(int template_id) : gui_dialog(template_id) {}

toolbar_widget_dialog::~toolbar_widget_dialog()
{
    // Only buttons whose windows still exist are destroyed; the unique_ptrs then free the objects.
    for (const auto& b : m_buttons)
        if (b && b->is_window())
            b->destroy();
}

double toolbar_widget_dialog::scale() const
{
    const wnd* w = get_logic_window();
    return w ? w->get_scale() : 1.0;
}

void toolbar_widget_dialog::set_tooltip(int id, const std::wstring& text)
{
    m_tooltip_texts[id] = text;
    // Until the control has a window, the text waits in the map for on_init_dialog to register it.
    if (const platform::window_handle h = item(id))
        m_tooltips.add_tool(h);
}

std::wstring toolbar_widget_dialog::tooltip_text(int id) const
{
    const auto found = m_tooltip_texts.find(id);
    return found == m_tooltip_texts.end() ? std::wstring() : found->second;
}

gui_button* toolbar_widget_dialog::add_button()
{
    if (!is_window())
        return nullptr;
    auto button = std::make_unique<gui_button>();
    // The id is used up before creation, so a failed create still skips it and ids are never given
    // out twice.
    const int id = m_next_button_id++;
    if (!button->create_control(L"Button", L"", run_time_button_style, platform::rect{0, 0, 20, 20}, handle(), id))
        return nullptr;
    m_buttons.push_back(std::move(button));
    return m_buttons.back().get();
}

gui_button* toolbar_widget_dialog::find_button(int id) const
{
    for (const auto& b : m_buttons)
        if (b && b->control_id() == id)
            return b.get();
    return nullptr;
}

void toolbar_widget_dialog::remove_button(int id)
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        if (*it && (*it)->control_id() == id) {
            if ((*it)->is_window()) {
                m_tooltips.remove_tool((*it)->handle());
                (*it)->destroy();
            }
            // Erasing frees the button object; its tool was removed first, while its handle was
            // still valid.
            m_buttons.erase(it);
            m_tooltip_texts.erase(id);
            return;
        }
    }
}

void toolbar_widget_dialog::place_button_row(const std::vector<gui_button*>& row)
{
    const toolbar_button_metrics m = toolbar_button_metrics::at(scale());
    const int y = m.top(client_rect().height());
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i])
            place(*row[i], m.left(int(i)), y, m.size, m.size);
}

bool toolbar_widget_dialog::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The base initialisation runs first, so the dialog and its item windows exist before the tips
    // are created and the tools are added.
    m_tooltips.create(handle());
    for (const auto& [id, text] : m_tooltip_texts)
        if (const platform::window_handle h = item(id))
            m_tooltips.add_tool(h);
    return true;
}

void toolbar_widget_dialog::place(platform::window& c, double x, double y, double cx, double cy)
{
    if (c.is_window())
        c.set_position(int(x), int(y), int(cx), int(cy), platform::swp_no_zorder | platform::swp_no_activate);
}

platform::lresult toolbar_widget_dialog::answer_tooltip(platform::message& msg)
{
    auto* request = reinterpret_cast<platform::tooltip_text_request*>(msg.l);
    m_tooltips.set_max_width(tooltip_max_width);
    // The control id: from the tool's window when the request names one.
    int id = int(msg.w);
    if (request->header.from)
        for (const auto& [known, text] : m_tooltip_texts)
            if (item(known) == request->header.from)
                id = known;
    return copy_tooltip_text(tooltip_text(id), request->text) ? 1 : 0;
}

platform::lresult toolbar_widget_dialog::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::size: {
        // The base handles the size first, so layout sees the new client size.
        const platform::lresult r = gui_dialog::on_message(msg);
        layout();
        return r;
    }
    case wm::notify: {
        auto* header = reinterpret_cast<platform::notify_header*>(msg.l);
        if (header && header->code == platform::ttn_need_text)
            return answer_tooltip(msg);
        break;
    }
    case wm::command: {
        const int id = platform::command_id(msg);
        // Ids 1 and 2 are swallowed, so Enter and Escape never close the widget.
        if (id == 1 || id == 2)
            return 0;
        if (platform::command_code(msg) == platform::bn::clicked) {
            on_click(id);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
