#pragma once

#include "graphics/annotations/windows/oannotation_info_box_basic_wnd.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_static.h"

namespace vemi::graphics {

class oannotation_info_box_basic_wnd_mfc;

// Paints the 1-pixel line in RGB(30, 30, 30) along the bottom row of the
// client area of `dialog` onto the background being erased (`msg`'s
// paint surface).  The basic and surface sub-pages end with it.
void paint_info_box_bottom_line(gui_dialog& dialog, platform::message& msg);

// The basic sub-page's dialog (template 2053).
class odial_annotation_info_box_basic : public gui_dialog
{
public:
    static constexpr int template_id = 2053;
    static constexpr int name_label_id = 2467;
    static constexpr int name_edit_id = 2466;
    static constexpr int colour_label_id = 2095;
    static constexpr int check_box_id = 2092;
    static constexpr int colour_button_id = 2050;
    static constexpr int width_label_id = 2498;
    static constexpr int width_selector_id = 2093;

    explicit odial_annotation_info_box_basic(oannotation_info_box_basic_wnd_mfc& w);
    ~odial_annotation_info_box_basic() override;

    gui_static& label(int code);
    gui_edit_box& name_edit() { return m_name; }
    gui_check_box& check_box() { return m_check; }
    gui_color_button& colour_button() { return m_colour; }
    gui_combo_box& width_selector() { return m_width; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override {}

private:
    oannotation_info_box_basic_wnd_mfc& m_window;
    gui_static m_labels[3];
    gui_edit_box m_name;
    gui_check_box m_check;
    gui_color_button m_colour;
    gui_combo_box m_width;
};

// The basic sub-page over its dialog.
class oannotation_info_box_basic_wnd_mfc : public oannotation_info_box_basic_wnd
{
public:
    using oannotation_info_box_basic_wnd::oannotation_info_box_basic_wnd;
    ~oannotation_info_box_basic_wnd_mfc() override;

    int create_page(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void on_destroy() override;

    void set_value(int code, int value) override;
    void set_color(int code, std::uint32_t colour) override;
    void set_text(int code, const std::wstring& text) override;
    void enable_control(int code, int flag) override;
    int get_value(int code) override;
    void get_text(int code, std::wstring& out) override;
    std::uint32_t get_color(int code) override;

    // The colour button was clicked: the colour chooser on the button's colour.
    void on_colour_button();
    // The width selector was clicked: the width menu at its right edge.
    void on_width_selector();
    // Enter in, or focus lost by, the name edit.
    void on_name_done();

    odial_annotation_info_box_basic* dialog() const;
};

} // namespace vemi::graphics
