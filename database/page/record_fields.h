#pragma once

// The rules for the record fields that the modify windows and the attach
// wizard's create pages share: how a text item is checked and gets its
// character set, the study and series texts with their limits, and the
// date, time and texts shown from a study or series.  GUI thread only.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace vemi {

template <typename Char>
class property_map_base;

class application;
class base_wnd;
class dicom_charset;
namespace core {
class date_time;
}
namespace db {
class series_base;
class study_base;
} // namespace db

// What the rules use of a window; each window binds its own operations.
struct field_window
{
    const base_wnd* window = nullptr;
    std::shared_ptr<application> app;
    std::function<std::wstring(const char* key)> text;
    std::function<void(int item, const std::wstring& text)> set_item_text;
    std::function<std::wstring(int item)> get_item_text;
    std::function<void(int item)> focus_item;
    std::function<void(int date_item, int time_item, const core::date_time& value)> set_item_date_time;
    // A message with one "OK": the texts of `key` and of `details_key`
    // (no details for null).
    std::function<void(const char* key, const char* details_key)> tell;
    // The character-set confirmation; the chosen set, null when none.
    std::function<const dicom_charset*(const std::wstring& heading, const std::wstring& info1,
                                       const std::wstring& info2, const std::wstring& info3,
                                       const std::list<std::wstring>& values, const dicom_charset* suggested)>
        confirm_charset;
};

// The rules' operations on `window`, a window with the item operations,
// `set_item_date_time`, `text`, `ask` and `confirm_charset`; the window
// outlives the result.
template <class Window>
field_window bind_field_window(Window& window)
{
    field_window w;
    w.window = &window;
    w.app = window.get_application();
    w.text = [&window](const char* key) { return window.text(key); };
    w.set_item_text = [&window](int item, const std::wstring& text) { window.set_item_text(item, text); };
    w.get_item_text = [&window](int item) { return window.get_item_text(item); };
    w.focus_item = [&window](int item) { window.focus_item(item); };
    w.set_item_date_time = [&window](int date_item, int time_item, const core::date_time& value) {
        window.set_item_date_time(date_item, time_item, value);
    };
    w.tell = [&window](const char* key, const char* details_key) {
        window.ask(window.text(key), details_key ? window.text(details_key) : std::wstring(), L"OK", L"");
    };
    w.confirm_charset = [&window](const std::wstring& heading, const std::wstring& info1, const std::wstring& info2,
                                  const std::wstring& info3, const std::list<std::wstring>& values,
                                  const dicom_charset* suggested) {
        return window.confirm_charset(heading, info1, info2, info3, values, suggested);
    };
    return w;
}

// The date, time and three text items of a study or series, alike on the
// modify dialogs and the wizard's create pages.
namespace study_series_fields {
inline constexpr int date = 7;
inline constexpr int time = 8;
inline constexpr int first_text = 9;   // study ID / series number
inline constexpr int second_text = 10; // accession number / body part
inline constexpr int description = 11;
} // namespace study_series_fields

// A text item's limit and the keys of its messages.
struct text_field_rule
{
    int item;
    std::size_t longest;
    const char* error_key;
    const char* details_key;
    const char* confirm_key;      // the confirmation's message
    const char* confirm_line_key; // its line, followed by the text
};

// The study ID (SH), accession number (SH) and description (LO).
extern const text_field_rule study_text_rules[3];
// The series description (LO).
extern const text_field_rule series_description_rule;

// `value`, the text of the rule's item: an empty text passes without a set;
// a longer one than the rule allows gets its message; otherwise the first
// set of `working` (a "\"-separated list) that holds it, else the one the
// user confirms.  The set's identifier goes to `charset` and joins
// `working`.  False after a message or a cancelled confirmation, the focus
// on the item.
bool settle_text_item(const field_window& w, const text_field_rule& rule, const std::wstring& value,
                      std::wstring& charset, std::wstring& working);

// A code string (CS) of at most 16 characters, each a digit, an upper-case
// letter A-Z, a space or "_".
bool is_code_string(const std::wstring& text);

// The series number (an integer of at most 12 characters) and the body part
// (a code string); false after the message, the focus on the item.
bool check_series_number_and_body_part(const field_window& w, int number_item, int body_part_item);

// The date and time, then the three texts of a study (ID, accession number,
// description) or of a series (number, body part, description).
void show_study_fields(const field_window& w, const db::study_base& study);
void show_series_fields(const field_window& w, const db::series_base& series);

// The character sets of a request's text fields: `joint_key` with the set
// when every field has the same one, else each field's key with its own.
void put_charset_terms(property_map_base<wchar_t>& p, const wchar_t* joint_key,
                       std::initializer_list<std::pair<const wchar_t*, std::wstring>> fields);

// The date-time parameter `key` of a request.
void put_date_time(property_map_base<wchar_t>& p, const wchar_t* key, const core::date_time& value);

// The texts of `keys` on the items from `first_item` on.
void show_field_labels(const field_window& w, int first_item, std::initializer_list<const char*> keys);

} // namespace vemi
