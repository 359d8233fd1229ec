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
class gui_datagrid;
class gui_date_control;
class gui_time_control;
namespace platform {
struct font;
}

// A dialog over its template's table of controls: item index, control id
// and kind.  It makes the window layer's control of each kind, themes the
// edit boxes, the combo, the date and time controls (their indicator is the
// value flag), the radio buttons and the buttons, and answers the item
// operations of the logic windows by index.  A click on a combo is handed
// to `on_combo_click`; other clicks to on_command.  GUI thread.
class dial_database_page_type_item_table : public gui_dialog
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
        radio,
        grid,
    };
    struct entry
    {
        int index;
        int id;
        kind what;
    };

    dial_database_page_type_item_table(int template_id, std::vector<entry> table);
    ~dial_database_page_type_item_table() override;

    // The control of an item index and its kind; null outside the table.
    platform::window* control(int index) const;
    const entry* find(int index) const;
    gui_combo_box* combo(int index) const;
    gui_date_control* date(int index) const;
    gui_time_control* time(int index) const;
    gui_datagrid* grid(int index) const;

    // The item operations the hosts forward (an index outside the table
    // does nothing and reads empty, -1 or unset).  The check of a date or
    // time control is its value flag, of a radio button its check.
    void set_item_text(int index, const std::wstring& text);
    std::wstring get_item_text(int index) const;
    void focus_item(int index);
    void set_item_check(int index, int value);
    int get_item_check(int index) const;
    void set_item_value(int index, const core::date_time& value);
    core::date_time get_item_value(int index) const;
    void enable_item(int index, bool enable);
    void show_item(int index, bool show);

    // A bold copy of the dialog's font, kept by the dialog.
    const platform::font& bold_font();
    // Gives a label the bold font.
    void make_bold(int index);
    // Opens a themed menu of `texts` (commands from `first_command`) at the
    // combo's right edge, vertically centred; the chosen command, 0 when
    // dismissed.
    int track_combo_menu(int index, const std::vector<std::wstring>& texts, int first_command);

    // Called with the combo's index when it is clicked.
    std::function<void(int)> on_combo_click;
    // Called with the control id of another clicked button; true when
    // handled.
    std::function<bool(int)> on_click;

    bool on_init_dialog() override;
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    // A click on a button of the table (not a combo); true when handled.
    virtual bool on_command(int id);

private:
    std::vector<entry> m_table;
    std::unique_ptr<platform::font> m_bold;
    std::map<int, std::unique_ptr<platform::window>> m_controls;
};

} // namespace vemi
