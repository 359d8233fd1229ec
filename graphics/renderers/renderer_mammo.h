#pragma once

#include "graphics/renderers/renderer_2d.h"

namespace vemi::graphics {

// The renderer of mammography cells.  The image item's label holds the
// hanging position ("RCC", "LMLO", ...); its first character is the side.
// An unrotated image is fitted to the view's height and pushed against the
// right edge for 'R', the left edge otherwise; the information boxes on the
// image's side are left out, the vertical ruler moves to the right edge for
// 'L', and a "Mammo Marker" line shows laterality and view in large type.
// No video, cine play state, movie toolbar or scout line: frames step by
// its own frame clock.  Same threading as renderer_2d.
class renderer_mammo : public renderer_2d
{
public:
    renderer_mammo(const std::shared_ptr<renderer_type>& type, std::shared_ptr<application> app);
    ~renderer_mammo() override;

    void set_host(void* host) override { m_host = host; }
    int fit_to_view(double width, double height) override;
    int fit_pixel_to_pixel(double width, double height) override;
    int set_zoom(double ortho_width, double, double, int reset) override;
    int is_fitted() override;
    // The middle of the edge the breast lies against: 4 (right) for 'R', else 8.
    int get_anchor() override;
    void prepare(render_request& request) override;
    void draw(const std::shared_ptr<driver>& d) override;

    int is_video() override { return 0; }
    int play(int) override { return 0; }
    int pause(int) override { return 0; }
    int is_playing() override { return 0; }
    int is_playable() override;
    int can_step_forward() override { return 0; }
    int can_step_backward() override { return 0; }
    int can_seek(double) override { return 0; }
    int seek(double) override { return 0; }
    int can_seek_2(double) override { return 0; }
    int seek_relative(double) override { return 0; }
    double get_position() override { return 0.0; }
    double get_duration() override { return 0.0; }
    int step_forward() override;
    int get_buffering_state(double* progress) override;
    int get_download_progress(std::int64_t* received, std::int64_t* total) override;
    void set_auto_play(int) override {}
    int get_auto_play() override { return 0; }
    int needs_continuous_redraw() override { return 0; }
    void add_movie_toolbar(item_list&, int) override {}

    // ---- the frame clock ----
    void start_frame_clock(double time);
    double get_frame_clock_start() const { return m_frame_clock_time; }
    // The frame due at `now`; 1 when it differs from the current one (made
    // current unless dry_run).
    int advance_frame(double now, int dry_run);
    int get_frame_count();
    int has_missing_frames();
    void set_current_frame(int index);
    int get_current_frame();

    // 'R', 'L' or 0.
    wchar_t get_side() const;
    // The view of `source`'s file and its Image Laterality, both without
    // surrounding spaces: the first View Code Sequence item's code ("MLO"
    // for R-10226, "CC" for R-10242, scheme "SNM3" or "SRT", the exact
    // meaning; anything else empty), else the View Position.  Both empty
    // without a file.
    static void read_image_view(const std::shared_ptr<opened_image>& source, std::wstring& view,
                                std::wstring& laterality);

protected:
    std::shared_ptr<renderer_2d> make_clone_target(const std::shared_ptr<renderer_type>& type) override;
    void copy_variant_state(renderer_2d& target) const override;
    void prepare_loading_status(render_request& request) override;
    void fill_position(int position, info_pass& pass) override;
    bool skips_position(int position) const override;
    bool vertical_ruler_on_right() const override { return get_side() == L'L'; }
    void draw_magnifier(const std::shared_ptr<driver>& d, const viewport& v, double ref_y, double aspect) override;
    double missing_frame_rate() const override { return 1.0; }

private:
    // Moves the camera so that an image W wide meets the side's edge.
    void align_to_side(double image_width);
    // View ("MLO", "CC", the View Position or empty) and laterality.
    void read_view(std::wstring& view, std::wstring& laterality) const;

    double m_fitted_camera_x = 0;
    double m_frame_clock_time = -1.0;
    int m_frame_clock_frame = 0;
};

} // namespace vemi::graphics
