#pragma once

#include <memory>
#include <string>

namespace vemi {
class object;
}

namespace vemi::graphics {

class driver;
class render_info;
struct render_request;

// A laid-out text a driver draws around the model origin (y up).  Its font
// size is in points; its measured size is in the pixels of an orthographic
// overlay.  Layout is lazy: changes that can alter the size mark it dirty,
// and get_size or draw lay it out again.
class driver_text
{
public:
    virtual void set_text(const std::wstring& text) = 0;
    virtual std::wstring get_text() = 0;
    virtual void set_color(double r, double g, double b) = 0;
    virtual void set_color_bytes(int r, int g, int b) = 0;
    virtual void get_color(double& r, double& g, double& b) = 0;
    virtual void get_color_bytes(int& r, int& g, int& b) = 0;
    // 0: no limit.
    virtual void set_max_size(double width, double height) = 0;
    virtual void get_max_size(double& width, double& height) = 0;
    // 0, nothing written, when the driver has no back buffer to measure with.
    virtual int get_size(const std::shared_ptr<driver>& d, double& width, double& height) = 0;
    // 0 centred, 1 left, 2 right.
    virtual void set_alignment(int alignment) = 0;
    virtual int get_alignment() = 0;
    virtual void set_use_box(int use_box) = 0;
    virtual int get_use_box() = 0;
    virtual void set_plain_rendering(int plain) = 0;
    virtual int get_plain_rendering() = 0;
    // A family ending in " Bold" selects the bold style of the family named
    // without it.
    virtual void set_font(const std::wstring& family, int size) = 0;
    virtual void get_font(std::wstring* family, int* size) = 0;
    virtual void prepare(const render_request& request) = 0;
    virtual void draw(const std::shared_ptr<driver>& d, render_info& info) = 0;
    virtual int get_state() = 0;
    virtual std::shared_ptr<object> create_aux_object() = 0;
    virtual ~driver_text();
};

} // namespace vemi::graphics
