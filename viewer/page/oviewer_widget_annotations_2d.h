#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/oviewer_widget_list.h"

#include <memory>
#include <string>

namespace vemi {

class menu;
class menu_item;
namespace graphics {
class annotation_type;
}

// The 2D annotations widget "2D_ANNOTATIONS" of the viewer toolbar: a select
// button, one button per annotation type of the support sets (those drawn
// by the user) and the actions button with the "Actions" menu.  GUI thread
// only.
class oviewer_page_type_toolbar_widget_2d_annotations : public toolbar_widget
{
public:
    oviewer_page_type_toolbar_widget_2d_annotations(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_2d_annotations() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;
};

// The logic of a 2D annotations window: a click arms the annotation tool of
// the current support set with the chosen type (or plain selection), and
// the pushed button follows the page type's current tool of that set.
class oviewer_page_type_toolbar_widget_2d_annotations_wnd : public oviewer_page_type_toolbar_widget_list_wnd
{
public:
    using type_ptr = std::shared_ptr<graphics::annotation_type>;
    static constexpr const wchar_t* annotation_tool_id = L"IMGTOOL_SELECT_ANNOTATION";

    using oviewer_page_type_toolbar_widget_list_wnd::oviewer_page_type_toolbar_widget_list_wnd;
    ~oviewer_page_type_toolbar_widget_2d_annotations_wnd() override;

    // Shows the current set's buttons (row 1 laid out again when they
    // changed), then shows the current tool.
    void update_state() override;
    // Pushes what the page type's current tool of the current set is: the
    // annotation tool with a type pushes that type's button, without a type
    // the select button; any other tool, or none, pushes nothing.
    void show_current_tool();

    // Pushes the button of `type`; for no type the select button when
    // `flag` is set, else none.
    virtual void set_pushed(int flag, const type_ptr& type);
    // A button for `type` of `set` (both given) or the select button (both
    // empty); nothing for a type off the toolbar or a pair that has one.
    virtual toolbar_button_list::record add_button(const set_ptr& set, const type_ptr& type);
    virtual void remove_button(const set_ptr& set, const type_ptr& type);

    // A click on a type button (`type`) or the select button (none); then
    // the buttons show the new current tool and the host callback runs.
    void choose_annotation_type(const type_ptr& type);
    // The click on control `id`: select, or a type still alive.
    void on_button_clicked(int id);

    // The "Actions" menu of the current support set's annotation actions
    // (their shortcuts from "PS_SHORTCUTS" / "ANNOTACTION"); empty without
    // application.
    std::shared_ptr<menu> build_actions_menu();
    // An item is enabled when exactly one image of the current container is
    // selected and the action is available in its image box.
    static void on_action_item_update(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);
    // Runs the action there under the same rule.
    static void on_action_item_command(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);

protected:
    void add_set_buttons(const set_ptr& set, int add) override;
    void add_special_button() override { add_button(nullptr, nullptr); }
};

// The factory of the row-1 widget table (application, localised caption, name).
std::shared_ptr<toolbar_widget> create_2d_annotations_toolbar_widget(const std::shared_ptr<application>& app,
                                                                     const std::wstring& caption, const std::wstring& name);

} // namespace vemi
