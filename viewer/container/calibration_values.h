#pragma once

#include <list>
#include <memory>
#include <vector>

namespace vemi {
class image_region;
class opened_image;
class opened_series;
} // namespace vemi

namespace vemi::viewer {

// What the calibration window proposes and writes for the series of a
// container: the pixel spacing of every image (centimetres) and, for a
// single series, the geometry of its stack (X, Y and Z axes and origin in a
// column-major 4 x 4 matrix) with its slice interval and the images ordered
// along the normal.  GUI thread.
struct calibration_values
{
    double pixel_spacing_x = 0.1;
    double pixel_spacing_y = 0.1;
    double geometry[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double slice_interval = 1.0;
    int single_series = 0;
    std::list<std::shared_ptr<opened_series>> series;
    std::vector<std::shared_ptr<opened_image>> ordered_images;
};

// The region of `image` to calibrate, read from the last region to the first
// (format 1 before format 0): mode 1 one already in centimetres (units 3 in
// force on both axes), mode 0 that one or else one without units.  The
// region's index in the image's list, or -1 (then `out` is left alone).
int find_calibration_region(opened_image& image, int mode, std::shared_ptr<image_region>* out);

// The defaults over `values.series`: the most frequent spacing, and for a
// single series the most frequent orientation with the stack along its
// normal (origin, interval, order).  Spacings of 0, below 0 or not finite
// are left out; images without geometry stay out of the stack; equal
// positions give no interval (1.0 when no other exists); a normal shorter
// than 1e-6 gives no stack.
void initialize_calibration_values(calibration_values& values);

// The pixel part: 0 nothing, 1 the original spacing back, 2 the spacing of
// `values`.  The data set part: 0 nothing, 1 the original geometry back, 2
// the stack of `values` (nothing when its normal is shorter than 1e-6).
void apply_calibration(const calibration_values& values, int pixel_choice, int dataset_choice);

// The normalised cross product of the normalised x and y (three doubles
// each) into z; false, z untouched, when either is shorter than 1e-6 or
// they are parallel.
bool normal_of_axes(const double* x, const double* y, double* z);

} // namespace vemi::viewer
