/*
 * Gives each standard control class its behaviour through a case-insensitive lookup in a fixed
 * table of makers, and creates control windows that carry it. Notifications go through
 * notify_parent: they are first reflected to the control itself, then sent to its parent unless
 * the control handled them. The shared helpers build WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR*
 * traffic on that path.
 */
#include "platform/control.h"

#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"
#include "platform/message_queue.h"

#include <QString>

#include <array>

namespace vemi::platform {

control_behaviour::~control_behaviour() = default;

std::optional<lresult> control_behaviour::handle_painting(host_widget& host, message& msg)
{
    // Erasing is answered as done because paint covers the whole control; a paint message without
    // a dc still answers 0.
    if (msg.number == wm::erase_background)
        return 1;
    if (msg.number != wm::paint)
        return std::nullopt;
    if (msg.paint_dc)
        paint(host, *msg.paint_dc);
    return 0;
}

namespace {

using maker = std::unique_ptr<control_behaviour> (*)(host_widget&);

struct class_entry
{
    const char* name;
    maker make;
};

// Searched in order, and the first match wins; a class missing here can be neither made nor
// created.
constexpr std::array classes{
    class_entry{"Button", &make_button_behaviour},
    class_entry{"Static", &make_static_behaviour},
    class_entry{"Edit", &make_edit_behaviour},
    class_entry{"ListBox", &make_list_box_behaviour},
    class_entry{"ScrollBar", &make_scroll_bar_behaviour},
    class_entry{"msctls_trackbar32", &make_trackbar_behaviour},
    class_entry{"msctls_progress32", &make_progress_behaviour},
    class_entry{"SysMonthCal32", &make_month_calendar_behaviour},
    class_entry{"SysDateTimePick32", &make_date_time_behaviour},
};

const class_entry* find_class(std::wstring_view name)
{
    const QString n = QString::fromWCharArray(name.data(), qsizetype(name.size()));
    for (const class_entry& c : classes)
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

std::unique_ptr<control_behaviour> make_control_behaviour(std::wstring_view class_name, host_widget& host)
{
    const class_entry* c = find_class(class_name);
    return c ? c->make(host) : nullptr;
}

bool control::create_control(std::wstring_view class_name, const std::wstring& text, std::uint32_t style,
                             const rect& position, window_handle parent, int id, std::uint32_t ex_style)
{
    if (!find_class(class_name))
        return false;
    window_create_params params;
    params.kind = window_kind::child;
    params.parent = parent;
    params.position = position;
    params.text = text;
    // The window is created hidden whatever the style, so it is shown only after the behaviour's
    // layout below has run.
    params.visible = false;
    params.disabled = (style & ws::disabled) != 0;
    const std::wstring name(class_name);
    if (!create_with(params, [&](host_widget& h) {
            h.style = style;
            h.ex_style = ex_style;
            h.control_id = id;
            if (host_widget* p = find_host(parent))
                h.set_dpi(p->dpi());
            // The behaviour is made last, after style, ex_style and id are on the host, so its
            // maker can read them.
            h.behaviour = make_control_behaviour(name, h);
        }))
        return false;
    if (host())
        host()->behaviour->layout(*host());
    if (style & ws::visible)
        show(sw_show_na);
    return is_window();
}

lresult control::send_message(std::uint32_t number, wparam w, lparam l)
{
    return platform::send_message(handle(), number, w, l);
}

lresult send_message(window_handle target, std::uint32_t number, wparam w, lparam l)
{
    return send(target, number, w, l);
}

lresult notify_parent(window_handle control, std::uint32_t number, wparam w, lparam l)
{
    host_widget* host = find_host(control);
    // A dead control, or one being destroyed, answers 0 and notifies nobody.
    if (!host || host->is_destroying())
        return 0;
    const window_handle parent = get_parent(control);
    {
        // The handled flag starts set. If delivery to the control leaves it set, the control's
        // answer is final; otherwise the unreflected message goes to the parent.
        message reflected = make_message(control, number + wm::reflect_base, w, l);
        reflected.handled = true;
        const lresult r = host->deliver(reflected);
        if (reflected.handled)
            return r;
    }
    if (!parent)
        return 0;
    return send(parent, number, w, l);
}

font control_font(const host_widget& host)
{
    return host.window_font.value_or(default_gui_font());
}

lresult notify_command(host_widget& host, int code)
{
    // wparam packs the id and the notification code through make_wparam; lparam carries the
    // control's handle value.
    return notify_parent(host.handle(), wm::command, make_wparam(host.control_id, code), lparam(host.handle().value));
}

lresult notify_record(host_widget& host, notify_header& header, int code)
{
    // The header is filled here, so callers supply only the record's other fields.
    header.from = host.handle();
    header.id_from = std::uintptr_t(host.control_id);
    header.code = code;
    return notify_parent(host.handle(), wm::notify, wparam(host.control_id), lparam(&header));
}

std::optional<std::uint32_t> ask_control_colour(host_widget& host, std::uint32_t number, dc& d)
{
    // The parent's answer is read as a brush pointer. Example: a brush with hollow set yields
    // nothing, just as an answer of 0 does; any other brush yields its color.
    const lresult r = notify_parent(host.handle(), number, wparam(&d), lparam(host.handle().value));
    if (r == 0)
        return std::nullopt;
    const auto* b = reinterpret_cast<const brush*>(r);
    if (b->hollow)
        return std::nullopt;
    return b->color;
}

} // namespace vemi::platform
