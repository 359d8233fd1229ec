#pragma once

#include "core/pages/monitor_config.h"
#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class omonitor_menu_wnd;
class omonitor_status_wnd;

// The frame window of a monitor: the menu bar along the top, the current
// page in the middle and the status strip (the page buttons and the page's
// two side windows) along the bottom.  The primary frame is a child of the
// main view and fills it; a secondary frame is a captioned top-level window
// on its monitor's work rectangle.  Sizes are pixels; the bar heights are
// given for scale 1.0 and grow with the monitor's scale.  GUI thread only.
class omonitor_wnd final : public wnd, public monitor_wnd
{
public:
    // The templates of the primary and the secondary frame.
    static constexpr int primary_template = 1105;
    static constexpr int secondary_template = 1106;
    // The caption of the frames.
    static constexpr const wchar_t* caption = L"VEMI 3.0";

    omonitor_wnd(std::shared_ptr<application> app, std::weak_ptr<monitor> owner);
    ~omonitor_wnd() override;

    // Makes the frame's dialog with the monitor's scale and font size: a
    // secondary frame on template 1106 without owner, the primary one on
    // template 1105 inside the main view (sized to it).  1 when made.
    int create_frame(int secondary, bool show);

    // page_window / page_host
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void destroy_window() override { wnd::destroy_window(); }
    std::shared_ptr<page_window> get_side_area() override;

    double get_scale() const override { return m_frame_scale; }
    int get_font_size() const override { return m_frame_font_size; }

    double get_status_height() const { return m_status_height * get_scale(); }
    double get_menu_height() const { return m_menu_height * get_scale(); }
    // Stores the flag when it changes and, with `relayout` not 0, lays out.
    void show_status(int shown, int relayout);
    int is_status_shown() const { return m_status_shown; }
    void show_menu(int shown, int relayout);
    int is_menu_shown() const { return m_menu_shown; }
    int are_bars_hidden() const { return m_bars_hidden; }
    std::shared_ptr<omonitor_status_wnd> get_status_wnd() const { return m_status; }
    std::shared_ptr<omonitor_menu_wnd> get_menu_wnd() const { return m_menu; }
    // Places the bars by their flags, then the current page.
    void layout();

    // monitor_wnd
    std::shared_ptr<page> find_page(const std::wstring& type_id) override;
    std::shared_ptr<page> show_page(const std::wstring& type_id, int argument) override;
    std::shared_ptr<page> get_current_page() override;
    void set_current_page(const std::shared_ptr<page>& p) override;
    std::shared_ptr<monitor> get_monitor() override { return m_monitor.lock(); }
    void refresh_page() override;
    void update_menu() override;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

private:
    std::shared_ptr<omonitor_status_wnd> m_status;
    std::shared_ptr<omonitor_menu_wnd> m_menu;
    double m_status_height = 35.0;
    double m_menu_height = 20.0;
    int m_status_shown = 1;
    int m_menu_shown = 1;
    int m_bars_hidden = 0;
    std::weak_ptr<monitor> m_monitor;
    double m_frame_scale = 1.0;
    int m_frame_font_size = 8;
};

} // namespace vemi
