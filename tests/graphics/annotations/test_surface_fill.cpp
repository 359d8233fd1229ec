/*
 * Tests the translucent fill a region draws over an image: which image pixels are painted, the
 * colour and alpha taken from the preferences, how minimum and maximum thresholds leave samples
 * clear, and how cached fill overlays are created, emptied and released. The fixture shows an
 * image in a font renderer, clears a 200 x 100 canvas to black, draws only the region's fill
 * through a camera view and probes the window pixel at the centre of an image pixel. short_frame
 * wraps a real frame and forwards every call except get_pixel_data, so statistics can be asked of
 * a frame whose buffer is shorter than its size.
 */
#include "surface_fixture.h"


namespace vemi::graphics::testing {
namespace {

// A frame whose sample buffer claims to be half as long as the frame; every
// other operation is the real frame's.
class short_frame final : public dicom_image
{
public:
    // The base gets nullptr; every override goes to inner, so the base's own state is never used.
    explicit short_frame(std::shared_ptr<dicom_image> whole) : dicom_image(nullptr), inner(std::move(whole)) {}
    bool set_file(std::shared_ptr<dicom_file> file) override
    {
        return inner->set_file(file);
    }
    std::shared_ptr<dicom_file> get_file() override
    {
        return inner->get_file();
    }
    bool set_frame_index(std::int32_t index) override
    {
        return inner->set_frame_index(index);
    }
    std::int32_t get_frame_index() override
    {
        return inner->get_frame_index();
    }
    bool is_monochrome() override
    {
        return inner->is_monochrome();
    }
    bool get_size(std::int32_t* width, std::int32_t* height) override
    {
        return inner->get_size(width, height);
    }
    std::int32_t get_bits_per_pixel() override
    {
        return inner->get_bits_per_pixel();
    }
    bool set_color_window(double centre, double width) override
    {
        return inner->set_color_window(centre, width);
    }
    std::int32_t get_color_window(double* centre, double* width) override
    {
        return inner->get_color_window(centre, width);
    }
    void set_window(double centre, double width) override
    {
        inner->set_window(centre, width);
    }
    bool get_window(double& centre, double& width) override
    {
        return inner->get_window(centre, width);
    }
    void set_voi_lut_function(std::int32_t function) override
    {
        inner->set_voi_lut_function(function);
    }
    std::int32_t get_voi_lut_function() override
    {
        return inner->get_voi_lut_function();
    }
    void set_convolution_filter(const std::shared_ptr<convolution_filter_preset>& filter) override
    {
        inner->set_convolution_filter(filter);
    }
    std::shared_ptr<convolution_filter_preset> get_convolution_filter() override
    {
        return inner->get_convolution_filter();
    }
    void set_color_lut(const std::shared_ptr<color_lut_preset>& lut) override
    {
        inner->set_color_lut(lut);
    }
    std::shared_ptr<color_lut_preset> get_color_lut() override
    {
        return inner->get_color_lut();
    }
    void set_opacity_table(const std::shared_ptr<opacity_table_preset>& table) override
    {
        inner->set_opacity_table(table);
    }
    std::shared_ptr<opacity_table_preset> get_opacity_table() override
    {
        return inner->get_opacity_table();
    }
    palette_table* get_palette(int index) override
    {
        return inner->get_palette(index);
    }
    bool is_palette_color() override
    {
        return inner->is_palette_color();
    }
    void set_all_overlays_active(std::int32_t value) override
    {
        inner->set_all_overlays_active(value);
    }
    void set_overlay_active(std::uint32_t index, std::int32_t value) override
    {
        inner->set_overlay_active(index, value);
    }
    bool is_overlay_clear(std::uint32_t index) override
    {
        return inner->is_overlay_clear(index);
    }
    dicom_overlay* get_overlay(std::uint32_t index) override
    {
        return inner->get_overlay(index);
    }
    std::shared_ptr<platform::bitmap> make_bitmap(int bits, std::int32_t invert, std::shared_ptr<platform::bitmap> candidate) override
    {
        return inner->make_bitmap(bits, invert, candidate);
    }
    std::uint8_t* render_to_buffer(int bits, std::int32_t invert, std::uint8_t* buffer) override
    {
        return inner->render_to_buffer(bits, invert, buffer);
    }
    // The pointer is the real one, but the reported length is halved, so width times height and
    // the buffer length disagree; a null length is passed through untouched.
    const void* get_pixel_data(std::uint32_t* length) override
    {
        const void* p = inner->get_pixel_data(length);
        if (length)
            *length /= 2;
        return p;
    }
    std::int32_t get_pixel_format(std::int32_t& is_signed) override
    {
        return inner->get_pixel_format(is_signed);
    }
    std::unique_ptr<std::uint8_t[]> get_overlaid_pixels(std::uint32_t* length) override
    {
        return inner->get_overlaid_pixels(length);
    }
    bool get_min_max(double& min, double& max, bool raw) override
    {
        return inner->get_min_max(min, max, raw);
    }
    bool set_min_max(double a, double b, bool raw) override
    {
        return inner->set_min_max(a, b, raw);
    }
    bool get_rescale(double& slope, double& intercept) override
    {
        return inner->get_rescale(slope, intercept);
    }
    bool set_rescale(double slope, double intercept) override
    {
        return inner->set_rescale(slope, intercept);
    }
    std::int32_t is_video_frame() override
    {
        return inner->is_video_frame();
    }
    void set_video_picture(std::shared_ptr<platform::bitmap>& previous, const std::shared_ptr<platform::bitmap>& picture, bool share) override
    {
        inner->set_video_picture(previous, picture, share);
    }
    std::shared_ptr<platform::bitmap> get_video_picture() override
    {
        return inner->get_video_picture();
    }
    // Shared ownership keeps the real frame alive while the wrapper is installed in its place.
    std::shared_ptr<dicom_image> inner;
};

struct surface_fill : surface_images
{
    std::shared_ptr<font_renderer> r = std::make_shared<font_renderer>(app);
    // 200 x 100 window pixels; at_image_pixel's arithmetic assumes these sizes.
    canvas surface{200, 100};

    void SetUp() override
    {
        surface_images::SetUp();
        show_in(r, "hundred");
        // Opaque black background, so a green fill at alpha 64 reads back as exactly (0, 64, 0).
        surface.d->set_clear_color_bytes(0, 0, 0, 255);
        surface.d->clear();
    }

    // Prepares `s` and draws its fill alone on black.
    void draw_fill(const std::shared_ptr<test_region>& s)
    {
        // Statistics and overlays are prepared first; render_fill then draws the fill alone, with
        // no outline.
        s->prepare(request_on(surface, r), 1);
        render_info info(r);
        set_camera_view(info, surface, r);
        s->render_fill(surface.d, info);
        surface.present();
    }

    // The window pixel at the middle of image pixel (c, row) of a 32 x 32
    // image shown 200 x 100 (pixels 6.25 x 3.125 window pixels).
    rgba at_image_pixel(int c, int row)
    {
        // Worked example: image pixel (10, 10) maps to x = 200 x 10.5 / 32 = 65.625, truncated to
        // 65, and y = 10.5 x 100 / 32 = 32.8125, truncated to 32; both fall inside the 6.25 x
        // 3.125 block of that pixel.
        return surface.at(int(200.0 * (c + 0.5) / 32), int((row + 0.5) * 100.0 / 32));
    }
};

const rgba black{0, 0, 0, 255};

TEST_F(surface_fill, covers_exactly_the_region_pixels_in_translucent_green)
{
    auto s = polygon(r, {5, 5, 14, 5, 14, 15, 5, 15});
    s->fill = 1;
    draw_fill(s);
    // Columns 5 .. 14 and rows 5 .. 14 (the box also holds the empty row 4);
    // green at alpha 64 over black.
    const rgba green{0, 64, 0, 255};
    struct probe
    {
        int c, row;
        bool filled;
    };
    // Each edge is probed on both sides: columns 4 and 15 and rows 4 and 15 lie just outside the
    // filled block.
    for (const probe p : {probe{5, 5, true}, probe{14, 14, true}, probe{10, 10, true}, probe{4, 10, false},
                          probe{15, 10, false}, probe{10, 4, false}, probe{10, 15, false}})
        EXPECT_EQ(at_image_pixel(p.c, p.row), p.filled ? green : black) << p.c << "," << p.row;
    // The overlay is 10 columns wide and 11 rows high, one row more than are filled.
    EXPECT_EQ(s->fill_overlay_size[0], 10);
    EXPECT_EQ(s->fill_overlay_size[1], 11);
}

TEST_F(surface_fill, takes_the_preferred_colour_without_swapping_red_and_blue)
{
    auto group = viewer_colour_group(*app);
    // With red expected in the r channel, a red/blue swap would show as blue and fail.
    group->find_property(L"MC", true, property_type::color)->set_color(0xFF0000FFu); // red
    // Worked: 0.25 x 255 = 63.75, truncated to 63; premultiplied over black, red reads 63.
    group->set_float(L"MT", 0.25f);
    auto s = polygon(r, {5, 5, 14, 5, 14, 15, 5, 15});
    s->fill = 1;
    draw_fill(s);
    // alpha int(0.25 x 255) = 63, premultiplied.
    EXPECT_EQ(at_image_pixel(10, 10), (rgba{63, 0, 0, 255}));
    // A pixel outside the polygon stays black; the preferred colour affects only the fill.
    EXPECT_EQ(at_image_pixel(20, 20), black);
}

TEST_F(surface_fill, thresholds_leave_failing_pixels_clear)
{
    auto fr = std::make_shared<font_renderer>(app);
    // The fixture's renderer is swapped for one showing the "frames" image, so polygon and
    // draw_fill use that.
    show_in(fr, "frames"); // frame 0 holds c + 2 row
    r = fr;
    auto s = polygon(r, {4, 4, 24, 4, 24, 25, 4, 25});
    s->fill = 1;
    s->min_threshold_enabled = 1;
    s->min_threshold = 40;
    s->max_threshold_enabled = 1;
    s->max_threshold = 60;
    draw_fill(s);
    const rgba green{0, 64, 0, 255};
    // Worked values: (4, 4) is 12 and (19, 10) is 39, below the minimum; (20, 10) is 40 and (24,
    // 18) is 60, both bounds inclusive, with column 24 the polygon's last one; (23, 18) is 59,
    // (10, 24) is 58 and (10, 15) is 40, all green.
    for (const auto& [c, row] : {std::pair{4, 4}, {20, 10}, {19, 10}, {23, 18}, {24, 18}, {10, 24}, {10, 15}}) {
        const int value = c + 2 * row;
        EXPECT_EQ(at_image_pixel(c, row), value >= 40 && value <= 60 ? green : black) << c << "," << row;
    }
}

TEST_F(surface_fill, palette_and_colour_frames_are_painted_whole)
{
    for (const char* name : {"palette", "rgb"}) {
        auto pr = std::make_shared<font_renderer>(app);
        show_in(pr, name);
        r = pr;
        auto s = polygon(r, {4, 4, 20, 4, 20, 20, 4, 20});
        s->fill = 1;
        s->max_threshold_enabled = 1;
        // For palette and colour frames the threshold is not applied: the whole polygon is painted
        // even though this bound would reject any sample.
        s->max_threshold = -1000; // would fail every sample
        // Cleared on each pass, because the previous image's fill would otherwise remain on the
        // canvas.
        surface.d->clear();
        draw_fill(s);
        EXPECT_EQ(at_image_pixel(12, 12), (rgba{0, 64, 0, 255})) << name;
        // Column 2 lies left of the polygon's first column, 4.
        EXPECT_EQ(at_image_pixel(2, 12), black) << name;
    }
}

TEST_F(surface_fill, no_fill_no_picture_and_release_drops_them)
{
    auto s = polygon(r, {20, 20, 39, 20, 39, 40, 20, 40});
    // fill is still 0 here, so preparing creates no overlay and nothing is painted.
    draw_fill(s);
    EXPECT_TRUE(s->fill_overlays.empty());
    EXPECT_EQ(at_image_pixel(30, 30), black);
    s->fill = 1;
    draw_fill(s);
    ASSERT_EQ(s->fill_overlays.size(), 1u);
    EXPECT_TRUE(s->fill_overlays.front().picture);
    // With the second argument 1 the overlay is kept; with 0 it is dropped.
    s->release_resources(r, 1, 0);
    EXPECT_EQ(s->fill_overlays.size(), 1u);
    s->release_resources(r, 0, 0);
    EXPECT_TRUE(s->fill_overlays.empty());
}

TEST_F(surface_fill, a_region_moved_off_the_image_leaves_no_old_fill)
{
    auto s = polygon(r, {20, 20, 39, 20, 39, 40, 20, 40});
    s->fill = 1;
    draw_fill(s);
    ASSERT_TRUE(s->fill_overlays.front().picture);
    // Every edge moves by 2 in x, which the test's name takes to put the region off the image.
    for (int i = 0; i < s->get_line_element_count(); ++i) {
        s->get_line_element(i)->start.x += 2;
        s->get_line_element(i)->end.x += 2;
    }
    // Clears the cached results so the next prepare recomputes from the moved edges instead of
    // reusing the old fill.
    s->invalidate_statistics();
    surface.d->clear();
    draw_fill(s);
    // The overlay entry stays but holds no picture, and the cleared canvas shows nothing where the
    // old fill was.
    EXPECT_FALSE(s->fill_overlays.front().picture);
    EXPECT_EQ(at_image_pixel(30, 30), black);
}

TEST_F(surface_fill, a_sample_buffer_shorter_than_the_frame_is_not_read)
{
    auto cr = std::make_shared<cell_renderer>(app);
    show_in(cr, "u8");
    std::shared_ptr<dicom_image> whole;
    // Frame 0 of the "u8" image is fetched so it can be both wrapped and later put back.
    cr->picture->get_frame_data(0, whole, nullptr);
    ASSERT_TRUE(whole);
    auto s = polygon(cr, {10, 12, 30, 12, 30, 25, 10, 25});
    cr->picture->set_frame_data(0, 0, std::make_shared<short_frame>(whole));
    // The buffer reports half the frame's length, so no statistics are made from it.
    EXPECT_EQ(s->compute_statistics(cr), nullptr);
    // The same frame with its whole buffer is measured.
    cr->picture->set_frame_data(0, 0, whole);
    // Drops any cached result so the restored frame is measured again.
    s->invalidate_statistics();
    const auto stats = s->compute_statistics(cr);
    ASSERT_NE(stats, nullptr);
    // Worked: columns 10 to 30 are 21, rows 12 to 24 are 13 (the last corner row is not counted,
    // as in the fill test), and 21 x 13 = 273.
    EXPECT_EQ(stats->count, 273u);
}

} // namespace
} // namespace vemi::graphics::testing
