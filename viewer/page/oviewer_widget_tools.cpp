/*
 * Provides the factory and the logic of the tools widget. The factory makes the MFC window. That
 * window, built on the list window, turns each support set's tools into buttons through add_button
 * and pushes the current tool's button in update_state. On a click it asks the page type to make
 * the chosen tool, or none for pick, the mouse tool.
 */
#include "viewer/page/oviewer_widget_tools.h"

#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/oviewer_widget_tools_mfc.h"

namespace vemi {

oviewer_page_type_toolbar_widget_tools::oviewer_page_type_toolbar_widget_tools(std::shared_ptr<application> app,
                                                                               std::wstring caption)
    : toolbar_widget(std::move(app), L"TOOLS", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_tools::~oviewer_page_type_toolbar_widget_tools() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_tools::create_window()
{
    return std::make_shared<oviewer_page_type_toolbar_widget_tools_wnd_mfc>(shared_from_this());
}

oviewer_page_type_toolbar_widget_tools_wnd::~oviewer_page_type_toolbar_widget_tools_wnd() = default;

void oviewer_page_type_toolbar_widget_tools_wnd::update_state()
{
    // Syncs first, so the pushed button is looked up among the current set's buttons.
    sync_and_relayout();
    const auto set = get_current_support_set();
    if (!set) {
        // With no set, the pick button is pushed.
        set_pushed(nullptr);
        return;
    }
    const auto type = find_page_type();
    set_pushed(type ? type->get_current_tool(set, nullptr) : nullptr);
}

void oviewer_page_type_toolbar_widget_tools_wnd::set_pushed(const tool_ptr& tool)
{
    // Records are matched by raw pointer, so a null tool selects the pick record, which was added
    // with a null tool.
    m_buttons.set_pushed(1, tool.get());
}

toolbar_button_list::record oviewer_page_type_toolbar_widget_tools_wnd::add_button(const set_ptr& set,
                                                                                  const tool_ptr& tool)
{
    // A null tool, the pick button, always gets a record. A tool gets none when it is off the
    // menu, is the annotation selection tool, or already has a record for this set.
    if (tool && (!tool->is_in_menu() || tool->get_id() == annotation_tool_id || m_buttons.contains(set, tool)))
        return nullptr;
    return m_buttons.append(set, tool);
}

void oviewer_page_type_toolbar_widget_tools_wnd::remove_button(const set_ptr& set, const tool_ptr& tool)
{
    m_buttons.remove(set, tool);
}

void oviewer_page_type_toolbar_widget_tools_wnd::add_set_buttons(const set_ptr& set, int add)
{
    // set must be non-null; the list window calls this only with non-null sets.
    for (const auto& tool : set->get_tools()) {
        if (!tool)
            continue;
        if (add)
            add_button(set, tool);
        else
            remove_button(set, tool);
    }
}

void oviewer_page_type_toolbar_widget_tools_wnd::choose_tool(const tool_ptr& tool)
{
    if (const auto type = find_page_type()) {
        type->set_mouse_tool(get_current_support_set(), tool, nullptr);
        set_pushed(tool);
    }
    // The host callback runs even when no page type was found.
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_tools_wnd::on_button_clicked(int id)
{
    const auto r = m_buttons.find_by_control(id);
    if (!r)
        return;
    // The special record stands for pick, which means no tool.
    if (r->special) {
        choose_tool(nullptr);
        return;
    }
    // The subject is held weakly, so a click on an expired tool is ignored. The static cast relies
    // on this list holding only tools as subjects.
    if (const auto tool = std::static_pointer_cast<graphics::container_tool>(r->subject.lock()))
        choose_tool(tool);
}

std::shared_ptr<toolbar_widget> create_tools_toolbar_widget(const std::shared_ptr<application>& app,
                                                            const std::wstring& caption, const std::wstring&)
{
    return std::make_shared<oviewer_page_type_toolbar_widget_tools>(app, caption);
}

} // namespace vemi
