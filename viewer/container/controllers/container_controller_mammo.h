#pragma once

#include "viewer/container/controllers/container_controller_2d.h"

#include <array>
#include <memory>
#include <string>

namespace vemi::viewer {

// Fills a mammography container: four view boxes, one renderer of type
// "MAMMO RENDERER" each, in the order of the hanging views "RCC", "LCC",
// "RMLO" and "LMLO" (the box's image item carries its view as its label).
// An image enters the box of its view (its Image Laterality followed by
// the view of its View Code Sequence or, without one, its View Position);
// the first image of a view keeps the box and later ones, or images whose
// view names no box, are shown nowhere.  A box waits with the view's
// pending placeholder (a downloading image) until its image comes, and
// shows the absent placeholder (an empty box) once every series finished
// without one.  Nothing is sorted, arranged or reloaded.
//
// Everything else (events 2703, 2706, 2707, 2152 and 2900, series entries,
// removal, presets, annotations, synchronization and decoding ahead) is the
// 2D controller's; decoding ahead stops at 1024 x 1024.  GUI thread only.
class container_controller_mammo : public container_controller_2d
{
public:
    static constexpr int view_count = 4;
    // The view names in box order.
    static const wchar_t* const view_names[view_count];

    container_controller_mammo(const std::shared_ptr<graphics::container_controller_type>& type,
                               std::shared_ptr<application> app);
    ~container_controller_mammo() override;

    // ---- container_controller ----
    // A renderer of type "MAMMO RENDERER"; empty when that type is missing.
    void create_renderer(renderer_ptr& out) override;
    // 1 when one of the series has the modality "MG" (exact).
    int supports_series(const series_list& series) override;
    // Builds the view boxes on first need and places the series' images;
    // a series refused by supports_series or held already changes nothing.
    void add_series(const series_ptr& series, int notify, const void* view_argument, int option) override;
    // 1.0 while nothing loads; otherwise as the 2D controller.
    double get_load_progress() override;
    int has_several_images() override { return 0; }
    void apply_order(const void*) override {}
    int reorder_with_dialog(const void*) override { return 0; }
    int refresh_load_state() override { return 0; }
    bool can_reorder() override { return false; }
    void reorder(const std::shared_ptr<graphics::container_wnd>&) override {}

    // ---- application events ----
    // Event 2704: places the image in the box of its view.
    void on_image_added(const series_ptr& series, const opened_image_ptr& image) override;
    // Event 2705: see finish_series.
    void on_series_loaded(const series_ptr& series) override;

    // ---- view boxes ----
    // The box name of `image`: laterality and view ("RCC", "LMLO", ...);
    // empty without a file, a laterality or a recognised view.
    static std::wstring derive_view_name(const opened_image_ptr& image);
    // One renderer per hanging view, its image item showing the view's
    // pending placeholder; a view whose renderer cannot be made gets no box.
    void build_view_boxes();
    // Puts `image` into the first box of its view that shows nothing or a
    // pending placeholder; 1 when placed.
    int place_image(const series_ptr& series, const opened_image_ptr& image, const void* view_argument);
    // Once no series loads any more, boxes still pending show the absent
    // placeholder and the container turns to the first filled page.
    void finish_series(const series_ptr& series);
    // Turns to the page of the first box with an image, unless loading goes
    // on or another container leads the synchronization group.
    void show_first_filled_page();
    const opened_image_ptr& get_pending_placeholder(int view) const { return m_pending[std::size_t(view)]; }
    const opened_image_ptr& get_absent_placeholder(int view) const { return m_absent[std::size_t(view)]; }
    // The index of the placeholder among the pending (or absent) ones; -1.
    int pending_index(const opened_image_ptr& image) const;
    int absent_index(const opened_image_ptr& image) const;

protected:
    // A maximized box stays maximized when the series go.
    int restores_grid_on_clear() const override { return 0; }
    // The container's propagated properties join the load context's.
    void on_renderer_configured(const renderer_ptr& r) override { apply_propagated(r); }

private:
    std::wstring m_hanging_views = L"RCC|LCC|RMLO|LMLO";
    std::array<opened_image_ptr, view_count> m_pending;
    std::array<opened_image_ptr, view_count> m_absent;
};

} // namespace vemi::viewer
