#pragma once

// One decoded frame of a DICOM file with everything that decides how it is
// shown: windows, modality rescale, presets, overlays and palettes.  Made by
// create_dicom_image; rendered by make_bitmap and render_to_buffer.
// Thread-safe: operations take the image's recursive lock, except the overlay
// and VOI LUT function operations, which read and write atomic values.

#include "core/object.h"
#include "dicom/image/dicom_overlay.h"
#include "dicom/image/palette_table.h"
#include "dicom/image/render_presets.h"

#include <cstdint>
#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}
class dicom_file;
struct lookup_table;

class dicom_image : public base
{
public:
    using base::base;
    ~dicom_image() override;

    virtual bool set_file(std::shared_ptr<dicom_file> file) = 0;
    virtual std::shared_ptr<dicom_file> get_file() = 0;
    virtual bool set_frame_index(std::int32_t index) = 0;
    virtual std::int32_t get_frame_index() = 0;

    // MONOCHROME1 and MONOCHROME2 toolkit images (PALETTE COLOR frames are
    // decoded as monochrome stored values too).
    virtual bool is_monochrome() = 0;
    // Frame size in pixels; either out may be null.  False without a decoded
    // frame or picture.
    virtual bool get_size(std::int32_t* width, std::int32_t* height) = 0;
    // Bits per sample x samples per pixel of the decoded data (24 for 8-bit
    // RGB), 24 for a video picture, else 0.
    virtual std::int32_t get_bits_per_pixel() = 0;

    // The window every rendering path applies, in modality units.
    virtual bool set_color_window(double centre, double width) = 0;
    // Returns 1 once set_color_window was called, 0 before; 0 without a frame
    // or picture (outs then untouched).  Either out may be null.
    virtual std::int32_t get_color_window(double* centre, double* width) = 0;
    // A window kept for the image's users; rendering does not read it.
    virtual void set_window(double centre, double width) = 0;
    virtual bool get_window(double& centre, double& width) = 0;

    // 0 linear, 1 sigmoid.
    virtual void set_voi_lut_function(std::int32_t function) = 0;
    virtual std::int32_t get_voi_lut_function() = 0;

    // The image keeps the presets it is handed until it is handed others (or
    // none): they are read-only views made for it, which nothing else need
    // hold while the frame is drawn.
    virtual void set_convolution_filter(const std::shared_ptr<convolution_filter_preset>& filter) = 0;
    virtual std::shared_ptr<convolution_filter_preset> get_convolution_filter() = 0;
    virtual void set_color_lut(const std::shared_ptr<color_lut_preset>& lut) = 0;
    virtual std::shared_ptr<color_lut_preset> get_color_lut() = 0;
    virtual void set_opacity_table(const std::shared_ptr<opacity_table_preset>& table) = 0;
    virtual std::shared_ptr<opacity_table_preset> get_opacity_table() = 0;

    // Palette 0 red, 1 green, 2 blue, owned by the image; index must be 0 ... 2.
    virtual palette_table* get_palette(int index) = 0;
    virtual bool is_palette_color() = 0;

    // Overlays 0 ... 15; indexes above 15 are ignored (null, false).
    virtual void set_all_overlays_active(std::int32_t value) = 0;
    virtual void set_overlay_active(std::uint32_t index, std::int32_t value) = 0;
    virtual bool is_overlay_clear(std::uint32_t index) = 0;
    virtual dicom_overlay* get_overlay(std::uint32_t index) = 0;

    // Renders into `candidate` when it has the right kind (bits 32:
    // bgra32_premultiplied, 24: bgr24) and size, else into a new bitmap.
    // Empty without a usable frame.  `invert` adds an inversion of the grey
    // output.
    virtual std::shared_ptr<platform::bitmap> make_bitmap(int bits, std::int32_t invert,
                                                          std::shared_ptr<platform::bitmap> candidate) = 0;
    // Renders into `buffer` (rows of 3 x width + width mod 4 bytes for bits
    // 24, 4 x width for 32), or into a new buffer that the caller then owns
    // and frees with delete[].  Null without a usable frame (a given buffer
    // is then left untouched).
    virtual std::uint8_t* render_to_buffer(int bits, std::int32_t invert, std::uint8_t* buffer) = 0;

    // The decoded samples (read-only, owned by the image); for colour images
    // an array of three plane pointers.  `length` (may be null) gets the
    // byte count, 0 first.
    virtual const void* get_pixel_data(std::uint32_t* length) = 0;
    // 8, 16 or 32 and the signedness of the decoded samples; 0 (out
    // untouched) without decoded data.
    virtual std::int32_t get_pixel_format(std::int32_t& is_signed) = 0;
    // A copy of the grey samples with the shown overlays burnt in as the
    // type's largest value; the caller owns it.  Null when no overlay is shown
    // or the frame is not 8- or 16-bit grey.
    virtual std::unique_ptr<std::uint8_t[]> get_overlaid_pixels(std::uint32_t* length) = 0;

    // Smallest and largest stored value: raw, or converted by the rescale.
    virtual bool get_min_max(double& min, double& max, bool raw) = 0;
    virtual bool set_min_max(double a, double b, bool raw) = 0;
    virtual bool get_rescale(double& slope, double& intercept) = 0;
    // The Modality LUT Sequence's table, which turns stored values into
    // modality values in place of the rescale pair; null when the frame has
    // none.  Owned by the image and fixed once the image is made.
    virtual const lookup_table* get_modality_lut() { return nullptr; }
    virtual bool set_rescale(double slope, double intercept) = 0;

    virtual std::int32_t is_video_frame() = 0;
    // Video images only: `previous` gets the current picture, which is then
    // replaced by `picture` itself (share) or a copy of it.
    virtual void set_video_picture(std::shared_ptr<platform::bitmap>& previous,
                                   const std::shared_ptr<platform::bitmap>& picture, bool share) = 0;
    // A copy of the video picture; empty when none.
    virtual std::shared_ptr<platform::bitmap> get_video_picture() = 0;
};

} // namespace vemi
