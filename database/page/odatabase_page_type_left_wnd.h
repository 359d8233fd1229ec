#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"

#include <memory>

namespace vemi {

class odatabase_page_type_wnd;
namespace platform {
class menu;
}

// The left column of the database page: a window without logic of its own.
class odatabase_page_type_left_wnd : public wnd
{
public:
    using wnd::wnd;
    ~odatabase_page_type_left_wnd() override;
};

// Its host: makes the dialog (template 2157) and gives it the theme.
class odatabase_page_type_left_wnd_mfc : public odatabase_page_type_left_wnd
{
public:
    using odatabase_page_type_left_wnd::odatabase_page_type_left_wnd;
    ~odatabase_page_type_left_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);
};

// The left column's dialog: the button 2050 ("+"), hidden from the start;
// a click shows the menu of the page's left column items, whose choice runs
// the item's callback.  It erases no background.  GUI thread only.
class dial_database_page_type_left : public gui_dialog
{
public:
    static constexpr int template_id = 2157;
    static constexpr int button_id = 2050;
    static constexpr int first_command = 46000;

    explicit dial_database_page_type_left(odatabase_page_type_left_wnd& window);
    ~dial_database_page_type_left() override;

    gui_button& button() { return m_button; }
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
