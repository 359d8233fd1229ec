#pragma once

// Parsers of DICOM DA and TM texts and of their range forms (A-B, -B, A-).
// Stateless; any thread may call them.

#include <cstdint>
#include <string>
#include <string_view>

namespace vemi::core {
class date_time;
}

namespace vemi {

// A time of day as get_time_range gives it; fractions of a second are dropped.
struct dicom_time_value
{
    std::int32_t set = 0; // 1 when filled
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
};

// YYYYMMDD or YYYY.MM.DD from `position`: the three parts as they stand (no
// character is tested); false when the text is too short.
bool parse_dicom_date(std::string_view text, std::size_t position, std::string& year, std::string& month,
                      std::string& day);

// A DA element's text as the data sets read it: spaces dropped, then the
// date parse_dicom_date finds; false when nothing is left or no date is found.
bool read_dicom_date_text(std::string text, core::date_time& out);

// HH, HHMM, HHMMSS, HHMMSS.F to .FFFFFF (longer fractions cut), with optional
// colons after the hour and the minute.  Every output may be null; they are
// written only on success.
bool parse_dicom_time(std::string_view text, std::size_t position, std::int32_t* hours, std::int32_t* minutes,
                      std::int32_t* seconds, std::int32_t* microseconds);

// A, A-B, -B or A-; an output that the form does not set keeps its value.
bool parse_dicom_date_range(std::string_view text, core::date_time& from, core::date_time& to);
bool parse_dicom_time_range(std::string_view text, dicom_time_value& from, dicom_time_value& to);

} // namespace vemi
