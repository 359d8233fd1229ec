#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
class dicom_printer_base;
}
struct editor_control;

// The modal "Printer Properties" editor of one DICOM printer: name,
// address, film session and box values, densities.  An unnamed printer is
// named "Printer %d" at once when the editor opens; everything else is
// stored only by a successful OK, which also broadcasts 1812 (printer, 0)
// when `notify` is set and ends the run with 1.  Controls are addressed by
// their index 1 to 39.  GUI thread.
class dicom_printer_1_0_0_0_wnd : public wnd
{
public:
    using printer_list = std::vector<std::shared_ptr<db::dicom_printer_base>>;
    enum index
    {
        name_edit = 3,
        host_edit = 5,
        ae_edit = 7,
        port_edit = 9,
        medium_button = 18,
        orientation_button = 19,
        magnification_button = 20,
        priority_button = 21,
        destination_button = 22,
        film_button = 23,
        trim_button = 24,
        use_border_check = 30,
        use_min_check = 31,
        use_empty_check = 32,
        use_max_check = 33,
        border_button = 34,
        min_edit = 35,
        empty_button = 36,
        max_edit = 37,
        ok_button = 38,
        cancel_button = 39,
    };
    static constexpr int template_id = 1369;
    static const std::vector<editor_control>& controls();

    // One value list: stored values and the texts shown for them.
    struct value_list
    {
        std::vector<std::wstring> stored;
        std::vector<std::wstring> shown;
        // "" for a text that matches no entry; -1 for a value not listed.
        std::wstring stored_of(int position) const;
        int position_of(const std::wstring& value) const;
    };

    dicom_printer_1_0_0_0_wnd(std::shared_ptr<application> app, std::shared_ptr<db::dicom_printer_base> edited,
                              const printer_list* printers, int notify);
    ~dicom_printer_1_0_0_0_wnd() override;

    // The control operations, in this order.
    virtual void add_control_item(int index, const std::wstring& text) = 0;
    virtual void enable_control(int index, bool enabled) = 0;
    virtual void select_control(int index, int position) = 0;
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    virtual int get_control_selection(int index) = 0;
    virtual std::wstring get_control_text(int index) = 0;
    virtual void focus_control(int index) = 0;

    void on_init() override;
    void on_ok();
    // A click on a check box: its neighbour follows its state.
    void on_check_clicked(int index);
    // The list of a value button (null for another index).
    const value_list* list_of(int index) const;

    std::shared_ptr<db::dicom_printer_base> printer;
    const printer_list* printers;
    int notify;

private:
    std::vector<value_list> m_lists; // medium ... trim, colour
    std::wstring text(const char* key) const;
    void fill_lists();
};

// The editor's "PRINTSCP%d" / "Printer %d" proposals: the smallest k >= 1
// whose text no other printer (another record than `self`) has in the
// field `field` reads.
std::wstring first_free_printer_text(const dicom_printer_1_0_0_0_wnd::printer_list* printers,
                                     const db::dicom_printer_base* self, const wchar_t* prefix,
                                     std::wstring db::dicom_printer_base::*field);

} // namespace vemi
