#pragma once

#include "core/values/date_time.h"

#include <string>

namespace vemi {

// The field-by-field editing of the time control's edit: the text shows
// one time of day in a clock layout; the selection always covers one field
// (0 hours, 1 minutes, 2 seconds, 3 designator); digits fill the selected
// number field, 'A' and 'P' set the designator, the left and right arrows
// move between fields (wrapping), and every other key or character changes
// nothing.  The window around it feeds it input and shows `text` and the
// selection.  GUI thread.
class time_field_editor
{
public:
    explicit time_field_editor(core::date_time::time_layout layout);

    // Field positions of the layout (first and last character; the
    // designator's -1 without one).
    void compute_fields();
    // Sets the text so that the hour takes two characters (a one-digit hour
    // gets a space before it); texts of 2 characters or fewer are not set.
    void set_text(std::wstring t);
    // The value formatted in the layout, through set_text.
    void show_value();
    // Focus or click: the value shown again, the field selected, the next
    // digit starts the field.
    void start_editing(int field);
    void select_field(int field);
    // The field whose start is the selection's start; -1 for none.
    int current_field() const;
    // The field holding a character position: between two fields the left
    // one, after the last field (in text order) the last one.
    int field_at(int position) const;
    int last_field() const { return designator_start >= 0 ? 3 : 2; }

    // Answers true when the value changed (the owner is then told).
    bool key_down(int virtual_key);
    bool character(wchar_t c);

    core::date_time::time_layout layout;
    std::wstring text;
    int selection_start = 0; // selection [start, end)
    int selection_end = 0;
    core::date_time value = core::date_time::at_time_of_day(0, 0, 0);
    int overwrite = 1;
    int hour_start = 0, hour_end = 1, minute_start = 3, minute_end = 4, second_start = 6, second_end = 7;
    int designator_start = -1, designator_end = -1;

private:
    int field_start(int field) const;
    int field_end(int field) const;
    void replace_selection(const std::wstring& with);
};

} // namespace vemi
