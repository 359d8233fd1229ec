#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
class dicom_printer_base;
}

// The font sizes a print can use, in chooser order; -1 for another size or
// index.
int font_size_to_choice(int points);
int choice_to_font_size(int index);

// The printer selection before a DICOM print (template 3017): printer,
// copies, font size and the original-resolution choice.  Print stores the
// printer as the print manager's default and the choice as its setting
// (saving only when one of them changed) and ends the run with 1; Cancel
// and Escape end it with 0.  Controls by code: 1 "DICOM Printer" label, 2
// printer chooser, 3 Properties, 4 "Copies" label, 5 copies chooser, 6
// "Font size" label, 7 font size chooser, 8 "Original resolution" check
// box, 9 Print, 10 Cancel.  GUI thread.
class oprint_select_printer_wnd : public wnd
{
public:
    enum control
    {
        printer_label = 1,
        printer_chooser = 2,
        properties_button = 3,
        copies_label = 4,
        copies_chooser = 5,
        font_size_label = 6,
        font_size_chooser = 7,
        original_check = 8,
        print_button = 9,
        cancel_button = 10,
    };
    static constexpr int template_id = 3017;

    explicit oprint_select_printer_wnd(std::shared_ptr<application> app);
    ~oprint_select_printer_wnd() override;

    virtual void set_control_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, bool on) = 0;
    virtual void add_control_choice(int code, const std::wstring& text) = 0;
    virtual void set_control_state(int code, int value) = 0;
    virtual int get_control_state(int code) = 0;
    // The choices of a chooser in order (the printers' names for code 2).
    virtual std::vector<std::wstring> control_choices(int code) = 0;

    void on_init() override;
    void on_print();
    void on_properties();
    // A click on a chooser: its popup, and the entry chosen (-1: none).
    void on_chooser(int code, int chosen);

    std::shared_ptr<db::dicom_printer_base> get_selected_printer();
    int find_printer_choice(const std::shared_ptr<db::dicom_printer_base>& p);
    void update_print_button();
    void update_buttons();

    std::shared_ptr<db::dicom_printer_base> printer;
    int font_size = -1;
    int copies = -1;
    int original_resolution = 0;

protected:
    virtual void end_run(int result) { end_modal(result); }
    std::wstring text(const char* key) const;
};

// A new selection window with its dialog side.
std::shared_ptr<oprint_select_printer_wnd> create_select_printer_wnd(std::shared_ptr<application> app);

} // namespace vemi
