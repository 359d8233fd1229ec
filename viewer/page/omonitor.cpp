/*
 * A monitor holds its rectangles, active flag, scale, label index and page ids, and owns at most
 * one frame window. open_window creates that frame, and the destructor destroys it. clone copies
 * every setting but leaves the copy without a window.
 */
#include "viewer/page/omonitor.h"

#include "core/application.h"
#include "platform/window.h"
#include "viewer/page/omonitor_wnd.h"

#include <algorithm>

namespace vemi {

omonitor::omonitor(std::shared_ptr<application> app, std::wstring name)
    : m_application(std::move(app)), m_name(std::move(name))
{
}

omonitor::~omonitor()
{
    if (m_window)
        m_window->destroy_window();
}

std::shared_ptr<omonitor> omonitor::clone() const
{
    // The copy gets no window, so it can open its own.
    auto copy = std::make_shared<omonitor>(m_application, m_name);
    copy->m_monitor_rect = m_monitor_rect;
    copy->m_work_rect = m_work_rect;
    copy->m_active = m_active;
    copy->m_label_index = m_label_index;
    copy->m_opengl_support = m_opengl_support;
    copy->m_scale = m_scale;
    copy->m_pages = m_pages;
    return copy;
}

void omonitor::set_monitor_rect(double x, double y, double width, double height)
{
    m_monitor_rect = {x, y, width, height};
}

void omonitor::set_work_rect(double x, double y, double width, double height)
{
    m_work_rect = {x, y, width, height};
}

std::wstring omonitor::get_page(int index) const
{
    // An index out of range gives an empty string.
    if (index < 0 || index >= int(m_pages.size()))
        return {};
    return m_pages[std::size_t(index)];
}

int omonitor::add_page(const std::wstring& id)
{
    // Duplicate page ids are refused with 0.
    if (has_page(id))
        return 0;
    m_pages.push_back(id);
    return 1;
}

int omonitor::remove_page(const std::wstring& id)
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), id);
    if (found == m_pages.end())
        return 0;
    m_pages.erase(found);
    return 1;
}

int omonitor::has_page(const std::wstring& id) const
{
    return std::find(m_pages.begin(), m_pages.end(), id) != m_pages.end() ? 1 : 0;
}

void omonitor::clear_pages()
{
    m_pages.clear();
    // Clearing the pages also resets the label index to -1.
    m_label_index = -1;
}

int omonitor::set_scale(double scale)
{
    // Only 1.0 to 3.0 in steps of 0.25 is accepted, compared exactly: 1.25 is accepted, 1.3 is
    // refused and the scale stays unchanged.
    for (int step = 0; step <= 8; ++step) {
        if (scale == 1.0 + 0.25 * step) {
            m_scale = scale;
            return 1;
        }
    }
    return 0;
}

int omonitor::open_window(int secondary)
{
    // A monitor opens one frame at most; a second call answers 0.
    if (m_window)
        return 0;
    // weak_from_this needs the monitor to be owned by a shared_ptr; the frame refers back to it
    // weakly.
    auto frame = std::make_shared<omonitor_wnd>(m_application, weak_from_this());
    m_window = frame;
    // The frame is stored before creation and dropped again when creation fails.
    if (frame->create_frame(secondary, true) == 0) {
        m_window.reset();
        return 0;
    }
    const monitor_rect& r = m_work_rect;
    // A secondary frame takes the work rectangle. For the primary, the application's main window
    // is moved there instead, with each value truncated.
    if (secondary) {
        frame->set_position(r.x, r.y, r.width, r.height);
    } else if (m_application) {
        if (platform::window* main = platform::window_from_handle(m_application->get_main_wnd()))
            main->set_position(int(r.x), int(r.y), int(r.width), int(r.height), platform::swp_no_zorder);
    }
    return 1;
}

std::shared_ptr<omonitor> create_monitor(const std::shared_ptr<application>& app, const std::wstring& name)
{
    return std::make_shared<omonitor>(app, name);
}

} // namespace vemi
