#pragma once

#include "../driver_canvas.h"
#include "annotation_fakes.h"

#include "graphics/camera.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"

#include <memory>
#include <string>

// Drawing of the markers on the offscreen driver: a renderer like the
// fakes' cell renderer that names a label font, a 200 x 100 canvas and the
// render info of its camera.
namespace vemi::graphics::testing {

class font_renderer final : public renderer
{
public:
    explicit font_renderer(std::shared_ptr<application> app) : renderer(std::move(app))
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
    std::wstring get_font(int index, int* size, int* colour) override
    {
        if (size)
            *size = 10;
        if (colour)
            *colour = 0;
        return index == 1 ? L"DejaVu Sans" : std::wstring();
    }

    std::shared_ptr<camera> cam = camera::create(L"camera");
    std::shared_ptr<image> picture = image::create(L"picture");
    double display_scale = 1.0;
};

// The request a cell's renderer hands its items when drawing into `c`.
inline render_request request_on(canvas& c, const std::shared_ptr<font_renderer>& r)
{
    render_request request;
    request.context = c.context;
    request.renderer = r;
    request.width = c.width;
    request.height = c.height;
    return request;
}

// The view and projection of `r`'s camera over `c`.
inline void set_camera_view(render_info& info, canvas& c, const std::shared_ptr<font_renderer>& r)
{
    r->cam->get_inverse_world_matrix(info.view, nullptr);
    info.projection = r->cam->get_projection_matrix(double(c.height) / c.width);
}

// Prepares and draws `a` with its children into `c` as the cell's renderer would.
inline void draw_on(canvas& c, const std::shared_ptr<font_renderer>& r, const std::shared_ptr<item>& a)
{
    a->prepare(request_on(c, r), 1);
    render_info info(r);
    set_camera_view(info, c, r);
    a->render(c.d, info);
    c.present();
}

} // namespace vemi::graphics::testing
