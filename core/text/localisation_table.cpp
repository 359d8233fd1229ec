/*
 * Parses localisation blocks into a key-to-text map: each entry's text is unescaped, and its wide
 * key is converted to UTF-8. The English block is parsed first, so a language block parsed after
 * it replaces only the keys it defines.
 */
#include "core/text/localisation_table.h"

#include "core/text/text_utils.h"

namespace vemi {

const std::wstring& localisation_table::operator[](std::string_view key) const
{
    static const std::wstring empty;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? empty : it->second;
}

void unescape_localisation_text(std::wstring& text)
{
    if (text.empty())
        return;

    const bool final_semicolon = text.back() == L';';
    if (text.front() == L'"') {
        // Example: `"ab";` has size 5 and end 4, the closing quote sits at end - 1 = 3, and
        // substr(1, end - 2) keeps "ab".
        const std::size_t end = final_semicolon ? text.size() - 1 : text.size();
        // A lone quote, or a quote and the final ";", leaves nothing.
        if (text.size() == 1 || end <= 1) {
            text.clear();
            return;
        }
        if (text[end - 1] != L'"') {
            text.clear();   // opened without being closed
            return;
        }
        text = text.substr(1, end - 2);
    } else if (final_semicolon) {
        text.pop_back();
    }

    // Every run of two or more double quotes becomes one, and backslash-n a
    // line feed.  (Replacing pairs again and again from the start comes to
    // the same; no replacement can make a new backslash-n.)
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A run of any length collapses, so four quotes give one; a lone quote inside the text is
        // kept.
        if (c == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
            while (i + 1 < text.size() && text[i + 1] == L'"')
                ++i;
            out.push_back(L'"');
        } else if (c == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out.push_back(L'\n');
            ++i;
        } else {
            out.push_back(c);
        }
    }
    text = std::move(out);
}

void parse_localisation_block(std::wstring_view block, localisation_table::map_type& entries)
{
    if (block.size() < 2)
        return;

    std::wstring key;
    std::wstring text;
    bool text_started = false;

    const auto store = [&entries](const std::wstring& wide_key, std::wstring& entry_text) {
        unescape_localisation_text(entry_text);
        entries.insert_or_assign(to_utf8(wide_key), std::move(entry_text));
    };

    for (std::size_t i = 0; i < block.size(); ++i) {
        const wchar_t c = block[i];
        // Skipping the second "~" means "~~~" closes one entry and starts the next key with "~".
        if (c == L'~' && i + 1 < block.size() && block[i + 1] == L'~') {
            // An entry with an empty key is dropped, but an entry with a key and an empty text is
            // still stored, with an empty text.
            if (!key.empty())
                store(key, text);
            key.clear();
            text.clear();
            text_started = false;
            ++i;
        } else if (text_started) {
            text.push_back(c);
        } else if (c == L';') {
            text_started = true;
        } else {
            key.push_back(c);
        }
    }
    // Unlike entries closed by "~~", an unterminated last entry also needs a non-empty text to be
    // stored.
    if (!key.empty() && !text.empty())
        store(key, text);
}

localisation_table load_localisation_table(const localisation_blocks& blocks, std::wstring_view language_code)
{
    localisation_table::map_type entries;
    parse_localisation_block(blocks.english, entries);
    // The code must match exactly, in upper case: "fr" loads English alone.
    if (language_code == L"FR")
        parse_localisation_block(blocks.french, entries);
    else if (language_code == L"JP")
        parse_localisation_block(blocks.japanese, entries);
    return localisation_table(std::move(entries));
}

} // namespace vemi
