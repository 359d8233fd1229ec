#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class bitmap;
class menu;
class menu_item;
class opened_patient;
class opened_study;

// The hanging-protocol widget "HP" of the viewer toolbar: one button that
// opens the menu of the active protocols matching the patient of the
// current container, and the layouts of the protocol applied now.  The
// factory owns the button's two images, loaded once.  GUI thread only.
class oviewer_page_type_toolbar_widget_protocols : public toolbar_widget
{
public:
    // The first PNG resources (normal, disabled) at scale 1.0.
    static constexpr std::array<int, 2> image_bases = {1768, 1777};

    oviewer_page_type_toolbar_widget_protocols(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_protocols() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;
    // Loads both images for `scale` when the normal one is still empty.
    void load_images(double scale);

    std::array<std::shared_ptr<bitmap>, 2> images;
};

// The logic of a hanging-protocol window.
class oviewer_page_type_toolbar_widget_protocols_wnd : public viewer_toolbar_widget_wnd
{
public:
    static constexpr const wchar_t* user_prefix = L"VIEW|HANGING_PROTOCOL|USER";
    static constexpr const wchar_t* site_prefix = L"VIEW|HANGING_PROTOCOL|SITE";
    static constexpr const wchar_t* layouts_prefix = L"VIEW|HANGING_PROTOCOL|LAYOUTS";

    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_protocols_wnd() override;

    // The button is enabled while the current container shows a patient.
    void update_state() override;

    // Group 1 (the button) enabled or not, by the host.
    virtual void enable_group(int group, std::int32_t enabled) = 0;

    // The opened study and patient of the current container's current
    // image; false at the first missing link.
    bool find_current_patient(std::shared_ptr<opened_study>& study, std::shared_ptr<opened_patient>& patient) const;
    // The menu of the matching active protocols under their headings, with
    // the applied protocol's layouts when it is listed.
    std::shared_ptr<menu> build_protocol_menu();
    // A chosen item: the protocol (matched again now) or a layout of the
    // applied protocol goes to the viewer page type for the current study.
    static void apply_protocol_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);
};

// The factory of the row-1 widget table (application, localised caption, name).
std::shared_ptr<toolbar_widget> create_protocols_toolbar_widget(const std::shared_ptr<application>& app,
                                                                const std::wstring& caption, const std::wstring& name);

} // namespace vemi
