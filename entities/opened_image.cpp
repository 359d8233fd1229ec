/*
 * Implements one opened image. set_file stores a DICOM file and, through read_info and the helpers
 * above, extracts identifiers, dates, slice location, a 16-value geometry matrix, the region
 * record and the frame count into an image_dicom_info under the info lock. The getters copy those
 * facts out under the same lock and give a fixed empty value when the information is absent or not
 * valid. A separate parts lock runs the streaming handshake: add_stream_part appends parts,
 * take_parts_for_decoding claims them for one decoder, get_parts_to_decode lists them and
 * end_decoding releases the claim. When set_file, clear and clear_stream_parts drop a file,
 * information or parts, they move them into locals so the release happens after the lock is let
 * go.
 */
#include "entities/opened_image.h"

#include "db/items/records.h"
#include "entities/record_clone.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/image/image_creation.h"
#include "dicom/media/dicom_stream_file.h"
#include "entities/dicom_value_text.h"
#include "entities/image_dicom_info.h"
#include "entities/image_region_info.h"
#include "entities/image_state.h"
#include "entities/opened_series.h"
#include "entities/sized_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vemi {

namespace {

using lock_guard = std::lock_guard<std::recursive_mutex>;

// Replaces entry `index` of the record's regions with a copy that `change`
// edits, so that region objects handed out earlier never change under their
// readers; with `expected` only while that object is still the entry.
// Under the info lock.
template <typename Change>
bool replace_region(image_region_info* record, int index, const image_region* expected, Change change)
{
    // Fails for a missing record or an index outside 0..size-1; std::list has no random access, so
    // the entry is reached by walking with std::next.
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->regions.size())
        return false;
    auto it = std::next(record->regions.begin(), index);
    // An empty entry, or one replaced since the caller read `expected`, is left alone and reported
    // as false, so a stale edit cannot overwrite a newer one.
    if (!*it || (expected && it->get() != expected))
        return false;
    // Copy-on-write: readers holding the old object (get_scaled_regions hands out the record's own
    // objects when the sizes match) keep seeing its old values; only the list entry is swapped.
    auto copy = std::make_shared<image_region>(**it);
    change(*copy);
    *it = std::move(copy);
    return true;
}

// DICOM tags, each packed as the group in the high 16 bits and the element in the low 16 bits.
constexpr std::uint32_t tag_sop_instance_uid = 0x00080018;
constexpr std::uint32_t tag_acquisition_date = 0x00080022;
constexpr std::uint32_t tag_content_date = 0x00080023;
constexpr std::uint32_t tag_acquisition_time = 0x00080032;
constexpr std::uint32_t tag_content_time = 0x00080033;
constexpr std::uint32_t tag_modality = 0x00080060;
constexpr std::uint32_t tag_frame_of_reference_uid = 0x00200052;
constexpr std::uint32_t tag_instance_number = 0x00200013;
constexpr std::uint32_t tag_image_position = 0x00200032;
constexpr std::uint32_t tag_image_orientation = 0x00200037;
constexpr std::uint32_t tag_slice_location = 0x00201041;
constexpr std::uint32_t tag_number_of_frames = 0x00280008;
constexpr std::uint32_t tag_rows = 0x00280010;
constexpr std::uint32_t tag_columns = 0x00280011;
constexpr std::uint32_t tag_transfer_syntax = 0x00020010;

// Upper bound accepted for Number of Frames; a count outside 1..this falls back to a single frame
// in read_info.
constexpr int max_frame_count = 49999;

// DICOM pads text values to an even length with a trailing space or NUL, which would otherwise
// break exact comparisons such as is_video_transfer_syntax.
std::string trimmed_end(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Returns empty both when the element is missing and when it is present but blank, with the same
// trailing padding stripped as in trimmed_end.
std::wstring read_wide(dicom_file& f, std::uint32_t tag, std::wstring_view vr)
{
    std::wstring out;
    if (!f.get_string_w(out, tag, vr, std::wstring_view()))
        return {};
    while (!out.empty() && (out.back() == L' ' || out.back() == L'\0'))
        out.pop_back();
    return out;
}

// False when the element is missing or parse_integer_string rejects its text; callers then supply
// their own fallback (no_instance_number, the file's size or one frame).
bool read_integer(dicom_file& f, std::uint32_t tag, std::string_view vr, std::int32_t& out)
{
    std::string text;
    if (!f.get_raw_string(text, tag, vr))
        return false;
    return parse_integer_string(text, out);
}

// Date and time of day combined; a missing time leaves the date alone, a
// missing date leaves `out` unset.
void read_date_time(dicom_file& f, std::uint32_t date_tag, std::uint32_t time_tag, core::date_time& out)
{
    core::date_time date;
    if (!f.get_date(date_tag, date))
        return;
    out = date;
    // The time is read to whole seconds because the fraction pointer is null; without a time
    // element `out` keeps the bare date stored above.
    std::int32_t hours = 0, minutes = 0, seconds = 0;
    if (f.get_time(time_tag, &hours, &minutes, &seconds, nullptr))
        out.set_date_and_time(date.year(), date.month(), date.day(), hours, minutes, seconds);
}

// Values of a DS list converted through single precision; empty when the
// element is missing or one of its values is malformed.
std::vector<double> read_single_precision_values(dicom_file& f, std::uint32_t tag, std::size_t max_values)
{
    std::string text;
    std::vector<double> values;
    // One malformed value empties the whole list, so build_geometry then sees the wrong size and
    // builds nothing.
    if (!f.get_raw_string(text, tag, "DS") || !parse_decimal_strings(text, max_values, values))
        return {};
    // Each value is rounded to the nearest float and widened back, e.g. 0.1 becomes
    // 0.100000001490116...
    for (double& value : values)
        value = static_cast<double>(static_cast<float>(value));
    return values;
}

double length_of(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A vector whose length is not above 0 is left as it is.
void normalise(double* v)
{
    const double length = length_of(v);
    if (length > 0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// The result goes into locals first, so it stays correct even when `out` is one of the inputs.
void cross(const double* a, const double* b, double* out)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Writes offsets 0..2 (row direction), 4..6 (column direction), 8..10 (normal) and 12..14 (image
// position); other elements are not written here. Position must hold 3 values and orientation 6,
// otherwise the matrix is untouched and geometry_valid is not set.
void build_geometry(image_dicom_info& info, const std::vector<double>& position,
                    const std::vector<double>& orientation)
{
    if (position.size() != 3 || orientation.size() != 6)
        return;
    double* m = info.geometry_matrix;
    double* row = m;
    double* column = m + 4;
    double* normal = m + 8;
    for (int i = 0; i < 3; ++i) {
        row[i] = orientation[static_cast<std::size_t>(i)];
        column[i] = orientation[static_cast<std::size_t>(i) + 3];
        m[12 + i] = position[static_cast<std::size_t>(i)];
    }
    const double row_length = length_of(row);
    const double column_length = length_of(column);
    normalise(row);
    normalise(column);
    // Directions shorter than 0.1 before normalising count as missing: the row, column and
    // position are still stored, but no normal is built and geometry_valid is not set.
    if (row_length > 0.1 && column_length > 0.1) {
        // Example: row (1,0,0) and column (0,1,0) give normal (0,0,1); the column is then rebuilt
        // as normal × row = (0,1,0), which makes it exactly perpendicular to the row even when the
        // file's directions are slightly skewed.
        cross(row, column, normal);
        cross(normal, row, column);
        normalise(normal);
        normalise(column);
        info.geometry_valid = 1;
    }
}

} // namespace

// Every object made by create goes through clear (states, record, stream parts) before it is
// deleted.
void opened_image::deleter::operator()(opened_image* i) const
{
    i->clear();
    delete i;
}

bool opened_image::is_video_transfer_syntax(const std::string& uid)
{
    return uid == "1.2.840.10008.1.2.4.100" || uid == "1.2.840.10008.1.2.4.101" ||
           uid == "1.2.840.10008.1.2.4.102" || uid == "1.2.840.10008.1.2.4.103";
}

// The private constructor is reached only here, and shared ownership is what lets
// enable_shared_from_this work.
std::shared_ptr<opened_image> opened_image::create()
{
    return std::shared_ptr<opened_image>(new opened_image(), deleter{});
}

opened_image::opened_image() = default;

opened_image::~opened_image()
{
    m_info.reset();
    m_states.clear();
    m_stream_parts.clear();
    m_file.reset();
}

// ---- GUI thread ----

void opened_image::set_record(const std::shared_ptr<db::image_base>& r)
{
    store_record_clone(r, m_record);
}

std::shared_ptr<db::image_base> opened_image::get_record() const
{
    return m_record;
}

std::shared_ptr<opened_series> opened_image::get_series() const
{
    return m_series.lock();
}

void opened_image::set_status(const operation_result& r)
{
    lock_guard lock(m_info_lock);
    m_status = r;
}

operation_result opened_image::get_status() const
{
    lock_guard lock(m_info_lock);
    return m_status;
}

std::shared_ptr<image_state> opened_image::find_state(int list, const std::wstring& name) const
{
    return m_states.find(list, name);
}

int opened_image::add_state(const std::shared_ptr<image_state>& s, int list)
{
    return m_states.add(s, list);
}

std::list<std::shared_ptr<image_state>> opened_image::get_states(int list) const
{
    return m_states.get(list);
}

// The parts are swapped out under the parts lock and destroyed when `parts` leaves scope, after
// the lock is released; the state lists and the record are GUI-thread members and take no lock.
void opened_image::clear()
{
    m_states.clear();
    m_record.reset();
    part_list parts;
    {
        lock_guard lock(m_parts_lock);
        parts.swap(m_stream_parts);
    }
}

// ---- info lock ----

std::unique_ptr<image_dicom_info> opened_image::read_info(dicom_file& f, int width, int height)
{
    // Valid is set up front: every field below has its own fallback, so a file missing elements
    // still yields valid information.
    auto info = std::make_unique<image_dicom_info>();
    info->valid = 1;
    info->sop_instance_uid = read_wide(f, tag_sop_instance_uid, L"UI");
    info->modality = read_wide(f, tag_modality, L"CS");
    info->frame_of_reference_uid = read_wide(f, tag_frame_of_reference_uid, L"UI");
    info->output = read_modality_output(f);

    if (!read_integer(f, tag_instance_number, "IS", info->instance_number))
        info->instance_number = image_dicom_info::no_instance_number;

    read_date_time(f, tag_acquisition_date, tag_acquisition_time, info->acquisition_date_time);
    read_date_time(f, tag_content_date, tag_content_time, info->content_date_time);

    std::string text;
    // A missing or unparsable Slice Location becomes not_set, which get_slice_position then
    // returns.
    if (!f.get_raw_string(text, tag_slice_location, "DS") || !parse_decimal_string(text, info->slice_location))
        info->slice_location = image_dicom_info::not_set;

    build_geometry(*info, read_single_precision_values(f, tag_image_position, 3),
                   read_single_precision_values(f, tag_image_orientation, 6));

    // The size given by the caller (a decoded stream part) stands for the
    // file's own; the file is never written.
    std::int32_t value = 0;
    // -1 means no override. Otherwise the caller's size replaces the file's, e.g. width 256 for a
    // file saying 512 columns gives columns 256.
    if (width != -1)
        info->columns = width;
    else if (read_integer(f, tag_columns, "US", value))
        info->columns = value;
    if (height != -1)
        info->rows = height;
    else if (read_integer(f, tag_rows, "US", value))
        info->rows = value;

    // The region record starts with the image size so that get_scaled_regions can compare a
    // target's size against it.
    info->regions = std::make_shared<image_region_info>();
    info->regions->width = info->columns;
    info->regions->height = info->rows;
    // The region geometry is read with the same width and height the caller passed (-1 when none).
    f.get_image_geometry(info->regions->regions, width, height);

    text.clear();
    // The result is not checked: a missing transfer syntax leaves `text` empty, which matches no
    // video syntax.
    f.get_raw_string(text, tag_transfer_syntax, "UI");
    // Video files count one frame whatever Number of Frames says; otherwise a missing, zero,
    // negative or over-limit count becomes 1 (0 and 60000 both give 1). m_frame_count is set here
    // as a side effect, which is why read_info runs under the info lock.
    if (is_video_transfer_syntax(trimmed_end(text))) {
        m_frame_count = 1;
    } else {
        std::int32_t frames = 1;
        if (!read_integer(f, tag_number_of_frames, "IS", frames) || frames < 1 || frames > max_frame_count)
            frames = 1;
        m_frame_count = frames;
    }
    return info;
}

void opened_image::set_file(const std::shared_ptr<dicom_file>& f, int complete, int width, int height, int force)
{
    // Declared before the lock guard so the old file and information are destroyed after the lock
    // is released.
    std::unique_ptr<image_dicom_info> replaced;
    std::shared_ptr<dicom_file> previous;
    lock_guard lock(m_info_lock);
    // Same file: nothing changes, not even `complete`.
    if (f == m_file)
        return;
    previous = std::move(m_file);
    m_file = f;
    m_complete = complete;
    // No file: the information goes too, so the getters give their empty values; m_frame_count
    // keeps its last value.
    if (!f) {
        replaced = std::move(m_info);
        return;
    }
    // Without `force` the existing information, with its override and calibrated regions, survives
    // a change of file; only the region record's size below is updated.
    if (!m_info || force) {
        replaced = std::move(m_info);
        m_info = read_info(*f, width, height);
    }
    // A -1 size falls back to the information's own columns and rows.
    if (m_info->regions) {
        m_info->regions->width = width != -1 ? width : m_info->columns;
        m_info->regions->height = height != -1 ? height : m_info->rows;
    }
}

std::shared_ptr<dicom_file> opened_image::get_file(int* complete_out) const
{
    lock_guard lock(m_info_lock);
    if (complete_out)
        *complete_out = m_complete;
    return m_file;
}

int opened_image::get_frame_count() const
{
    lock_guard lock(m_info_lock);
    return m_frame_count;
}

std::shared_ptr<dicom_image> opened_image::create_image(int frame, int* complete_out, operation_result* result_out)
{
    // The file pointer is copied under the lock and the decode runs after the lock is released, so
    // a long decode does not block set_file or the getters; `file` holds its own reference while
    // set_file swaps m_file.
    std::shared_ptr<dicom_file> file;
    {
        lock_guard lock(m_info_lock);
        file = m_file;
        if (complete_out)
            *complete_out = m_complete;
    }
    if (!file) {
        if (result_out)
            *result_out = operation_result{1, 525, {}};
        return nullptr;
    }
    // Negative frames are rejected before the cast to unsigned, which would turn -1 into a huge
    // frame number.
    if (frame < 0) {
        if (result_out)
            *result_out = operation_result{1, 902, {}};
        return nullptr;
    }
    return create_dicom_image(file, static_cast<std::uint32_t>(frame), result_out);
}

std::shared_ptr<image_region_info> opened_image::get_region_info()
{
    lock_guard lock(m_info_lock);
    // The record is shared, not copied: set_region_calibration can replace its entries while the
    // caller holds it.
    if (!m_info || !m_info->valid)
        return nullptr;
    return m_info->regions;
}

void opened_image::get_scaled_regions(const std::shared_ptr<sized_object>& target, region_list& out)
{
    if (!target)
        return;
    // The target's size is read before the info lock is taken, so the target's code never runs
    // under that lock.
    int target_width = 0, target_height = 0;
    if (!target->get_size(target_width, target_height))
        return;
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->regions)
        return;
    const image_region_info& record = *m_info->regions;
    // Equal sizes hand out the record's own region objects; replace_region never edits them in
    // place, so they keep their values.
    if (target_width == record.width && target_height == record.height) {
        out.insert(out.end(), record.regions.begin(), record.regions.end());
        return;
    }
    // A zero or negative size on either side would divide by zero or give nonsense ratios, so
    // nothing is appended.
    if (target_width <= 0 || target_height <= 0 || record.width <= 0 || record.height <= 0)
        return;
    // Example: record 512x512 and target 256x256 give rx = ry = 0.5; a delta_x of 0.3 per pixel
    // becomes 0.6, and min_x 511 becomes floor(255.5) = 255.
    const double rx = static_cast<double>(target_width) / record.width;
    const double ry = static_cast<double>(target_height) / record.height;
    // Bounds are floored and then capped at the target's last pixel; only the upper side is
    // capped.
    auto scale = [](std::int32_t value, double ratio, int limit) {
        const double scaled = std::floor(value * ratio);
        return static_cast<std::int32_t>(std::min(scaled, static_cast<double>(limit)));
    };
    for (const auto& region : record.regions) {
        auto copy = std::make_shared<image_region>();
        copy->delta_x = region->delta_x / rx;
        copy->delta_y = region->delta_y / ry;
        // Units are copied unchanged; only the spacings and bounds depend on the size.
        copy->units_x = region->units_x;
        copy->units_y = region->units_y;
        copy->current_delta_x = region->current_delta_x / rx;
        copy->current_delta_y = region->current_delta_y / ry;
        copy->current_units_x = region->current_units_x;
        copy->current_units_y = region->current_units_y;
        copy->min_x = scale(region->min_x, rx, target_width - 1);
        copy->max_x = scale(region->max_x, rx, target_width - 1);
        copy->min_y = scale(region->min_y, ry, target_height - 1);
        copy->max_y = scale(region->max_y, ry, target_height - 1);
        out.push_back(std::move(copy));
    }
}

bool opened_image::get_size(int* columns, int* rows)
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return false;
    if (columns)
        *columns = m_info->columns;
    if (rows)
        *rows = m_info->rows;
    return true;
}

double opened_image::get_slice_position(int which)
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return image_dicom_info::not_set;
    switch (which) {
    case 0:
        return m_info->override_position != image_dicom_info::not_set ? m_info->override_position
                                                                        : m_info->slice_location;
    case 1:
        return m_info->slice_location;
    case 2:
        return m_info->override_position;
    default:
        return image_dicom_info::not_set;
    }
}

int opened_image::get_instance_number()
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return -1;
    return m_info->instance_number;
}

bool opened_image::get_info_date_time(core::date_time image_dicom_info::*field, core::date_time& out)
{
    lock_guard lock(m_info_lock);
    if (!m_info)
        return false;
    // Invalid information resets `out`, while no information at all leaves it untouched; both give
    // false.
    if (!m_info->valid) {
        out = core::date_time();
        return false;
    }
    // The pointer to member picks which of the two dates is read, so both public getters share
    // this path.
    const core::date_time& value = (*m_info).*field;
    if (!value.valid_flag())
        return false;
    out = value;
    return true;
}

bool opened_image::get_acquisition_date_time(core::date_time& out)
{
    return get_info_date_time(&image_dicom_info::acquisition_date_time, out);
}

bool opened_image::get_content_date_time(core::date_time& out)
{
    return get_info_date_time(&image_dicom_info::content_date_time, out);
}

bool opened_image::get_geometry_matrix(double out[16], int which)
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return false;
    const double* source = nullptr;
    // For 0 the override wins when set. A 0 with neither matrix, a 1 or 2 without its matrix, or
    // any other `which` gives false with `out` unchanged.
    if ((which == 0 || which == 2) && m_info->override_valid)
        source = m_info->override_matrix;
    else if ((which == 0 || which == 1) && m_info->geometry_valid)
        source = m_info->geometry_matrix;
    if (!source)
        return false;
    std::memcpy(out, source, sizeof(double) * 16);
    return true;
}

void opened_image::set_override(int set, double position, const double* matrix)
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return;
    // Setting with a null matrix keeps only the position and drops any earlier override matrix.
    if (set) {
        m_info->override_position = position;
        if (matrix) {
            m_info->override_valid = 1;
            std::memcpy(m_info->override_matrix, matrix, sizeof(double) * 16);
        } else {
            m_info->override_valid = 0;
        }
    } else {
        m_info->override_position = image_dicom_info::not_set;
        m_info->override_valid = 0;
    }
}

std::wstring opened_image::get_modality()
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return {};
    return m_info->modality;
}

std::wstring opened_image::get_sop_instance_uid()
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return {};
    return m_info->sop_instance_uid;
}

std::wstring opened_image::get_frame_of_reference_uid()
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return {};
    return m_info->frame_of_reference_uid;
}

modality_output opened_image::get_modality_output()
{
    lock_guard lock(m_info_lock);
    if (!m_info || !m_info->valid)
        return modality_output::none;
    return m_info->output;
}

bool opened_image::set_region_calibration(int index, double spacing_x, double spacing_y, int unit_x, int unit_y,
                                          const image_region* expected)
{
    lock_guard lock(m_info_lock);
    // The lambda sets only the spacing and units in force; the current_* values read from the file
    // are copied unchanged.
    return m_info && replace_region(m_info->regions.get(), index, expected, [&](image_region& copy) {
               copy.delta_x = spacing_x;
               copy.delta_y = spacing_y;
               copy.units_x = unit_x;
               copy.units_y = unit_y;
           });
}

// ---- parts lock ----

void opened_image::add_stream_part(const std::shared_ptr<dicom_stream_file>& part, int remaining)
{
    lock_guard lock(m_parts_lock);
    // `remaining` replaces the earlier count rather than adding to it; 0 makes the next claim
    // report final.
    m_stream_parts.push_back(part);
    m_stream_remaining = remaining;
}

int opened_image::get_stream_remaining() const
{
    lock_guard lock(m_parts_lock);
    return m_stream_remaining;
}

bool opened_image::has_undecoded_parts() const
{
    lock_guard lock(m_parts_lock);
    // m_parts_taken starts at 1, so a single received part never counts as undecoded.
    return !m_stream_parts.empty() && static_cast<std::size_t>(m_parts_taken) < m_stream_parts.size();
}

bool opened_image::take_parts_for_decoding(int* final_out)
{
    lock_guard lock(m_parts_lock);
    // Fails while another decoder holds the claim or when no part arrived since the last claim.
    // Example: 3 parts with 1 taken claims all 3 and sets taken to 3; a fourth part lets the next
    // claim succeed once end_decoding has run.
    if (m_decoding != 0 || static_cast<std::size_t>(m_parts_taken) >= m_stream_parts.size())
        return false;
    m_decoding = 1;
    m_parts_taken = static_cast<int>(m_stream_parts.size());
    if (final_out)
        *final_out = m_stream_remaining == 0 ? 1 : 0;
    return true;
}

// Lists the first m_parts_taken parts: the first part and the parts of earlier claims too, not
// only the new ones; parts added after the claim are left out. Nothing is appended unless a claim
// is held.
void opened_image::get_parts_to_decode(part_list& out) const
{
    lock_guard lock(m_parts_lock);
    if (m_decoding != 1)
        return;
    int n = 0;
    for (const auto& part : m_stream_parts) {
        if (n++ >= m_parts_taken)
            break;
        out.push_back(part);
    }
}

// Must follow each successful take_parts_for_decoding; until it runs, every further claim fails.
void opened_image::end_decoding()
{
    lock_guard lock(m_parts_lock);
    m_decoding = 0;
}

std::shared_ptr<dicom_stream_file> opened_image::get_first_part() const
{
    lock_guard lock(m_parts_lock);
    return m_stream_parts.empty() ? nullptr : m_stream_parts.front();
}

int opened_image::get_first_part_index() const
{
    lock_guard lock(m_parts_lock);
    if (m_stream_parts.empty() || !m_stream_parts.front())
        return -1;
    return m_stream_parts.front()->image_index;
}

// `parts` is declared before the lock guard, so the parts are destroyed after the lock is
// released. m_parts_taken stays as it was, so new parts count as undecoded only once the list
// grows past it.
void opened_image::clear_stream_parts()
{
    part_list parts;
    lock_guard lock(m_parts_lock);
    parts.swap(m_stream_parts);
}

} // namespace vemi
