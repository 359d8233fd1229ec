#pragma once

#include "dicom/image/dicom_image.h"
#include "dicom/image/lookup_table.h"
#include "dicom/image/render_rows.h"

#include <array>
#include <atomic>
#include <mutex>

class DicomImage;

namespace vemi {

// The image record over one toolkit image (or, for video files, a picture).
// Thread-safe: m_mutex guards every member except the overlays' `active`
// flags and m_voi_lut_function, which are atomic.
class odicom_image : public dicom_image
{
public:
    explicit odicom_image(std::shared_ptr<application> app);
    ~odicom_image() override;

    bool set_file(std::shared_ptr<dicom_file> file) override;
    std::shared_ptr<dicom_file> get_file() override;
    bool set_frame_index(std::int32_t index) override;
    std::int32_t get_frame_index() override;
    bool is_monochrome() override;
    bool get_size(std::int32_t* width, std::int32_t* height) override;
    std::int32_t get_bits_per_pixel() override;
    bool set_color_window(double centre, double width) override;
    std::int32_t get_color_window(double* centre, double* width) override;
    void set_window(double centre, double width) override;
    bool get_window(double& centre, double& width) override;
    void set_voi_lut_function(std::int32_t function) override;
    std::int32_t get_voi_lut_function() override;
    void set_convolution_filter(const std::shared_ptr<convolution_filter_preset>& filter) override;
    std::shared_ptr<convolution_filter_preset> get_convolution_filter() override;
    void set_color_lut(const std::shared_ptr<color_lut_preset>& lut) override;
    std::shared_ptr<color_lut_preset> get_color_lut() override;
    void set_opacity_table(const std::shared_ptr<opacity_table_preset>& table) override;
    std::shared_ptr<opacity_table_preset> get_opacity_table() override;
    palette_table* get_palette(int index) override;
    bool is_palette_color() override;
    void set_all_overlays_active(std::int32_t value) override;
    void set_overlay_active(std::uint32_t index, std::int32_t value) override;
    bool is_overlay_clear(std::uint32_t index) override;
    dicom_overlay* get_overlay(std::uint32_t index) override;
    std::shared_ptr<platform::bitmap> make_bitmap(int bits, std::int32_t invert,
                                                  std::shared_ptr<platform::bitmap> candidate) override;
    std::uint8_t* render_to_buffer(int bits, std::int32_t invert, std::uint8_t* buffer) override;
    const void* get_pixel_data(std::uint32_t* length) override;
    std::int32_t get_pixel_format(std::int32_t& is_signed) override;
    std::unique_ptr<std::uint8_t[]> get_overlaid_pixels(std::uint32_t* length) override;
    bool get_min_max(double& min, double& max, bool raw) override;
    bool set_min_max(double a, double b, bool raw) override;
    bool get_rescale(double& slope, double& intercept) override;
    bool set_rescale(double slope, double intercept) override;
    const lookup_table* get_modality_lut() override;
    std::int32_t is_video_frame() override;
    void set_video_picture(std::shared_ptr<platform::bitmap>& previous,
                           const std::shared_ptr<platform::bitmap>& picture, bool share) override;
    std::shared_ptr<platform::bitmap> get_video_picture() override;

    // Filled by image creation only.
    void set_toolkit_image(std::unique_ptr<DicomImage> image);
    DicomImage* get_toolkit_image();
    void set_invert(bool invert);
    void make_video(std::shared_ptr<platform::bitmap> picture);
    // The modality transform's table, applied in place of the rescale.
    void set_modality_lut(lookup_table table);
    // The VOI transform's table: the image's default display.  It is shown
    // while the rendering window is unset or equal to the window kept for
    // the image's users (set_window), so a window set later replaces it and
    // going back to the image's own window brings it back.
    void set_voi_lut(lookup_table table);

    // Writes the three 8-bit planes (width x height bytes each, rows in frame
    // order) of a PALETTE COLOR frame.
    void expand_palette(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

private:
    bool is_usable();
    bool shows_voi_lut();
    // Renders the frame into rows `row_length` bytes apart.  The caller
    // holds the lock and has checked that the image is usable and the size
    // positive.
    void render_bitmap(int bits, std::int32_t invert, int width, int height, std::uint8_t* destination,
                       std::ptrdiff_t row_length);
    void render_grey(int bits, bool invert, int width, int height, std::uint8_t* destination,
                     std::ptrdiff_t row_length);
    void render_planes(int bits, int width, int height, std::uint8_t* destination, std::ptrdiff_t row_length,
                       const colour_tables& tables);
    void render_picture(int bits, int width, int height, std::uint8_t* destination, std::ptrdiff_t row_length,
                        const colour_tables& tables);

    std::recursive_mutex m_mutex;
    std::unique_ptr<DicomImage> m_toolkit_image;
    std::shared_ptr<platform::bitmap> m_video_picture;
    std::int32_t m_is_video = 0;
    std::array<dicom_overlay, 16> m_overlays;
    double m_window_center = 50.0;
    double m_window_width = 100.0;
    double m_color_window_center = 0.0;
    double m_color_window_width = 1.0;
    std::int32_t m_has_color_window = 0;
    std::shared_ptr<dicom_file> m_file;
    std::int32_t m_frame_index = 0;
    double m_rescale_slope = 1.0;
    double m_rescale_intercept = 0.0;
    std::int32_t m_invert = 0;
    std::shared_ptr<convolution_filter_preset> m_convolution_filter;
    std::shared_ptr<color_lut_preset> m_color_lut;
    std::shared_ptr<opacity_table_preset> m_opacity_table;
    std::atomic<std::int32_t> m_voi_lut_function{0};
    double m_min_value = 0.0;
    double m_max_value = 0.0;
    std::array<palette_table, 3> m_palettes;
    lookup_table m_modality_lut;
    lookup_table m_voi_lut;
};

} // namespace vemi
