#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"

#include <memory>

namespace vemi {

class odatabase_page_type_left_wnd;
class odatabase_page_type_wnd;
namespace platform {
class menu;
}

// The left column's dialog: the button 2050 ("+"), hidden from the start
// until its window shows it (while the page has items); a click shows the
// menu of the page's left column items, whose choice runs the item's
// callback.  It erases no background.  GUI thread only.
class dial_database_page_type_left : public gui_dialog
{
public:
    static constexpr int template_id = 2157;
    static constexpr int button_id = 2050;
    static constexpr int first_command = 46000;

    explicit dial_database_page_type_left(odatabase_page_type_left_wnd& window);
    ~dial_database_page_type_left() override;

    gui_button& button() { return m_button; }
    void show_button(bool shown);
    // A menu bar with one popup "TEST" holding the page's item texts as
    // commands 46000, 46001, ...; the popup is its item 0.
    static std::unique_ptr<platform::menu> build_menu(odatabase_page_type_wnd* page);
    // The popup alone: the menu that is shown.
    static std::unique_ptr<platform::menu> build_popup(odatabase_page_type_wnd* page);
    // Runs the item of a chosen command (nothing for 0 or a stale position).
    static void run_choice(odatabase_page_type_wnd* page, int command);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    void show_menu();

    odatabase_page_type_left_wnd& m_window;
    gui_button m_button;
};

} // namespace vemi
