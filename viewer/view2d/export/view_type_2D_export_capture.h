#pragma once

// The Secondary Capture side of a 2D export: the capture record, its pixels
// from a rendered picture or from the source frame, and the attributes the
// export adds to the new file (pixel spacing, window, orientation and
// position).  Called by the export worker on its own thread.

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class dicom_file;
class dicom_image;
class dicom_manager;
class dicom_secondary_capture_info;
class opened_image;
struct dicom_pixel_data_info;
struct native_grey_frame;
struct view_type_2D_export_series;

namespace platform {
class bitmap;
}
namespace graphics {
class renderer;
}

// Where a rendered picture lies: spacing in world units per output pixel
// (-1 each when unknown) and, when `has_matrix`, the patient matrix (column
// major: row direction 0-2, column direction 4-6, normal 8-10, position
// 12-14, the first pixel's centre).
struct view_type_2D_export_geometry
{
    double spacing_x = -1;
    double spacing_y = -1;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool has_matrix = false;
};

// Why the copy path could not take the source pixels.
enum class export_pixel_error
{
    none,
    memory,      // the buffer could not be allocated
    internal,    // samples that do not fit Bits Allocated
    extract,     // no 24-bit picture of a colour frame
};

// The record of a capture of `image` in the export's `series` record: new
// SOP Instance UID, the series' new UID and time, the copied attributes and
// the device texts.  True without a file (the caller fails on it); false
// without a series record.
bool fill_secondary_capture_info(dicom_secondary_capture_info& info, const view_type_2D_export_series* series,
                                 opened_image& image, dicom_manager& manager);

// 8-bit RGB pixels from a 32-bit BGRA picture (alpha dropped).
bool set_pixel_data_from_bitmap(dicom_pixel_data_info& pixels, platform::bitmap& picture);

// The pixels of frame 0 of `source` (decoded as `frame`) as they are stored:
// grey samples at Bits Allocated / 8 bytes each (8, 16 or 32), colour
// (PALETTE COLOR too) as 8-bit RGB in the source's planar configuration.
// Grey values the decoder already rescaled are written with an identity
// rescale.  Samples already read undecoded (`native` holding them) are taken
// over as they are and `frame` may then be null.
export_pixel_error copy_source_pixels(dicom_file& source, dicom_image* frame, native_grey_frame* native,
                                      dicom_pixel_data_info& pixels);

// Window pixel (x, y) of a width x height output to world coordinates
// through the renderer's camera; false when it cannot.
bool unproject_output_point(double x, double y, graphics::renderer& clone, double width, double height,
                            double out[3]);
// The geometry of a rendered output of width x height pixels.
view_type_2D_export_geometry derive_output_geometry(graphics::renderer& clone, int width, int height);

// Pixel Spacing (mm, row spacing first) when one centimetre region of the
// image covers it whole: the rendered spacing when given, else the region's.
// A rendered picture without spacing gets none at all.
void write_pixel_spacing(dicom_file& capture, opened_image& image, const view_type_2D_export_geometry* rendered);
// Window Center and Width: the shown ones, else the source's; none when
// neither is known.
void write_window_level(dicom_file& capture, dicom_file& source, int shown, double centre, double width);
// Image Orientation and Position (Patient) from `matrix`, only when the
// source has both.
void write_image_orientation_position(dicom_file& source, dicom_file& capture, const double matrix[16]);

// A DS value: fixed with `decimals` digits, fewer when needed to stay within
// 16 characters; the C locale whatever the process's.
std::string format_decimal_string(double value, int decimals);

} // namespace vemi
