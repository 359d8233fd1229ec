#pragma once

// The table of localised texts: every text the program shows is looked up in
// it by key ("GEN_OK", "DB_TB_BUT_IMPORT", ...).  Keys are narrow (UTF-8);
// texts are wide.
//
// A table is filled once by load_localisation_table and never changes
// afterwards, so any thread may read it without a lock.  Looking up a key
// the table does not hold gives an empty text and leaves the table as it is.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vemi {

class localisation_table
{
public:
    using map_type = std::map<std::string, std::wstring, std::less<>>;

    localisation_table() = default;
    explicit localisation_table(map_type entries) : m_entries(std::move(entries)) {}

    // The text of `key`; an empty text when the table has no such key.  The
    // reference stays valid for as long as the table lives.
    const std::wstring& operator[](std::string_view key) const;

    bool contains(std::string_view key) const { return m_entries.find(key) != m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    const map_type& entries() const { return m_entries; }

private:
    map_type m_entries;
};

// Texts of localisation, one wide text per language.  A block is a run of
// entries "KEY;text" each ended by "~~", beginning with "~~"; the first ";"
// of an entry separates key and text, and an entry with an empty key (the
// "~~;~~" between groups) is ignored.
struct localisation_blocks
{
    std::wstring_view english;
    std::wstring_view french;
    std::wstring_view japanese;
};

// Builds the table for a language: the English block first, then, for "FR"
// or "JP", that language's block over it, so a key missing from it keeps its
// English text.  Any other code gives English alone.
localisation_table load_localisation_table(const localisation_blocks& blocks, std::wstring_view language_code);

// Parses one block into `entries`, creating keys or replacing their texts
// (a key given twice keeps its last text).  Blocks shorter than two
// characters add nothing; an entry left open at the end of the block is
// stored only when its key and its text are both non-empty.
void parse_localisation_block(std::wstring_view block, localisation_table::map_type& entries);

// Cleans one entry's text in place: a text written in double quotes loses
// them (one that opens a quote without closing it becomes empty), a final
// ";" is dropped, a doubled double quote becomes one, and backslash-n
// becomes a line feed.
void unescape_localisation_text(std::wstring& text);

} // namespace vemi
