/*
 * Writes a UTF-8 text into a DICOM element through the accessor callbacks, encoding it in the
 * element's Specific Character Set and keeping that value's terms in step. store_dicom_text reads
 * the charset value, may normalise it, and takes the escapes of its first term. It then checks
 * repertoire-only VRs, or encodes text VRs with encode_text_for_charset, with person names
 * reassembled by assemble_encoded_person_name. When the first term is unknown, it admits only
 * default-repertoire text. After the element is stored, merge_charset_terms folds the terms of the
 * components used into the charset value.
 */
#include "dicom/text/dicom_text_store.h"

#include "core/application.h"
#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/person_name.h"

#include <algorithm>

namespace vemi {

namespace {

constexpr char escape_char = 0x1B;
constexpr std::string_view escape_roman = "\x1b(J";
constexpr std::string_view default_term = "ISO 2022 IR 6";
constexpr std::uint32_t tag_specific_character_set = 0x00080005;

// VRs encoded in the element's character set; a VR in neither list is skipped by store_dicom_text.
bool is_encoded_text_vr(std::string_view vr)
{
    return vr == "PN" || vr == "LO" || vr == "LT" || vr == "SH" || vr == "ST" || vr == "UT";
}

bool is_repertoire_vr(std::string_view vr)
{
    return vr == "AE" || vr == "AS" || vr == "CS" || vr == "DS" || vr == "IS" || vr == "UI" || vr == "TM" ||
           vr == "DA";
}

// The text before the first backslash, or the whole value when there is none; empty for a value
// that starts with one.
std::string first_term(std::string_view value)
{
    return std::string(value.substr(0, value.find('\\')));
}

} // namespace

std::string encode_text_for_charset(const std::shared_ptr<application>& app, std::string_view active_escape,
                                    std::string_view final_escape, std::string_view text,
                                    const dicom_charset& charset, dicom_term_list* terms)
{
    if (charset.infos.empty())
        return {};
    // The first component is the fallback when none of several can encode the text; a charset of
    // one component is used without a check.
    const dicom_charset_info* chosen = charset.infos.front().get();
    if (charset.infos.size() > 1) {
        for (const auto& info : charset.infos) {
            if (can_encode_with_charset_info(app, text, *info, active_escape)) {
                chosen = info.get();
                break;
            }
        }
    }
    return encode_with_charset_info(app, text, *chosen, active_escape, final_escape, terms);
}

bool normalize_charset_value(const std::shared_ptr<application>& app, std::string& value)
{
    // Returns true only when `value` was rewritten, which tells the caller to write it back.
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    if (!manager)
        return false;
    const std::string first = first_term(value);
    if (first.empty())
        return false;
    dicom_charset_info* info = nullptr;
    // Only a first term naming a multi-byte component (single_byte zero) qualifies.
    if (!manager->find_charset_info_by_defined_term(first, &info) || !info || info->single_byte != 0)
        return false;
    const dicom_charset* charset = manager->find_charset_of_info(info);
    if (!charset)
        return false;
    const auto single = std::find_if(charset->infos.begin(), charset->infos.end(),
                                     [](const auto& candidate) { return candidate->single_byte != 0; });
    // Only sets with a single-byte component (Japanese) are rewritten.
    if (single == charset->infos.end())
        return false;
    // The new value starts from the single-byte component's extended term and keeps every
    // non-empty old term not already there, by text or by component.
    std::vector<std::string> terms;
    split_string(terms, "\\", value);
    terms.erase(std::remove(terms.begin(), terms.end(), std::string()), terms.end());
    value = merge_charset_terms(app, (*single)->extended_term, terms);
    return true;
}

std::string merge_charset_terms(const std::shared_ptr<application>& app, std::string_view base,
                                const dicom_term_list& terms)
{
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    std::vector<std::string> list;
    // A leading backslash means an empty first term, the default set, so the default term is
    // spelled out to keep its place first.
    if (base.starts_with('\\'))
        list.emplace_back(default_term);
    std::vector<std::string> pieces;
    split_string(pieces, "\\", base);
    for (std::string& piece : pieces)
        if (!piece.empty())
            list.push_back(std::move(piece));
    // With nothing at all, the list holds one empty term, which later produces a leading
    // backslash.
    if (list.empty())
        list.emplace_back();

    std::vector<const dicom_charset_info*> known;
    auto lookup = [&](std::string_view term) -> const dicom_charset_info* {
        dicom_charset_info* info = nullptr;
        if (manager && manager->find_charset_info_by_defined_term(term, &info))
            return info;
        return nullptr;
    };
    for (const std::string& term : list)
        if (const dicom_charset_info* info = lookup(term))
            known.push_back(info);

    // A new term is skipped when its text is already listed or it names a component already listed
    // under another term; a term the table lacks is added if its text is new.
    for (const std::string& term : terms) {
        if (std::find(list.begin(), list.end(), term) != list.end())
            continue;
        const dicom_charset_info* info = lookup(term);
        if (info) {
            if (std::find(known.begin(), known.end(), info) != known.end())
                continue;
            known.push_back(info);
        }
        list.push_back(term);
    }

    // The default term in first place is written as an empty first term: an empty base merged with
    // terms {B} gives \B.
    std::string result = list.front() == default_term ? std::string() : list.front();
    for (std::size_t i = 1; i < list.size(); ++i) {
        result.push_back('\\');
        result += list[i];
    }
    return result;
}

std::string assemble_encoded_person_name(const std::shared_ptr<application>& app,
                                         const encoded_person_name_group& alphabetic,
                                         const encoded_person_name_group& ideographic,
                                         const encoded_person_name_group& phonetic)
{
    // The three groups are joined first, so escapes of adjacent components and groups can be
    // compared across boundaries.
    const std::string value =
        join_person_name_groups_utf8(format_person_name_group_utf8(alphabetic),
                                     format_person_name_group_utf8(ideographic),
                                     format_person_name_group_utf8(phonetic));
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    auto recognised = [&](std::string_view escape) {
        return manager && manager->find_charset_info(escape, nullptr, nullptr) != nullptr;
    };

    struct run
    {
        std::string escape;
        std::string text;
    };
    std::vector<run> runs;
    run current;
    // Splits the value into runs of text, each tagged with the escape in force before it; a
    // recognised three-byte escape is tried before a four-byte one.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != escape_char) {
            current.text.push_back(value[i]);
            continue;
        }
        // A run is closed only when it has text, so of several escapes in a row only the last is
        // kept.
        if (!current.text.empty()) {
            runs.push_back(std::move(current));
            current = run{};
        }
        const std::size_t remaining = value.size() - i;
        // A trailing escape of exactly three recognised bytes is kept for the last run; a shorter
        // or unrecognised tail is dropped with its bytes.
        if (remaining <= 3) {
            const std::string_view tail = std::string_view(value).substr(i);
            if (remaining == 3 && recognised(tail))
                current.escape.assign(tail);
            break;
        }
        const std::string_view three = std::string_view(value).substr(i, 3);
        if (recognised(three)) {
            current.escape.assign(three);
            i += 2;
            continue;
        }
        const std::string_view four = std::string_view(value).substr(i, 4);
        if (recognised(four)) {
            current.escape.assign(four);
            i += 3;
            continue;
        }
        // An unknown escape loses its escape_char; its other bytes stay as text.
    }
    if (!current.text.empty() || !current.escape.empty())
        runs.push_back(std::move(current));

    std::string result;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // An escape equal to the previous run's is omitted, so components encoded one by one do
        // not each repeat the same designation.
        if (i == 0 || runs[i].escape != runs[i - 1].escape)
            result += runs[i].escape;
        result += runs[i].text;
    }
    return result;
}

int store_dicom_text(const std::shared_ptr<application>& app, const dicom_text_store_access& access,
                     std::uint32_t tag, std::string_view vr, std::string_view text, std::wstring_view charset_id)
{
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    if (!manager)
        return GEN_ERR_TAG_INSERT;
    const dicom_charset* charset = manager->find_charset(charset_id);
    if (!charset)
        charset = manager->get_default_charset();

    std::string charset_value;
    // A failed read counts as an empty charset value, that is, the default set.
    if (!access.get_charset_value(charset_value))
        charset_value.clear();
    // Normalisation happens before the first term is read, so the escapes below come from the
    // rewritten value; a failed write-back returns before the element is touched.
    if (normalize_charset_value(app, charset_value) && !access.set_charset_value(charset_value))
        return GEN_ERR_TAG_INSERT;

    const std::string first = first_term(charset_value);
    dicom_charset_info* first_info = nullptr;
    // An empty first term is looked up as the default term.
    const bool first_in_table =
        manager->find_charset_info_by_defined_term(first.empty() ? default_term : std::string_view(first),
                                                   &first_info) != nullptr &&
        first_info != nullptr;
    dicom_charset_info* default_info = nullptr;
    manager->find_charset_info_by_defined_term(default_term, &default_info);
    // These escapes go to every encoding call; a first term the table lacks falls back to the
    // default term's escapes.
    const dicom_charset_info& escapes = first_in_table ? *first_info : *default_info;
    const std::string& active_escape = escapes.designation_escape;
    const std::string& final_escape = escapes.final_escape;

    // Repertoire VRs are checked and stored unchanged whatever the charset, and never change the
    // charset value.
    if (is_repertoire_vr(vr)) {
        if (!is_default_repertoire(text))
            return GEN_ERR_TAG_VALUE_INVALID_WITH_DEFAULT_REPERTOIRE;
        return access.store_value(tag, vr, std::string(text)) ? status_success : GEN_ERR_TAG_INSERT;
    }
    if (!is_encoded_text_vr(vr))
        return status_success;

    const bool is_pn = vr == "PN";
    dicom_term_list terms;
    std::string bytes;
    if (first_in_table) {
        // A set that no escape can designate (UTF-8) cannot be mixed into a
        // value of another set: its bytes would be read in the first term's
        // set.  Only text that every set reads alike can go in.
        const dicom_charset_info& chosen = *charset->infos.front();
        if (charset->infos.size() == 1 && chosen.designation_escape.empty() && &chosen != first_info &&
            !is_default_repertoire(text))
            return GEN_ERR_TAG_VALUE_INVALID_WITH_DEFAULT_REPERTOIRE;
        // The stored value is read back, so writing an equal text returns before anything is
        // stored or the charset value changes.
        std::string current;
        if (!access.get_current_value(tag, vr, charset_value, current))
            current.clear();
        if (is_pn) {
            person_name_group_utf8 next[3], now[3];
            parse_person_name_utf8(text, next[0], next[1], next[2]);
            parse_person_name_utf8(current, now[0], now[1], now[2]);
            // Person names compare by parsed groups and components, not by raw text.
            if (person_names_equal_utf8(next, now))
                return status_success;
            // Each of the five components of each group is encoded on its own, possibly with a
            // different component of the charset, and all terms used gather in `terms`.
            encoded_person_name_group encoded[3];
            for (int g = 0; g < 3; ++g)
                for (int c = 0; c < 5; ++c)
                    encoded[g][c] =
                        encode_text_for_charset(app, active_escape, final_escape, next[g][c], *charset, &terms);
            bytes = assemble_encoded_person_name(app, encoded[0], encoded[1], encoded[2]);
            // When the final escape is ESC ( J, ASCII escapes in the name are rewritten to it
            // before redundant escapes are removed.
            if (final_escape == escape_roman)
                ascii_escape_to_roman(bytes);
            remove_redundant_escapes(*manager, bytes, active_escape);
        } else {
            if (text == current)
                return status_success;
            bytes = encode_text_for_charset(app, active_escape, final_escape, text, *charset, &terms);
        }
    } else {
        // The first term names a set the table lacks: only text of the default
        // repertoire can be written, and it is written unchanged (escape
        // sequences of the table's sets would be foreign bytes in such a value).
        if (is_pn) {
            person_name_group_utf8 next[3];
            parse_person_name_utf8(text, next[0], next[1], next[2]);
            // A person name must pass check_person_name_charset_utf8 with null arguments; its
            // groups are then re-joined without encoding.
            if (check_person_name_charset_utf8(app, nullptr, next, nullptr, nullptr) != person_name_charset_valid)
                return GEN_ERR_TAG_VALUE_INVALID_WITH_DEFAULT_REPERTOIRE;
            bytes = join_person_name_groups_utf8(format_person_name_group_utf8(next[0]),
                                                 format_person_name_group_utf8(next[1]),
                                                 format_person_name_group_utf8(next[2]));
        } else {
            if (!is_default_repertoire(text))
                return GEN_ERR_TAG_VALUE_INVALID_WITH_DEFAULT_REPERTOIRE;
            bytes.assign(text);
        }
    }

    // The element is stored before the charset value is updated, so a failed update returns an
    // error after the element has already changed.
    if (!access.store_value(tag, vr, bytes))
        return GEN_ERR_TAG_INSERT;
    // terms stays empty on the unknown-first-term path, so only an encoded value can extend the
    // charset value, and it is written only when the merge changed it.
    if (!terms.empty()) {
        const std::string merged = merge_charset_terms(app, charset_value, terms);
        if (merged != charset_value && !access.set_charset_value(merged))
            return GEN_ERR_TAG_INSERT;
    }
    return status_success;
}

} // namespace vemi
