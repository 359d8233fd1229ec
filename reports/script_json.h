#pragma once

// The JSON that passes between the page binding and the page's script: texts
// written as JSON strings, and a reader of the values the script answers
// (null, booleans, numbers, strings and arrays; objects are not used).

#include <string>
#include <vector>

namespace vemi {

struct script_value
{
    enum class type
    {
        null,
        boolean,
        number,
        string,
        array,
    };
    type kind = type::null;
    bool flag = false;
    double number = 0;
    std::wstring text;
    std::vector<script_value> items;

    bool is_null() const { return kind == type::null; }
    // The number truncated toward zero; `fallback` when it is not a finite
    // number within int's range (a page may answer anything).
    int as_int(int fallback = 0) const;
};

// `text` as a JSON string literal, quotes included.
std::wstring json_string(const std::wstring& text);
// Parses one value; false when the text is no such value.  Strings read
// hold whole characters only: half a surrogate pair, escaped or not (a
// script's string may hold one, and JSON.stringify writes it), reads as
// U+FFFD.
bool parse_script_value(const std::wstring& json, script_value& out);

} // namespace vemi
