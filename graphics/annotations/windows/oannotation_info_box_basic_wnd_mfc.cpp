/*
 * Binds the basic sub-page's control operations to a real dialog. The dialog class attaches its
 * controls by resource id, turns click, focus-loss and Enter notifications into calls on the page,
 * and paints a dark bottom rule after each background erase. The page reaches the controls only
 * through dialog(), which yields null before creation and after destruction, so every control
 * operation then does nothing or answers -1, an empty text or 0. Colour and width edits open a
 * chooser or a popup menu and hand the answer to the logic class, which writes it into the
 * selection.
 */
#include "graphics/annotations/windows/oannotation_info_box_basic_wnd_mfc.h"

#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "gui/gui_menu.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/message.h"

#include <string>

namespace vemi::graphics {

namespace {

constexpr platform::colorref bottom_line_colour = platform::rgb(30, 30, 30);
// Right-aligned, vertically centred, answering the command.
constexpr unsigned width_menu_flags = platform::tpm::right_align | platform::tpm::vcenter_align |
                                      platform::tpm::return_cmd;

} // namespace

// Nothing is drawn without a paint surface in the message, a live window and a client area of
// positive height. For a client 200 by 120, the filled rectangle spans x 0 to 200 and y 119 to
// 120, which is the last pixel row.
void paint_info_box_bottom_line(gui_dialog& dialog, platform::message& msg)
{
    if (!msg.paint_dc || !dialog.is_window())
        return;
    const platform::rect client = dialog.client_rect();
    if (client.height() <= 0)
        return;
    msg.paint_dc->fill_solid_rect({0, client.bottom - 1, client.right, client.bottom}, bottom_line_colour);
}

odial_annotation_info_box_basic::odial_annotation_info_box_basic(oannotation_info_box_basic_wnd_mfc& w)
    : gui_dialog(template_id), m_window(w)
{
}

odial_annotation_info_box_basic::~odial_annotation_info_box_basic() = default;

// Maps a label code to its slot in m_labels: the width label to 2, the colour label to 1, and
// every other code, the name label included, to 0.
gui_static& odial_annotation_info_box_basic::label(int code)
{
    return m_labels[code == oannotation_info_box_basic_wnd::width_label    ? 2
                    : code == oannotation_info_box_basic_wnd::colour_label ? 1
                                                                           : 0];
}

void odial_annotation_info_box_basic::do_data_exchange()
{
    const std::pair<platform::window*, int> bindings[] = {
        {&m_labels[0], name_label_id}, {&m_labels[1], colour_label_id}, {&m_labels[2], width_label_id},
        {&m_name, name_edit_id},       {&m_check, check_box_id},        {&m_colour, colour_button_id},
        {&m_width, width_selector_id},
    };
    // Only ids the template actually holds are attached; a missing item leaves its wrapper without
    // a window.
    for (const auto& [control, id] : bindings)
        if (const platform::window_handle h = item(id))
            control->subclass(h);
}

bool odial_annotation_info_box_basic::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    return false;
}

// Enter arrives here. The name is committed only when the name edit has the focus, and the base
// handler is not called, so Enter never closes the page.
void odial_annotation_info_box_basic::on_ok()
{
    const platform::window_handle focus = platform::get_focus();
    if (focus && focus == m_name.handle())
        m_window.on_name_done();
}

platform::lresult odial_annotation_info_box_basic::on_message(platform::message& msg)
{
    // The default erase runs first and the line is painted over it; in the other order the erase
    // would wipe out the line.
    if (msg.number == platform::wm::erase_background) {
        const platform::lresult r = gui_dialog::on_message(msg);
        paint_info_box_bottom_line(*this, msg);
        return r;
    }
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    // Leaving the name edit commits the name just as Enter does.
    if (id == name_edit_id && code == platform::en::kill_focus) {
        m_window.on_name_done();
        return 0;
    }
    if (code == platform::bn::clicked) {
        if (id == check_box_id) {
            m_window.on_check_box_clicked();
            return 0;
        }
        if (id == colour_button_id) {
            m_window.on_colour_button();
            return 0;
        }
        if (id == width_selector_id) {
            m_window.on_width_selector();
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

oannotation_info_box_basic_wnd_mfc::~oannotation_info_box_basic_wnd_mfc() = default;

int oannotation_info_box_basic_wnd_mfc::create_page(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<odial_annotation_info_box_basic>(*this), 0, true,
                     resource_module(nullptr), odial_annotation_info_box_basic::template_id);
}

odial_annotation_info_box_basic* oannotation_info_box_basic_wnd_mfc::dialog() const
{
    // dynamic_cast gives null when the page's dialog is of another type, and is_window rejects a
    // dialog whose window is gone.
    auto* d = dynamic_cast<odial_annotation_info_box_basic*>(get_dialog());
    return d && d->is_window() ? d : nullptr;
}

void oannotation_info_box_basic_wnd_mfc::on_init()
{
    initialise();
    apply_annotation_dialog_theme(get_application(), dialog());
}

void oannotation_info_box_basic_wnd_mfc::on_destroy() { finish(); }

void oannotation_info_box_basic_wnd_mfc::set_value(int code, int value)
{
    auto* d = dialog();
    if (!d)
        return;
    if (code == check_box) {
        d->check_box().set_check(value);
        d->check_box().invalidate(false);
    } else if (code == width_selector) {
        // A mixed selection (-1) shows an empty box, 0 shows the localised default text, and 4
        // shows "4". get_value parses these texts back with info_box_width_value.
        d->width_selector().set_text(value == -1  ? std::wstring()
                                     : value == 0 ? default_width_text()
                                                  : std::to_wstring(value));
    }
}

void oannotation_info_box_basic_wnd_mfc::set_color(int code, std::uint32_t colour)
{
    // The mask keeps the red, green and blue bytes and clears the fourth (alpha) byte before the
    // button sees the colour.
    if (auto* d = dialog(); d && code == colour_button)
        d->colour_button().set_color(colour & 0x00FFFFFFu);
}

void oannotation_info_box_basic_wnd_mfc::set_text(int code, const std::wstring& text)
{
    auto* d = dialog();
    if (!d)
        return;
    if (code == name_edit)
        d->name_edit().set_text(text);
    else if (code == name_label || code == colour_label || code == width_label)
        d->label(code).set_text(text);
}

void oannotation_info_box_basic_wnd_mfc::enable_control(int code, int flag)
{
    // Only the name edit can be enabled or disabled; other codes are ignored.
    if (auto* d = dialog(); d && code == name_edit)
        d->name_edit().enable(flag != 0);
}

int oannotation_info_box_basic_wnd_mfc::get_value(int code)
{
    auto* d = dialog();
    if (!d)
        return -1;
    if (code == check_box)
        return d->check_box().get_check();
    if (code == width_selector) {
        std::wstring text;
        d->width_selector().get_text(text);
        // The default text reads back as 0, an empty box as -1, and a number as its value.
        return info_box_width_value(text, default_width_text());
    }
    return -1;
}

void oannotation_info_box_basic_wnd_mfc::get_text(int code, std::wstring& out)
{
    out.clear();
    if (auto* d = dialog(); d && code == name_edit)
        out = d->name_edit().get_text();
}

std::uint32_t oannotation_info_box_basic_wnd_mfc::get_color(int code)
{
    auto* d = dialog();
    return d && code == colour_button ? d->colour_button().color : 0;
}

void oannotation_info_box_basic_wnd_mfc::on_colour_button()
{
    auto* d = dialog();
    if (!d)
        return;
    std::shared_ptr<container_wnd> container;
    info_box_annotation_list list;
    find_selection(container, list);
    // Without a selection the chooser is never opened.
    if (list.empty())
        return;
    platform::common_dialogs::request r;
    r.what = platform::common_dialogs::kind::colour;
    r.owner = d->handle();
    // The chooser starts on the button's current colour, so accepting it unchanged lets
    // on_colour_chosen find no difference.
    r.initial_colour = d->colour_button().color;
    const auto chosen = platform::common_dialogs::choose_colour(r);
    // A cancelled chooser returns no value, and nothing is applied.
    if (!chosen)
        return;
    const std::uint32_t value = *chosen;
    on_colour_chosen(&value);
}

void oannotation_info_box_basic_wnd_mfc::on_width_selector()
{
    auto* d = dialog();
    if (!d)
        return;
    auto items = std::make_unique<platform::menu>();
    items->append_string(command_default_width, default_width_text());
    // Ten numeric items follow the default, with commands 45001 to 45010; choosing "3" returns
    // 45003.
    for (int i = 1; i <= command_last_width - command_default_width; ++i)
        items->append_string(command_default_width + i, std::to_wstring(i));
    auto outer = std::make_unique<platform::menu>();
    outer->append_popup(std::move(items), L"TEST");
    // The menu is drawn for the window that holds the information box.
    mfc_dialog* owner = d;
    // Walks up two parents to the window that holds the information box. When either step finds
    // nothing, this page's dialog stays the owner.
    if (const auto page = get_parent())
        if (const auto holder = page->get_parent(); holder && holder->get_dialog())
            owner = holder->get_dialog();
    gui_menu themed;
    themed.attach_owner_drawn(std::move(outer), owner);
    // The width list is the outer menu's only popup and is the one shown; without it, nothing
    // happens.
    platform::menu* shown = themed.get_menu() ? themed.get_menu()->sub_menu(0) : nullptr;
    if (!shown)
        return;
    const platform::rect at = d->width_selector().window_rect();
    // The menu is tracked at the selector's right edge and vertical middle. The returned command,
    // 0 when the menu is dismissed, goes to on_width_command.
    const int command = shown->track(width_menu_flags, at.right, (at.top + at.bottom) / 2, d->handle());
    on_width_command(command);
}

void oannotation_info_box_basic_wnd_mfc::on_name_done()
{
    apply_name();
    if (auto* d = dialog()) {
        // After the name is written, the whole text is selected (0 to -1) and the caret is
        // scrolled into view.
        d->name_edit().send_message(platform::em::set_sel, 0, -1);
        d->name_edit().send_message(platform::em::scroll_caret, 0, 0);
    }
}

} // namespace vemi::graphics
