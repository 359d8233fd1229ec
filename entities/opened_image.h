#pragma once

// The leaf of the tree of what the user has open (rules in opened_study.h).

#include "core/object.h"
#include "core/runtime/operation_result.h"
#include "dicom/image/modality_output.h"
#include "entities/named_states.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class dicom_file;
class dicom_image;
class dicom_stream_file;
class image_dicom_info;
class image_region;
class image_region_info;
class image_state;
class opened_series;
class sized_object;
namespace core {
class date_time;
}
namespace db {
class image_base;
}

// One image of an opened series: its DICOM file, the facts read from it
// (image_dicom_info), the received parts of a streamed image waiting for a
// decoder, the download status and the views' image states.
//
// Thread-safe where marked.  Two recursive locks: the info lock guards the
// file, `complete` and the information; the parts lock guards the stream
// parts and the decoding handshake.  No operation holds both, and no
// operation calls into the DICOM file while holding the info lock except to
// read its elements in set_file.  The state lists, the record and the
// series link belong to the GUI thread.
class opened_image : public object, public std::enable_shared_from_this<opened_image>
{
public:
    struct deleter
    {
        void operator()(opened_image* i) const;
    };

    using region_list = std::list<std::shared_ptr<image_region>>;
    using part_list = std::list<std::shared_ptr<dicom_stream_file>>;

    // The video transfer syntaxes: such files count one frame (the video
    // player plays them).
    static bool is_video_transfer_syntax(const std::string& uid);

    // A new image: status {8, 0, ""}, index -1, complete 1, one frame.
    static std::shared_ptr<opened_image> create();

    opened_image(const opened_image&) = delete;
    opened_image& operator=(const opened_image&) = delete;

    // ---- GUI thread ----

    // As opened_patient::set_record.
    void set_record(const std::shared_ptr<db::image_base>& r);
    std::shared_ptr<db::image_base> get_record() const;
    // The series the image was placed in (opened_series::set_image) and its
    // slot there (-1 until placed).
    std::shared_ptr<opened_series> get_series() const;
    int get_index_in_series() const { return m_index_in_series; }
    // The download outcome: 8 downloading, 0 success, 1 failure.  Any
    // thread (the reply handler sets it on the source's worker); info lock.
    void set_status(const operation_result& r);
    operation_result get_status() const;

    // States by name (exact) in list 0 (views) or 1 (viewer page type);
    // add_state replaces the same-named state of that list or appends and
    // returns 1 (0 for an empty state or another list number).
    std::shared_ptr<image_state> find_state(int list, const std::wstring& name) const;
    int add_state(const std::shared_ptr<image_state>& s, int list);
    std::list<std::shared_ptr<image_state>> get_states(int list) const;

    // ---- any thread, info lock ----

    // Stores `f` and `complete` (nothing at all when `f` is the file already
    // stored).  An empty `f` deletes the information.  When there is no
    // information yet, or `force` is set, the information is read anew from
    // `f`, taking `width` and `height` (when not -1) as the image's size
    // instead of the file's Columns and Rows; the file itself is never
    // written.  The region record then takes that size (or the information's
    // own when -1).
    void set_file(const std::shared_ptr<dicom_file>& f, int complete, int width, int height, int force);
    // The file; `complete_out` (when given) receives 1 when it holds the
    // whole image, 0 while a streamed image is partial.
    std::shared_ptr<dicom_file> get_file(int* complete_out = nullptr) const;
    // The number of frames as set by set_file (1 before any file).
    int get_frame_count() const;

    // Decodes frame `frame` (0 = first) of the file outside the info lock.
    // Without a file: empty, and `result_out` (when given) becomes {1, 525}.
    virtual std::shared_ptr<dicom_image> create_image(int frame, int* complete_out, operation_result* result_out);
    // The region record when the information is valid, else empty.  Walk its
    // list only through get_scaled_regions, or with the record's owner
    // image's regions unchanged: set_region_calibration replaces entries.
    virtual std::shared_ptr<image_region_info> get_region_info();
    // Appends the regions for a target of another size: the record's own
    // region objects when the sizes are equal, scaled copies otherwise
    // (nothing without a target size or a record).
    virtual void get_scaled_regions(const std::shared_ptr<sized_object>& target, region_list& out);
    // Columns and rows of the information; false without valid information.
    virtual bool get_size(int* columns, int* rows);
    // 0: the override position, or the slice location when there is none;
    // 1: the slice location; 2: the override position; the largest double
    // without valid information or for another value.
    virtual double get_slice_position(int which);
    // The Instance Number (2147483647 when the file has none); -1 without
    // valid information.
    virtual int get_instance_number();
    // True with the value when the information is valid and holds it.
    virtual bool get_acquisition_date_time(core::date_time& out);
    virtual bool get_content_date_time(core::date_time& out);
    // 0: the override matrix when set, else the file's when built; 1: the
    // file's; 2: the override.  True when a matrix was copied.
    virtual bool get_geometry_matrix(double out[16], int which);
    // With valid information only: `set` non-zero stores the position and,
    // with a matrix, the override matrix (none: no override matrix); `set`
    // zero removes both.
    virtual void set_override(int set, double position, const double* matrix);
    virtual std::wstring get_modality();
    virtual std::wstring get_sop_instance_uid();
    // The Frame of Reference UID; empty when the file has none or the
    // information is not valid.
    std::wstring get_frame_of_reference_uid();
    // The kind of values the file's modality transform gives, read with the
    // information; none when the information is not valid.
    modality_output get_modality_output();
    // Replaces region `index` of the record with a copy whose spacing and
    // units in force (delta_x/y and units_x/y, what the renderers and the
    // annotations measure with) are the given ones: a calibration the user
    // made.  The file's values (current_delta_x/y, current_units_x/y) stay.
    // With `expected` given, only while that region object is still the
    // record's entry there.  False when there is no record, no such region
    // or another object in its place.
    bool set_region_calibration(int index, double spacing_x, double spacing_y, int unit_x, int unit_y,
                                const image_region* expected = nullptr);

    // ---- GUI thread (and the deleter) ----

    // Empties both state lists, drops the record and the stream parts.
    virtual void clear();

    // ---- any thread, parts lock: the stream-decoding handshake ----

    // Appends a received part and records the amount still to come (0: the
    // last part arrived).
    void add_stream_part(const std::shared_ptr<dicom_stream_file>& part, int remaining);
    int get_stream_remaining() const;
    // True when parts arrived beyond those already handed to a decoder.
    bool has_undecoded_parts() const;
    // Claims the image for one decoder: true (and `final_out` 1 when nothing
    // remains to arrive) when no decoder holds it and new parts arrived;
    // false, changing nothing, otherwise.  The first part counts as taken
    // from the start (the reply handler decodes it).
    bool take_parts_for_decoding(int* final_out);
    // While claimed: appends the parts taken so far.
    void get_parts_to_decode(part_list& out) const;
    void end_decoding();
    std::shared_ptr<dicom_stream_file> get_first_part() const;
    // The image index the first part carries; -1 without parts.
    int get_first_part_index() const;
    // Empties the part list (the taken count stays).
    void clear_stream_parts();

private:
    friend class opened_series;

    opened_image();
    ~opened_image() override;

    // Reads the information from `f`; `width` and `height` (-1: the file's)
    // stand for Columns and Rows.  Called with the info lock held.
    std::unique_ptr<image_dicom_info> read_info(dicom_file& f, int width, int height);
    // A date of the information (`field`); see get_content_date_time.
    bool get_info_date_time(core::date_time image_dicom_info::*field, core::date_time& out);

    // GUI thread.
    std::shared_ptr<db::image_base> m_record;
    std::weak_ptr<opened_series> m_series;
    int m_index_in_series = -1;

    // Guarded by m_info_lock.
    mutable std::recursive_mutex m_info_lock;
    operation_result m_status{8, 0, {}};
    std::shared_ptr<dicom_file> m_file;
    int m_complete = 1;
    int m_frame_count = 1;
    std::unique_ptr<image_dicom_info> m_info;

    // Guarded by m_parts_lock.
    mutable std::recursive_mutex m_parts_lock;
    part_list m_stream_parts;
    int m_stream_remaining = 0;
    int m_parts_taken = 1;
    int m_decoding = 0;

    // GUI thread.
    named_states<image_state> m_states;
};

} // namespace vemi
