#pragma once

#include "database/view/database_view_type_preference_wnd.h"

#include <string>
#include <vector>

namespace vemi {

struct database_view_column;

// The preference page of the studies/series/icons view type: which study
// and series columns are visible, by which column the studies list is first
// sorted and which filter cell first gets the focus.  Every click writes
// straight into the edited set's group "OSDBTYPE_STUDIES_SERIES_ICONS" of
// "PS_DB_VIEWTYPES" (never creating a property) and, with the notify flag,
// announces the group with event 102.
//
// Page codes: 0..23 the study column boxes, 50..61 the series column boxes
// (58 has no column), 100 the sorting chooser, 101 the focus chooser, 70..73
// the group boxes and labels.  GUI thread only.
class ostudies_series_icons_view_type_preference_wnd : public database_view_type_preference_wnd
{
public:
    static constexpr int sorting_code = 100;
    static constexpr int focus_code = 101;
    static constexpr int first_menu_command = 46000;

    using database_view_type_preference_wnd::database_view_type_preference_wnd;
    ~ostudies_series_icons_view_type_preference_wnd() override;

    void on_init() override;
    void load() override;
    void on_group_changed(const std::shared_ptr<property_map_base<wchar_t>>& group) override;

    // A box was clicked (its new state is read back with get_value).
    void on_box_clicked(int code);
    // A chooser was clicked: shows its entries and stores the chosen one.
    void on_chooser_clicked(int code);

    // The column record of a box code; null for 58 and unknown codes.
    const database_view_column* column_of_code(int code) const;
    // The entries of a chooser (column keys), in order.
    static const std::vector<std::wstring>& chooser_entries(int code);

    // ---- page operations ----
    // A box: checked when 1; a chooser: the entry of that index (only inside
    // the list).
    virtual void set_value(int code, int value) = 0;
    // A box's checked state, a chooser's kept index, -1 otherwise.
    virtual int get_value(int code) = 0;
    virtual void set_text(int code, const std::wstring& text) = 0;
    // Shows the captions as a popup (command ids 46000 upwards) by the
    // chooser; the chosen index, or -1.
    virtual int choose_entry(int code, const std::vector<std::wstring>& captions) = 0;

private:
    void notify();
    std::shared_ptr<property_map_base<wchar_t>> get_group() const;
};

// The page on its dialog (template 2080).
std::shared_ptr<ostudies_series_icons_view_type_preference_wnd> create_studies_series_icons_view_type_preference_wnd(
    const std::shared_ptr<database_view_type>& owner,
    const std::shared_ptr<database_view_type_preference_wnd::preference_set>& set, int notify);

} // namespace vemi
