#pragma once

// One image box of a DICOM print job as an 8-bit hard-copy file: the size of
// its bitmap, the grey pixels, the record and the attributes the job adds.
// Called on the print worker.

#include "graphics/dicom_print_module.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class dicom_file;
class dicom_hard_copy_info;
class dicom_manager;
class opened_image;
struct dicom_pixel_data_info;
namespace platform {
class bitmap;
}
namespace graphics {
class driver;
class renderer;
} // namespace graphics

// What the job knows of an image before it sizes the cell: its pixel size
// and, for an image calibrated in centimetres as a whole, the spacing (cm a
// pixel) and the physical size (0 otherwise).
struct print_cell_source
{
    int width = 1024;
    int height = 1024;
    double spacing_x = 0;
    double spacing_y = 0;
    double physical_width = 0;
    double physical_height = 0;
};

// The bitmap of one cell and what its pixels measure.
struct print_cell_size
{
    int width = 0;
    int height = 0;
    double spacing_x = 0;     // cm a pixel, 0 when unknown
    double spacing_y = 0;
    double physical_width = 0; // cm
    bool true_size = false;   // print at the image's physical size
};

// Pixel size and calibration of `image` (the whole-image centimetre region,
// when there is exactly one).
print_cell_source describe_print_source(opened_image& image);

// The cell bitmap for a box of `box` centimetres: the shorter side at least
// 2048 pixels (or the image's larger side), neither side above 4096, the
// box's aspect; the image's own size for a box of unknown size.  The true
// size applies only to an image with a physical size.
print_cell_size size_print_cell(const print_cell_source& source, const print_box_size& box, int original_resolution);

// Moves the camera of `r` so that the corner or edge its image is anchored
// at (renderer::get_anchor) keeps, in a width x height picture, the relative
// place it has in a reference_width x reference_height view.  Only for an
// orthographic camera that was panned or zoomed (not fitted), without
// rotation or scale, showing an unrotated image; 1 when the camera moved.
int anchor_print_camera(graphics::renderer& r, double reference_width, double reference_height, int width,
                        int height);

// Draws `r` through `d` into the whole of `picture` (32-bit): black
// background, no clipping, the selection frame left out.  False when the
// driver gives no context for the picture.
bool draw_print_renderer(const std::shared_ptr<graphics::driver>& d, const std::shared_ptr<graphics::renderer>& r,
                         const std::shared_ptr<platform::bitmap>& picture);

// Text scale of a cell: a point is 0.03 cm.
double print_text_scale(const print_cell_size& size);

// The grey pixels' memory a worker keeps between cells: the data set takes
// a copy of them, so the next cell of the same size fills the same memory
// rather than mapping new.
struct print_cell_scratch
{
    std::unique_ptr<std::uint8_t[]> grey;
    std::size_t size = 0;
};

// 8-bit MONOCHROME2 pixels of a 32-bit picture, grey = (B + G + R) / 3,
// in the scratch memory when it has the size; false without pixels.
bool fill_grey_pixel_data(dicom_pixel_data_info& pixels, platform::bitmap& picture,
                          print_cell_scratch* scratch = nullptr);

// New study, series and instance UIDs and the device texts of the printer
// side.
void fill_hard_copy_info(dicom_hard_copy_info& info, dicom_manager& manager);

// "%g"-like text of the spacing pair in millimetres ("0.048828\0.048840").
std::string print_pixel_spacing_text(double spacing_x_cm, double spacing_y_cm);
// The width in millimetres with 14 significant digits, no trailing point.
std::string print_requested_size_text(double width_cm);

// Writes the hard-copy file of one cell next to nothing else: the record,
// `source`'s patient attributes, the grey pixels of `picture`, the window
// and, for a true-size cell, the spacing, requested size and "CROP".  The
// path, or empty when no file was written.
std::wstring write_print_cell_file(dicom_manager& manager, const std::shared_ptr<dicom_file>& source,
                                   platform::bitmap& picture, const print_cell_size& size, const std::wstring& path,
                                   print_cell_scratch* scratch = nullptr);

} // namespace vemi
