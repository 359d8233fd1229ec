#pragma once

#include "gui/gui_dialog.h"
#include "platform/font.h"
#include "platform/geometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class gui_button_group;
class gui_datagrid;
class gui_theme;
class view_type_2D_hp_wnd;

// What a tab dialog binds to a template control.
enum class hp_control_kind
{
    label,
    check,
    radio,
    choice,  // an owner-drawn button that pops up a choice list
    buttons, // the "+" and "-" button group
    grid,
};

class dial_view_type_2D_hp;

// One tab of the 2D viewport editor: a child dialog of the main dialog
// whose controls (bound by template id) report their commands to
// on_command, with the main dialog and its logic window (no command reaches
// it before both exist).  GUI thread only.
class dial_view_type_2D_hp_tab : public gui_dialog
{
public:
    struct binding
    {
        int id; // template control id
        hp_control_kind kind;
    };

    dial_view_type_2D_hp_tab(int template_id, std::vector<binding> bindings);
    ~dial_view_type_2D_hp_tab() override;

    // The bound control of a template id (null when unbound or not made).
    platform::window* control(int id) const;
    hp_control_kind kind_of(int id) const;
    gui_datagrid* grid() const;
    gui_button_group* buttons() const;
    // The logic window of the main dialog (null before it has one).
    view_type_2D_hp_wnd* editor() const;

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    virtual void on_command(int id, view_type_2D_hp_wnd& editor, dial_view_type_2D_hp& main) = 0;
    // The choice menu of a combo over its list; the combo's text and the
    // remembered position follow the choice (-1 when dismissed).
    int choose(int combo_id, int list_id);

private:
    std::vector<binding> m_bindings;
    std::vector<std::unique_ptr<platform::window>> m_controls; // one per binding
    platform::font m_header_font; // the grid's header: the dialog's font, bold
};

// The main dialog of the 2D viewport editor (template 2144): the tab row
// and the five tab dialogs below it, with the choice lists the logic window
// fills and the position last chosen in each.  GUI thread only.
class dial_view_type_2D_hp : public gui_dialog
{
public:
    static constexpr int template_id = 2144;
    static constexpr int tab_row_id = 2001;
    enum tab_index
    {
        general = 0,
        study = 1,
        series = 2,
        images = 3,
        appearance = 4,
    };

    dial_view_type_2D_hp();
    ~dial_view_type_2D_hp() override;

    // Makes the five tab dialogs as hidden children (Appearance, Images,
    // Study, Series, General), with the font size and display scale given.
    bool create_tabs(std::uint16_t point_size, double scale);
    dial_view_type_2D_hp_tab* tab(int index) const;
    gui_button_group& tab_row() { return *m_tab_row; }
    // Shows the tab the row's press and release chose; a release outside
    // every tab (index -1) keeps the tab shown.
    void on_tab_clicked();
    // Shows the tab dialog of `index` alone.
    void show_tab(int index);
    // The tab whose dialog is visible, -1 when none.
    int shown_tab() const;
    // The dialog skin of the theme on the main dialog and each tab, and the
    // datagrid skin on the grids.
    void apply_theme(gui_theme* theme);
    // The tab row 10 s inside the client's sides (s the display scale); the
    // tab dialogs below it with 5 s gaps.
    void layout_tabs();
    // The client height (pixels) that shows the tab row and the whole of the
    // tallest tab as its template made it, with the gaps of layout_tabs.
    int needed_height() const;

    // The choice list of a list id (32, 109..117, 200, 205, 212); null for
    // other ids.
    std::vector<std::wstring>* choices(int list_id);
    // The position remembered for a list id (-1 at start).
    int remembered(int list_id) const;
    void remember(int list_id, int position);
    // Pops up the list of `list_id` at `combo`; puts the chosen entry's
    // text into the combo and answers its position, -1 when dismissed.
    int show_choice_menu(platform::window& combo, int list_id);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    std::unique_ptr<gui_button_group> m_tab_row;
    std::array<std::unique_ptr<dial_view_type_2D_hp_tab>, 5> m_tabs; // by tab index
    platform::rect m_tab_row_rect{0, 0, 0, 0};
    int m_tallest_tab = 0; // the tallest tab's height as created (pixels)
    std::map<int, std::vector<std::wstring>> m_choices;
    std::map<int, int> m_remembered;
};

// The widths of a two-column grid of client width `w`: w / 2 and w / 2 - 2.
std::array<int, 2> hp_grid_column_widths(int w);

} // namespace vemi
