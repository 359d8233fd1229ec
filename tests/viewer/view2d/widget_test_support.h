/*
 * Shared fixtures for the toolbar widget tests: a container window whose support set, controller
 * and group a test fills in, actions that log their runs, and helpers that build a host window and
 * read back control rectangles, pixels, icons and menus. A test adds actions to the container's
 * action_set, points an on_container window at the container, and then checks the action log, the
 * positions and matrices the container recorded, and what the widget drew. Each log and recording
 * vector belongs to the object that fills it, so it lives as long as that object.
 */
#pragma once

// What the toolbar widget tests share: a container with a support set of
// recording actions, its controller and group, a host window at a display
// scale, windows that act on a given container, and pixel and icon
// read-back.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "view2d_test_support.h"
#include "../widget_host_calls.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vemi::widget_testing {

// An action that answers `enabled` and records its runs.
class recording_action final : public graphics::container_action
{
public:
    // Holds a reference to `log`, so the vector must outlive the action; action_set passes its own
    // `log`, and it owns the actions too.
    recording_action(std::wstring id, std::vector<std::wstring>& log) : m_id(std::move(id)), m_log(log) {}
    std::wstring get_id() const override { return m_id; }
    std::wstring get_title() const override { return m_id; }
    // Answers the public `enabled` field, so a test disables the action by setting it to 0 before
    // the widget asks.
    int is_enabled(const std::shared_ptr<graphics::container_wnd>&) override { return enabled; }
    int execute(const std::shared_ptr<graphics::container_wnd>&, int) override
    {
        // Every action of one set appends to the same log, so the log keeps the order of runs
        // across actions.
        m_log.push_back(m_id);
        return 1;
    }
    int enabled = 1;

private:
    std::wstring m_id;
    std::vector<std::wstring>& m_log;
};

// A support set named "2D" with no tools or annotation actions; it offers only the actions added
// through add.
class action_set final : public graphics::container_support_set
{
public:
    std::wstring get_name() const override { return L"2D"; }
    std::list<std::shared_ptr<graphics::container_tool>> get_tools() const override { return {}; }
    // The actions come out in id order, because std::map keeps its keys sorted.
    std::list<std::shared_ptr<graphics::container_action>> get_actions() const override
    {
        std::list<std::shared_ptr<graphics::container_action>> out;
        for (const auto& [id, a] : actions)
            out.push_back(a);
        return out;
    }
    std::list<std::shared_ptr<graphics::annotation_action>> get_annotation_actions() const override { return {}; }
    std::shared_ptr<graphics::container_tool> find_tool(const std::wstring&) const override { return {}; }
    std::shared_ptr<graphics::container_action> find_action(const std::wstring& id) const override
    {
        const auto found = actions.find(id);
        // An unknown id gives null rather than inserting an entry, unlike add.
        return found == actions.end() ? nullptr : found->second;
    }
    std::shared_ptr<graphics::annotation_action> find_annotation_action(const std::wstring&) const override
    {
        return {};
    }
    std::shared_ptr<graphics::annotation_type> find_annotation_type(const std::wstring&) const override { return {}; }
    // Adds (or finds) the action `id`.
    std::shared_ptr<recording_action> add(const std::wstring& id)
    {
        // operator[] inserts an empty slot for a new id, and the action is made only when that
        // slot is empty, so adding the same id twice returns the first action with its `enabled`
        // state.
        auto& a = actions[id];
        if (!a)
            a = std::make_shared<recording_action>(id, log);
        return a;
    }
    std::map<std::wstring, std::shared_ptr<recording_action>> actions;
    std::vector<std::wstring> log;
};

// A container answering what the widgets ask: support set, controller,
// group, matrix, switches; it records positions shown and matrices set.
class widget_container final : public graphics::container_wnd
{
public:
    explicit widget_container(std::shared_ptr<application> app) : container_wnd(std::move(app)) {}
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        // A fixed 10 by 10 client area at the origin.
        x = y = 0, w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 1; }
    // The three getters hand out the public fields as they stand; controller and group stay empty
    // until a test sets them.
    void get_support_set(std::shared_ptr<graphics::container_support_set>& out) override { out = support; }
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = group; }
    using container_wnd::set_position;
    int get_position() override { return 2; }
    // Records the request and leaves the position as it was, so get_position keeps answering 2;
    // the redisplay rule therefore leaves {2, 1} here.
    void set_position(int position, int redraw) override { shown.push_back({position, redraw}); }
    void get_matrix(int& r, int& c) override
    {
        r = rows;
        c = columns;
    }
    // Stores the new size so that a later get_matrix answers it, and logs each call with its
    // notify flag.
    void set_matrix(int r, int c, int notify) override
    {
        rows = r;
        columns = c;
        matrices.push_back({r, c, notify});
    }

    std::shared_ptr<action_set> support = std::make_shared<action_set>();
    std::shared_ptr<graphics::container_controller> controller;
    std::shared_ptr<graphics::container_synchro_item> group;
    // Starts as a 1 by 1 matrix.
    int rows = 1, columns = 1;
    std::vector<std::pair<int, int>> shown;
    struct matrix_call
    {
        int rows, columns, notify;
    };
    std::vector<matrix_call> matrices;
};

// A window of class W that acts on `container` instead of the layout's.
template <typename W>
class on_container final : public W
{
public:
    using W::W;
    // A weak reference, so the window does not keep the container alive; once the container is
    // gone, this answers null.
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return container.lock(); }
    std::weak_ptr<graphics::container_wnd> container;
};

// A visible top-level host window at display scale `scale`.
inline std::shared_ptr<wnd> make_host(const std::shared_ptr<application>& app, double scale)
{
    // The window comes from the view2d test support, created visible with the display scale as the
    // last argument, then placed at the origin at 900 by 200.
    auto host = std::make_shared<view2d_testing::owner_wnd>(app);
    host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, scale);
    host->set_position(0, 0, 900, 200);
    return host;
}

// The rectangle of control `id` of `w`'s dialog in the dialog's client
// coordinates; empty without it.
inline platform::rect control_rect(const wnd& w, int id)
{
    // No dialog or no control with `id` gives an empty rectangle.
    auto* d = w.get_dialog();
    platform::window* c = d ? platform::window_from_handle(d->item(id)) : nullptr;
    if (!c)
        return {};
    const platform::rect screen = c->window_rect();
    const platform::point origin = d->client_to_screen({0, 0});
    // Subtracts the screen position of the client origin from each edge; for example, a control at
    // screen (110, 60)-(150, 80) with the client origin at (100, 50) gives (10, 10)-(50, 30).
    return {screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
}

// True when `picture` holds the same pixels as PNG resource `id`.
inline bool is_resource(const std::shared_ptr<bitmap>& picture, int id)
{
    // A missing picture, a resource that does not load, or either bitmap without an image counts
    // as different.
    const auto expected = load_bitmap_from_resource(id, "PNG");
    if (!picture || !expected || !picture->get_image() || !expected->get_image())
        return false;
    // Both images are converted to one premultiplied BGRA format, so images stored in different
    // formats still compare by their pixels.
    platform::bitmap a = picture->get_image()->converted(platform::pixel_format::bgra32_premultiplied);
    platform::bitmap b = expected->get_image()->converted(platform::pixel_format::bgra32_premultiplied);
    if (a.width() != b.width() || a.height() != b.height() || !a.lock() || !b.lock())
        return false;
    bool same = true;
    // Compares only width * 4 bytes of each row, so any padding past the pixels in a stride is
    // ignored; the loop stops at the first differing row.
    for (int y = 0; y < a.height() && same; ++y)
        same = std::memcmp(a.bits() + std::ptrdiff_t(y) * a.stride(), b.bits() + std::ptrdiff_t(y) * b.stride(),
                           std::size_t(a.width()) * 4) == 0;
    a.unlock();
    b.unlock();
    return same;
}

struct rgb
{
    // -1 in every channel marks a pixel that could not be read, so an out-of-range read never
    // equals a real colour.
    int r = -1, g = -1, b = -1;
    friend bool operator==(const rgb&, const rgb&) = default;
};

inline rgb pixel(platform::bitmap& b, int x, int y)
{
    rgb c;
    // Coordinates outside the bitmap, or a bitmap that will not lock, give the unread colour.
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height() || !b.lock())
        return c;
    // Three bytes a pixel for bgr24 and four for every other format; for example, x 2, y 1, stride
    // 40 and four bytes put the pixel at byte 48.
    const int bytes = b.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * bytes;
    // The bytes are stored blue, green, red, so they are read in reverse.
    c = {p[2], p[1], p[0]};
    b.unlock();
    return c;
}

// One line per item of `m`: id, text, enabled, checked (sub-menus
// indented).
inline void dump_menu(const std::shared_ptr<menu>& m, std::wstring& out, const std::wstring& indent = L"")
{
    // A null menu writes nothing.
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        // The enabled and checked values are joined with no space, so an enabled, unchecked item
        // ends in "10".
        out += indent + item->get_id() + L" '" + item->get_text() + L"' " + std::to_wstring(item->get_enabled()) +
               std::to_wstring(item->get_check()) + L"\n";
        // A sub-menu's items follow their parent item, indented two more spaces at each level.
        if (item->has_sub_menu())
            dump_menu(item->get_sub_menu(), out, indent + L"  ");
    }
}

} // namespace vemi::widget_testing
