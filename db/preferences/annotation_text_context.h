#pragma once

// What the annotation content items ask of the view they are drawn in.  The
// renderer of the graphics layer implements annotation_view over its current
// image, camera, opened entities and DICOM file; this library only consumes
// it, so that the item model stays below the graphics layer.

#include "core/values/date_time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

class patient_base;
class study_base;
class series_base;

// A calibration region of a frame (DICOM ultrasound regions).
struct annotation_frame_region
{
    std::int32_t spatial_format = 0;
    std::int32_t min_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_x = 0;
    std::int32_t max_y = 0;
    std::int32_t units_x = 0; // 0 none, 3 cm
    std::int32_t units_y = 0;
    double delta_x = 0.0;
};

// The pixel under a point of the view.
struct annotation_pixel_info
{
    static constexpr std::int32_t no_slice = 0x7FFFFFFF;

    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t slice = no_slice;
    bool grey = true;
    double value = 0.0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Every query answers false (or empty) when the object it needs is missing:
// no current image, no frame data, no camera, no DICOM file, no record.
// Used on the GUI thread only.
class annotation_view
{
public:
    virtual ~annotation_view();

    // Columns and rows of the current frame of the current image.
    virtual bool get_frame_size(std::int32_t& columns, std::int32_t& rows) const = 0;
    // The calibration regions of the current frame.
    virtual bool get_frame_regions(std::vector<annotation_frame_region>& out) const = 0;
    virtual bool get_window_level(double& center, double& width) const = 0;
    virtual bool is_key_image() const = 0;
    // The camera: whether it is orthographic, its visible width in world
    // units and its rotation about the viewing axis in degrees.
    virtual bool get_camera(bool& orthographic, double& extent, double& rotation_degrees) const = 0;
    virtual bool get_pixel_info(double x, double y, double view_width, double view_height,
                                annotation_pixel_info& out) const = 0;
    // Millimetres.
    virtual bool get_physical_position(double x, double y, double view_width, double view_height,
                                       double& px, double& py, double& pz) const = 0;
    // The localised text of a key ("RENDER_KEY").
    virtual std::wstring get_text(const char* key) const = 0;

    // The records of the current image's series, study and patient.
    virtual std::shared_ptr<const patient_base> get_patient() const = 0;
    virtual std::shared_ptr<const study_base> get_study() const = 0;
    virtual std::shared_ptr<const series_base> get_series() const = 0;

    // The current image's DICOM file.  Values are decoded with the file's
    // Specific Character Set.
    virtual bool has_dicom_file() const = 0;
    // The value representation of a tag ("PN", "DA" ...), from the DICOM
    // dictionary; empty when unknown.
    virtual std::wstring get_tag_vr(std::uint32_t tag) const = 0;
    virtual bool get_dicom_string(std::uint32_t tag, const std::wstring& vr, std::wstring& out) const = 0;
    virtual bool get_dicom_date(std::uint32_t tag, core::date_time& out) const = 0;
    virtual bool get_dicom_time(std::uint32_t tag, int& hour, int& minute, int& second) const = 0;
};

// The drawing context of one annotation line: the view (empty when the
// renderer has none), its size in pixels and the cursor in view pixels.
struct annotation_text_context
{
    std::shared_ptr<const annotation_view> renderer;
    double view_width = 0.0;
    double view_height = 0.0;
    double cursor_x = -1.0;
    double cursor_y = -1.0;
};

} // namespace vemi::db
