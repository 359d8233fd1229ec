#pragma once

// A world for the viewer toolbar's page-type widgets: an application with an
// event bus, a graphic manager holding a "2D" support set (its tools,
// annotation types and actions as the start-up registers them), the viewer
// page type, a page and a container the widgets take as current.

#include "core/runtime/event_bus.h"
#include "graphics/annotation_type.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/ographic_manager.h"
#include "viewer_page_menu_fakes.h"
#include "../widget_host_calls.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi::widget_testing {

using namespace page_menu_testing;

class widget_app : public menu_app
{
public:
    int add_listener(int id, void* data, event_listener callback) override
    {
        return bus.add_listener(id, data, callback);
    }
    void remove_listener(int id, void* data) override { bus.remove_listener(id, data); }
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        return bus.broadcast(shared_from_this(), id, a, b);
    }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }

    core::event_bus bus;
    std::shared_ptr<ographic_manager> manager;
};

// A support set with the "2D" set's tools (the slider off the toolbar) and
// annotation kinds (five made only by actions), and seven actions.
inline std::shared_ptr<graphics::ocontainer_support_set> make_2d_set(const std::shared_ptr<application>& app,
                                                           const std::wstring& name = L"2D")
{
    auto set = graphics::ocontainer_support_set::create(app, name, 0);
    for (const wchar_t* id : {L"IMGTOOL_SELECT_ANNOTATION", L"IMGTOOL_WINDOW_LEVEL", L"IMGTOOL_PAN",
                              L"IMGTOOL_ROTATE", L"IMGTOOL_ZOOM", L"IMGTOOL_SCOPE", L"IMGTOOL_FRAME",
                              L"IMGTOOL_SLIDER"}) {
        auto tool = std::make_shared<graphics::ocontainer_tool>(app, id, std::wstring(id).substr(8));
        tool->in_menu = std::wstring(id) == L"IMGTOOL_SLIDER" ? 0 : 1;
        set->register_tool(tool, 1);
    }
    const std::pair<const wchar_t*, int> kinds[] = {
        {L"MEASURE", 1}, {L"ANGLE", 1},    {L"ORTHOGONAL", 0},   {L"LINE", 1},         {L"POLYLINE", 1},
        {L"PARALLEL", 0}, {L"RECTANGLE", 1}, {L"POLYGON", 1},   {L"LENGTH_MARKER", 0}, {L"ELLIPSE", 1},
        {L"ARROW", 1},   {L"ANGLE_MARKER", 0}, {L"TEXT", 1},     {L"RATIO_MARKER", 0}};
    for (const auto& [id, flag] : kinds)
        set->register_annotation_type(
            std::make_shared<graphics::annotation_type>(app, 1, id, std::wstring(id) + L" title", L"1.0.0", flag), 1);
    for (const wchar_t* id : {L"PARALLEL", L"MEASURE", L"ANGLE", L"RATIO", L"SINGLE_ORTHOGONAL", L"DOUBLE_ORTHOGONAL",
                              L"SEGMENT_CALIBRATION"})
        set->register_annotation_action(std::make_shared<fake_annotation_action>(id, std::wstring(id) + L" title"),
                                        1);
    return set;
}

// A container of a real support set.
class set_container : public fake_container
{
public:
    using fake_container::fake_container;
    void get_support_set(std::shared_ptr<graphics::container_support_set>& out) override { out = real_set; }
    std::shared_ptr<graphics::container_support_set> real_set;
};

struct widget_world
{
    std::shared_ptr<widget_app> app = std::make_shared<widget_app>();
    std::shared_ptr<graphics::ocontainer_support_set> set;
    std::shared_ptr<oviewer_page_type> type;
    std::shared_ptr<fake_page> page;
    std::shared_ptr<set_container> container;

    widget_world()
    {
        app->page_types = std::make_shared<page_type_manager>(app, L"PAGE TYPES", 0, 0);
        app->user_set = db::preference_set_base<wchar_t>::create();
        app->manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
        set = make_2d_set(app);
        app->manager->register_container_support_set(set, 1);
        create_oviewer_page_type(type, app, L"VIEWER", L"Viewer", 0, 1);
        app->page_types->set(type, 1);
        page = std::make_shared<fake_page>(app, type, nullptr);
        container = std::make_shared<set_container>(app);
        container->real_set = set;
        host_calls = 0;
    }
    ~widget_world()
    {
        if (type)
            type->release_registrations();
        app->page_types.reset();
        app->manager.reset();
    }

    std::shared_ptr<graphics::container_tool> tool(const std::wstring& id) const { return set->find_tool(id); }
    std::shared_ptr<graphics::annotation_type> kind(const std::wstring& id) const
    {
        return set->find_annotation_type(id);
    }
};

// A widget window of class W whose current container is the one the test
// gives (none at first).
template <typename W>
class with_container : public W
{
public:
    using W::W;
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return current.lock(); }
    std::weak_ptr<graphics::container_wnd> current;
};

} // namespace vemi::widget_testing
