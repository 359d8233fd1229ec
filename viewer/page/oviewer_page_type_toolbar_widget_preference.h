#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include <memory>
#include <string>

namespace vemi {

class bitmap;

// "PREF", the smallest toolbar widget: one gear button (control 2379) that
// shows the user preference window.  The factory keeps the gear picture for
// all its windows, loaded at the scale of the first window (PNG 1759 + k;
// off the scale list 1759).  GUI thread only.
class oviewer_page_type_toolbar_widget_preference : public toolbar_widget
{
public:
    static constexpr int button_id = 2379;
    static constexpr int template_id = 2131;
    static constexpr int image_base = 1759;

    oviewer_page_type_toolbar_widget_preference(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_preference() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;

    // The gear picture shared by the windows (empty until loaded).
    std::shared_ptr<bitmap> image;
};

// The window: a click shows (and activates) the user preferences; the host
// callback is not called.
class oviewer_page_type_toolbar_widget_preference_wnd : public viewer_toolbar_widget_wnd
{
public:
    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_preference_wnd() override;

    void on_button_clicked();
};

// The window on its dialog (odial_viewer_toobar_preference, template 2131).
class oviewer_page_type_toolbar_widget_preference_wnd_mfc
    : public oviewer_page_type_toolbar_widget_preference_wnd
{
public:
    using oviewer_page_type_toolbar_widget_preference_wnd::oviewer_page_type_toolbar_widget_preference_wnd;
    ~oviewer_page_type_toolbar_widget_preference_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The theme, the tooltip and the factory's gear (loaded once).
    void on_init() override;
    // 44s.
    double get_preferred_width() override;
};

// The factory the viewer page type makes "PREF" with.
std::shared_ptr<toolbar_widget> create_preference_toolbar_widget(const std::shared_ptr<application>& app,
                                                                 const std::wstring& caption,
                                                                 const std::wstring& name);

} // namespace vemi
