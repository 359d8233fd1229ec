/*
 * Carries out the report toolbar's side of the report window: button clicks, study choices and
 * history-row commands become calls of the report window found through the report dialog, and the
 * window in turn sets texts and enabled states through items 1 to 10. Every measure is a
 * display-scale constant multiplied by the window's scale. A resize places the four buttons, the
 * status line and the patient text, then lays out the history row. The history row shows its
 * report buttons in full when they fit; otherwise it shows a window of them between two scroll
 * arrows, with cut neighbours on either side.
 */
#include "reports/dial_report_toolbar.h"

#include "db/items/report_base.h"
#include "gui/gui_menu.h"
#include "gui/owner_drawing.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "reports/dial_report.h"
#include "reports/oreport_wnd.h"
#include "reports/report_history_bar.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vemi {

namespace {

// The toolbar's measures at display scale 1, in pixels.
constexpr double report_button_width = 100;
constexpr double report_button_height = 30;
constexpr double report_status_height = 35;
constexpr double report_toolbar_margin = 10;
constexpr double report_status_font_height = 28;
constexpr double report_study_step_height = 20;
// The history row's measures at display scale 1, in pixels.
constexpr double history_report_width = 100;
// Used for both scroll arrows and the "+" button.
constexpr double history_arrow_width = 25;
// Gap between the study selector's bottom and the history row.
constexpr double history_row_gap = 7;

// Moves a history button only when it has a window, without changing z-order or activating it.
void place_history_button(but_report_hst& b, int x, int y, int w, int h)
{
    if (b.is_window())
        b.set_position(x, y, w, h, platform::swp_no_zorder | platform::swp_no_activate);
}

// sw_show_na shows the button without activating it.
void show_history_button(but_report_hst& b, bool shown)
{
    if (b.is_window())
        b.show(shown ? platform::sw_show_na : platform::sw_hide);
}

} // namespace

// Creates the window only when the parent dialog has one; if creation fails the toolbar stays
// without a window, and the is_window checks below make every operation a no-op.
dial_report_toolbar::dial_report_toolbar(dial_report& parent) : gui_dialog(template_id), m_frame(parent)
{
    if (parent.is_window() &&
        create_with_font(template_id, parent.handle(), L"", static_cast<std::uint16_t>(parent.font_size())))
        show(platform::sw_show_na);
}

dial_report_toolbar::~dial_report_toolbar()
{
    // Runs in the body, so the history row, which was built on this toolbar, goes while the
    // controls and fonts still exist.
    history.reset();
}

oreport_wnd_mfc* dial_report_toolbar::report_window() const
{
    return m_frame.report_window();
}

double dial_report_toolbar::scale() const
{
    return m_frame.scale();
}

void dial_report_toolbar::do_data_exchange()
{
    // Each control subclasses its template item; a control whose item is missing keeps no window,
    // and the later is_window checks skip it.
    const std::pair<platform::control*, int> bindings[] = {
        {&status_text, status_text_id},     {&save_button, save_button_id},
        {&complete_button, complete_button_id}, {&verify_button, verify_button_id},
        {&print_button, print_button_id},   {&study_label, study_label_id},
        {&reports_label, reports_label_id}, {&study_selector, study_selector_id},
        {&study_step, study_step_id},       {&patient_text, patient_text_id},
    };
    for (const auto& [control, id] : bindings)
        if (platform::window_handle h = item(id))
            control->subclass(h);
}

bool dial_report_toolbar::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // With a scale of 1.5, the status font below gets a height of trunc(42) = 42 pixels.
    const double s = scale();
    bold_font = dialog_font();
    bold_font.weight = 700;
    large_bold_font = bold_font;
    large_bold_font.height = static_cast<int>(s * report_status_font_height);
    // Adds "<" then ">" in that order so that pressed_item 0 is "<" and 1 is ">", as step_study
    // expects; the group's rect is the control's own rect cut to 20 s pixels high.
    if (study_step.is_window()) {
        platform::rect r = owner_drawing::rect_in_parent(study_step, 0);
        r.bottom = static_cast<int>(r.top + s * report_study_step_height);
        study_step.layout_mode = 2;
        study_step.selection_mode = 0;
        study_step.add_item(L"<", nullptr, 0);
        study_step.add_item(L">", nullptr, 0);
        study_step.layout_rect = r;
        study_step.layout_items();
    }
    // The font members are passed by address, and the last argument asks the control to redraw.
    if (status_text.is_window())
        status_text.send_message(platform::wm::set_font, platform::wparam(&large_bold_font), 1);
    if (patient_text.is_window())
        patient_text.send_message(platform::wm::set_font, platform::wparam(&bold_font), 1);
    if (study_selector.is_window())
        study_selector.ensure_edit();
    // Built last, once the controls are subclassed and the fonts are set.
    history = std::make_unique<report_history_bar>(*this);
    return true;
}

// ---- items ----

platform::window* dial_report_toolbar::item_window(int item)
{
    // Array order is the item numbering: index item - 1.
    platform::window* controls[] = {&status_text,  &save_button,    &complete_button, &verify_button,
                                    &print_button, &study_label,    &reports_label,   &study_selector,
                                    &study_step,   &patient_text};
    // Any number outside 1..10, such as 0 or 11, gives null instead of indexing past the array.
    if (item < 1 || item > 10)
        return nullptr;
    platform::window* w = controls[item - 1];
    // An item whose control never got a window counts as absent.
    return w->is_window() ? w : nullptr;
}

void dial_report_toolbar::set_item_text(int item, const std::wstring& text)
{
    platform::window* w = item_window(item);
    if (!w)
        return;
    // Labels (items 1, 6, 7 and 10) use their own text call; the study selector sets its field;
    // the buttons and the step group take window text and are repainted without erasing.
    if (auto* label = dynamic_cast<gui_static*>(w))
        label->set_text(text);
    else if (w == &study_selector)
        study_selector.set_text(text);
    else {
        w->set_text(text);
        w->invalidate(false);
    }
}

std::wstring dial_report_toolbar::get_item_text(int item)
{
    platform::window* w = item_window(item);
    if (!w)
        return {};
    if (w == &study_selector) {
        std::wstring text;
        // The selector's text comes back through an out parameter, not as a return value.
        study_selector.get_text(text);
        return text;
    }
    return w->get_text();
}

void dial_report_toolbar::enable_item(int item, bool enable)
{
    platform::window* w = item_window(item);
    if (!w)
        return;
    // Repaints in both cases, so an enable or disable shows at once.
    if (w == &study_selector)
        study_selector.enable(enable);
    else
        w->enable(enable);
    w->invalidate(false);
}

// ---- the buttons ----

void dial_report_toolbar::on_save()
{
    // Modify on a completed or verified report (reopened for editing, not
    // saved), else Save as in progress: the window's own step.
    if (oreport_wnd_mfc* w = report_window())
        w->save_or_modify();
}

// Complete passes 1 to save_report and Verify passes 2; the report window decides what each value
// does.
void dial_report_toolbar::on_complete()
{
    if (oreport_wnd_mfc* w = report_window())
        w->save_report(1);
}

void dial_report_toolbar::on_verify()
{
    if (oreport_wnd_mfc* w = report_window())
        w->save_report(2);
}

void dial_report_toolbar::on_print()
{
    oreport_wnd_mfc* w = report_window();
    // A click before the page has loaded, or with no current report, does nothing.
    if (w && w->page_loaded && w->current_report)
        w->print();
}

// ---- the study selector ----

std::unique_ptr<platform::menu> dial_report_toolbar::build_study_menu() const
{
    // Without a report window there is no menu, and on_study_menu then returns early.
    const oreport_wnd_mfc* w = report_window();
    if (!w)
        return nullptr;
    auto popup = std::make_unique<platform::menu>();
    for (std::size_t i = 0; i < w->study_texts.size(); ++i)
        popup->append_string(first_study_command + static_cast<int>(i), literal_menu_text(w->study_texts[i]),
                             static_cast<int>(i) == w->study_index ? platform::mf::checked : 0u);
    return popup;
}

void dial_report_toolbar::on_study_menu()
{
    std::unique_ptr<platform::menu> popup = build_study_menu();
    if (!popup || !study_selector.is_window())
        return;
    // Stays 0 when no menu is tracked or the menu is dismissed; choose_study ignores 0 because it
    // is below first_study_command.
    int chosen = 0;
    {
        // Scoped so that the themed menu is released before choose_study runs.
        gui_menu themed;
        themed.attach_owner_drawn(std::move(popup), &m_frame);
        const platform::rect r = study_selector.window_rect();
        if (themed.get_menu())
            chosen = themed.get_menu()->track(
                platform::tpm::return_cmd | platform::tpm::right_align | platform::tpm::vcenter_align, r.right,
                r.top, m_frame.handle());
    }
    choose_study(chosen);
}

void dial_report_toolbar::choose_study(int command)
{
    oreport_wnd_mfc* w = report_window();
    // For example, command 42003 gives i = 3, and it is accepted only when there are at least four
    // study texts and the window allows leaving the report.
    if (!w || command < first_study_command)
        return;
    const int i = command - first_study_command;
    if (i >= static_cast<int>(w->study_texts.size()) || !w->confirm_leave_report())
        return;
    // The list is set first so that on_study_selected reads the new selection.
    w->select_list_index(study_selector_item, i);
    w->on_study_selected();
}

void dial_report_toolbar::on_study_step()
{
    step_study(study_step.pressed_item);
}

void dial_report_toolbar::step_study(int step_item)
{
    oreport_wnd_mfc* w = report_window();
    if (!w)
        return;
    // A selector with no valid selection, or one past the study count, blocks stepping.
    const int i = w->get_list_index(study_selector_item);
    const int n = static_cast<int>(w->studies.size());
    if (i < 0 || i >= n)
        return;
    // The studies run from the newest to the oldest.
    int next = -1;
    // With 5 studies and i = 2, ">" (1) goes to index 1, the newer study, and "<" (0) goes to
    // index 3; at i = 0, ">" does nothing, and at i = 4, "<" does nothing.
    if (step_item == 1 && i > 0)
        next = i - 1;
    else if (step_item == 0 && i < n - 1)
        next = i + 1;
    if (next < 0 || !w->confirm_leave_report())
        return;
    w->select_list_index(study_selector_item, next);
    w->on_study_selected();
}

// ---- layout ----

void dial_report_toolbar::layout_controls()
{
    // The row is centred on the selected button, else on the first fully shown one; with neither,
    // it starts from button 0.
    if (history) {
        if (const int selected = history->selected_index(); selected >= 0)
            layout_history(selected, 1);
        else if (const int first = history->first_visible(); first >= 0)
            layout_history(first, 1);
        else
            layout_history(0, 0);
    }
    // The history row is laid out even when the buttons are missing, but nothing else is placed.
    if (!print_button.is_window())
        return;
    const double s = scale();
    const int w = static_cast<int>(s * report_button_width);
    const int h = static_cast<int>(s * report_button_height);
    const int hs = static_cast<int>(s * report_status_height);
    const double m = s * report_toolbar_margin;
    const int mi = static_cast<int>(m);
    const int client_w = client_rect().width();
    // The reports label's bottom is the vertical anchor of the button row and the status line.
    const platform::rect reports = owner_drawing::rect_in_parent(reports_label, 0);
    const std::uint32_t flags = platform::swp_no_zorder | platform::swp_no_activate;
    if (patient_text.is_window()) {
        const platform::rect p = owner_drawing::rect_in_parent(patient_text, 0);
        // The patient text is stretched to 5 s pixels short of the right edge, and hidden when its
        // left edge is already past that point.
        if (client_w - s * 5 > p.left) {
            patient_text.set_position(p.left, p.top, static_cast<int>(client_w - s * 5) - p.left, p.height(), flags);
            patient_text.show(platform::sw_show_na);
        } else {
            patient_text.show(platform::sw_hide);
        }
    }
    // For example, with s = 1 and the reports label's bottom at 50: centre = 90, h = 30, so y =
    // 75.
    const double centre = reports.bottom + s * 40;
    const int y = static_cast<int>(centre - h / 2);
    // Placed right to left: with client_w 800 and s = 1, Print is at x = 690, Verify at 580,
    // Complete at 470 and Save at 360.
    int x = static_cast<int>(client_w - m - w);
    print_button.set_position(x, y, w, h, flags);
    for (gui_button* b : {&verify_button, &complete_button, &save_button}) {
        x -= w + mi;
        if (b->is_window())
            b->set_position(x, y, w, h, flags);
    }
    // The status line runs from mi to the Save button's left edge (width x - m), and is placed
    // only while that width is positive.
    if (x > m && status_text.is_window())
        status_text.set_position(mi, static_cast<int>(centre - hs / 2), static_cast<int>(x - m), hs, flags);
}

void dial_report_toolbar::layout_history(int position, int mode)
{
    // Nothing is done until the history row has its scroll buttons.
    if (!history || !history->scroll_left_button)
        return;
    report_history_bar& row = *history;
    const double s = scale();
    const int wr = static_cast<int>(s * history_report_width);
    const int wa = static_cast<int>(s * history_arrow_width);
    const int h = history_button_height;
    const platform::rect selector = study_selector.is_window() ? owner_drawing::rect_in_parent(study_selector, 0)
                                                                : platform::rect{};
    // The row sits 7 s pixels under the selector and starts at its left edge.
    const int y0 = static_cast<int>(selector.bottom + s * history_row_gap);
    const int x0 = selector.left;
    std::vector<but_report_hst*> repaint;
    auto report_button = [&row](int i) -> but_report_hst& { return *row.buttons[static_cast<std::size_t>(i)]; };

    // "+" unless the row already ends with an unsaved report.
    bool plus_shown = row.used == 0;
    if (row.used > 0) {
        const auto& last = report_button(row.used - 1).report;
        plus_shown = last && last->status != -1;
    }
    // W is the right edge left for report buttons and arrows once the "+" width is reserved.
    int W = client_rect().width();
    if (plus_shown) {
        W -= wa;
        show_history_button(*row.new_report_button, true);
        repaint.push_back(row.new_report_button.get());
    } else {
        show_history_button(*row.new_report_button, false);
    }
    const int avail = W - x0;

    // Example: s = 1, width 800, x0 = 10, "+" shown: W = 775 and avail = 765, so 7 reports (700)
    // all fit in full and "+" goes at x = 710.
    if (row.used * wr <= avail) {
        show_history_button(*row.scroll_left_button, false);
        show_history_button(*row.scroll_right_button, false);
        for (int i = 0; i < row.used; ++i) {
            but_report_hst& b = report_button(i);
            place_history_button(b, x0 + i * wr, y0, wr, h);
            b.hidden = 0;
            b.kind = full_report;
        }
        place_history_button(*row.new_report_button, x0 + row.used * wr, y0, wa, h);
        // Walks the whole capacity, so slots past `used` are hidden here as well.
        for (int i = 0; i < row.capacity; ++i) {
            but_report_hst& b = report_button(i);
            show_history_button(b, i < row.used);
            if (i < row.used)
                repaint.push_back(&b);
        }
    } else {
        show_history_button(*row.scroll_left_button, true);
        show_history_button(*row.scroll_right_button, true);
        place_history_button(*row.scroll_left_button, x0, y0, wa, h);
        place_history_button(*row.scroll_right_button, W - wa, y0, wa, h);
        // When scrolling, "+" sits right of the right arrow, in the width reserved from W.
        place_history_button(*row.new_report_button, W, y0, wa, h);
        repaint.push_back(row.scroll_left_button.get());
        repaint.push_back(row.scroll_right_button.get());

        // Example: avail 765 and wa 25 give inner = 715, n = 7 and rest = 15 for the cut buttons.
        const int inner = avail - 2 * wa;
        // A row too narrow for one report shows none in full.
        const int n = std::max(inner / wr, 0);
        const int rest = std::max(inner - n * wr, 0);
        int start = 0;
        // -1 keeps the current first visible button, whatever the mode.
        if (position == -1)
            start = row.first_visible();
        else if (mode == 0)
            start = position;
        else if (mode == 1)
            start = position - n / 2;
        else if (mode == 2)
            start = position - n + 1;
        // In this branch used * wr exceeds avail, so n < used, and pulling first back from the end
        // keeps it at 1 or more; for example, used 10, n 7, position 8, mode 1: start 5, last 11
        // is cut to 9, and first becomes 3.
        int first = std::max(start, 0);
        int last = first + n - 1;
        if (last >= row.used) {
            last = row.used - 1;
            first = last - n + 1;
        }
        for (int i = 0; i < row.used; ++i) {
            but_report_hst& b = report_button(i);
            // The full buttons and one neighbour on each side are shown; the neighbours become the
            // cut buttons.
            const bool shown = i >= std::max(first - 1, 0) && i <= std::min(last + 1, row.used - 1);
            b.hidden = shown ? 0 : 1;
            show_history_button(b, shown);
            if (shown)
                repaint.push_back(&b);
        }
        int x = x0 + wa;
        if (first > 0) {
            but_report_hst& b = report_button(first - 1);
            // The left cut takes all of rest when no right cut follows, otherwise half: rest 15
            // gives 7 pixels each.
            const int width = last == row.used - 1 ? rest : rest / 2;
            place_history_button(b, x, y0, width, h);
            b.kind = cut_left;
            x += width;
        }
        for (int i = first; i <= last; ++i) {
            but_report_hst& b = report_button(i);
            place_history_button(b, x, y0, wr, h);
            b.kind = full_report;
            x += wr;
        }
        if (last + 1 < row.used) {
            but_report_hst& b = report_button(last + 1);
            place_history_button(b, x, y0, first == 0 ? rest : rest / 2, h);
            b.kind = cut_right;
        }
    }

    // Unused slots are hidden and unselected, so a stale selection cannot remain past `used`.
    for (int i = row.used; i < row.capacity; ++i) {
        but_report_hst& b = report_button(i);
        show_history_button(b, false);
        b.hidden = 1;
        b.selected = 0;
    }
    // Only the buttons shown or moved above are repainted, with erasing.
    for (but_report_hst* b : repaint)
        if (b->is_window())
            b->invalidate(true);
}

// ---- the history row's commands ----

void dial_report_toolbar::on_history_command(int id)
{
    // Without a history row, its commands are ignored.
    if (!history)
        return;
    report_history_bar& row = *history;
    oreport_wnd_mfc* w = report_window();
    const auto id_of = [](const std::unique_ptr<but_report_hst>& b) { return b && b->is_window() ? b->control_id() : 0; };
    if (id == id_of(row.scroll_right_button)) {
        // Scrolls by one button; layout_history clamps the range at either end.
        layout_history(row.first_visible() + 1, 0);
    } else if (id == id_of(row.scroll_left_button)) {
        layout_history(row.first_visible() - 1, 0);
    } else if (id == id_of(row.new_report_button)) {
        // A new report is made only after the window allows leaving the current one.
        if (w && w->confirm_leave_report())
            w->create_report();
    } else if (but_report_hst* b = row.button_of_id(id)) {
        // Any other id in the range is resolved to its report button.
        select_history_button(row.index_of(b));
    }
}

void dial_report_toolbar::select_history_button(int index)
{
    report_history_bar& row = *history;
    // An index outside the used buttons is ignored.
    if (index < 0 || index >= row.used)
        return;
    but_report_hst& clicked = *row.buttons[static_cast<std::size_t>(index)];
    // A button of any other kind does nothing when clicked.
    if (clicked.kind != full_report && clicked.kind != cut_left && clicked.kind != cut_right)
        return;
    oreport_wnd_mfc* w = report_window();
    const int previous = row.selected_index();
    // Leaving is confirmed only when changing to another button; clicking the selected one never
    // asks.
    if (!clicked.selected && w && !w->confirm_leave_report())
        return;
    for (int i = 0; i < row.used; ++i) {
        but_report_hst& b = *row.buttons[static_cast<std::size_t>(i)];
        const int now = &b == &clicked ? 1 : 0;
        if (b.selected != now) {
            b.selected = now;
            if (b.is_window())
                b.invalidate(true);
        }
    }
    // A cut button is scrolled into full view: a left cut becomes the first full button, a right
    // cut the last.
    if (clicked.kind == cut_left)
        layout_history(index, 0);
    else if (clicked.kind == cut_right)
        layout_history(index, 2);
    // The window shows a report only when the selection really changed.
    if (w && row.selected_index() != previous)
        w->show_selected_report();
}

// ---- messages ----

platform::lresult dial_report_toolbar::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::command: {
        const int id = platform::command_id(msg);
        // Swallowed, so Enter and Escape never close the toolbar.
        if (id == platform::id_ok || id == platform::id_cancel)
            return 0;
        // Checked before the history range, so the delete command is never taken as a history
        // command.
        if (id == delete_report_command) {
            if (oreport_wnd_mfc* w = report_window())
                w->delete_report();
        } else if (history && history->owns_command(id)) {
            on_history_command(id);
        } else if (platform::command_code(msg) == platform::bn::clicked) {
            switch (id) {
            case save_button_id: on_save(); return 0;
            case complete_button_id: on_complete(); return 0;
            case verify_button_id: on_verify(); return 0;
            case print_button_id: on_print(); return 0;
            case study_selector_id: on_study_menu(); return 0;
            case study_step_id: on_study_step(); return 0;
            default: break;
            }
        }
        break;
    }
    case wm::size: {
        // The base class handles the size first, so the layout reads the new client rect.
        const platform::lresult r = gui_dialog::on_message(msg);
        layout_controls();
        return r;
    }
    case wm::destroy:
        // The history row is emptied as the window goes.
        if (history)
            history->clear();
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
