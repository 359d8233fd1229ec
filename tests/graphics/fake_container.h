#pragma once

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "platform/dc.h"

#include <memory>
#include <vector>

// A container window for the responder tests: a client rectangle of a given
// size, and the presses and releases the responders report.
namespace vemi::graphics::testing {

class fake_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<cursor_manager> get_cursor_manager() const override { return cursors; }

    localisation_table table;
    std::shared_ptr<cursor_manager> cursors;
};

// The cursor platform that remembers the cursor made current.
class recording_cursor_platform final : public cursor_platform
{
public:
    void set_current(cursor_handle h) override { current = h; }
    void release(cursor_handle) override {}
    cursor_handle current = nullptr;
};

class fake_container final : public container_wnd
{
public:
    fake_container(std::shared_ptr<application> app, double width, double height)
        : container_wnd(std::move(app)), client_width(width), client_height(height)
    {
    }
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = 0, y = 0, w = client_width, h = client_height;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int view_index, double x, double y, int, int, int click) override
    {
        presses.push_back({double(view_index), x, y, double(click)});
    }
    int release_tool(int view_index) override
    {
        releases.push_back(view_index);
        return 1;
    }

    double client_width, client_height;
    std::vector<std::array<double, 4>> presses;
    std::vector<int> releases;
};

// A 10 x 10 container without drawing that ignores presses; tests derive
// from it to answer or record what they look at.
class quiet_container : public container_wnd
{
public:
    explicit quiet_container(std::shared_ptr<application> app) : container_wnd(std::move(app)) {}
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0, w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 1; }
};

} // namespace vemi::graphics::testing
