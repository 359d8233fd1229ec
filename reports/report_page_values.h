#pragma once

// What a report page's element ids and BODY attributes mean: the field
// tokens of bound elements and their values, and the picture settings the
// image paste reads.  Pure functions.

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
class patient_base;
class report_base;
class series_base;
class study_base;
} // namespace db

// Element-id markers.
inline constexpr const wchar_t* report_marker = L"OSDBR_";
inline constexpr const wchar_t* patient_marker = L"OSDBP_";
inline constexpr const wchar_t* study_marker = L"OSDBST_";
inline constexpr const wchar_t* series_marker = L"OSDBSR_";
inline constexpr const wchar_t* editable_marker = L"OSELT_";

// True when the id holds one of the five markers anywhere.
bool is_bound_id(const std::wstring& id);
// The id's tokens: split at "|", empty ones dropped.
std::vector<std::wstring> split_tokens(const std::wstring& id);
// A field code without its index suffix ("NAME_2" is "NAME"; "NAME" and
// "_2" stay).
std::wstring strip_index_suffix(const std::wstring& code);
// A DICOM age ("045Y") as shown ("45Y"); empty for any length but four.
std::wstring format_age(const std::wstring& age);

// The records a page is filled from; any may be empty but the report.
struct page_records
{
    std::shared_ptr<db::report_base> report;
    std::shared_ptr<db::patient_base> patient;
    std::shared_ptr<db::study_base> study;
    std::shared_ptr<db::series_base> series;
};
// One token's value; empty for a token that names no field.
std::wstring token_value(const std::wstring& token, const page_records& records);
// A text element's value: its tokens' values one after the other.
std::wstring element_value(const std::wstring& id, const page_records& records);

// The text as a report's data file ("data.xml", XML 1.0) can hold it.  A
// vertical tab or a form feed (the line and page breaks of text pasted from
// a word processor) becomes a space, so that the words it parted stay
// apart; the other characters that format has no place for (the controls
// but tab, line feed and carriage return; U+FFFE and U+FFFF; halves of
// surrogate pairs) are dropped: they stand for no character a reader could
// read (the page draws them as an empty box), and a substitute would put a
// mark into the report that its author never typed.
std::wstring data_file_text(const std::wstring& text);

// The picture a paste makes for a page, from "vemi_image_size": width and
// height, each 32..8192, 256 by default.  Sizes not known are -1.
struct picture_size_sources
{
    int image_width = -1, image_height = -1;
    int view_width = -1, view_height = -1;
    int slot_width = -1, slot_height = -1;
};
struct picture_size
{
    int width = 256;
    int height = 256;
};
picture_size picture_size_of(const std::wstring& attribute, const picture_size_sources& sources);

// "vemi_image_font_size": the two text sizes, 1..72, or automatic (0).
struct picture_font_sizes
{
    int first = 0;
    int second = 0;
};
picture_font_sizes picture_font_sizes_of(const std::wstring& attribute);
// An automatic size: the rendering's own size scaled by picture / image
// extent (1 when the image's extent is not known), truncated.
int automatic_font_size(int own_size, int picture_extent, int image_extent);

// "vemi_image_flags": rulers, DICOM texts, annotations.
struct picture_flags
{
    bool rulers = false;
    bool dicom = false;
    bool annotations = false;
    friend bool operator==(const picture_flags&, const picture_flags&) = default;
};
picture_flags picture_flags_of(const std::wstring& attribute, const picture_flags& shown);

// "vemi_image_type": snapshot unless another value is given.
bool is_snapshot(const std::wstring& attribute);

} // namespace vemi
