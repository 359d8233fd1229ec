/*
 * Builds the surroundings for the text annotation tests: an application whose language, clock,
 * font, theme and event listeners the test sets, a container that shows the fixture renderer in
 * box 0 only, and a current tool that records each end_drag call. text_fixture wires these
 * together and makes text annotations through the registered text type. It can also lay out a text
 * box the way a drawing of box 0 would, with a 200 x 100 viewport.
 */
#pragma once

#include "../recording_driver.h"
#include "annotation_fakes.h"

#include "core/text/localisation_table.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"
#include "graphics/container_tool.h"
#include "graphics/render_info.h"
#include "gui/gui_theme.h"
#include "gui/wnd.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The text annotation's surroundings: an application whose language, clock
// and event listeners the test controls, a container showing the fixture
// renderer in box 0 with a current tool that records how it is told to end
// a drag, and the text type.
namespace vemi::graphics::testing {

class text_app final : public container_test_app
{
public:
    text_app() { speak_english(); }
    void speak_english()
    {
        // Replacing the table changes only the two keys listed, so a language switch gives a test
        // visible title and hint strings to compare.
        m_table = localisation_table(localisation_table::map_type{
            {"ANNOT2D_TEXT_EDIT", L"Double click to edit"}, {"ANNOT2D_TITLE_TEXT", L"Text"}});
    }
    void speak_french()
    {
        m_table = localisation_table(localisation_table::map_type{
            {"ANNOT2D_TEXT_EDIT", L"Double cliquez pour \u00e9diter"}, {"ANNOT2D_TITLE_TEXT", L"Texte"}});
    }
    const localisation_table& get_localisation_table() const override { return m_table; }
    double get_time_seconds() const override { return now; }
    std::wstring get_annotation_font(int* size) override
    {
        if (size)
            *size = 12;
        return L"DejaVu Sans";
    }
    int add_listener(int id, void* data, event_listener callback) override
    {
        // The key is the (id, data) pair, so adding the same pair again replaces its callback
        // instead of adding a second one.
        listeners[{id, data}] = callback;
        return 1;
    }
    void remove_listener(int id, void* data) override { listeners.erase({id, data}); }
    // Runs the listeners of `id` as the event bus would.
    void notify(int id)
    {
        // shared_from_this needs the app to be owned by a shared_ptr, as text_fixture's app is.
        std::shared_ptr<application> self = shared_from_this();
        // Iterates over a copy, so a callback that adds or removes listeners while running does
        // not invalidate the loop.
        const auto copy = listeners;
        for (const auto& [key, callback] : copy)
            if (key.first == id)
                callback(self, id, key.second, 0, 0);
    }
    int listener_count() const { return int(listeners.size()); }
    gui_theme* get_current_theme() const override { return theme.get(); }

    // The clock read by get_time_seconds; tests move it forward by setting this field.
    double now = 100.0;
    // The program's theme when a test sets one (none by default).
    std::unique_ptr<gui_theme> theme;
    std::map<std::pair<int, void*>, event_listener> listeners;

private:
    localisation_table m_table;
};

class ending_tool final : public container_tool
{
public:
    std::wstring get_id() const override { return L"TEST_TOOL"; }
    std::wstring get_title() const override { return L"Test"; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
    // Each call stores its view index and cancel flag in order, so a test can check how and how
    // often a drag was ended.
    void end_drag(const container_ptr&, int view_index, int cancel) override { ends.push_back({view_index, cancel}); }

    std::vector<std::pair<int, int>> ends;
};

class text_container final : public quiet_container
{
public:
    text_container(std::shared_ptr<application> app, std::shared_ptr<renderer> r)
        : quiet_container(std::move(app)), shown(std::move(r))
    {
    }
    void get_view_renderer(std::shared_ptr<renderer>& out, int view_index) override
    {
        // Every other view index gets no renderer, and a zero-sized viewport below.
        out = view_index == 0 ? shown : nullptr;
    }
    void get_view_viewport(int view_index, double& x, double& y, double& w, double& h) override
    {
        // Box 0 sits at (30, 20) with size 200 x 100, the same size lay_out gives the driver.
        x = view_index == 0 ? 30 : 0;
        y = view_index == 0 ? 20 : 0;
        w = view_index == 0 ? 200 : 0;
        h = view_index == 0 ? 100 : 0;
    }
    void get_current_tool(std::shared_ptr<container_tool>& out) override { out = tool; }
    void redraw_cell(int view_index) override { redraws.push_back(view_index); }
    int get_position() override { return page; }
    void set_position(int position) override
    {
        page = position;
        ++page_shows;
    }
    std::shared_ptr<wnd> get_window() const override { return window; }

    std::shared_ptr<renderer> shown;
    std::shared_ptr<ending_tool> tool = std::make_shared<ending_tool>();
    std::shared_ptr<wnd> window;
    std::vector<int> redraws;
    int page = 2;
    int page_shows = 0;
};

// The fixture renderer with an annotation font.
class text_renderer final : public cell_renderer
{
public:
    using cell_renderer::cell_renderer;
    std::wstring get_font(int index, int* size, int* colour) override
    {
        // Index 1 gets size 12, the same size the app reports for annotation fonts; every other
        // index gets 10.
        if (size)
            *size = index == 1 ? 12 : 10;
        if (colour)
            *colour = 0;
        return L"DejaVu Sans";
    }
};

struct text_fixture : ::testing::Test
{
    std::shared_ptr<text_app> app = std::make_shared<text_app>();
    std::shared_ptr<oannotation_2d_text_type> type = std::static_pointer_cast<oannotation_2d_text_type>(
        create_annotation_2d_text_type(app, L"2D_TEXT", L"Text", 1));
    std::shared_ptr<text_renderer> r = std::make_shared<text_renderer>(app);
    std::shared_ptr<text_container> c = std::make_shared<text_container>(app, r);

    std::shared_ptr<oannotation_2d_text> make_text(const std::wstring& name = L"m1")
    {
        // The annotation is added to the renderer's picture, and the result of add_annotation is
        // not checked.
        auto a = std::static_pointer_cast<oannotation_2d_text>(type->create_annotation(L"2D", name, nullptr));
        r->picture->add_annotation(a, nullptr);
        return a;
    }

    // Lays the box of a w x h text out as a drawing of box 0 would.
    int lay_out(oannotation_2d_text& a, double w, double h)
    {
        // The viewport and the projection aspect of 100 / 200 match box 0's 200 x 100 size from
        // text_container.
        driver.set_viewport(0, 0, 200, 100);
        render_info info(r);
        r->cam->get_inverse_world_matrix(info.view, nullptr);
        info.projection = r->cam->get_projection_matrix(100.0 / 200.0);
        std::array<point3, 4> world{};
        // The corner points computed into world are discarded; only compute_box's return value
        // reaches the caller.
        return a.compute_box(driver, info, w, h, world);
    }

    recording_driver driver;
};

} // namespace vemi::graphics::testing
