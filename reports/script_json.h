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
    int as_int() const { return static_cast<int>(number); }
};

// `text` as a JSON string literal, quotes included.
std::wstring json_string(const std::wstring& text);
// Parses one value; false when the text is no such value.
bool parse_script_value(const std::wstring& json, script_value& out);

} // namespace vemi
