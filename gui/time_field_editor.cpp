/*
 * Edits a time of day one field at a time in a text laid out by compute_fields: hours, minutes and
 * seconds two characters each, plus an optional two-letter designator before or after them.
 * select_field sets a half-open selection over one field, and current_field finds the field again
 * from the selection's start. character turns a digit or letter into new field text, rebuilds
 * value and reselects the field, while key_down moves between fields. overwrite carries the state
 * between the two digits typed into one field.
 */
#include "gui/time_field_editor.h"

#include "core/text/ascii_digit.h"
#include "platform/input.h"

#include <cwctype>

namespace vemi {

namespace {

// Skips non-digits, so " 7" gives 7 and an empty field gives 0.
int number_of(const std::wstring& field)
{
    int n = 0;
    for (wchar_t c : field)
        if (is_ascii_digit(c))
            n = n * 10 + (c - L'0');
    return n;
}

} // namespace

time_field_editor::time_field_editor(core::date_time::time_layout layout_) : layout(layout_)
{
    compute_fields();
}

void time_field_editor::compute_fields()
{
    using tl = core::date_time::time_layout;
    if (layout == tl::designator_before) {
        designator_start = 0, designator_end = 1;
        hour_start = 3, hour_end = 4, minute_start = 6, minute_end = 7, second_start = 9, second_end = 10;
        return;
    }
    hour_start = 0, hour_end = 1, minute_start = 3, minute_end = 4, second_start = 6, second_end = 7;
    if (layout == tl::designator_after)
        designator_start = 9, designator_end = 10;
    else
        designator_start = designator_end = -1;
}

void time_field_editor::set_text(std::wstring t)
{
    compute_fields();
    // Pads a one-digit hour to fit the layout's positions: "AM 1:02:03" gets a space at 3, and
    // "1:02:03" gets one at 0.
    if (!t.empty() && (t[0] == L'A' || t[0] == L'P') && t.size() > 5) {
        if (!is_ascii_digit(t[4]))
            t.insert(3, 1, L' ');
    } else if (t.size() > 2) {
        if (!is_ascii_digit(t[1]))
            t.insert(0, 1, L' ');
    } else {
        return;
    }
    text = t;
}

void time_field_editor::show_value() { set_text(value.format_time(layout)); }

void time_field_editor::start_editing(int field)
{
    compute_fields();
    show_value();
    select_field(field);
    // 1 means the next digit starts the field afresh.
    overwrite = 1;
}

int time_field_editor::field_start(int field) const
{
    switch (field) {
    case 0:
        return hour_start;
    case 1:
        return minute_start;
    case 2:
        return second_start;
    case 3:
        return designator_start;
    default:
        return -1;
    }
}

int time_field_editor::field_end(int field) const
{
    switch (field) {
    case 0:
        return hour_end;
    case 1:
        return minute_end;
    case 2:
        return second_end;
    case 3:
        return designator_end;
    default:
        return -1;
    }
}

void time_field_editor::select_field(int field)
{
    if (field < 0 || field > last_field())
        return;
    selection_start = field_start(field);
    // Field ends are inclusive and the selection's end is exclusive, so hour 0..1 selects [0, 2).
    selection_end = field_end(field) + 1;
}

int time_field_editor::current_field() const
{
    for (int f = 0; f <= last_field(); ++f)
        if (field_start(f) == selection_start)
            return f;
    return -1;
}

int time_field_editor::field_at(int position) const
{
    // The greatest start not past position wins; only a negative position falls back to the field
    // starting last. With the designator after, position 5 gives minutes (start 3) and 12 gives
    // the designator (start 9).
    int best = -1, best_start = -1, last = -1, last_start = -1;
    for (int f = 0; f <= last_field(); ++f) {
        const int s = field_start(f);
        if (s <= position && s > best_start)
            best = f, best_start = s;
        if (s > last_start)
            last = f, last_start = s;
    }
    return best >= 0 ? best : last;
}

void time_field_editor::replace_selection(const std::wstring& with)
{
    if (selection_start < 0 || selection_end > int(text.size()) || selection_start > selection_end)
        return;
    text.replace(std::size_t(selection_start), std::size_t(selection_end - selection_start), with);
}

bool time_field_editor::key_down(int virtual_key)
{
    namespace vk = platform::input::vk;
    if (virtual_key != vk::left && virtual_key != vk::right)
        return false; // swallowed: no deleting, no caret movement
    overwrite = 1;
    compute_fields();
    // show_value drops a half-typed entry but keeps the selection, so f still names the field
    // being left.
    const int f = current_field();
    show_value();
    if (f == -1)
        return false;
    if (virtual_key == vk::right)
        select_field(f == last_field() ? 0 : f + 1);
    else
        select_field(f == 0 ? last_field() : f - 1);
    return false;
}

bool time_field_editor::character(wchar_t c)
{
    compute_fields();
    const int f = current_field();
    const bool twelve = designator_start >= 0;
    int h = value.hour(), m = value.minute(), s = value.second();
    if (is_ascii_digit(c) && f >= 0 && f <= 2) {
        const int start = field_start(f), end = field_end(f);
        if (end >= int(text.size()))
            return false;
        const wchar_t first = wchar_t(std::towupper(text[std::size_t(start)]));
        const wchar_t second = wchar_t(std::towupper(text[std::size_t(end)]));
        // Exclusive bound for a tens digit: 0-5 for minutes and seconds, 0-1 for a 12-hour hour,
        // 0-2 for a 24-hour one.
        const wchar_t limit = f != 0 ? L'6' : twelve ? L'2' : L'3';
        std::wstring field;
        // A lone digit typed just before becomes the tens digit unless the pair is too large:
        // minutes 4 then 5 give "45", while a 24-hour 2 then 5 give " 5".
        if (first == L' ' && overwrite == 0) {
            overwrite = 1;
            wchar_t d = second;
            if (d >= limit || (f == 0 && !twelve && d == L'2' && c > L'3') ||
                (f == 0 && twelve && d == L'1' && c > L'2'))
                d = L' ';
            field = {d, c};
        } else {
            // A first digit too large to be a tens digit, such as 7 in minutes, ends the field at
            // once.
            overwrite = 0;
            field = {L' ', c};
            if (c >= limit)
                overwrite = 1;
        }
        int n = number_of(field);
        // Turns the 12-hour entry into a 24-hour hour: 3 with PM gives 15, 12 with PM stays 12,
        // and 12 with AM gives 0.
        if (f == 0 && twelve) {
            const wchar_t designator = wchar_t(std::towupper(text[std::size_t(designator_start)]));
            if (n != 0 && designator == L'P' && n + 12 <= 23)
                n += 12;
            if (n == 12 && designator == L'A')
                n = 0;
        }
        replace_selection(field);
        (f == 0 ? h : f == 1 ? m : s) = n;
        value = core::date_time::at_time_of_day(h, m, s);
        select_field(f);
        return true;
    }
    const wchar_t upper = wchar_t(std::towupper(c));
    if ((upper == L'A' || upper == L'P') && f == 3) {
        const bool pm = upper == L'P';
        replace_selection(pm ? L"PM" : L"AM");
        // 15 with A gives 3, 9 with P gives 21, and 0 with P gives 12.
        int nh = h;
        if (h == 0 && pm)
            nh = 12;
        else if (h == 12 && !pm)
            nh = 0;
        else if (h >= 13 && !pm)
            nh = h - 12;
        else if (h >= 1 && h <= 11 && pm)
            nh = h + 12;
        select_field(3);
        // The letters are written even when the hour stays the same, as with P on 14.
        if (nh == h)
            return false;
        value = core::date_time::at_time_of_day(nh, m, s);
        return true;
    }
    return false; // every other character is swallowed
}

} // namespace vemi
