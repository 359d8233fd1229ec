/*
 * Hosts the left column's single button, hidden at start, and turns a click on it into a menu of
 * the page's left column items. show_menu finds the database page through the window's
 * application, builds the popup from the page's item texts and tracks it beside the button.
 * run_choice maps the chosen command back to an item position. build_popup, build_menu and
 * run_choice are static, so they work on any page pointer, including null.
 */
#include "database/page/dial_database_page_type_left.h"

#include "database/page/odatabase_page_type_left_wnd.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "gui/gui_menu.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"

#include <list>
#include <string>

namespace vemi {

dial_database_page_type_left::dial_database_page_type_left(odatabase_page_type_left_wnd& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_left::~dial_database_page_type_left() = default;

void dial_database_page_type_left::do_data_exchange()
{
    // Binds m_button to control 2050; if the template lacks that control, show_button does
    // nothing.
    if (platform::window_handle h = item(button_id))
        m_button.subclass(h);
}

bool dial_database_page_type_left::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (m_button.is_window())
        m_button.show(platform::sw_hide);
    return true;
}

void dial_database_page_type_left::show_button(bool shown)
{
    if (m_button.is_window())
        m_button.show(shown ? platform::sw_show_na : platform::sw_hide);
}

std::unique_ptr<platform::menu> dial_database_page_type_left::build_popup(odatabase_page_type_wnd* page)
{
    auto popup = std::make_unique<platform::menu>();
    // A null page gives an empty popup. Texts take commands in list order, so the third text gets
    // 46002.
    if (page) {
        std::list<std::wstring> texts;
        page->get_left_column_item_texts(texts);
        int i = 0;
        for (const auto& text : texts)
            popup->append_string(first_command + i++, text);
    }
    return popup;
}

std::unique_ptr<platform::menu> dial_database_page_type_left::build_menu(odatabase_page_type_wnd* page)
{
    auto bar = std::make_unique<platform::menu>();
    bar->append_popup(build_popup(page), L"TEST");
    return bar;
}

void dial_database_page_type_left::run_choice(odatabase_page_type_wnd* page, int command)
{
    // Subtracting first_command turns the command back into the text's position: 46002 runs item
    // 2. A command of 0, the answer for a dismissed menu, runs nothing.
    if (page && command > 0)
        page->run_left_column_item(command - first_command);
}

void dial_database_page_type_left::show_menu()
{
    if (!get_logic_window())
        return;
    const auto page = std::dynamic_pointer_cast<odatabase_page_type_wnd>(
        find_database_page_wnd(m_window.get_application()));
    gui_menu themed;
    themed.attach_owner_drawn(build_popup(page.get()), this);
    const platform::rect r = m_button.window_rect();
    const int chosen =
        themed.get_menu() ? themed.get_menu()->track(platform::tpm::right_align | platform::tpm::vcenter_align |
                                                         platform::tpm::return_cmd,
                                                     r.right, (r.top + r.bottom) / 2, handle())
                          : 0;
    run_choice(page.get(), chosen);
}

platform::lresult dial_database_page_type_left::on_message(platform::message& msg)
{
    // Background erasure is claimed without painting anything.
    if (msg.number == platform::wm::erase_background)
        return 1;
    if (msg.number == platform::wm::command && platform::command_id(msg) == button_id &&
        platform::command_code(msg) == platform::bn::clicked) {
        show_menu();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
