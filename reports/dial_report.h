#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <memory>
#include <string>

namespace vemi {

class dial_report_error;
class dial_report_html;
class dial_report_toolbar;
class oreport_wnd_mfc;

// The report window's dialog (template 3022): a frame for the toolbar on
// top and, below it, either the page dialog or the error panel.  Its logic
// window is the report window.  The three children are made by
// create_children (the report window's on-init step) and live until the
// dialog goes.  GUI thread.
class dial_report : public gui_dialog
{
public:
    static constexpr int template_id = 3022;
    // The toolbar's height in pixels at display scale 1.
    static constexpr int toolbar_height = 115;

    dial_report();
    // Deletes toolbar, page and error panel, in this order.
    ~dial_report() override;

    std::unique_ptr<dial_report_toolbar> toolbar;
    std::unique_ptr<dial_report_error> error_panel;
    std::unique_ptr<dial_report_html> page;

    // The report window behind the dialog; null before it adopts the dialog
    // (or when the logic window is of another kind).
    oreport_wnd_mfc* report_window() const;
    // The logic window's display scale; 1 without one.
    double scale() const;
    // The logic window's font size in points; 0 (the template's) without one.
    int font_size() const;

    // Makes the error panel, the toolbar and the page dialog, each only when
    // it is not made yet, gives the dialog and its toolbar and error panel
    // the application's current theme, and lays the children out.  When the
    // page engine cannot start there is no page dialog: the error panel
    // shows why (page_failure) in its place.
    void create_children();
    // Shown: the page is hidden and the error panel shows `text` with the
    // Sign in (sign_in) or Try Again button; otherwise the panel is hidden
    // and the page shown, or, without a page, the panel shows page_failure.
    // Neither is activated.
    void show_error(bool shown, const std::wstring& text, bool sign_in);
    // Toolbar at the top, trunc(115 s) pixels high; page and error panel in
    // the rest; then the whole dialog is invalidated with its background.
    void layout_children();

    // "Failed to create the document." and the reason, when the page dialog
    // could not be made; empty otherwise.
    std::wstring page_failure;

    platform::lresult on_message(platform::message& msg) override;
};

// Gives a child dialog of the report dialog the general dialog part of the
// application's current theme; nothing without a logic window behind its
// parent or without a theme.
void apply_current_theme(gui_dialog& child);

// The error panel (template 3020): the message 3516 centred and the button
// 3518 below it, which signs in again (sign_in set) or shows the current
// report again.  Made hidden; shown by dial_report::show_error.  GUI thread.
class dial_report_error : public gui_dialog
{
public:
    static constexpr int template_id = 3020;
    static constexpr int message_id = 3516;
    static constexpr int button_id = 3518;

    // Creates the panel's window as a hidden child of `parent` with the
    // report window's font size (no window when the template is missing).
    explicit dial_report_error(dial_report& parent);
    ~dial_report_error() override;

    gui_static message;
    gui_button button;
    // Set: the button signs in again; clear: it retries.
    int sign_in = 0;

    // Shows `text` (repainted at once), keeps sign_in and names the button
    // "Sign in" or "Try Again" (localised).
    void set_message(const std::wstring& text, bool sign_in);
    // The button: sign in again, or show the current report again.
    void on_button();
    // The message vertically centred with a margin of 5 on either side, the
    // button 5 pixels below it, horizontally centred.
    void layout_controls();

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    dial_report& m_frame;
};

} // namespace vemi
