#pragma once

// What the viewer toolbar tests share: widgets of a given preferred width
// whose windows count their refreshes, a view type with such widgets, a
// host window at a display scale, and pixel read-back.

#include "viewer_page_type_fixture.h"

#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_dialog.h"
#include "graphics/toolbar_widget_wnd.h"
#include "graphics/view_type.h"
#include "gui/bitmap.h"
#include "gui/gui_dialog.h"
#include "platform/dc.h"
#include "platform/bitmap.h"

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

namespace vemi::test {

// A widget window over an empty widget dialog (template 2131) that wants
// `width` pixels (0.0: keeps its present width) and counts update_state.
class counting_widget_wnd final : public toolbar_widget_wnd
{
public:
    counting_widget_wnd(const std::shared_ptr<toolbar_widget>& widget, double width)
        : toolbar_widget_wnd(widget), width(width)
    {
    }
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override
    {
        return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<toolbar_widget_dialog>(2131),
                         flag, show != 0, nullptr, 2131);
    }
    void update_state() override { ++updates; }
    double get_preferred_width() override { return width; }
    double width;
    int updates = 0;
};

class counting_widget final : public toolbar_widget
{
public:
    counting_widget(std::shared_ptr<application> app, std::wstring name, double width, bool makes_windows = true)
        : toolbar_widget(std::move(app), name, L"Caption " + name), width(width), makes_windows(makes_windows)
    {
    }
    std::shared_ptr<toolbar_widget_wnd> create_window() override
    {
        if (!makes_windows)
            return nullptr;
        auto w = std::make_shared<counting_widget_wnd>(shared_from_this(), width);
        windows.push_back(w);
        return w;
    }
    double width;
    bool makes_windows;
    std::vector<std::weak_ptr<counting_widget_wnd>> windows;
};

// A view type with an id and the widgets the test adds.
class widget_view_type final : public graphics::view_type
{
public:
    widget_view_type(std::shared_ptr<application> app, std::wstring id) : view_type(std::move(app)), id(std::move(id))
    {
    }
    void get_id(std::wstring& out) override { out = id; }
    int get_flag() override { return 0; }
    void get_name(std::wstring& out, int) override { out = id; }
    void get_display_name(std::wstring& out) override { out = id; }
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>&, int) override
    {
        out.reset();
    }
    std::wstring id;
};

class host_wnd final : public wnd
{
public:
    using wnd::wnd;
};

// A visible top-level host window at display scale `scale`, 1200 x 300.
inline std::shared_ptr<wnd> make_toolbar_host(const std::shared_ptr<application>& app, double scale)
{
    auto host = std::make_shared<host_wnd>(app);
    host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, scale);
    host->set_position(0, 0, 1200, 300);
    return host;
}

// The rectangle of `w` in its parent's client coordinates (x, y, width,
// height); all -1 when it has no window.
inline wnd_rect rect_in_parent(const base_wnd& w)
{
    auto* d = w.get_dialog();
    if (!d || !d->is_window())
        return {-1, -1, -1, -1};
    const platform::rect r = in_parent(*d);
    return {double(r.left), double(r.top), double(r.width()), double(r.height())};
}

// The colour at (x, y) as 0xRRGGBB; 0xFFFFFFFF outside the picture.
inline std::uint32_t rgb_at(platform::bitmap& b, int x, int y)
{
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height() || !b.lock())
        return 0xFFFFFFFFu;
    const int bytes = b.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * bytes;
    const std::uint32_t c = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    b.unlock();
    return c;
}

inline bool shown(const base_wnd& w)
{
    auto* d = w.get_dialog();
    return d && d->is_window() && d->is_visible();
}

} // namespace vemi::test
