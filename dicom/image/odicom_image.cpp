/*
 * Holds one frame as either a decoded toolkit image or a video picture, along with the display
 * settings that rendering reads: window, colour window, rescale, modality and VOI tables,
 * palettes, overlays, filter, colour LUT and opacity table. Most accessors take m_mutex, and the
 * rendering entry points hold it across a whole render while the getters inside lock it again.
 * make_bitmap and render_to_buffer check the size, prepare a target and run render_bitmap inside
 * guard_toolkit_call, so a toolkit exception becomes a failed result. Overlays are burnt into a
 * private copy of the samples, never into the toolkit's data.
 */
#include "dicom/image/odicom_image.h"

#include "dicom/toolkit_guard.h"

#include "platform/bitmap.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmimgle/dcmimage.h"
#include "dcmtk/dcmimgle/dipixel.h"
// Registers the toolkit's colour image support (one static object).
#include "dcmtk/dcmimage/diregist.h"

#include <algorithm>
#include <memory>
#include <new>
#include <cstring>

namespace vemi {

dicom_image::~dicom_image() = default;

namespace {

// Bytes per sample of a toolkit representation. Any other value gives 0, which makes the pixel
// length 0 and the pixel format 0, and the render paths then draw nothing.
int bytes_of(EP_Representation representation)
{
    switch (representation) {
    case EPR_Uint8:
    case EPR_Sint8:
        return 1;
    case EPR_Uint16:
    case EPR_Sint16:
        return 2;
    case EPR_Uint32:
    case EPR_Sint32:
        return 4;
    }
    return 0;
}

// 24-bit rows are padded to a multiple of 4 bytes, since 3w + w mod 4 is divisible by 4. For
// example, width 5 gives 16 bytes. 32-bit rows need no padding.
std::ptrdiff_t row_length_of(int bits, int width)
{
    return bits == 24 ? 3 * width + width % 4 : 4 * width;
}

template <typename Sample>
void burn_in(std::uint8_t* bytes, const dicom_overlay& overlay, int frame_width, int frame_height, Sample value)
{
    Sample* pixels = reinterpret_cast<Sample*>(bytes);
    // Clips the overlay to the frame. With left -2, overlay width 10 and frame width 5, x runs
    // from 2 to 6, which are frame columns 0 to 4.
    const int x_first = std::max(0, -overlay.left);
    const int x_last = std::min(frame_width - 1 - overlay.left, overlay.width - 1);
    const int y_first = std::max(0, -overlay.top);
    const int y_last = std::min(frame_height - 1 - overlay.top, overlay.height - 1);
    for (int y = y_first; y <= y_last; ++y) {
        const std::uint8_t* row = overlay.data.get() + static_cast<std::ptrdiff_t>(y) * overlay.width;
        Sample* out = pixels + static_cast<std::ptrdiff_t>(y + overlay.top) * frame_width + overlay.left;
        for (int x = x_first; x <= x_last; ++x) {
            // Any non-zero overlay byte sets the pixel to the given value. Zero bytes leave the
            // sample showing through.
            if (row[x] != 0)
                out[x] = value;
        }
    }
}

} // namespace

odicom_image::odicom_image(std::shared_ptr<application> app) : dicom_image(std::move(app)) {}

odicom_image::~odicom_image() = default;

// The toolkit image takes precedence: when it is present its status decides, even if a video
// picture is also set.
bool odicom_image::is_usable()
{
    if (m_toolkit_image)
        return m_toolkit_image->getStatus() == EIS_Normal;
    return m_video_picture != nullptr;
}

bool odicom_image::set_file(std::shared_ptr<dicom_file> file)
{
    std::lock_guard lock(m_mutex);
    m_file = std::move(file);
    return true;
}

std::shared_ptr<dicom_file> odicom_image::get_file()
{
    std::lock_guard lock(m_mutex);
    return m_file;
}

bool odicom_image::set_frame_index(std::int32_t index)
{
    std::lock_guard lock(m_mutex);
    m_frame_index = index;
    return true;
}

std::int32_t odicom_image::get_frame_index()
{
    std::lock_guard lock(m_mutex);
    return m_frame_index;
}

bool odicom_image::is_monochrome()
{
    std::lock_guard lock(m_mutex);
    return m_toolkit_image && m_toolkit_image->isMonochrome();
}

// Outputs are left untouched and false is returned when there is neither a toolkit image nor a
// picture. Either output pointer may be null.
bool odicom_image::get_size(std::int32_t* width, std::int32_t* height)
{
    std::lock_guard lock(m_mutex);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (m_toolkit_image) {
        w = static_cast<std::int32_t>(m_toolkit_image->getWidth());
        h = static_cast<std::int32_t>(m_toolkit_image->getHeight());
    }
    else if (m_video_picture) {
        w = m_video_picture->width();
        h = m_video_picture->height();
    }
    else {
        return false;
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return true;
}

// Depth times planes: 8-bit depth with 3 planes gives 24. A video picture is always reported as
// 24.
std::int32_t odicom_image::get_bits_per_pixel()
{
    std::lock_guard lock(m_mutex);
    if (m_toolkit_image && m_toolkit_image->getStatus() == EIS_Normal) {
        const DiPixel* pixels = m_toolkit_image->getInterData();
        return pixels != nullptr ? m_toolkit_image->getDepth() * pixels->getPlanes() : 0;
    }
    return m_video_picture ? 24 : 0;
}

bool odicom_image::set_color_window(double centre, double width)
{
    std::lock_guard lock(m_mutex);
    m_color_window_center = centre;
    m_color_window_width = width;
    m_has_color_window = 1;
    return true;
}

// Returns 0 with the outputs untouched when nothing is loaded, even if a colour window was set.
// Otherwise it returns the set flag, and the outputs hold the last values set, or their initial
// values.
std::int32_t odicom_image::get_color_window(double* centre, double* width)
{
    std::lock_guard lock(m_mutex);
    if (!m_toolkit_image && !m_video_picture)
        return 0;
    if (centre != nullptr)
        *centre = m_color_window_center;
    if (width != nullptr)
        *width = m_color_window_width;
    return m_has_color_window;
}

// The plain window is kept apart from the colour window. shows_voi_lut compares the two to tell
// whether the user has moved away from the stored window.
void odicom_image::set_window(double centre, double width)
{
    std::lock_guard lock(m_mutex);
    m_window_center = centre;
    m_window_width = width;
}

bool odicom_image::get_window(double& centre, double& width)
{
    std::lock_guard lock(m_mutex);
    centre = m_window_center;
    width = m_window_width;
    return true;
}

// Atomic rather than under m_mutex, so it can be read during a render without taking the lock.
void odicom_image::set_voi_lut_function(std::int32_t function)
{
    m_voi_lut_function.store(function);
}

std::int32_t odicom_image::get_voi_lut_function()
{
    return m_voi_lut_function.load();
}

void odicom_image::set_convolution_filter(const std::shared_ptr<convolution_filter_preset>& filter)
{
    std::lock_guard lock(m_mutex);
    m_convolution_filter = filter;
}

std::shared_ptr<convolution_filter_preset> odicom_image::get_convolution_filter()
{
    std::lock_guard lock(m_mutex);
    return m_convolution_filter;
}

void odicom_image::set_color_lut(const std::shared_ptr<color_lut_preset>& lut)
{
    std::lock_guard lock(m_mutex);
    m_color_lut = lut;
}

std::shared_ptr<color_lut_preset> odicom_image::get_color_lut()
{
    std::lock_guard lock(m_mutex);
    return m_color_lut;
}

void odicom_image::set_opacity_table(const std::shared_ptr<opacity_table_preset>& table)
{
    std::lock_guard lock(m_mutex);
    m_opacity_table = table;
}

std::shared_ptr<opacity_table_preset> odicom_image::get_opacity_table()
{
    std::lock_guard lock(m_mutex);
    return m_opacity_table;
}

// at() throws std::out_of_range for an index outside the palette array. The pointer refers to the
// member itself.
palette_table* odicom_image::get_palette(int index)
{
    std::lock_guard lock(m_mutex);
    return &m_palettes.at(static_cast<std::size_t>(index));
}

// Only the first (red) table is checked, so an image counts as palette colour as soon as red has
// data.
bool odicom_image::is_palette_color()
{
    std::lock_guard lock(m_mutex);
    return m_toolkit_image && m_palettes[0].has_data();
}

// Overlay flags are atomics and these overlay calls take no lock. The overlay list itself is not
// resized by any code here.
void odicom_image::set_all_overlays_active(std::int32_t value)
{
    for (auto& overlay : m_overlays)
        overlay.active.store(value);
}

void odicom_image::set_overlay_active(std::uint32_t index, std::int32_t value)
{
    if (index < m_overlays.size())
        m_overlays[index].active.store(value);
}

bool odicom_image::is_overlay_clear(std::uint32_t index)
{
    return index < m_overlays.size() && m_overlays[index].active.load() == 0;
}

dicom_overlay* odicom_image::get_overlay(std::uint32_t index)
{
    return index < m_overlays.size() ? &m_overlays[index] : nullptr;
}

std::shared_ptr<platform::bitmap> odicom_image::make_bitmap(int bits, std::int32_t invert,
                                                            std::shared_ptr<platform::bitmap> candidate)
{
    // m_mutex is held for the whole render, and the getters called inside lock it again, so it
    // must be re-entrant for one thread.
    std::lock_guard lock(m_mutex);
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!is_usable() || !get_size(&width, &height) || width <= 0 || height <= 0)
        return {};
    // Any bits other than 32 give a 24-bit bitmap.
    const auto format = bits == 32 ? platform::pixel_format::bgra32_premultiplied : platform::pixel_format::bgr24;
    std::shared_ptr<platform::bitmap> result;
    // A candidate bitmap is reused only when its format and size match exactly; otherwise a new
    // one is made and the candidate is dropped.
    if (candidate && candidate->format() == format && candidate->width() == width && candidate->height() == height)
        result = std::move(candidate);
    else
        result = std::make_shared<platform::bitmap>(width, height, format);
    if (result->is_null() || !result->lock())
        return {};
    const bool rendered = guard_toolkit_call("Rendering an image", [&] {
        render_bitmap(bits == 32 ? 32 : 24, invert, width, height, result->bits(), result->stride());
    });
    // Unlocked whether or not rendering succeeded. A failed or throwing render returns null
    // instead of a partly drawn bitmap.
    result->unlock();
    return rendered ? result : nullptr;
}

std::uint8_t* odicom_image::render_to_buffer(int bits, std::int32_t invert, std::uint8_t* buffer)
{
    std::lock_guard lock(m_mutex);
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!is_usable() || !get_size(&width, &height) || width <= 0 || height <= 0)
        return nullptr;
    // Here only 24 selects 24 bits and anything else gives 32, unlike make_bitmap, where only 32
    // selects 32.
    const int output_bits = bits == 24 ? 24 : 32;
    const std::ptrdiff_t row_length = row_length_of(output_bits, width);
    std::unique_ptr<std::uint8_t[]> made;
    // A caller's buffer must hold row_length_of(bits, width) x height bytes. Otherwise a buffer is
    // allocated with new[] and handed to the caller, who must release it with delete[].
    if (buffer == nullptr) {
        made.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(row_length) * static_cast<std::size_t>(height)]);
        if (!made)
            return nullptr;
    }
    std::uint8_t* target = made ? made.get() : buffer;
    if (!guard_toolkit_call("Rendering an image",
                            [&] { render_bitmap(output_bits, invert, width, height, target, row_length); }))
        return nullptr;
    // Ownership passes to the caller only on success. On failure the early return lets made free
    // the allocation.
    made.release();
    return target;
}

const void* odicom_image::get_pixel_data(std::uint32_t* length)
{
    std::lock_guard lock(m_mutex);
    if (length != nullptr)
        *length = 0;
    if (!m_toolkit_image || m_toolkit_image->getStatus() != EIS_Normal)
        return nullptr;
    const DiPixel* pixels = m_toolkit_image->getInterData();
    if (pixels == nullptr || pixels->getData() == nullptr)
        return nullptr;
    // Sample count x planes x bytes per sample: a 512 x 512 16-bit grey frame gives 524,288.
    if (length != nullptr) {
        *length = static_cast<std::uint32_t>(pixels->getCount() * static_cast<unsigned long>(pixels->getPlanes()) *
                                             static_cast<unsigned long>(bytes_of(pixels->getRepresentation())));
    }
    return pixels->getData();
}

std::int32_t odicom_image::get_pixel_format(std::int32_t& is_signed)
{
    std::lock_guard lock(m_mutex);
    if (!m_toolkit_image || m_toolkit_image->getStatus() != EIS_Normal)
        return 0;
    const DiPixel* pixels = m_toolkit_image->getInterData();
    if (pixels == nullptr || pixels->getData() == nullptr)
        return 0;
    const EP_Representation representation = pixels->getRepresentation();
    is_signed = (representation == EPR_Sint8 || representation == EPR_Sint16 || representation == EPR_Sint32) ? 1 : 0;
    return bytes_of(representation) * 8;
}

// Returns a copy of the grey samples with every active overlay burnt in, or null when no overlay
// is active, so callers fall back to the decoded data. length is always set to the decoded data's
// size.
std::unique_ptr<std::uint8_t[]> odicom_image::get_overlaid_pixels(std::uint32_t* length)
{
    std::uint32_t byte_count = 0;
    const void* data = get_pixel_data(&byte_count);
    if (length != nullptr)
        *length = byte_count;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t is_signed = 0;
    if (data == nullptr || !is_monochrome() || is_palette_color() || !get_size(&width, &height) || width <= 0 ||
        height <= 0)
        return nullptr;
    const std::int32_t bits = get_pixel_format(is_signed);
    if (bits != 8 && bits != 16)
        return nullptr;
    // The overlay must lie inside the copy: a frame shorter than its size
    // (never the case for toolkit data) is not burnt.
    if (static_cast<std::uint64_t>(byte_count) <
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(bits / 8))
        return nullptr;

    // The copy is made only at the first active overlay with data, and later overlays are burnt
    // into the same copy.
    std::unique_ptr<std::uint8_t[]> copy;
    for (const auto& overlay : m_overlays) {
        if (overlay.active.load() == 0 || !overlay.data)
            continue;
        if (!copy) {
            copy = std::make_unique<std::uint8_t[]>(byte_count);
            std::memcpy(copy.get(), data, byte_count);
        }
        // Overlay pixels take the largest value of the sample type, for example 65535 for unsigned
        // 16-bit, so they show at the top of the window.
        if (bits == 16) {
            if (is_signed != 0)
                burn_in<std::int16_t>(copy.get(), overlay, width, height, 32767);
            else
                burn_in<std::uint16_t>(copy.get(), overlay, width, height, 65535);
        }
        else {
            if (is_signed != 0)
                burn_in<std::int8_t>(copy.get(), overlay, width, height, 127);
            else
                burn_in<std::uint8_t>(copy.get(), overlay, width, height, 255);
        }
    }
    return copy;
}

bool odicom_image::get_min_max(double& min, double& max, bool raw)
{
    std::lock_guard lock(m_mutex);
    if (!m_toolkit_image || m_toolkit_image->getStatus() != EIS_Normal)
        return false;
    // raw returns the stored range. Otherwise the range passes through the modality LUT when one
    // is set, else through the rescale: slope 1 and intercept -1024 turn stored 0 ... 4095 into
    // -1024 ... 3071.
    if (raw) {
        min = m_min_value;
        max = m_max_value;
    }
    else if (!m_modality_lut.empty()) {
        m_modality_lut.output_range(m_min_value, m_max_value, min, max);
    }
    else {
        min = m_min_value * m_rescale_slope + m_rescale_intercept;
        max = m_max_value * m_rescale_slope + m_rescale_intercept;
    }
    return true;
}

void odicom_image::set_modality_lut(lookup_table table)
{
    std::lock_guard lock(m_mutex);
    m_modality_lut = std::move(table);
}

void odicom_image::set_voi_lut(lookup_table table)
{
    std::lock_guard lock(m_mutex);
    m_voi_lut = std::move(table);
}

// The VOI LUT shows only while no colour window is set, or while the colour window equals the
// plain window.
bool odicom_image::shows_voi_lut()
{
    std::lock_guard lock(m_mutex);
    return !m_voi_lut.empty() &&
           (m_has_color_window == 0 ||
            (m_color_window_center == m_window_center && m_color_window_width == m_window_width));
}

bool odicom_image::set_min_max(double a, double b, bool raw)
{
    std::lock_guard lock(m_mutex);
    // Example: -1024 and 3071 with slope 1 and intercept -1024 become 0 and 4095. A negative slope
    // reverses the order, hence the swap. With slope 0 the values are stored unchanged.
    if (!raw && m_rescale_slope != 0.0) {
        // Two modality values back to stored values, the inverse of
        // get_min_max.
        a = (a - m_rescale_intercept) / m_rescale_slope;
        b = (b - m_rescale_intercept) / m_rescale_slope;
        if (a > b)
            std::swap(a, b);
    }
    m_min_value = a;
    m_max_value = b;
    return true;
}

bool odicom_image::get_rescale(double& slope, double& intercept)
{
    std::lock_guard lock(m_mutex);
    slope = m_rescale_slope;
    intercept = m_rescale_intercept;
    return true;
}

// Points at the member itself, not a copy, so later calls to set_modality_lut change what it
// shows.
const lookup_table* odicom_image::get_modality_lut()
{
    std::lock_guard lock(m_mutex);
    return m_modality_lut.empty() ? nullptr : &m_modality_lut;
}

bool odicom_image::set_rescale(double slope, double intercept)
{
    std::lock_guard lock(m_mutex);
    m_rescale_slope = slope;
    m_rescale_intercept = intercept;
    return true;
}

std::int32_t odicom_image::is_video_frame()
{
    std::lock_guard lock(m_mutex);
    return m_is_video;
}

// Ignored unless make_video has marked the image as video. previous receives the old picture. A
// null picture clears it, share keeps the caller's bitmap, and otherwise the image keeps its own
// clone.
void odicom_image::set_video_picture(std::shared_ptr<platform::bitmap>& previous,
                                     const std::shared_ptr<platform::bitmap>& picture, bool share)
{
    std::lock_guard lock(m_mutex);
    if (m_is_video == 0)
        return;
    previous = m_video_picture;
    if (!picture)
        m_video_picture.reset();
    else if (share)
        m_video_picture = picture;
    else
        m_video_picture = std::make_shared<platform::bitmap>(picture->clone());
}

// A clone, so the caller can change it without touching the picture that render_picture draws.
std::shared_ptr<platform::bitmap> odicom_image::get_video_picture()
{
    std::lock_guard lock(m_mutex);
    if (m_is_video == 0 || !m_video_picture)
        return {};
    return std::make_shared<platform::bitmap>(m_video_picture->clone());
}

void odicom_image::set_toolkit_image(std::unique_ptr<DicomImage> image)
{
    std::lock_guard lock(m_mutex);
    m_toolkit_image = std::move(image);
}

DicomImage* odicom_image::get_toolkit_image()
{
    std::lock_guard lock(m_mutex);
    return m_toolkit_image.get();
}

// Read by render_grey, where it is combined with the caller's invert: both set cancel out.
void odicom_image::set_invert(bool invert)
{
    std::lock_guard lock(m_mutex);
    m_invert = invert ? 1 : 0;
}

// Marks the image as a video frame. From then on render_bitmap takes the picture path, and
// set_video_picture is accepted.
void odicom_image::make_video(std::shared_ptr<platform::bitmap> picture)
{
    std::lock_guard lock(m_mutex);
    m_video_picture = std::move(picture);
    m_is_video = 1;
}

} // namespace vemi
