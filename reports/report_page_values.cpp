/*
 * Turns a report page's element ids and BODY picture attributes into values. An id is split at "|"
 * into tokens. Each token's marker picks one of the records in page_records, and its field code,
 * with any index suffix removed, is looked up in that record; a missing record or an unknown field
 * gives an empty text. element_value joins the tokens' texts. The picture attributes are
 * upper-cased and split the same way, then read as size, font-size and flag pieces, with fallbacks
 * and clamps. No state is kept between calls.
 */
#include "reports/report_page_values.h"

#include "core/text/person_name_display.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "db/items/report_base.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace vemi {

namespace {

bool starts_with(const std::wstring& text, const wchar_t* prefix)
{
    // rfind from position 0 can only match at the start, so this tests for a prefix without
    // searching the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

bool digits_only(const std::wstring& text)
{
    // An empty text is not digits, so callers take their fallback rather than reading it as zero.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Digits only, read as a number; values too long for an int read as a
// large one (they end at the upper clamp).
int read_digits(const std::wstring& text)
{
    // long long and the early stop keep a long run of digits from overflowing: "99999999999" stops
    // at the seventh digit and returns 1000000, which the callers' clamps then bring down to 8192
    // or 72.
    long long value = 0;
    for (const wchar_t c : text) {
        value = value * 10 + (c - L'0');
        if (value > 1000000)
            return 1000000;
    }
    return static_cast<int>(value);
}

std::wstring date_text(const core::date_time& value, int with_time, bool only_valid)
{
    // Patient, study and series dates pass true, so an unset date gives an empty text; report
    // dates pass false and are formatted even when not valid.
    if (only_valid && !value.is_valid())
        return {};
    return value.format(with_time);
}

std::wstring report_value(const std::wstring& token, const db::report_base& r)
{
    // Report tokens are compared whole, marker included, because token_value hands them over
    // without stripping anything; "OSDBR_RDOC_2" therefore names no field.
    if (token == L"OSDBR_RDOC")
        return r.creator_name();
    if (token == L"OSDBR_RINST")
        return r.creator_institution();
    if (token == L"OSDBR_VDOC")
        return r.verifier_name();
    if (token == L"OSDBR_VINST")
        return r.verifier_institution();
    // Each report date answers two tokens: the first gives the date alone (with_time 0), the
    // second the date with its time.
    const struct
    {
        const wchar_t* date;
        const wchar_t* date_time;
        const core::date_time& value;
    } dates[] = {{L"OSDBR_CDA", L"OSDBR_CDT", r.creation_date()},
                 {L"OSDBR_MDA", L"OSDBR_MDT", r.modification_date()},
                 {L"OSDBR_VDA", L"OSDBR_VDT", r.verification_date()}};
    for (const auto& d : dates) {
        if (token == d.date)
            return date_text(d.value, 0, false);
        if (token == d.date_time)
            return date_text(d.value, 1, false);
    }
    return {};
}

std::wstring patient_value(const std::wstring& code, const db::patient_base& p)
{
    // The code arrives without its marker and index suffix, so "OSDBP_NAME_2" is looked up here as
    // "NAME".
    if (code == L"ID")
        return p.header().id;
    if (code == L"FNAME")
        return format_person_name_groups_for_display(p.name_alphabetic, p.name_ideographic, p.name_phonetic);
    if (code == L"NAME")
        return format_person_name_for_display(p.name_alphabetic);
    if (code == L"IDEOGRAM")
        return format_person_name_for_display(p.name_ideographic);
    if (code == L"PHONETIC")
        return format_person_name_for_display(p.name_phonetic);
    // BDA gives the date alone and BDT adds the time; an invalid birth date gives an empty text
    // for both.
    if (code == L"BDA" || code == L"BDT")
        return date_text(p.birth_date, code == L"BDT" ? 1 : 0, true);
    if (code == L"SEX")
        return p.sex;
    return {};
}

std::wstring study_value(const std::wstring& code, const db::study_base& s)
{
    if (code == L"MOD")
        return s.modalities;
    if (code == L"ACCNUM")
        return s.accession_number;
    if (code == L"STUDYID")
        return s.study_id;
    if (code == L"DESC")
        return s.description;
    if (code == L"BODY")
        return s.body_parts;
    if (code == L"DA" || code == L"DT")
        return date_text(s.study_date, code == L"DT" ? 1 : 0, true);
    if (code == L"AGE")
        return format_age(s.patient_age);
    if (code == L"COMMENT")
        return s.comment;
    if (code == L"INSTITUTION")
        return s.institution;
    return {};
}

std::wstring series_value(const std::wstring& code, const db::series_base& s)
{
    if (code == L"MOD")
        return s.modality;
    if (code == L"SRNUM")
        return s.series_number;
    if (code == L"DESC")
        return s.description;
    if (code == L"BODY")
        return s.body_part;
    if (code == L"DA" || code == L"DT")
        return date_text(s.series_date, code == L"DT" ? 1 : 0, true);
    return {};
}

// One side of "vemi_image_size".
int size_piece(const std::wstring& piece, int original, int view, int slot, int fallback)
{
    // ORIGINAL passes the image size even when it is -1, and the later clamp turns that into 32;
    // VIEW and AUTO fall back when their size is unknown.
    if (piece == L"ORIGINAL")
        return original;
    if (piece == L"VIEW")
        return view >= 0 ? view : fallback;
    if (piece == L"AUTO")
        return slot >= 0 ? slot : fallback;
    std::wstring number = piece;
    // The size > 2 test keeps a bare "PX" from becoming an empty number, so it takes the fallback;
    // "300PX" reads as 300.
    if (number.size() > 2 && number.compare(number.size() - 2, 2, L"PX") == 0)
        number.resize(number.size() - 2);
    return digits_only(number) ? read_digits(number) : fallback;
}

int font_piece(const std::wstring& piece)
{
    // Any piece that is not all digits, "AUTO" included, gives 0, the automatic size; "0" is
    // digits and clamps to 1.
    if (!digits_only(piece))
        return 0;
    return std::clamp(read_digits(piece), 1, 72);
}

std::wstring upper(const std::wstring& text)
{
    std::wstring out = text;
    for (auto& c : out)
        c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

} // namespace

bool is_bound_id(const std::wstring& id)
{
    // A marker counts anywhere in the id, not only at the start of a token. The editable marker
    // makes an id bound even though token_value gives no value for it.
    for (const wchar_t* marker : {report_marker, patient_marker, study_marker, series_marker, editable_marker})
        if (id.find(marker) != std::wstring::npos)
            return true;
    return false;
}

std::vector<std::wstring> split_tokens(const std::wstring& id)
{
    std::vector<std::wstring> tokens;
    std::wstring token;
    // The "|" appended to the id flushes the last token. Leading, trailing or doubled bars produce
    // no empty tokens: "|A||B|" gives A and B.
    for (const wchar_t c : id + L"|") {
        if (c != L'|') {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    return tokens;
}

std::wstring strip_index_suffix(const std::wstring& code)
{
    const auto last = code.rfind(L'_');
    // The code is kept when it has no "_", when the "_" comes first ("_2"), or when the tail is
    // not an integer. Only the last suffix goes: "A_1_2" becomes "A_1".
    if (last == std::wstring::npos || last == 0 || !is_integer(std::wstring_view(code).substr(last + 1)))
        return code;
    return code.substr(0, last);
}

std::wstring format_age(const std::wstring& age)
{
    if (age.size() != 4)
        return {};
    // wcstol drops leading zeros, so for "045Y" the years are 45 and the fourth character supplies
    // the unit.
    const int years = static_cast<int>(std::wcstol(age.substr(0, 3).c_str(), nullptr, 10));
    wchar_t text[32];
    // %lc takes a wint_t, hence the cast. Thirty-two wide characters hold any int plus the unit
    // letter.
    std::swprintf(text, 32, L"%d%lc", years, static_cast<wint_t>(age[3]));
    return text;
}

std::wstring data_file_text(const std::wstring& text)
{
    std::wstring kept;
    kept.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // Below 0x20, only tab, line feed and carriage return survive. At 0x20 and above, only
        // surrogate units, U+FFFE, U+FFFF and values over 0x10FFFF are dropped, so DEL and the C1
        // controls are kept. Where wchar_t is 16 bits, both halves of a pair are dropped, so
        // characters beyond the Basic Multilingual Plane do not survive.
        if (c == L'\v' || c == L'\f')
            kept += L' ';
        else if (code < 0x20 ? (c == L'\t' || c == L'\n' || c == L'\r')
                             : !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
                                   code <= 0x10FFFF)
            kept += c;
    }
    return kept;
}

std::wstring token_value(const std::wstring& token, const page_records& records)
{
    // A token whose marker is not at its start, or an editable-marker token, falls through to the
    // empty result, as does any token whose record is empty.
    if (starts_with(token, report_marker))
        return records.report ? report_value(token, *records.report) : std::wstring();
    if (starts_with(token, patient_marker)) {
        const std::wstring code = strip_index_suffix(token.substr(std::wcslen(patient_marker)));
        return records.patient ? patient_value(code, *records.patient) : std::wstring();
    }
    if (starts_with(token, study_marker)) {
        const std::wstring code = strip_index_suffix(token.substr(std::wcslen(study_marker)));
        return records.study ? study_value(code, *records.study) : std::wstring();
    }
    if (starts_with(token, series_marker)) {
        const std::wstring code = strip_index_suffix(token.substr(std::wcslen(series_marker)));
        return records.series ? series_value(code, *records.series) : std::wstring();
    }
    return {};
}

std::wstring element_value(const std::wstring& id, const page_records& records)
{
    std::wstring value;
    // Values are joined with no separator: "OSDBP_NAME|OSDBP_SEX" gives the name immediately
    // followed by the sex.
    for (const auto& token : split_tokens(id))
        value += token_value(token, records);
    return value;
}

picture_size picture_size_of(const std::wstring& attribute, const picture_size_sources& sources)
{
    picture_size size;
    const auto pieces = split_tokens(upper(attribute));
    // Only one or two pieces are read; zero or three or more leave the 256 by 256 default. With
    // one piece both sides use the width sources, so "VIEW" makes a square of the view width.
    // "640PX|AUTO" with a slot height of 300 gives 640 by 300, and 640 by 256 when the slot height
    // is -1.
    if (pieces.size() == 1 || pieces.size() == 2) {
        size.width = size_piece(pieces[0], sources.image_width, sources.view_width, sources.slot_width, size.width);
        const std::wstring& second = pieces.size() == 2 ? pieces[1] : pieces[0];
        if (pieces.size() == 2)
            size.height =
                size_piece(second, sources.image_height, sources.view_height, sources.slot_height, size.height);
        else
            size.height = size.width;
    }
    // The clamp comes after the pieces are read, so 100000 becomes 8192 and an unknown ORIGINAL
    // becomes 32.
    size.width = std::clamp(size.width, 32, 8192);
    size.height = std::clamp(size.height, 32, 8192);
    return size;
}

picture_font_sizes picture_font_sizes_of(const std::wstring& attribute)
{
    picture_font_sizes sizes;
    const auto pieces = split_tokens(upper(attribute));
    // One piece sets both sizes; with any other count both stay 0, which is automatic.
    if (pieces.size() == 1) {
        sizes.first = sizes.second = font_piece(pieces[0]);
    } else if (pieces.size() == 2) {
        sizes.first = font_piece(pieces[0]);
        sizes.second = font_piece(pieces[1]);
    }
    return sizes;
}

int automatic_font_size(int own_size, int picture_extent, int image_extent)
{
    // An unknown image extent keeps the size as it is. Otherwise the result is truncated: own size
    // 10, picture 300, image 512 gives 5.859, read as 5.
    if (image_extent <= 0)
        return own_size;
    return static_cast<int>(static_cast<double>(own_size) * picture_extent / image_extent);
}

picture_flags picture_flags_of(const std::wstring& attribute, const picture_flags& shown)
{
    picture_flags flags;
    // An empty attribute turns every switch off rather than taking the shown ones. Only a single
    // AUTO, or nothing but bars, copies `shown`. Unknown pieces are ignored, so "rulers|grid"
    // turns on the rulers alone.
    if (attribute.empty())
        return flags;
    const auto pieces = split_tokens(upper(attribute));
    if (pieces.empty() || (pieces.size() == 1 && pieces[0] == L"AUTO"))
        return shown;
    for (const auto& piece : pieces) {
        if (piece == L"RULERS")
            flags.rulers = true;
        else if (piece == L"DICOM")
            flags.dicom = true;
        else if (piece == L"ANNOTATIONS")
            flags.annotations = true;
    }
    return flags;
}

bool is_snapshot(const std::wstring& attribute)
{
    // The comparison ignores case ("Snapshot" counts); any other non-empty value is not a
    // snapshot.
    return attribute.empty() || upper(attribute) == L"SNAPSHOT";
}

} // namespace vemi
