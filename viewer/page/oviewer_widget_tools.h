#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/oviewer_widget_list.h"

#include <memory>
#include <string>

namespace vemi {

namespace graphics {
class container_tool;
}

// The tools widget "TOOLS" of the viewer toolbar: a pick button and one
// button per mouse tool of the support sets (those the toolbar offers, the
// annotation selection excepted).  GUI thread only.
class oviewer_page_type_toolbar_widget_tools : public toolbar_widget
{
public:
    oviewer_page_type_toolbar_widget_tools(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_tools() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;
};

// The logic of a tools window: a click makes the tool (none for pick) the
// page type's current tool of every support set, and the pushed button
// follows the page type's current tool of the current container's set.
class oviewer_page_type_toolbar_widget_tools_wnd : public oviewer_page_type_toolbar_widget_list_wnd
{
public:
    using tool_ptr = std::shared_ptr<graphics::container_tool>;
    // The tool that has no button here (the 2D annotations widget drives it).
    static constexpr const wchar_t* annotation_tool_id = L"IMGTOOL_SELECT_ANNOTATION";

    using oviewer_page_type_toolbar_widget_list_wnd::oviewer_page_type_toolbar_widget_list_wnd;
    ~oviewer_page_type_toolbar_widget_tools_wnd() override;

    // Shows the current set's buttons (row 1 laid out again when they
    // changed), then pushes the page type's current
    // tool of that set (the pick button for none, or with no set).
    void update_state() override;

    // Pushes the button of `tool`, the pick button for none.
    virtual void set_pushed(const tool_ptr& tool);
    // A button for `tool` of `set` (both given), or the pick button (both
    // empty); nothing for a tool off the toolbar, the annotation tool or a
    // pair that has one.  The record made, or null.
    virtual toolbar_button_list::record add_button(const set_ptr& set, const tool_ptr& tool);
    virtual void remove_button(const set_ptr& set, const tool_ptr& tool);

    // A click: the page type's current tool becomes `tool` (none: pick) and
    // its button is pushed; then the host callback.
    void choose_tool(const tool_ptr& tool);
    // The click on control `id`: pick, or a tool still alive.
    void on_button_clicked(int id);

protected:
    void add_set_buttons(const set_ptr& set, int add) override;
    void add_special_button() override { add_button(nullptr, nullptr); }
};

// The factory of the row-1 widget table (application, localised caption, name).
std::shared_ptr<toolbar_widget> create_tools_toolbar_widget(const std::shared_ptr<application>& app,
                                                            const std::wstring& caption, const std::wstring& name);

} // namespace vemi
