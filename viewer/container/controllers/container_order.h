#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class application;
}

namespace vemi::graphics {
class renderer;
}

namespace vemi::viewer {

struct arrange_parameters;

// The orders a container's images can be arranged in: four sort types,
// each a key and a title key of the localisation table.
inline constexpr const wchar_t* sort_type_instance_number = L"INSTANCE NUMBER";
inline constexpr const wchar_t* sort_type_content_date_time = L"CONTENT DATE TIME";
inline constexpr const wchar_t* sort_type_acquisition_date_time = L"ACQUISITION DATE TIME";
inline constexpr const wchar_t* sort_type_slice_position = L"SLICE POSITION";

// Appends the four keys, in the order above, to `keys` and their titles
// (from the application's localisation table; empty without application) to
// `titles`.
void get_sort_types(const application* app, std::list<std::wstring>& keys, std::list<std::wstring>& titles);

// Comparators of two renderers by what their current opened image holds:
// negative, 0 or positive.  Equal keys fall back to a fixed order of the
// images' series (an image without series first), so the images of one
// series stay together.  Each descending form is the exact negation of its
// ascending form.
//  - instance number: missing numbers first (also renderers without opened
//    image), then -1 (no DICOM information), then ascending;
//  - content date and time: images without date first, then by date; on one
//    date images without time first, then by time to the second; equal
//    values fall back to the instance number;
//  - acquisition date and time: the same, falling back to the content date
//    and time;
//  - slice position (a calibrated position, else the Slice Location):
//    missing positions first, then ascending; equal positions compare the
//    series only.
using renderer_ptr = std::shared_ptr<graphics::renderer>;
int compare_instance_number(const renderer_ptr& a, const renderer_ptr& b);
int compare_content_date_time(const renderer_ptr& a, const renderer_ptr& b);
int compare_acquisition_date_time(const renderer_ptr& a, const renderer_ptr& b);
int compare_slice_position(const renderer_ptr& a, const renderer_ptr& b);
int compare_instance_number_descending(const renderer_ptr& a, const renderer_ptr& b);
int compare_content_date_time_descending(const renderer_ptr& a, const renderer_ptr& b);
int compare_acquisition_date_time_descending(const renderer_ptr& a, const renderer_ptr& b);
int compare_slice_position_descending(const renderer_ptr& a, const renderer_ptr& b);

// Sorts `renderers` in place by the parameters' sort type and direction
// (unstable: renderers that compare equal may end in any relative order, the
// same one for the same input).  A sort type that is none of the four keys,
// or fewer than two renderers, leave the array alone.
void sort_renderers(std::vector<renderer_ptr>& renderers, const arrange_parameters& parameters);

} // namespace vemi::viewer
