#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class bitmap;

// "STUDIES": Close All (2050) closes every opened patient and then always
// broadcasts 3020; Previous Study (2380) and Next Study (2360) run the
// container actions "PREVIOUS_STUDY" and "NEXT_STUDY" of the current
// container's support set.  The factory keeps the six pictures, loaded once
// at the scale of the first window (off the scale list: those of 1.0).
// GUI thread only.
class oviewer_page_type_toolbar_widget_close : public toolbar_widget
{
public:
    static constexpr int template_id = 2155;
    static constexpr int close_all_id = 2050;
    static constexpr int previous_id = 2380;
    static constexpr int next_id = 2360;
    // The picture bases (normal, disabled): Close All, Next, Previous.
    static constexpr int close_all_images[2] = {1786, 1795};
    static constexpr int next_images[2] = {1804, 1813};
    static constexpr int previous_images[2] = {1822, 1831};
    // The event broadcast after every Close All.
    static constexpr int event_close_all_requested = 3020;

    oviewer_page_type_toolbar_widget_close(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_close() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;

    std::shared_ptr<bitmap> close_all_normal, close_all_disabled;
    std::shared_ptr<bitmap> next_normal, next_disabled;
    std::shared_ptr<bitmap> previous_normal, previous_disabled;
};

// The window: decides the enable states and runs the three commands; none
// of them calls the host callback.
class oviewer_page_type_toolbar_widget_close_wnd : public viewer_toolbar_widget_wnd
{
public:
    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_close_wnd() override;

    // Close All by the opened patients; Previous and Next by their actions'
    // is_enabled on the current container.  Without container, support set
    // or action the button keeps its state.
    void update_state() override;
    // Enables group 1 (Close All), 2 (Previous) or 3 (Next) when its state
    // differs; other groups nothing.
    virtual void enable_group(int group, std::int32_t enabled) = 0;

    void close_all();
    // Runs "PREVIOUS_STUDY" (next false) or "NEXT_STUDY" on the current
    // container; nothing at a missing link.
    void step_study(bool next);
};

// The window on its dialog (odial_viewer_toobar_close, template 2155).
class oviewer_page_type_toolbar_widget_close_wnd_mfc : public oviewer_page_type_toolbar_widget_close_wnd
{
public:
    using oviewer_page_type_toolbar_widget_close_wnd::oviewer_page_type_toolbar_widget_close_wnd;
    ~oviewer_page_type_toolbar_widget_close_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The theme, tooltips and the factory's pictures.
    void on_init() override;
    // 96s.
    double get_preferred_width() override;
    void enable_group(int group, std::int32_t enabled) override;
};

std::shared_ptr<toolbar_widget> create_studies_toolbar_widget(const std::shared_ptr<application>& app,
                                                              const std::wstring& caption, const std::wstring& name);

} // namespace vemi
