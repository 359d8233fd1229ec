#pragma once

#include "core/pages/monitor_config.h"

#include <functional>
#include <memory>
#include <vector>

namespace vemi {

class omonitor;
namespace xml {
class pdoc;
}

// One display as the desktop reports it: the whole display and its work
// area (without panels), in desktop pixels.
struct display_area
{
    monitor_rect full;
    monitor_rect work;
};

// Answers the displays in the order the desktop reports them.
using display_source = std::function<std::vector<display_area>()>;

// The displays of the desktop through the platform layer.
std::vector<display_area> desktop_displays();

// The monitor configuration: the real monitors (one a display) and the
// virtual ones (strips of the first display's work area), the mode choosing
// the list in force, the page types each active monitor shows, the viewer
// label indexes and the current monitor.  Nothing is written back to the
// settings.  GUI thread only.
class omonitor_config final : public monitor_config
{
public:
    using monitor_list = std::vector<std::shared_ptr<omonitor>>;

    // `displays` empty: the desktop's displays.
    omonitor_config(std::shared_ptr<application> app, display_source displays = {});
    ~omonitor_config() override;

    // The virtual mode flag (0 real, 1 virtual); the virtual count goes to
    // `count` when given.
    int get_mode(int* count = nullptr) const;
    const monitor_list& get_real_monitors() const { return m_real; }
    const monitor_list& get_virtual_monitors() const { return m_virtual; }
    // The list in force.
    const monitor_list& get_monitor_list() const { return m_virtual_mode ? m_virtual : m_real; }
    std::vector<std::shared_ptr<monitor>> get_monitors() override;
    // Virtual (non-zero) with a count of 1 to 10: stored, refreshed, 1; any
    // other count: 0, nothing changes.  Real: the mode changes only, 1.
    int set_mode(int virtual_mode, int count);
    // Rebuilds both lists from the displays, keeping the settings of the
    // monitors at the same positions, then assigns the pages.
    void refresh();
    // Settles the pages of the active monitors and the label indexes.
    void assign_pages();
    void assign_page_types() override { assign_pages(); }
    // Reads the "Monitors" section of the settings document (the caller
    // keeps it), then refreshes.
    void load(const std::shared_ptr<xml::pdoc>& settings);
    std::shared_ptr<monitor> get_current_monitor() override { return m_current.lock(); }
    void set_current_monitor(const std::shared_ptr<monitor>& m) override { m_current = m; }

    // The most virtual monitors a configuration takes.
    static constexpr int max_virtual_count = 10;

private:
    void assign_list(monitor_list& list);

    std::shared_ptr<application> m_application;
    display_source m_displays;
    int m_virtual_mode = 0;
    int m_virtual_count = 1;
    monitor_list m_real;
    monitor_list m_virtual;
    std::weak_ptr<monitor> m_current;
};

// A new configuration in real mode, virtual count 1, empty lists.
std::shared_ptr<omonitor_config> create_monitor_config(const std::shared_ptr<application>& app,
                                                       display_source displays = {});

} // namespace vemi
