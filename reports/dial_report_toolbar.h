#pragma once

#include "gui/gui_button.h"
#include "gui/gui_button_group.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"
#include "platform/font.h"

#include <memory>
#include <string>

namespace vemi {

namespace platform {
class menu;
}
class dial_report;
class oreport_wnd_mfc;
class report_history_bar;

// The report window's toolbar (template 3019): the status line, the Save or
// Modify, Complete, Verify and Print buttons, the study selector with its
// step buttons, the patient text and the report history row under the
// selector.  It keeps no report state: every click becomes a call of the
// report window, which sets the texts, enabled states, study list and
// history back through the item operations below.  GUI thread.
class dial_report_toolbar : public gui_dialog
{
public:
    static constexpr int template_id = 3019;
    static constexpr int status_text_id = 3516;
    static constexpr int save_button_id = 3517;
    static constexpr int complete_button_id = 3518;
    static constexpr int verify_button_id = 3519;
    static constexpr int print_button_id = 3504;
    static constexpr int study_label_id = 3520;
    static constexpr int reports_label_id = 3521;
    static constexpr int study_selector_id = 3522;
    static constexpr int study_step_id = 3523;
    static constexpr int patient_text_id = 3524;
    // Posted by a history button's menu: delete the selected report.
    static constexpr int delete_report_command = 1234;
    // The study menu's entries: first_study_command + index.
    static constexpr int first_study_command = 42000;
    // The study selector's item number (the list operations act on it only).
    static constexpr int study_selector_item = 8;

    // Creates the toolbar's window as a child of `parent` with the report
    // window's font size and shows it without activating it (no window when
    // the template is missing).
    explicit dial_report_toolbar(dial_report& parent);
    // Deletes the history, the fonts and the controls.
    ~dial_report_toolbar() override;

    // Items 1 to 10, in the report window's numbering.
    gui_static status_text;       // 1
    gui_button save_button;       // 2
    gui_button complete_button;   // 3
    gui_button verify_button;     // 4
    gui_button print_button;      // 5
    gui_static study_label;       // 6
    gui_static reports_label;     // 7
    gui_combo_box study_selector; // 8
    gui_button_group study_step;  // 9: "<" (item 0) and ">" (item 1)
    gui_static patient_text;      // 10

    // Bold, cell height trunc(28 s) pixels: the status line's.
    platform::font large_bold_font;
    // The dialog font in bold: the patient text's.
    platform::font bold_font;
    // Height of every history button in pixels (not scaled).
    int history_button_height = 25;
    std::unique_ptr<report_history_bar> history;

    dial_report& frame() const { return m_frame; }
    // The report window behind the report dialog; null when there is none.
    oreport_wnd_mfc* report_window() const;
    // The report window's display scale; 1 without one.
    double scale() const;

    // The control of item 1..10; null for any other number or before the
    // dialog is initialised.
    platform::window* item_window(int item);
    // Item text: a label gets its own text operation, the study selector its
    // field text, the other controls their window text.
    void set_item_text(int item, const std::wstring& text);
    std::wstring get_item_text(int item);
    void enable_item(int item, bool enable);

    // The button handlers.
    void on_save();
    void on_complete();
    void on_verify();
    void on_print();
    // Opens the study menu at the study selector and takes the choice.
    void on_study_menu();
    // One entry per study text of the report window, ids from
    // first_study_command, the current one checked; null without a report
    // window.
    std::unique_ptr<platform::menu> build_study_menu() const;
    // A command the study menu answered: selects that study after the report
    // window allowed leaving the report; nothing for 0 or an id off the list.
    void choose_study(int command);
    // The study step's pressed item: "<" (0) to the older study, ">" (1) to
    // the newer one.
    void on_study_step();
    void step_study(int step_item);

    // Places the patient text, the four buttons and the status line, and
    // lays the history row out again.
    void layout_controls();
    // Lays the history row out around the report button `position` (-1: the
    // first fully shown one): mode 0 as the first fully shown button, 1 in
    // the middle, 2 as the last.
    void layout_history(int position, int mode);
    // A command of the history row's id range: scroll, new report, or the
    // selection of a report button.
    void on_history_command(int id);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    void select_history_button(int index);

    dial_report& m_frame;
};

} // namespace vemi
