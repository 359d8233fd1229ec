#pragma once

#include "../containers/container_test_app.h"
#include "../fake_container.h"

#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/camera.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Fakes of the annotation tests: a kind whose consecutive elements join, its
// type, a renderer with one image and an orthographic camera, and a
// container whose image box 0 shows that renderer in a 200 x 100 viewport.
// With the image scaled by (200, 100) the image point (x, y) lies on the
// window pixel (100 + 200 x, 49 - 100 y) (rows counted from the top).
namespace vemi::graphics::testing {

class test_kind final : public annotation
{
public:
    using annotation::annotation;
    int element_order(int i, int j) override { return j == i + 1 ? 1 : j == i - 1 ? -1 : 0; }
};

class test_type final : public annotation_type
{
public:
    test_type(std::shared_ptr<application> app, int category = 1)
        : annotation_type(std::move(app), category, L"TEST_KIND", L"Test kind", L"1.0.0", 1)
    {
    }
    std::shared_ptr<annotation> create_annotation(const std::wstring& set, const std::wstring& name,
                                                  int* status) override
    {
        if (status)
            *status = 0;
        auto self = std::shared_ptr<annotation_type>(shared_self.lock());
        return std::make_shared<test_kind>(self, set, name);
    }
    std::weak_ptr<annotation_type> shared_self;
};

inline std::shared_ptr<test_type> make_test_type(std::shared_ptr<application> app, int category = 1)
{
    auto t = std::make_shared<test_type>(std::move(app), category);
    t->shared_self = t;
    return t;
}

class cell_renderer : public renderer
{
public:
    explicit cell_renderer(std::shared_ptr<application> app) : renderer(std::move(app))
    {
        cam->orthographic = 1;
        cam->ortho_width = 200;
        cam->translation = {0, 0, 10};
        cam->update_matrix();
        picture->scale = {200, 100, 1};
        picture->update_matrix();
    }
    image_list get_images() override { return {picture}; }
    std::shared_ptr<image> get_current_image() override { return picture; }
    std::shared_ptr<camera> get_camera() override { return cam; }
    double get_display_scale() override { return display_scale; }

    std::shared_ptr<camera> cam = camera::create(L"camera");
    std::shared_ptr<image> picture = image::create(L"picture");
    double display_scale = 1.0;
};

class cell_container : public quiet_container
{
public:
    explicit cell_container(std::shared_ptr<application> app, std::shared_ptr<renderer> r)
        : quiet_container(std::move(app)), shown(std::move(r))
    {
    }
    void get_view_renderer(std::shared_ptr<renderer>& out, int view_index) override
    {
        out = view_index == 0 ? shown : nullptr;
    }
    void get_view_viewport(int view_index, double& x, double& y, double& w, double& h) override
    {
        x = y = 0;
        w = view_index == 0 ? 200 : 0;
        h = view_index == 0 ? 100 : 0;
    }
    void set_current_annotation_action(const std::shared_ptr<annotation_action>& a) override
    {
        current_action = a;
        ++action_changes;
    }
    void get_current_annotation_action(std::shared_ptr<annotation_action>& out) override
    {
        out = current_action.lock();
    }
    void redraw_cell(int view_index) override { redraws.push_back(view_index); }

    std::shared_ptr<renderer> shown;
    std::weak_ptr<annotation_action> current_action;
    int action_changes = 0;
    std::vector<int> redraws;
};

// What most annotation tests start from: an application, a type of the
// test kind, the renderer and the container showing it in box 0.
struct annotation_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<cell_container> c = std::make_shared<cell_container>(app, r);
};

// The viewer's colour group ("VIEWER_FONTS_COLORS" of "PS_FONTS_COLORS") of
// a new user preference set of `app`.
inline std::shared_ptr<property_map_base<wchar_t>> viewer_colour_group(container_test_app& app)
{
    app.preferences = db::wide_preference_set::create();
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS", L"");
    app.preferences->groups[L"PS"].push_back(set);
    auto group = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", false, -1, 0);
    set->add_group(group);
    return group;
}

// The command that makes write_regions.py (pydicom) write its images and
// expected values into `folder`.
inline std::string write_regions_command(const std::string& folder)
{
    return "/usr/bin/python3 \"" VEMI_SOURCE_DIR "/tests/graphics/annotations/write_regions.py\" \"" + folder + "\"";
}

// The image point on window pixel (wx, wy) of the fixture's cell.
inline point3 at_pixel(double wx, double wy) { return {(wx - 100) / 200, (49 - wy) / 100, 0}; }

} // namespace vemi::graphics::testing
