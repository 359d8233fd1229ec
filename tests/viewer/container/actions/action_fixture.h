/*
 * Fakes for the container action tests that record what the code under test does. action_app hands
 * out font sizes and a monitor configuration from public fields and counts each store.
 * box_renderer and fake_action_container answer their interfaces from fields the test fills. The
 * container also logs every show and position call it receives. cell_window stubs each layout-cell
 * override, and make_cell_layout gives a layout one new cell_window per node. It collects those
 * windows into the caller's vector, so a test can reach the cells the layout made.
 */
#pragma once

#include "graphics/graphics_app.h"

#include "core/pages/monitor_config.h"
#include "graphics/annotation.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node_wnd.h"
#include "gui/wnd.h"
#include "platform/dc.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Fakes of the container action tests: an application that keeps its fonts
// and a monitor configuration, renderers holding real image items, and a
// container over the container interface whose answers the test sets.
namespace vemi::viewer::testing {

class action_app final : public graphics::testing::recording_application
{
public:
    std::wstring get_annotation_font(int* size) override
    {
        // A null pointer skips the size; the name comes back as "Sans" either way.
        if (size)
            *size = annotation_size;
        return L"Sans";
    }
    // The font name is dropped; the size is kept for later reads and each call is counted, so two
    // stores of 14 leave annotation_size 14 and annotation_stores 2.
    int set_annotation_font(const std::wstring&, int size) override
    {
        annotation_size = size;
        ++annotation_stores;
        return 1;
    }
    std::wstring get_default_font(int* size, std::uint32_t* colour) override
    {
        if (size)
            *size = default_size;
        if (colour)
            *colour = default_colour;
        return L"Sans";
    }
    int set_default_font(const std::wstring&, int size, const std::uint32_t* colour) override
    {
        default_size = size;
        // The colour goes to stored_colour, not default_colour, so get_default_font keeps
        // reporting the starting colour while the test reads what an action stored.
        if (colour)
            stored_colour = *colour;
        ++default_stores;
        return 1;
    }
    // Null until the test assigns monitors.
    std::shared_ptr<monitor_config> get_monitor_config() override { return monitors; }

    int annotation_size = 12;
    int annotation_stores = 0;
    int default_size = 8;
    std::uint32_t default_colour = 0xFF00FF00u;
    std::uint32_t stored_colour = 0;
    int default_stores = 0;
    std::shared_ptr<monitor_config> monitors;
};

// A box: its images, the one shown, and what the actions ask of it.
class box_renderer final : public graphics::renderer
{
public:
    explicit box_renderer(std::shared_ptr<application> app = nullptr) : graphics::renderer(std::move(app)) {}

    image_list get_images() override { return images; }
    std::shared_ptr<graphics::image> get_current_image() override
    {
        // An explicit current image wins; otherwise the first of the list, or null when the list
        // is empty.
        return current ? current : (images.empty() ? nullptr : images.front());
    }
    void refresh_annotations() override { ++refreshes; }

    image_list images;
    std::shared_ptr<graphics::image> current;
    int refreshes = 0;
};

// A window whose parent the test chooses.
class parented_window final : public wnd
{
public:
    explicit parented_window(std::shared_ptr<base_wnd> parent = nullptr) : wnd(nullptr), parent(std::move(parent)) {}
    std::shared_ptr<base_wnd> get_parent() const override { return parent; }
    std::shared_ptr<base_wnd> parent;
};

class fake_action_container final : public graphics::container_wnd
{
public:
    explicit fake_action_container(std::shared_ptr<application> app) : graphics::container_wnd(std::move(app)) {}

    // A fixed 300 by 300 client area at the origin, reported as success.
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0;
        w = 300;
        h = 300;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 0; }

    void collect_selected_renderers(std::list<std::shared_ptr<graphics::renderer>>& out) override
    {
        out.insert(out.end(), selected.begin(), selected.end());
    }
    int has_selected_renderer() override { return selected.empty() ? 0 : 1; }
    // Yields 1 only for scope 0 with at least one renderer selected; the property name is ignored.
    int supports_property(int scope, const std::wstring&) override { return scope == 0 && !selected.empty(); }
    void get_action_target(std::shared_ptr<graphics::renderer>& out) override
    {
        // The active renderer first, then the first selected one, else null.
        out = active ? active : (selected.empty() ? nullptr : selected.front());
    }
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    std::shared_ptr<wnd> get_window() const override { return window; }

    int get_graphics_shown() override { return annotations_shown; }
    // Each call is logged as {shown, redraw, notify}, in call order, for the test to compare.
    void set_graphics_shown(int shown, int redraw, int notify) override
    {
        annotations_shown = shown;
        graphics_calls.push_back({shown, redraw, notify});
    }
    int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set) override
    {
        // Always clears the caller's set, so no annotation set is ever handed out.
        if (set)
            set->reset();
        return information_shown;
    }
    void set_dicom_annotations_shown(int shown, const std::shared_ptr<db::annotation_set_base<wchar_t>>&, int redraw,
                                     int notify) override
    {
        information_shown = shown;
        information_calls.push_back({shown, redraw, notify});
    }

    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = synchro; }
    void get_scout_item(std::shared_ptr<graphics::container_scout_item>& out) override { out = scout; }
    int is_playing() const override { return playing; }
    // The argument is ignored; playback stops and the call is counted.
    void stop(int) override
    {
        playing = 0;
        ++stops;
    }
    int get_position() override { return position; }
    // redisplays keeps the redraw flag of each call in order.
    void set_position(int p, int redraw) override
    {
        position = p;
        redisplays.push_back(redraw);
    }

    std::list<std::shared_ptr<graphics::renderer>> selected;
    std::shared_ptr<graphics::renderer> active;
    std::shared_ptr<graphics::container_controller> controller;
    std::shared_ptr<wnd> window;
    int annotations_shown = 1;
    int information_shown = 1;
    std::vector<std::vector<int>> graphics_calls;
    std::vector<std::vector<int>> information_calls;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    std::shared_ptr<graphics::container_scout_item> scout;
    int playing = 0;
    int stops = 0;
    int position = 0;
    std::vector<int> redisplays;
};

// A layout cell window without a dialog or views.
class cell_window final : public graphics::view_layout_node_wnd
{
public:
    // Every override does nothing or returns empty, so the layout can make nodes without real
    // windows.
    explicit cell_window(std::shared_ptr<application> app) : view_layout_node_wnd(std::move(app)) {}
    void show(bool, bool) override {}
    void set_position(double, double, double, double) override {}
    void destroy_window() override {}
    void set_view_type(const std::shared_ptr<graphics::view_type>&, int) override {}
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out.reset(); }
    void get_view(std::shared_ptr<graphics::view_wnd>& out) override { out.reset(); }
    view_list& get_views() override { return views; }
    void release_views_content() override {}
    int has_content() override { return 0; }
    void activate_node() override {}
    view_list views;
};

// A view layout of cell windows; `cells` receives them as they are made.
inline std::shared_ptr<graphics::view_layout> make_cell_layout(
    const std::shared_ptr<application>& app, std::vector<std::shared_ptr<cell_window>>& cells)
{
    // The cell factory captures `cells` by reference, so that vector must outlive every node the
    // layout creates; the other three callbacks are left null.
    return graphics::make_view_layout(
        app, nullptr,
        [app, &cells](const std::shared_ptr<graphics::view_layout>&, const std::shared_ptr<graphics::view_layout_node>&) {
            cells.push_back(std::make_shared<cell_window>(app));
            return cells.back();
        },
        nullptr, nullptr, nullptr);
}

} // namespace vemi::viewer::testing
