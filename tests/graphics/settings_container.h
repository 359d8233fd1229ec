/*
 * Test doubles for code that pushes display settings and a current tool into containers.
 * tool_record_set answers only current-tool lookups, from a map a test fills. settings_container
 * hands out whatever support set a test stored and logs every setting call as one text line.
 * named_tool is a tool known only by its id, and container_view returns the containers a test puts
 * in its list. A test sets up support and records, runs the code under test, then compares calls
 * and tool with what it expects.
 */
#pragma once

#include "fake_container.h"

#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/view_wnd.h"

#include <map>
#include <string>
#include <vector>

// A container that records the display settings and tools a view layout
// hands to it, a support set with named current-tool records, and a view
// that only lists containers.
namespace vemi::graphics::testing {

// Every lookup other than get_current_tool gives an empty list or a null pointer, so only the
// records map shapes what callers see.
class tool_record_set final : public container_support_set
{
public:
    std::list<std::shared_ptr<container_tool>> get_tools() const override { return {}; }
    std::list<std::shared_ptr<container_action>> get_actions() const override { return {}; }
    std::list<std::shared_ptr<annotation_action>> get_annotation_actions() const override { return {}; }
    std::shared_ptr<container_tool> find_tool(const std::wstring&) const override { return nullptr; }
    std::shared_ptr<container_action> find_action(const std::wstring&) const override { return nullptr; }
    std::shared_ptr<annotation_action> find_annotation_action(const std::wstring&) const override { return nullptr; }
    // A name found in records sets out to its value and returns 1; an unknown name sets out to
    // null and returns 0. A name mapped to a null pointer still returns 1.
    int get_current_tool(const std::wstring& name, std::shared_ptr<container_tool>& out) const override
    {
        const auto it = records.find(name);
        out = it == records.end() ? nullptr : it->second;
        return it == records.end() ? 0 : 1;
    }
    std::map<std::wstring, std::shared_ptr<container_tool>> records;
};

class settings_container final : public quiet_container
{
public:
    explicit settings_container(std::shared_ptr<application> app) : quiet_container(std::move(app)) {}
    // Gives out the stored support pointer as it is, which is null until a test assigns support.
    void get_support_set(std::shared_ptr<container_support_set>& out) override { out = support; }
    // Each call as "<what> <value> <redraw or notify>", in order.
    void set_show_dicom_info(int show, int redraw) override { record(L"info", show, redraw); }
    void set_show_annotations(int show, int redraw) override { record(L"annotations", show, redraw); }
    void set_show_rulers(int show, int redraw) override { record(L"rulers", show, redraw); }
    void set_show_overlays(int show, int redraw) override { record(L"overlays", show, redraw); }
    // Keeps the tool itself and logs only whether it is null: a tool with notify 1 logs "tool 1
    // 1", a null tool with notify 0 logs "tool 0 0".
    void set_current_tool(const std::shared_ptr<container_tool>& t, int notify) override
    {
        tool = t;
        record(L"tool", t ? 1 : 0, notify);
    }

    // Builds one log line from its three arguments; for example set_show_rulers(1, 0) appends
    // "rulers 1 0".
    void record(const wchar_t* what, int value, int flag)
    {
        calls.push_back(std::wstring(what) + L" " + std::to_wstring(value) + L" " + std::to_wstring(flag));
    }
    std::shared_ptr<container_support_set> support;
    std::shared_ptr<container_tool> tool;
    // Grows with every setting call and is never cleared here, so a test sees every call since
    // construction.
    std::vector<std::wstring> calls;
};

// The id doubles as the title; the defaults are no modifiers, key -1 and no mouse buttons.
class named_tool final : public container_tool
{
public:
    explicit named_tool(std::wstring id) : id(std::move(id)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 0; }
    std::wstring id;
};

// A view that shows nothing but lists its containers.
class container_view final : public view_wnd
{
public:
    explicit container_view(std::shared_ptr<application> app) : view_wnd(std::move(app)) {}
    // Leaves out empty, so callers get no view type from this view.
    void get_view_type(std::shared_ptr<view_type>& out, int) override { out.reset(); }
    // Appends after whatever out already holds rather than replacing it.
    void get_containers(container_list& out) override { out.insert(out.end(), containers.begin(), containers.end()); }
    void activate() override {}
    void notify_shown(int) override {}
    void release_content() override {}
    int has_content() override { return 0; }
    void get_content(content_list&) override {}
    void set_content(content_list&) override {}
    void clear_content() override {}
    void set_current(int) override {}
    container_list containers;
};

} // namespace vemi::graphics::testing
