/*
 * Recording fakes stand in for the parts an image container talks to, so tests can drive a real
 * `ocontainer_wnd` offscreen and then read which calls reached each part. The fake controller
 * hands out recording renderers that count or list each play, pause, release, draw and fit; every
 * other controller question is answered from a public field. The window reports a fixed client
 * size, and the container subclass replaces its message queue, timers, cursor and popup windows
 * with fields and optional factories. `container_setup` wires these together in a fixed order:
 * fill the controller, build the container, give it itself and its host, then call `on_init`.
 */
#pragma once

#include "graphics/client_window.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/controller_load_context.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "platform/dc.h"
#include "gui/wnd.h"
#include "viewer/container/ocontainer_wnd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A controller of recording renderers and a container over a window of a
// fixed size, for the image container tests.
namespace vemi::viewer::testing {

// Records what the container asks of it.
class recording_renderer final : public graphics::renderer
{
public:
    // The renderer is built without an application. `id` is what `shown_ids` reads back for each
    // box.
    explicit recording_renderer(int id) : graphics::renderer(nullptr), id(id) {}

    // Each release request is listed in call order, and each one answers 1.
    int release_resources(int what) override
    {
        released.push_back(what);
        return 1;
    }
    // Playing counts the call and sets `playing`, so `is_playing` reports it; each pause lists its
    // `by_user` flag and clears `playing`.
    int play(int) override
    {
        ++plays;
        playing = 1;
        return 1;
    }
    int pause(int by_user) override
    {
        stops.push_back(by_user);
        playing = 0;
        return 1;
    }
    int is_playing() override { return playing; }
    // `playable` and `animates` both default to 0, so a renderer is neither playable nor animating
    // unless a test sets them.
    int is_playable() override { return playable; }
    void prepare(graphics::render_request&) override { ++prepares; }
    void draw(const std::shared_ptr<graphics::driver>&) override { ++draws; }
    int needs_continuous_redraw() override { return animates; }
    // The list holds the one image, or is empty while no image is set.
    image_list get_images() override { return image ? image_list{image} : image_list{}; }
    std::shared_ptr<graphics::image> get_current_image() override { return image; }
    // A selected annotation stands for `selected_annotation`.
    int deselect_annotations() override
    {
        // Deselecting returns the old value and clears it, so a second call answers 0.
        const int had = selected_annotation;
        selected_annotation = 0;
        return had;
    }
    // Only mode 1 reports the selected annotation; every other mode answers 0.
    int has_annotations(int mode) override { return mode == 1 ? selected_annotation : 0; }
    void refresh_annotations() override { ++refreshes; }
    int fit_to_view(double w, double h) override
    {
        // Each requested size is listed, so tests can check the sizes the container fitted the
        // renderer to.
        fits.push_back({w, h});
        return 1;
    }

    int id;
    int plays = 0;
    std::vector<int> stops;
    std::vector<int> released;
    int playing = 0;
    int playable = 0;
    int animates = 0;
    int prepares = 0;
    int draws = 0;
    std::shared_ptr<graphics::image> image;
    int selected_annotation = 0;
    int refreshes = 0;
    std::vector<std::pair<double, double>> fits;
};

class fake_controller final : public graphics::container_controller
{
public:
    // The controller has no type; `out` is always reset.
    void get_type(std::shared_ptr<graphics::container_controller_type>& out) override { out.reset(); }
    void set_container(const std::shared_ptr<graphics::container_wnd>& c) override
    {
        // The container is held weakly, and `container_links` counts each time one is set.
        container = c;
        ++container_links;
    }
    void get_container(std::shared_ptr<graphics::container_wnd>& out) override { out = container.lock(); }
    int get_user_value() override { return 0; }
    void* get_user_pointer() override { return nullptr; }
    void set_user_value(int) override {}
    void set_user_pointer(void*) override {}
    void create_renderer(std::shared_ptr<graphics::renderer>& out) override { out.reset(); }
    // Setting `with_list` to 0 makes the controller report no renderer list at all.
    renderer_list* get_renderers() override { return with_list ? &renderers : nullptr; }
    int supports_series(const series_list&) override { return 1; }
    void add_series(const series_ptr&, int, const void*, int) override {}
    void remove_series(const series_ptr&, int, container_list*) override {}
    void clear(int, int, container_list*) override { ++clears; }
    int contains_series(const series_ptr& s) override
    {
        for (const auto& held : series)
            if (held == s)
                return 1;
        return 0;
    }
    void get_series_list(series_list& out) override { out.insert(out.end(), series.begin(), series.end()); }
    // `loading` answers the question of whether any series is still in a loading state.
    int has_series_in_state() override { return loading; }
    double get_load_progress() override { return progress; }
    void on_image_loaded(const std::shared_ptr<graphics::renderer>&) override { ++loaded; }
    int on_renderer_ready(const std::shared_ptr<graphics::renderer>&, const void*) override { return 0; }
    // It answers the incremented count, so the first call returns 1.
    int preload_next() override { return ++preloads; }
    void set_series_removed_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_series_added_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_image_added_callback(image_callback, const std::weak_ptr<object>&) override {}
    void set_image_order_callback(order_callback, const std::weak_ptr<object>&) override {}
    int contains_study(const std::shared_ptr<opened_study>&) override { return 0; }
    int contains_patient(const std::shared_ptr<opened_patient>&) override { return 0; }
    // The controller reports several images only when it holds more than one renderer.
    int has_several_images() override { return renderers.size() > 1 ? 1 : 0; }
    void get_sort_orders(std::list<std::wstring>&, std::list<std::wstring>&) override {}
    void apply_order(const void*) override {}
    int reorder_with_dialog(const void*) override { return 0; }
    int has_annotations(int) override { return 0; }
    int delete_selected_annotations(int, int) override { return 0; }
    int delete_annotations(int, int, int) override { return 0; }
    int supports_calibration() override { return calibration_supported; }
    // Each calibration request is counted, and the call answers `calibrates_itself`.
    int calibrate(const std::shared_ptr<graphics::container_wnd>&) override
    {
        ++calibrations;
        return calibrates_itself;
    }
    graphics::controller_load_context& get_load_context() override { return context; }
    int refresh_load_state() override { return 0; }

    // Adds n recording renderers with ids 0..n-1.
    std::vector<std::shared_ptr<recording_renderer>> fill(int n)
    {
        // The ids restart at 0 on each call, so filling twice gives repeated ids.
        std::vector<std::shared_ptr<recording_renderer>> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(std::make_shared<recording_renderer>(i));
            renderers.push_back(out.back());
        }
        return out;
    }

    std::weak_ptr<graphics::container_wnd> container;
    int container_links = 0;
    renderer_list renderers;
    int with_list = 1;
    double progress = 1.0;
    int loading = 0;
    int preloads = 0;
    int loaded = 0;
    int clears = 0;
    graphics::controller_load_context context;
    series_list series;
    int calibration_supported = 0;
    int calibrates_itself = 0;
    int calibrations = 0;
};

// A window of a given client size.
class fixed_window final : public graphics::client_window
{
public:
    fixed_window(double w, double h) : width(w), height(h) {}
    // The origin is always 0, 0 and the call always succeeds.
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0;
        w = width;
        h = height;
        return 1;
    }
    // No device context is available, so drawing through the window gets null.
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    double width;
    double height;
};

// A container whose message queue and preferences the test controls.
class test_container final : public ocontainer_wnd
{
public:
    using ocontainer_wnd::ocontainer_wnd;

    // The message-queue answers come straight from the fields below.
    int is_message_waiting() override { return message_waiting; }
    int post_job_message() override { return post_succeeds; }
    int is_wheel_reversed() override { return wheel_reversed; }
    int get_cursor_in_client(double& x, double& y) const override
    {
        // While `cursor` is empty the call answers 0 and leaves `x` and `y` untouched.
        if (!cursor)
            return 0;
        x = cursor->first;
        y = cursor->second;
        return 1;
    }
    // Timers are only recorded, never run, so a test has to trigger timer work itself.
    void start_window_timer(std::uint32_t id, std::uint32_t ms) override { timers_started.push_back({id, ms}); }
    void stop_window_timer(std::uint32_t id) override { timers_stopped.push_back(id); }
    std::shared_ptr<wnd> create_window_level_window(double centre, double width) override
    {
        // The popup is built by the test's factory when one is set, and by the base container
        // otherwise.
        return make_window_level ? make_window_level(centre, width)
                                 : ocontainer_wnd::create_window_level_window(centre, width);
    }
    std::shared_ptr<wnd> create_calibration_window() override
    {
        return make_calibration ? make_calibration() : ocontainer_wnd::create_calibration_window();
    }

    std::function<std::shared_ptr<wnd>(double, double)> make_window_level;
    std::function<std::shared_ptr<wnd>()> make_calibration;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> timers_started;
    std::vector<std::uint32_t> timers_stopped;
    int message_waiting = 0;
    int post_succeeds = 1;
    int wheel_reversed = 0;
    // The pointer in client pixels; none: off the window.
    std::optional<std::pair<double, double>> cursor;
};

// Renderer id shown in each box, -1 for none.
inline std::vector<int> shown_ids(ocontainer_wnd& c)
{
    // Boxes are read in index order. A box gets -1 when it has no renderer or its renderer is not
    // a `recording_renderer`.
    std::vector<int> out;
    for (int i = 0; i < c.get_box_count(); ++i) {
        std::shared_ptr<graphics::renderer> r;
        c.get_box_renderer(r, i);
        auto rr = std::dynamic_pointer_cast<recording_renderer>(r);
        out.push_back(rr ? rr->id : -1);
    }
    return out;
}

} // namespace vemi::viewer::testing

namespace vemi::viewer::testing {

struct container_setup
{
    container_setup(double w, double h, int renderers)
        : window(std::make_shared<fixed_window>(w, h)), controller(std::make_shared<fake_controller>())
    {
        // The controller is filled before the container exists, so the container finds its
        // renderers during `on_init`.
        items = controller->fill(renderers);
        // The container is built with no application and an empty owner.
        container = std::make_shared<test_container>(nullptr, controller, std::weak_ptr<object>());
        container->set_self(container);
        container->set_host(window.get());
        // `on_init` comes last, after the container knows itself and its host window.
        container->on_init();
    }

    std::shared_ptr<fixed_window> window;
    std::shared_ptr<fake_controller> controller;
    std::vector<std::shared_ptr<recording_renderer>> items;
    std::shared_ptr<test_container> container;
};

} // namespace vemi::viewer::testing
