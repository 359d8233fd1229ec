#pragma once

#include "gui/gui_dialog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace core {
class date_time;
}
class gui_combo_box;
class gui_date_control;
class gui_time_control;
class odatabase_page_type_modify_wnd;

// The dialog of a modify window, over its template's table of controls: item
// index, control id and kind.  It makes the window layer's control of each
// kind, themes the edit boxes, the combo, the date and time controls (their
// indicator is the checked flag) and the buttons, and hands Modify (1) to
// the window; Cancel (2) and the close box end the run with 2.  A click on
// the combo asks the window's host to open its menu.  GUI thread.
class dial_database_page_type_modify : public gui_dialog
{
public:
    enum class kind
    {
        label,
        edit,
        combo,
        date,
        time,
        button,
    };
    struct entry
    {
        int index;
        int id;
        kind what;
    };

    dial_database_page_type_modify(odatabase_page_type_modify_wnd& window, int template_id,
                                   std::vector<entry> table);
    ~dial_database_page_type_modify() override;

    // The control of an item index and its kind; null outside the table.
    platform::window* control(int index) const;
    const entry* find(int index) const;
    gui_combo_box* combo(int index) const;
    gui_date_control* date(int index) const;
    gui_time_control* time(int index) const;

    // The item operations the hosts forward (an index outside the table
    // does nothing and reads empty, -1 or unset).
    void set_item_text(int index, const std::wstring& text);
    std::wstring get_item_text(int index) const;
    void focus_item(int index);
    void set_item_check(int index, int value);
    int get_item_check(int index) const;
    void set_item_value(int index, const core::date_time& value);
    core::date_time get_item_value(int index) const;
    void enable_item(int index, bool enable);

    // Called with the combo's index when it is clicked.
    std::function<void(int)> on_combo_click;

    bool on_init_dialog() override;
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;

private:
    odatabase_page_type_modify_wnd& m_window;
    std::vector<entry> m_table;
    std::map<int, std::unique_ptr<platform::window>> m_controls;
};

// The named dialogs of the four windows (templates 2109, 2108, 2106, 1259).
class dial_database_page_type_modify_patient : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2109;
    explicit dial_database_page_type_modify_patient(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_study : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2108;
    explicit dial_database_page_type_modify_study(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_series : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2106;
    explicit dial_database_page_type_modify_series(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_image : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 1259;
    explicit dial_database_page_type_modify_image(odatabase_page_type_modify_wnd& window);
};

} // namespace vemi
