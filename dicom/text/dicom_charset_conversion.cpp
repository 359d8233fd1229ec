/*
 * Converts between DICOM byte strings and text under the character sets that the dicom_manager
 * knows, following ISO 2022 escape sequences. Decoding starts in the set of the first (0008,0005)
 * term. It cuts the raw bytes at every escape, decodes each piece with the code page of the set in
 * force and records which sets were used. Encoding converts the text with one set's code page,
 * then rewrites the escapes in a fixed order: Katakana is moved to G1, the leading escape is
 * dropped or prefixed, the final escape is appended and duplicates are removed, after which the
 * terms used are collected. The remaining functions test whether a text fits a set and choose the
 * first set that fits.
 */
#include "dicom/text/dicom_charset_conversion.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "dicom/text/dicom_code_pages.h"
#include "dicom/dicom_manager.h"

#include <algorithm>
#include <set>

namespace vemi {

namespace {

constexpr char ESC = 0x1B;
constexpr std::string_view esc_ascii = "\x1b(B";
constexpr std::string_view esc_roman = "\x1b(J";
constexpr std::string_view esc_katakana_g0 = "\x1b(I";
constexpr std::string_view esc_katakana_g1 = "\x1b)I";

const dicom_charset_info* default_info(dicom_manager& manager)
{
    // Assumes the default charset has at least one info; it is the set of an empty or unknown term
    // and of an unrecognised escape.
    return manager.get_default_charset()->infos.front().get();
}

// The component of the first defined term of a (0008,0005) value.
const dicom_charset_info* first_term_info(dicom_manager& manager, std::string_view charset_value)
{
    // Only the part before the first backslash counts: "\ISO 2022 IR 87" has an empty first term
    // and so starts in the default set.
    const std::string_view first = charset_value.substr(0, charset_value.find('\\'));
    if (first.empty())
        return default_info(manager);
    dicom_charset_info* info = nullptr;
    if (manager.find_decoding_charset_info_by_defined_term(first, &info) && info)
        return info;
    return default_info(manager);
}

bool is_only_escape(std::string_view piece, std::string_view last_escape)
{
    // True when the piece holds nothing but the escape that started it, so no empty segment is
    // decoded or recorded as used.
    return !piece.empty() && piece.front() == ESC && piece.size() <= last_escape.size();
}

// The ISO 2022 IR 14 component is always recorded under the IR 13 term.
void append_term(dicom_term_list& terms, std::string term)
{
    if (term == "ISO 2022 IR 14")
        term = "ISO 2022 IR 13";
    // Keeps the term list free of duplicates while keeping the order of first use.
    if (std::find(terms.begin(), terms.end(), term) == terms.end())
        terms.push_back(std::move(term));
}

std::string to_code_page_utf8(std::string_view bytes, int code_page)
{
    return to_utf8(dicom_bytes_to_wide(bytes, code_page));
}

std::shared_ptr<dicom_manager> manager_of(const std::shared_ptr<application>& app)
{
    return app ? app->get_dicom_manager() : nullptr;
}

} // namespace

// ---- decoding ---------------------------------------------------------------

dicom_charset* read_escape_sequence(dicom_manager& manager, std::string_view raw, std::size_t position,
                                    dicom_charset_info** info, std::string& escape)
{
    escape.clear();
    // Fewer than three bytes from the position can hold no escape; the cleared output then stays
    // empty.
    if (position >= raw.size() || raw.size() - position < 3)
        return nullptr;
    dicom_charset_info* found = nullptr;
    // The 3-byte form is tried before the 4-byte form, and the first one that the manager
    // recognises is taken.
    for (std::size_t length : {std::size_t{3}, std::size_t{4}}) {
        if (raw.size() - position < length)
            break;
        const std::string_view candidate = raw.substr(position, length);
        if (dicom_charset* charset = manager.find_decoding_charset_info(candidate, &found)) {
            escape.assign(candidate);
            if (info)
                *info = found;
            return charset;
        }
    }
    return nullptr;
}

void katakana_g1_to_g0(std::string& piece)
{
    // Only a piece that opens with the G1 Katakana designation is rewritten: its escape becomes
    // the G0 form and its bytes 0xA1 to 0xDF move down by 0x80, so 0xB1 becomes 0x31.
    if (piece.size() <= 2 || !piece.starts_with(esc_katakana_g1))
        return;
    piece[1] = '(';
    for (std::size_t i = 3; i < piece.size(); ++i) {
        const auto b = static_cast<unsigned char>(piece[i]);
        if (b >= 0xA1 && b <= 0xDF)
            piece[i] = static_cast<char>(b - 0x80);
    }
}

std::wstring convert_piece_to_wide(const dicom_charset_info& info, std::string_view piece)
{
    if (piece.empty())
        return {};
    return dicom_bytes_to_wide(piece, info.code_page);
}

std::wstring decode_dicom_string(const std::shared_ptr<application>& app, std::string_view raw,
                                 std::string_view charset_value, dicom_charset_info_list* used)
{
    const auto manager = manager_of(app);
    return manager ? decode_dicom_string(*manager, raw, charset_value, used) : std::wstring();
}

std::wstring decode_dicom_string(dicom_manager& manager_ref, std::string_view raw, std::string_view charset_value,
                                 dicom_charset_info_list* used)
{
    std::wstring result;
    dicom_manager* const manager = &manager_ref;
    // Bytes before the first escape are decoded in the set of the first term.
    const dicom_charset_info* current = first_term_info(*manager, charset_value);
    std::string piece;
    std::string last_escape;

    auto flush = [&] {
        // A set is recorded only when it decodes a non-empty piece, and each set is recorded once.
        if (used && !piece.empty() && std::find(used->begin(), used->end(), current) == used->end())
            used->push_back(current);
        katakana_g1_to_g0(piece);
        result += convert_piece_to_wide(*current, piece);
    };

    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != ESC) {
            piece.push_back(raw[i]);
            continue;
        }
        // The piece collected so far belongs to the previous set, so it is decoded before the set
        // changes.
        if (!is_only_escape(piece, last_escape))
            flush();
        piece.clear();
        dicom_charset_info* info = nullptr;
        std::string escape;
        const dicom_charset* charset = read_escape_sequence(*manager, raw, i, &info, escape);
        // An escape the manager does not know falls back to the default set. Its escape text stays
        // empty, so i is not advanced: the ESC byte is dropped and the bytes after it are
        // collected under the default set.
        current = charset && info ? info : default_info(*manager);
        // The ISO 2022 code pages read the designation themselves; every
        // other code page gets the bytes after it.
        if (charset && current->code_page >= 50220 && current->code_page <= 50222)
            piece = escape;
        // Skips the rest of the recognised escape so its bytes are not collected as text.
        if (!escape.empty())
            i += escape.size() - 1;
        // Lets the next flush tell a piece that holds only this escape from one with text after
        // it.
        last_escape = escape;
    }
    // The last piece is decoded after the loop, with the same test for an escape with no text
    // after it.
    if (!is_only_escape(piece, last_escape))
        flush();
    return result;
}

std::wstring decode_dicom_string_w(const std::shared_ptr<application>& app, std::string_view raw,
                                   std::wstring_view charset_value)
{
    return decode_dicom_string(app, raw, to_utf8(charset_value));
}

std::string decode_dicom_string_utf8(const std::shared_ptr<application>& app, std::string_view raw,
                                     std::string_view charset_value, dicom_charset_info_list* used)
{
    // The (0008,0005) value is passed through ansi_to_utf8 before the decode, and the wide result
    // is converted to UTF-8.
    return to_utf8(decode_dicom_string(app, raw, ansi_to_utf8(charset_value), used));
}

// ---- encoding ---------------------------------------------------------------

void katakana_g0_to_g1(std::string& bytes)
{
    std::string out;
    unsigned offset = 0;
    bool katakana = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == static_cast<unsigned char>(ESC)) {
            // An escape with fewer than three bytes after it ends the output; it and everything
            // after it are dropped.
            if (bytes.size() - i - 1 < 3)
                break; // the closing escape of the conversion
            if (std::string_view(bytes).substr(i).starts_with(esc_katakana_g0)) {
                out += esc_katakana_g1;
                offset = 0x80;
                katakana = true;
                i += 2;
                continue;
            }
            // Any other escape is copied as its ESC byte alone and ends Katakana mode; its
            // remaining bytes are then copied by the next iterations with no offset.
            out.push_back(ESC);
            offset = 0;
            katakana = false;
            continue;
        }
        // While Katakana is in force, bytes outside 0x21 to 0x5F are left out.
        if (katakana && (b < 0x21 || b > 0x5F))
            continue;
        out.push_back(static_cast<char>((b + offset) & 0xFF));
    }
    bytes = std::move(out);
}

void drop_leading_active_escape(std::string& bytes, std::string_view active_escape)
{
    // A leading escape that merely repeats the set already in force is removed; a Roman escape
    // also counts as in force when G1 Katakana is active.
    if (bytes.size() >= active_escape.size() && bytes.starts_with(active_escape))
        bytes.erase(0, active_escape.size());
    else if (bytes.starts_with(esc_roman) && active_escape == esc_katakana_g1)
        bytes.erase(0, esc_roman.size());
}

void prefix_designation_escape(std::string& bytes, std::string_view designation_escape,
                               std::string_view active_escape)
{
    // No prefix is added when the text's set already holds, and none for Roman under G1 Katakana
    // or for G1 Katakana under ASCII.
    if (designation_escape == active_escape)
        return;
    if (designation_escape == esc_roman && active_escape == esc_katakana_g1)
        return;
    if (designation_escape == esc_katakana_g1 && active_escape == esc_ascii)
        return;
    bytes.insert(0, designation_escape);
}

void append_final_escape(dicom_manager& manager, std::string& bytes, std::string_view designation_escape,
                         std::string_view final_escape)
{
    if (final_escape.empty())
        return;
    // The set in force at the end is read from the last escape in the bytes; with no escape, it is
    // the set of the designation.
    const std::size_t last = bytes.rfind(ESC);
    if (last == std::string::npos) {
        if (designation_escape == final_escape)
            return;
    } else {
        std::string escape;
        read_escape_sequence(manager, bytes, last, nullptr, escape);
        // An escape the manager does not recognise is compared by its first bytes, as many as the
        // final escape has.
        if (escape.empty())
            escape = bytes.substr(last, final_escape.size());
        if (escape == final_escape)
            return;
    }
    bytes += final_escape;
}

void ascii_escape_to_roman(std::string& bytes)
{
    // Every ESC ( B that has at least one byte after it becomes ESC ( J; one at the very end stays
    // as it is.
    for (std::size_t i = bytes.find(esc_ascii); i != std::string::npos; i = bytes.find(esc_ascii, i + 1))
        if (i + esc_ascii.size() < bytes.size())
            bytes[i + 2] = 'J';
}

void remove_redundant_escapes(dicom_manager& manager, std::string& bytes, std::string_view active_escape)
{
    std::string out;
    // Starts from the escape already in force, so an escape that repeats it, or repeats the
    // previous one, is dropped and the other bytes are kept unchanged.
    std::string current(active_escape);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == ESC && bytes.size() - i >= 3) {
            std::string escape;
            // An unrecognised escape is not skipped, so its bytes are copied one by one as text.
            if (read_escape_sequence(manager, bytes, i, nullptr, escape)) {
                if (escape != current) {
                    out += escape;
                    current = escape;
                }
                i += escape.size() - 1;
                continue;
            }
        }
        out.push_back(bytes[i]);
    }
    bytes = std::move(out);
}

void collect_used_terms(dicom_manager& manager, std::string_view bytes, std::string_view active_escape,
                        dicom_term_list& terms)
{
    // Text that does not open with an escape is written in the active set, so that set's term
    // counts as used.
    if (bytes.empty() || bytes.front() != ESC) {
        // An empty active escape belongs to a first term without code
        // extensions (ISO_IR 192): the set in force is that term, already in
        // (0008,0005), and no other term may join it.
        if (!active_escape.empty()) {
            dicom_charset_info* info = nullptr;
            if (manager.find_charset_info(active_escape, &info, nullptr) && info)
                append_term(terms, info->extended_term);
        }
    }
    // Each recognised escape adds the term of its set; append_term keeps the list free of
    // duplicates.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != ESC)
            continue;
        dicom_charset_info* info = nullptr;
        std::string escape;
        if (read_escape_sequence(manager, bytes, i, &info, escape) && info) {
            append_term(terms, info->extended_term);
            i += escape.size() - 1;
        }
    }
}

std::string encode_with_charset_info(const std::shared_ptr<application>& app, std::string_view text,
                                     const dicom_charset_info& info, std::string_view active_escape,
                                     std::string_view final_escape, dicom_term_list* terms)
{
    if (text.empty())
        return {};
    const auto manager = manager_of(app);
    if (!manager)
        return {};
    // The steps below depend on their order: G1 Katakana must be in place before the leading
    // escape is judged, and duplicate escapes are removed only after the final escape has been
    // appended.
    std::string bytes = dicom_wide_to_bytes(from_utf8(text), info.code_page);
    katakana_g0_to_g1(bytes);
    if (!bytes.empty() && bytes.front() == ESC)
        drop_leading_active_escape(bytes, active_escape);
    else
        prefix_designation_escape(bytes, info.designation_escape, active_escape);
    append_final_escape(*manager, bytes, info.designation_escape, final_escape);
    if (final_escape == esc_roman)
        ascii_escape_to_roman(bytes);
    remove_redundant_escapes(*manager, bytes, active_escape);
    if (terms)
        collect_used_terms(*manager, bytes, active_escape, *terms);
    return bytes;
}

// ---- checks and choice of a set -----------------------------------------------

bool is_default_repertoire(std::string_view text)
{
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Rejects control bytes (including tab and line feed), the backquote, bytes from 0x7B
        // upward and every non-ASCII byte.
        if (b < 0x20 || b >= 0x7B || b == 0x60)
            return false;
    }
    return true;
}

bool can_encode_with_charset_info(const std::shared_ptr<application>& /*app*/, std::string_view text,
                                  const dicom_charset_info& info, std::string_view active_escape)
{
    std::string bytes = dicom_wide_to_bytes(from_utf8(text), info.code_page);
    // The plain round trip must hold first; the second check repeats it after the escape rewrite,
    // with Katakana back in G0 so the code page can read it.
    if (to_code_page_utf8(bytes, info.code_page) != text)
        return false;
    katakana_g0_to_g1(bytes);
    if (!bytes.empty() && bytes.front() == ESC)
        drop_leading_active_escape(bytes, active_escape);
    else
        prefix_designation_escape(bytes, info.designation_escape, active_escape);
    katakana_g1_to_g0(bytes);
    return to_code_page_utf8(bytes, info.code_page) == text;
}

bool fits_code_page(std::wstring_view text, int code_page)
{
    return dicom_bytes_to_wide(dicom_wide_to_bytes(text, code_page), code_page) == text;
}

bool uses_multibyte_set(const std::shared_ptr<application>& app, std::string_view text, int code_page)
{
    if (text.empty())
        return false;
    const auto manager = manager_of(app);
    if (!manager)
        return false;
    const std::string bytes = dicom_wide_to_bytes(from_utf8(text), code_page);
    // Only positions with at least four bytes from the ESC onward are read, so an escape in the
    // last three bytes is not counted.
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] != ESC)
            continue;
        dicom_charset_info* info = nullptr;
        std::string escape;
        if (read_escape_sequence(*manager, bytes, i, &info, escape) && info && info->single_byte == 0)
            return true;
    }
    return false;
}

dicom_charset* find_charset_for_text(const std::shared_ptr<application>& app, std::wstring_view text,
                                     std::wstring_view charset_ids)
{
    const auto manager = manager_of(app);
    if (!manager)
        return nullptr;
    std::vector<std::wstring> ids;
    split_wstring(ids, L"\\", charset_ids);
    // Empty ids, from doubled or trailing backslashes, are dropped; if none remain, the default
    // charset is tried alone.
    ids.erase(std::remove(ids.begin(), ids.end(), std::wstring()), ids.end());
    dicom_charset* default_charset = manager->get_default_charset();
    if (ids.empty())
        ids.push_back(default_charset->id);

    // A code page that failed once is not tried again for a later charset, since the result would
    // be the same.
    std::set<int> failed_code_pages;
    for (const std::wstring& id : ids) {
        dicom_charset* charset = manager->find_charset(id);
        if (!charset)
            continue;
        if (charset == default_charset) {
            // The default set is judged by its repertoire alone, not by any code page.
            if (is_default_repertoire(to_utf8(text)))
                return charset;
            continue;
        }
        // A charset is answered as soon as any one of its code pages holds the whole text.
        for (const auto& info : charset->infos) {
            if (failed_code_pages.contains(info->code_page))
                continue;
            if (fits_code_page(text, info->code_page))
                return charset;
            failed_code_pages.insert(info->code_page);
        }
    }
    return nullptr;
}

dicom_charset* find_any_charset_for_text(const std::shared_ptr<application>& app, std::wstring_view text)
{
    const auto manager = manager_of(app);
    if (!manager)
        return nullptr;
    std::wstring ids;
    for (const auto& charset : manager->get_charsets()) {
        // Joins every known charset id with backslashes, so the search tries them in the manager's
        // order.
        if (!ids.empty())
            ids += L'\\';
        ids += charset->id;
    }
    return find_charset_for_text(app, text, ids);
}

dicom_charset* find_any_charset_for_texts(const std::shared_ptr<application>& app,
                                          const std::list<std::wstring>& texts)
{
    const auto manager = manager_of(app);
    if (!manager)
        return nullptr;
    for (const auto& charset : manager->get_charsets()) {
        if (!charset)
            continue;
        bool all = true;
        // A charset counts only when each text is answered with that same charset; an empty list
        // accepts the first non-null charset.
        for (const auto& t : texts)
            if (find_charset_for_text(app, t, charset->id) != charset.get()) {
                all = false;
                break;
            }
        if (all)
            return charset.get();
    }
    return nullptr;
}

} // namespace vemi
