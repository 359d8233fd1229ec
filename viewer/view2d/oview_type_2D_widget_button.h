#pragma once

#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

namespace graphics {
class container_action;
class container_wnd;
} // namespace graphics

// The nine button widgets of the 2D view (flip, rotate, scale, key image,
// reset, re-order, print, snapshot and export): one or two icon push
// buttons acting on the page's active container.  One widget class serves
// the family; a member is a row of the table below.  GUI thread only.
struct widget_button_member
{
    enum class rule
    {
        first_action,  // each button by its own action; two buttons both by the first
        reorder,       // the controller's can_reorder
        either_export, // "TEMPLATE_EXPORT" or "CUSTOM_EXPORT"
    };
    enum class place
    {
        pair,   // (7s, 5s) and (32s, 5s), 24s square
        rotate, // second button on the left at (7s, 5s), first at trunc(trunc(7s) + 25s)
        wide,   // one button 34s x 24s
        single, // one button 24s square
    };
    struct button
    {
        int control;
        const wchar_t* action; // null: the re-order or export click
        const char* tooltip_key;
        int normal_icon;   // for k = 0; the set runs on by k
        int disabled_icon;
    };

    const wchar_t* id;
    const char* title_key;
    int template_id;
    int width; // at scale 1.0
    rule enable_rule;
    place layout;
    bool listens_to_loading; // refreshed on application event 2705
    int button_count;
    button buttons[2];
};

// The members, in the view type's order of creation among themselves.
const widget_button_member* find_widget_button_member(const std::wstring& id);
// The normal icon of a button at scale index k (export skips 8105).
int widget_button_normal_icon(const widget_button_member::button& b, int k);

class oview_type_2D_widget_button : public toolbar_widget
{
public:
    oview_type_2D_widget_button(std::shared_ptr<application> app, const widget_button_member& member,
                                std::wstring title);
    ~oview_type_2D_widget_button() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;
    const widget_button_member& member() const { return m_member; }

private:
    const widget_button_member& m_member;
};

// The window of a button widget: enables its buttons by the active
// container's actions and runs them on click.
class oview_type_2D_widget_button_wnd : public toolbar_widget_wnd
{
public:
    oview_type_2D_widget_button_wnd(const std::shared_ptr<toolbar_widget>& widget, const widget_button_member& member);
    ~oview_type_2D_widget_button_wnd() override;

    // Enables or disables button `part` (1 the first; any other part the
    // second of two), only when its state differs.
    virtual void enable_part(int part, std::int32_t enabled) = 0;

    void update_state() override;
    // The active container's support set holds action `id` and it can run.
    bool is_container_action_enabled(const std::wstring& id) const;
    // Runs action `id` on the active container; false when a link is
    // missing or the action says it did not run.
    bool run_container_action(const std::wstring& id) const;
    // A click on control `control`: its action (or the re-order), then the
    // host callback, which runs whether or not anything ran.
    virtual void on_button_clicked(int control);

    const widget_button_member& member() const { return m_member; }

protected:
    // The active container (out) and its support set's action `id`.
    std::shared_ptr<graphics::container_action> find_container_action(
        const std::wstring& id, std::shared_ptr<graphics::container_wnd>& container) const;

    const widget_button_member& m_member;
};

// The window on its dialog (the member's template).
class oview_type_2D_widget_button_wnd_mfc : public oview_type_2D_widget_button_wnd
{
public:
    using oview_type_2D_widget_button_wnd::oview_type_2D_widget_button_wnd;
    ~oview_type_2D_widget_button_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The listener of 2705 (members that listen), the theme, the icons.
    void on_init() override;
    void on_destroy() override;
    // The member's width times the display scale.
    double get_preferred_width() override;
    void enable_part(int part, std::int32_t enabled) override;

    // Event 2705 refreshes the window; answers 0 so the broadcast goes on.
    static int update_on_image_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a,
                                     std::intptr_t b);

private:
    // The listener's data: this window as its logic class.
    void* listener_data();
    bool m_listening = false;
};

} // namespace vemi
