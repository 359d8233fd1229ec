/*
 * A small JSON reader and string writer for script values. parse_script_value resets the output,
 * runs a recursive reader from the start of the text, and then allows only whitespace after the
 * value. The reader knows strings, arrays, null, booleans and numbers; an object's opening brace
 * reaches the number reader and fails. json_string writes a text as a quoted JSON string, escaping
 * it so that the reader reads it back. as_int turns a number value into an int.
 */
#include "reports/script_json.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

namespace vemi {

int script_value::as_int(int fallback) const
{
    // Other kinds, NaN and the infinities give the fallback. Fractions truncate toward zero (2.9
    // gives 2, -2.9 gives -2). A value outside int's range gives the fallback before the cast,
    // which would otherwise be undefined.
    if (kind != type::number || !std::isfinite(number))
        return fallback;
    const double whole = std::trunc(number);
    if (whole < static_cast<double>(std::numeric_limits<int>::min()) ||
        whole > static_cast<double>(std::numeric_limits<int>::max()))
        return fallback;
    return static_cast<int>(whole);
}

namespace {

constexpr wchar_t replacement_character = 0xFFFD;

class reader
{
public:
    explicit reader(const std::wstring& text) : m_text(text) {}

    bool value(script_value& out, int depth)
    {
        // This bounds the recursion: a value inside more than 64 arrays fails the whole parse.
        if (depth > 64)
            return false;
        skip_space();
        if (m_at >= m_text.size())
            return false;
        const wchar_t c = m_text[m_at];
        if (c == L'"') {
            out.kind = script_value::type::string;
            return string(out.text);
        }
        if (c == L'[') {
            out.kind = script_value::type::array;
            ++m_at;
            skip_space();
            // "[]" returns right after its bracket. A trailing comma, as in "[1,]", fails because
            // the next value() meets "]", which is not a number.
            if (peek(L']'))
                return true;
            for (;;) {
                script_value item;
                if (!value(item, depth + 1))
                    return false;
                out.items.push_back(std::move(item));
                skip_space();
                if (peek(L']'))
                    return true;
                if (!peek(L','))
                    return false;
            }
        }
        // word() checks no boundary after the word, so "nullx" reads as null and the leftover "x"
        // fails at the comma test or in at_end.
        if (word(L"null")) {
            out.kind = script_value::type::null;
            return true;
        }
        if (word(L"true") || word(L"false")) {
            out.kind = script_value::type::boolean;
            // m_at is already past the word: two back is "u" in "true" and "s" in "false".
            out.flag = m_text[m_at - 2] == L'u'; // "tr-u-e"
            return true;
        }
        return number(out);
    }
    bool at_end()
    {
        skip_space();
        return m_at == m_text.size();
    }

private:
    // Only the four JSON whitespace characters are skipped.
    void skip_space()
    {
        while (m_at < m_text.size() && (m_text[m_at] == L' ' || m_text[m_at] == L'\n' || m_text[m_at] == L'\r' ||
                                        m_text[m_at] == L'\t'))
            ++m_at;
    }
    bool peek(wchar_t c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool word(const wchar_t* w)
    {
        const std::size_t n = std::wcslen(w);
        if (m_text.compare(m_at, n, w) != 0)
            return false;
        m_at += n;
        return true;
    }
    bool number(script_value& out)
    {
        const wchar_t* start = m_text.c_str() + m_at;
        wchar_t* end = nullptr;
        // wcstod accepts more than the JSON number grammar, such as "+1", "0x10" or "INF", and it
        // skips leading whitespace of its own. Its decimal point follows the C locale setting.
        out.number = std::wcstod(start, &end);
        if (end == start)
            return false;
        out.kind = script_value::type::number;
        m_at += static_cast<std::size_t>(end - start);
        return true;
    }
    bool hex4(unsigned& out)
    {
        // On a bad digit m_at stays partly advanced; low_surrogate rewinds it, and string() fails
        // the parse.
        if (m_at + 4 > m_text.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const wchar_t c = m_text[m_at++];
            out <<= 4;
            if (c >= L'0' && c <= L'9')
                out |= static_cast<unsigned>(c - L'0');
            else if (c >= L'a' && c <= L'f')
                out |= static_cast<unsigned>(c - L'a' + 10);
            else if (c >= L'A' && c <= L'F')
                out |= static_cast<unsigned>(c - L'A' + 10);
            else
                return false;
        }
        return true;
    }
    // The low half of a surrogate pair, escaped (a backslash, "u" and four
    // hexadecimal digits), at the reading point: taken; false (nothing
    // taken) when none is there.
    bool low_surrogate(unsigned& low)
    {
        // Near the end of the text compare sees fewer than two characters and reports a mismatch.
        // A bad digit or a unit that is not a low half rewinds to the backslash, so that escape is
        // read again as it stands.
        if (m_text.compare(m_at, 2, L"\\u") != 0)
            return false;
        const std::size_t start = m_at;
        m_at += 2;
        if (hex4(low) && is_low_surrogate(low))
            return true;
        m_at = start;
        return false;
    }
    static bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
    static bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }
    bool string(std::wstring& out)
    {
        // The caller has seen the quote at m_at.
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            const wchar_t c = m_text[m_at++];
            if (c == L'"')
                return true;
            if (c != L'\\') {
                // Text is whole characters: a surrogate code unit on its own
                // is none.
                const auto unit = static_cast<unsigned>(c);
                // Every raw surrogate unit, paired or not, becomes U+FFFD.
                out += is_high_surrogate(unit) || is_low_surrogate(unit) ? replacement_character : c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const wchar_t e = m_text[m_at++];
            switch (e) {
            case L'"': out += L'"'; break;
            case L'\\': out += L'\\'; break;
            case L'/': out += L'/'; break;
            case L'b': out += L'\b'; break;
            case L'f': out += L'\f'; break;
            case L'n': out += L'\n'; break;
            case L'r': out += L'\r'; break;
            case L't': out += L'\t'; break;
            case L'u': {
                unsigned unit = 0;
                if (!hex4(unit))
                    return false;
                // A script's strings are UTF-16 and may hold half a pair
                // (JSON.stringify writes such a half as an escape of its
                // own): that half reads as the replacement character, and
                // whatever follows it is read as it stands.
                unsigned low = 0;
                if (is_high_surrogate(unit) && low_surrogate(low))
                    out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                else if (is_high_surrogate(unit) || is_low_surrogate(unit))
                    out += replacement_character;
                else
                    out += static_cast<wchar_t>(unit);
                break;
            }
            // An unknown escape such as "\x" fails the whole parse.
            default: return false;
            }
        }
        // Reaching the end of the text with no closing quote fails.
        return false;
    }

    const std::wstring& m_text;
    std::size_t m_at = 0;
};

} // namespace

std::wstring json_string(const std::wstring& text)
{
    std::wstring out = L"\"";
    for (const wchar_t c : text) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            if (c < 0x20 || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF)) {
                wchar_t escaped[8];
                // Eight wide characters hold the six of the escape plus the terminator.
                std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += L'"';
    return out;
}

bool parse_script_value(const std::wstring& json, script_value& out)
{
    reader r(json);
    // The reset clears earlier content; after a false return, `out` may still hold a partly read
    // value.
    out = script_value();
    // at_end rejects trailing text, so "1 2" fails.
    return r.value(out, 0) && r.at_end();
}

} // namespace vemi
