#pragma once

#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class menu;
class menu_item;

// The synchronization widget: a toggle button (the active container in its
// group or not) and a state box telling how it is synchronized, whose popup
// offers the SYNCHRO menu's commands under the same rules.  GUI thread only.
class oview_type_2D_widget_sync : public toolbar_widget
{
public:
    oview_type_2D_widget_sync(std::shared_ptr<application> app, std::wstring title);
    ~oview_type_2D_widget_sync() override;
    std::shared_ptr<toolbar_widget_wnd> create_window() override;
};

class oview_type_2D_widget_sync_wnd : public toolbar_widget_wnd
{
public:
    using toolbar_widget_wnd::toolbar_widget_wnd;
    ~oview_type_2D_widget_sync_wnd() override;

    // Part 1 the button, part 2 the state box.
    virtual void enable_part(int part, std::int32_t enabled) = 0;
    // Part 1 only: the button's checked look.
    virtual void check_part(int part, std::int32_t checked) = 0;
    // Part 2 only, when the text differs.
    virtual void set_part_text(int part, const std::wstring& text) = 0;
    // Shows the popup under the state box and runs the item picked.
    virtual void show_menu(const std::shared_ptr<menu>& model) = 0;

    // No group: both disabled, the box empty; not a member: the button
    // enabled and unchecked; a member: checked, the box enabled with the
    // state's text.
    void update_state() override;
    // The state box's text for the active container (empty when it is no
    // member).
    std::wstring state_text() const;
    // The toggle (the group does not follow the container), then the host.
    void on_button_clicked();
    // The popup, then the host.
    void on_box_clicked();
    // The popup's model for the active container as it is now.
    std::shared_ptr<menu> build_sync_widget_menu();

    static void update_sync_widget_menu_item(const std::shared_ptr<menu_item>& item,
                                             const std::shared_ptr<void>& context);
    static void execute_sync_widget_menu_item(const std::shared_ptr<menu_item>& item,
                                              const std::shared_ptr<void>& context);
};

// The window on its dialog (template 2129): button 2377, state box 2378.
class oview_type_2D_widget_sync_wnd_mfc : public oview_type_2D_widget_sync_wnd
{
public:
    static constexpr int template_id = 2129;
    static constexpr int button_id = 2377;
    static constexpr int box_id = 2378;

    using oview_type_2D_widget_sync_wnd::oview_type_2D_widget_sync_wnd;
    ~oview_type_2D_widget_sync_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    // The state box's right edge plus 5s.
    double get_preferred_width() override;
    void enable_part(int part, std::int32_t enabled) override;
    void check_part(int part, std::int32_t checked) override;
    void set_part_text(int part, const std::wstring& text) override;
    void show_menu(const std::shared_ptr<menu>& model) override;
    // The state box's text and the button's checked look (tests, hosts).
    std::wstring get_part_text() const;
    bool is_part_checked() const;

private:
    bool m_checked = false;
};

// The custom item's caption of the popup: empty outside modes 2 and 4.
std::wstring sync_widget_custom_caption(const std::wstring& custom, const std::wstring& reference, int mode,
                                        double offset);

} // namespace vemi
