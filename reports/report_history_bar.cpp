/*
 * Draws and runs the history row of the report toolbar. Each but_report_hst paints itself into an
 * off-screen bitmap whose colours follow its selection and kind, and on a right click on the
 * selected saved report offers a delete menu whose choice is posted to the toolbar as a command.
 * report_history_bar owns the three fixed buttons and a pool of report buttons that only grows,
 * hands the current reports to the first buttons and finds buttons by index, command id or report.
 * Selecting a report sends the button's command id to the toolbar, as a click would. Dialog and
 * texts are reached by climbing from the button to its parent toolbar.
 */
#include "reports/report_history_bar.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/report_base.h"
#include "gui/gui_menu.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/pen.h"
#include "reports/dial_report.h"
#include "reports/dial_report_toolbar.h"

#include <algorithm>

namespace vemi {

namespace {

constexpr platform::colorref history_selected_colour = platform::rgb(255, 128, 0);
constexpr platform::colorref history_plain_colour = platform::rgb(0, 0, 0);
constexpr platform::colorref history_selected_text_colour = platform::rgb(255, 255, 255);
constexpr platform::colorref history_plain_text_colour = platform::rgb(220, 220, 220);
constexpr platform::colorref history_separator_colour = platform::rgb(100, 100, 100);

// The report dialog around a history button (the toolbar's parent); null
// when the button's parents are not the report dialogs.
dial_report* report_dialog_of_history_button(const platform::window& button)
{
    // The button's parent must be a dial_report_toolbar; any other parent gives null.
    auto* toolbar = dynamic_cast<dial_report_toolbar*>(platform::window_from_handle(button.parent()));
    return toolbar ? &toolbar->frame() : nullptr;
}

// The application's texts as seen from a history button; null without a
// report window.
const localisation_table* history_button_texts(const platform::window& button)
{
    // Button, toolbar, dialog, logic window, application: a missing link at any step gives null
    // texts.
    const dial_report* d = report_dialog_of_history_button(button);
    const wnd* logic = d ? d->get_logic_window() : nullptr;
    const auto& app = logic ? logic->get_application() : nullptr;
    return app ? &app->get_localisation_table() : nullptr;
}

} // namespace

// ---- but_report_hst ----

but_report_hst::but_report_hst() = default;
but_report_hst::~but_report_hst() = default;

std::wstring but_report_hst::label(const localisation_table& texts) const
{
    // The fixed kinds show their sign whatever report they hold; cut_left, cut_right and
    // full_report show their report.
    switch (kind) {
    case scroll_left: return L"<";
    case scroll_right: return L">";
    case new_report: return L"+";
    default: break;
    }
    if (!report)
        return {};
    // A report of status -1 shows the new report text instead of a date.
    if (report->status == -1)
        return texts["DIAL_REPORT_BUT_NEW_REPORT"];
    const core::date_time& when =
        report->modification_date().is_valid() ? report->modification_date() : report->creation_date();
    std::wstring text = when.format(1);
    // Minutes are enough: drop the seconds.
    if (text.size() > 3 && text[text.size() - 3] == L':')
        text.resize(text.size() - 3);
    return text;
}

std::unique_ptr<platform::bitmap> but_report_hst::render(int w, int h)
{
    // The background colour is chosen by selection; no surface means nothing is drawn.
    auto surface = owner_drawing::new_surface(w, h, selected ? history_selected_colour : history_plain_colour);
    if (!surface)
        return nullptr;
    platform::memory_dc d(*surface);
    const localisation_table* texts = history_button_texts(*this);
    // Without texts the label is made from an empty table in place of the application's.
    const std::wstring text = texts ? label(*texts) : label(localisation_table());
    if (!text.empty()) {
        d.set_bk_mode(platform::background_mode::transparent);
        d.set_text_color(selected ? history_selected_text_colour : history_plain_text_colour);
        if (std::optional<platform::font> f = window_font())
            d.select_font(*f);
        // The text box is inset 3 pixels left and right and 4 from the top.
        platform::rect area{3, 4, w - 3, h};
        // Fixed buttons centre their sign; report buttons end in an ellipsis when the date does
        // not fit.
        const bool centred = kind == scroll_left || kind == scroll_right || kind == new_report;
        d.draw_text(text, area, platform::dt_noprefix | (centred ? platform::dt_center : platform::dt_end_ellipsis));
    }
    platform::pen line;
    line.color = history_separator_colour;
    d.select_pen(line);
    // One-pixel separators along the right column and the bottom row.
    d.move_to(w - 1, 0);
    d.line_to(w - 1, h);
    d.move_to(0, h - 1);
    d.line_to(w, h - 1);
    return surface;
}

void but_report_hst::draw_item(const platform::draw_item_struct& item)
{
    // A missing dc or a rectangle of zero or negative width or height paints nothing.
    if (!item.item_dc || item.item_rect.width() <= 0 || item.item_rect.height() <= 0)
        return;
    owner_drawing::blit_item(item, render(item.item_rect.width(), item.item_rect.height()).get(), 0);
}

bool but_report_hst::offers_delete() const
{
    // Only the selected full_report button with a report whose status is not -1; narrowed cut
    // buttons never offer it.
    return selected && kind == full_report && report && report->status != -1;
}

void but_report_hst::on_context_menu(int x, int y)
{
    if (!offers_delete())
        return;
    dial_report* owner = report_dialog_of_history_button(*this);
    const localisation_table* texts = history_button_texts(*this);
    // Without the dialog or its texts no menu is shown.
    if (!owner || !texts)
        return;
    const platform::window_handle toolbar = parent();
    auto popup = std::make_unique<platform::menu>();
    popup->append_string(delete_command, (*texts)["DIAL_REPORT_MENU_DELETE_REPORT"]);
    int chosen = 0;
    {
        gui_menu themed;
        themed.attach_owner_drawn(std::move(popup), owner);
        if (themed.get_menu())
            chosen = themed.get_menu()->track(platform::tpm::return_cmd | platform::tpm::vcenter_align, x, y,
                                              owner->handle());
    }
    // Posted, so the toolbar handles the delete after this handler and the menu have returned.
    if (chosen == delete_command)
        platform::post(toolbar, platform::wm::command, dial_report_toolbar::delete_report_command, 0);
}

platform::lresult but_report_hst::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // The reflected draw request carries the item in l; returning 1 marks it handled.
    case wm::reflect_base + wm::draw_item:
        if (auto* item = reinterpret_cast<const platform::draw_item_struct*>(msg.l))
            draw_item(*item);
        return 1;
    // Returning 1 reports the background as erased, since draw_item paints the whole rectangle.
    case wm::erase_background:
        return 1;
    case wm::right_button_up: {
        // The menu of a right click, as a context-menu request in screen
        // coordinates.
        const platform::point p = client_to_screen(msg.position);
        send_message(wm::context_menu, platform::wparam(handle().value), platform::make_lparam(p.x, p.y));
        return 0;
    }
    case wm::context_menu:
        on_context_menu(platform::get_x_lparam(msg.l), platform::get_y_lparam(msg.l));
        return 0;
    default:
        return control::on_message(msg);
    }
}

// ---- report_history_bar ----

report_history_bar::report_history_bar(dial_report_toolbar& toolbar)
{
    // With next_id starting at 6124 these get ids 6124, 6125 and 6126, and report buttons follow
    // from 6127.
    scroll_left_button = create_button(toolbar, scroll_left);
    scroll_right_button = create_button(toolbar, scroll_right);
    new_report_button = create_button(toolbar, new_report);
}

report_history_bar::~report_history_bar() = default;

std::unique_ptr<but_report_hst> report_history_bar::create_button(dial_report_toolbar& toolbar,
                                                                  history_button_kind kind)
{
    auto button = std::make_unique<but_report_hst>();
    // The window is made only when the toolbar window exists; otherwise the object is still
    // returned with its kind, and next_id advances either way so ids stay in step.
    if (toolbar.is_window() &&
        button->create_control(L"Button", L"", platform::ws::child | platform::bs::owner_draw, {0, 0, 0, 0},
                               toolbar.handle(), next_id))
        if (std::optional<platform::font> f = toolbar.window_font())
            button->send_message(platform::wm::set_font, platform::wparam(&*f), 1);
    button->kind = kind;
    ++next_id;
    return button;
}

void report_history_bar::set_reports(dial_report_toolbar& toolbar, const report_list& reports, bool clear_selection)
{
    const int n = static_cast<int>(reports.size());
    // Buttons are added until the pool covers the list; a shorter list never removes any.
    while (capacity < n) {
        buttons.push_back(create_button(toolbar, full_report));
        ++capacity;
    }
    used = n;
    auto it = reports.begin();
    // The loop runs over the whole pool, so buttons past n lose their report, and with
    // clear_selection every button, used or not, is deselected.
    for (int i = 0; i < capacity; ++i) {
        but_report_hst& b = *buttons[static_cast<std::size_t>(i)];
        if (i < n)
            b.report = *it++;
        else
            b.report.reset();
        if (clear_selection)
            b.selected = 0;
    }
}

int report_history_bar::first_visible() const
{
    for (int i = 0; i < used; ++i) {
        const but_report_hst& b = *buttons[static_cast<std::size_t>(i)];
        // Only a used button with hidden 0 and kind full_report counts; cut buttons are skipped.
        if (!b.hidden && b.kind == full_report)
            return i;
    }
    return -1;
}

int report_history_bar::selected_index() const
{
    for (int i = 0; i < used; ++i)
        if (buttons[static_cast<std::size_t>(i)]->selected)
            return i;
    return -1;
}

int report_history_bar::index_of(const but_report_hst* button) const
{
    for (int i = 0; i < used; ++i)
        if (buttons[static_cast<std::size_t>(i)].get() == button)
            return i;
    return -1;
}

but_report_hst* report_history_bar::button_of_id(int id) const
{
    for (int i = 0; i < used; ++i) {
        but_report_hst* b = buttons[static_cast<std::size_t>(i)].get();
        // Buttons without a window have no control id and are skipped.
        if (b->is_window() && b->control_id() == id)
            return b;
    }
    return nullptr;
}

std::shared_ptr<db::report_base> report_history_bar::selected_report() const
{
    const int i = selected_index();
    // The report of a selected used button; it may be empty if that button holds none.
    return i < 0 ? nullptr : buttons[static_cast<std::size_t>(i)]->report;
}

void report_history_bar::select_report(dial_report_toolbar& toolbar, const std::shared_ptr<db::report_base>& report)
{
    if (!report)
        return;
    for (int i = 0; i < used; ++i) {
        but_report_hst& b = *buttons[static_cast<std::size_t>(i)];
        // Matches by pointer, so only this very record is found, not an equal one.
        if (b.report != report)
            continue;
        // A matching button without a window ends the search without a click.
        if (!b.is_window())
            return;
        // Repaints the button, then sends its id as a command so the toolbar selects it as on a
        // click.
        b.invalidate(true);
        const int id = b.control_id();
        if (toolbar.is_window())
            platform::send_message(toolbar.handle(), platform::wm::command, platform::wparam(id), 0);
        return;
    }
}

void report_history_bar::clear()
{
    // The fixed buttons' windows are destroyed but their objects kept; report buttons go with the
    // vector, while next_id is not reset, so later buttons get new ids.
    for (but_report_hst* b : {scroll_left_button.get(), scroll_right_button.get(), new_report_button.get()})
        if (b && b->is_window())
            b->destroy();
    buttons.clear();
    capacity = 0;
    used = 0;
}

} // namespace vemi
