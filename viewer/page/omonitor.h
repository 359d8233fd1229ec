#pragma once

#include "core/pages/monitor_config.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

// A monitor: a display (real mode) or a strip of the first display's work
// area (virtual mode), with the page type ids it shows, its display scale,
// its viewer label index and the frame window it opens once.  Rectangles are
// desktop pixels.  Held by a shared pointer; dropping the last reference
// destroys the frame window.  GUI thread only.
class omonitor final : public monitor, public std::enable_shared_from_this<omonitor>
{
public:
    omonitor(std::shared_ptr<application> app, std::wstring name);
    ~omonitor() override;

    // A new monitor with the same application, name, rectangles, flags,
    // scale, label index and pages; without window.
    std::shared_ptr<omonitor> clone() const;
    std::wstring get_name() const override { return m_name; }
    monitor_rect get_monitor_rect() const override { return m_monitor_rect; }
    monitor_rect get_work_rect() const override { return m_work_rect; }
    void set_monitor_rect(double x, double y, double width, double height);
    void set_work_rect(double x, double y, double width, double height);
    void set_label_index(int index) { m_label_index = index; }
    int get_label_index() const override { return m_label_index; }
    int get_page_count() const override { return int(m_pages.size()); }
    std::wstring get_page(int index) const override;
    // 0 (nothing changes) when the id is there already, else appends it: 1.
    int add_page(const std::wstring& id);
    // Removes the first page equal to the id: 1; 0 when there is none.
    int remove_page(const std::wstring& id);
    int has_page(const std::wstring& id) const override;
    // Removes every page; the label index becomes -1.
    void clear_pages();
    int is_active() const override { return m_active; }
    void set_active(int active) { m_active = active; }
    std::shared_ptr<monitor_wnd> get_window() override { return m_window; }
    int get_opengl_support() const { return m_opengl_support; }
    void set_opengl_support(int flag) { m_opengl_support = flag; }
    double get_scale() const override { return m_scale; }
    // Takes exactly 1.0, 1.25, ... 3.0 (answers 1); any other value answers
    // 0 and keeps the scale.
    int set_scale(double scale);
    static double get_base_font_size() { return 8.0; }
    double get_font_size() const override { return get_base_font_size() * m_scale; }

    // Opens the frame window once: a secondary frame (`secondary` not 0) is
    // placed on the work rectangle; the primary frame lives inside the main
    // view, and the main window moves to the work rectangle.  1 when the
    // monitor has a window afterwards and this call made it, else 0.
    int open_window(int secondary);

    const std::vector<std::wstring>& pages() const { return m_pages; }

    const std::shared_ptr<application>& get_application() const { return m_application; }

private:
    std::shared_ptr<application> m_application;
    std::wstring m_name;
    monitor_rect m_monitor_rect{0, 0, 128, 128};
    monitor_rect m_work_rect{0, 0, 128, 128};
    int m_active = 0;
    std::vector<std::wstring> m_pages;
    int m_label_index = -1;
    std::shared_ptr<monitor_wnd> m_window;
    int m_opengl_support = 0;
    double m_scale = 1.0;
};

// A new monitor with the values of a fresh one (rectangles 0, 0, 128, 128,
// inactive, no pages, label index -1, scale 1.0).
std::shared_ptr<omonitor> create_monitor(const std::shared_ptr<application>& app, const std::wstring& name);

} // namespace vemi
