#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class node;
class opened_image;
class connection_response_base;

// One image of a series download, made by the transfer reply handler on a
// source's worker thread and applied on the GUI thread (message 1234 of the
// application-thread window).
struct series_download_record
{
    std::weak_ptr<node> source_node;
    std::int32_t request_number = -1; // the download's request number
    std::shared_ptr<opened_image> image;
    std::wstring properties_file; // a file with the series' properties, or empty
    std::int32_t image_index = -1;
    // The image count the series takes with this image, or -1 to leave it
    // as set_image computes it.
    std::int32_t series_count = -1;
    std::int32_t streamed = 0;   // the image arrives in parts
    std::int32_t first_part = 0; // this reply carries the first part
    std::uint32_t remaining = 0; // bytes still to come; 0 for the last part
};

// The end of a series download (message 1235).
struct series_download_end_record
{
    std::weak_ptr<node> source_node;
    std::int32_t request_number = -1;
    std::shared_ptr<connection_response_base> response;
};

// Limits on what a source may ask of a series' slot array: an index or a
// count above this (or a count below -1) changes nothing.
constexpr std::int32_t max_series_slots = 1000000;

// True when a source's image index and series count may be applied.
inline bool is_acceptable_slot_request(std::int32_t index, std::int32_t count)
{
    return count >= -1 && count <= max_series_slots && index <= max_series_slots;
}

} // namespace vemi
