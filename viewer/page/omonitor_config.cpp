/*
 * Builds and keeps the monitor configuration as two lists of omonitor objects: one monitor for
 * each display the display source reports, and equal strips of the first display's work area. The
 * mode chooses which list get_monitors answers. refresh rebuilds both lists from the displays and
 * copies each old monitor's settings onto the new monitor at the same position. assign_pages then
 * settles which active monitor shows which page type and gives each viewer a distinct label index.
 * load first fills the lists from a settings document, so refresh carries those settings onto the
 * current displays.
 */
#include "viewer/page/omonitor_config.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/pages/page.h"
#include "db/xml/xml_pdoc.h"
#include "platform/screens.h"
#include "viewer/page/omonitor.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace vemi {

namespace {

// Monitors are named by their position, "0", "1" and so on.
std::wstring decimal(int n)
{
    return std::to_wstring(n);
}

// Turns edges into origin and size: left 100 and right 1380 give x 100 and width 1280.
monitor_rect to_monitor_rect(const platform::rect& r)
{
    return {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

// The scale of a stored "Font Factor" in percent: 125 to 300 in steps of
// 25 give 1.25 to 3.0; anything else leaves 1.0.
double scale_of_font_factor(int percent)
{
    if (percent >= 125 && percent <= 300 && percent % 25 == 0)
        return percent / 100.0;
    return 1.0;
}

// Copies what the settings decide from `from` to `to`.
void copy_settings(const omonitor& from, omonitor& to)
{
    // The active flag is copied too, so a fresh virtual strip (made active) takes the old strip's
    // flag, and a fresh real monitor (made inactive) stays inactive only when it has no
    // predecessor.
    to.set_active(from.is_active());
    to.set_opengl_support(from.get_opengl_support());
    to.set_scale(from.get_scale());
    // add_page skips ids already present, so the copy cannot duplicate pages; the label index
    // follows the pages.
    for (const std::wstring& id : from.pages())
        to.add_page(id);
    to.set_label_index(from.get_label_index());
}

// Takes over the settings position by position; the configuration's list
// becomes the new list.
void settle(omonitor_config::monitor_list& list, omonitor_config::monitor_list&& fresh)
{
    // With 3 old monitors and 2 fresh ones, the third one's settings are dropped; with 2 old and 3
    // fresh, the third fresh monitor keeps its defaults.
    const std::size_t shared = std::min(list.size(), fresh.size());
    for (std::size_t i = 0; i < shared; ++i)
        copy_settings(*list[i], *fresh[i]);
    list = std::move(fresh);
}

} // namespace

std::vector<display_area> desktop_displays()
{
    std::vector<display_area> out;
    for (const platform::screens::monitor& m : platform::screens::monitors())
        out.push_back({to_monitor_rect(m.full), to_monitor_rect(m.work)});
    return out;
}

omonitor_config::omonitor_config(std::shared_ptr<application> app, display_source displays)
    : m_application(std::move(app)), m_displays(std::move(displays))
{
    // An empty std::function would throw when called in refresh, so the desktop is the fallback
    // source.
    if (!m_displays)
        m_displays = &desktop_displays;
}

omonitor_config::~omonitor_config() = default;

int omonitor_config::get_mode(int* count) const
{
    // `count` may be null when only the flag is wanted.
    if (count)
        *count = m_virtual_count;
    return m_virtual_mode;
}

std::vector<std::shared_ptr<monitor>> omonitor_config::get_monitors()
{
    const monitor_list& list = get_monitor_list();
    // Copies the list in force, turning each omonitor pointer into a monitor pointer.
    return {list.begin(), list.end()};
}

int omonitor_config::set_mode(int virtual_mode, int count)
{
    // Switching to real mode neither checks `count` nor refreshes, so the virtual count stays as
    // it was.
    if (virtual_mode == 0) {
        m_virtual_mode = 0;
        return 1;
    }
    if (count < 1 || count > max_virtual_count)
        return 0;
    m_virtual_count = count;
    m_virtual_mode = 1;
    refresh();
    return 1;
}

void omonitor_config::refresh()
{
    monitor_list real;
    int number = 0;
    for (const display_area& d : m_displays()) {
        // Real monitors start inactive; settle restores the flag of a monitor that existed at the
        // same position before.
        auto m = create_monitor(m_application, decimal(number++));
        m->set_active(0);
        m->set_monitor_rect(d.full.x, d.full.y, d.full.width, d.full.height);
        m->set_work_rect(d.work.x, d.work.y, d.work.width, d.work.height);
        real.push_back(std::move(m));
    }
    monitor_list strips;
    if (!real.empty()) {
        const monitor_rect work = real.front()->get_work_rect();
        // Clamped because m_virtual_count can come from load; the strips run along the longer side
        // of the work area.
        const int n = std::clamp(m_virtual_count, 1, max_virtual_count);
        const bool side_by_side = work.width >= work.height;
        const double length = side_by_side ? work.width : work.height;
        // Every strip is at least one pixel long, also on a tiny work area.
        const double step = std::max(1.0, std::floor(length / n));
        for (int i = 0; i < n; ++i) {
            const double offset = i * step;
            // The last strip takes the rounding remainder: a width of 1000 split in 3 gives step
            // 333 and strips of 333, 333 and 334 at offsets 0, 333 and 666.
            const double size = i == n - 1 ? std::max(1.0, length - (n - 1) * step) : step;
            auto m = create_monitor(m_application, decimal(i));
            // Each strip's monitor rectangle is the whole work area; only its work rectangle is
            // the strip.
            m->set_monitor_rect(work.x, work.y, work.width, work.height);
            if (side_by_side)
                m->set_work_rect(work.x + offset, work.y, size, work.height);
            else
                m->set_work_rect(work.x, work.y + offset, work.width, size);
            m->set_active(1);
            strips.push_back(std::move(m));
        }
    }
    // Without displays the strip list ends up empty, and assign_pages then skips it.
    settle(m_real, std::move(real));
    settle(m_virtual, std::move(strips));
    assign_pages();
}

void omonitor_config::assign_pages()
{
    // assign_list uses list.front(), so it is called only for a non-empty list.
    if (!m_real.empty())
        assign_list(m_real);
    if (!m_virtual.empty())
        assign_list(m_virtual);
}

void omonitor_config::assign_list(monitor_list& list)
{
    std::vector<omonitor*> active;
    for (const auto& m : list) {
        if (m->is_active())
            active.push_back(m.get());
        else
            m->clear_pages();
    }
    // At least one monitor is always active, so every assigned page type has somewhere to go.
    if (active.empty()) {
        list.front()->set_active(1);
        active.push_back(list.front().get());
    }
    const auto manager = m_application ? m_application->get_page_type_manager() : nullptr;
    if (manager) {
        for (const auto& type : manager->get_items()) {
            // Types whose get_setting_1 is 0 are not assigned; a non-zero get_setting_2 lets only
            // one active monitor hold the id.
            if (!type || type->get_setting_1() == 0)
                continue;
            const std::wstring& id = type->get_id();
            const bool unique = type->get_setting_2() != 0;
            std::vector<omonitor*> having;
            for (omonitor* m : active)
                if (m->has_page(id))
                    having.push_back(m);
            // A type nobody shows goes to the first active monitor, or to every active monitor
            // when it need not be unique. A non-unique type already shown somewhere is not spread
            // to the other monitors.
            if (having.empty()) {
                if (unique)
                    active.front()->add_page(id);
                else
                    for (omonitor* m : active)
                        m->add_page(id);
            } else if (having.size() > 1 && unique) {
                // The first holder in list order keeps a unique type; later holders lose it.
                for (std::size_t i = 1; i < having.size(); ++i)
                    having[i]->remove_page(id);
            }
        }
    }
    std::vector<omonitor*> viewers;
    for (omonitor* m : active)
        if (m->has_page(L"VIEWER"))
            viewers.push_back(m);
    // Viewer labels are made distinct within 0 to n-1, and earlier monitors win. With labels 1, 1
    // and 5 and n 3, the first keeps 1, the second gets 0 and the third gets 2. The smallest free
    // index is always below n, because each viewer takes one.
    const int n = int(viewers.size());
    std::set<int> used;
    for (omonitor* m : viewers) {
        const int index = m->get_label_index();
        if (index >= 0 && index < n && used.count(index) == 0) {
            used.insert(index);
            continue;
        }
        int free_index = 0;
        while (used.count(free_index))
            ++free_index;
        m->set_label_index(free_index);
        used.insert(free_index);
    }
}

void omonitor_config::load(const std::shared_ptr<xml::pdoc>& settings)
{
    // Loaded monitors are kept only as settings sources: refresh rebuilds both lists from the
    // displays and copies these settings onto them by position.
    m_real.clear();
    m_virtual.clear();
    m_virtual_count = 0;
    const auto section = settings ? settings->get_dictionary(L"Monitors") : nullptr;
    if (section) {
        // Without a "Monitors" section the mode keeps its previous value.
        m_virtual_mode = section->get_integer(L"Mode") != 0 ? 1 : 0;
        for (const wchar_t* name : {L"Real", L"Virtual"}) {
            const bool is_virtual = name == std::wstring(L"Virtual");
            const auto entries = section->get_array(name);
            if (!entries)
                continue;
            const int count = entries->count();
            for (int i = 0; i < count; ++i) {
                const auto entry = entries->get_dictionary(i);
                if (!entry)
                    continue;
                // More virtual monitors than set_mode takes are not kept.
                if (is_virtual && m_virtual_count >= max_virtual_count)
                    break;
                // The name follows the array index, so a skipped non-dictionary entry leaves a
                // gap; refresh renames everything by position anyway.
                auto m = create_monitor(m_application, decimal(i));
                m->set_active(entry->get_integer(L"Active") != 0 ? 1 : 0);
                m->set_opengl_support(entry->get_integer(L"OpenGL Support") != 0 ? 1 : 0);
                m->set_scale(scale_of_font_factor(entry->get_integer(L"Font Factor")));
                if (const auto pages = entry->get_array(L"Pages"))
                    for (int p = 0; p < pages->count(); ++p)
                        m->add_page(pages->get_string(p));
                // The label index is taken as stored; assign_list corrects it when it is out of
                // range or taken.
                m->set_label_index(entry->get_integer(L"LabelIndex"));
                if (is_virtual) {
                    m_virtual.push_back(std::move(m));
                    ++m_virtual_count;
                } else {
                    m_real.push_back(std::move(m));
                }
            }
        }
    }
    // No virtual entries still means one strip, the whole work area.
    if (m_virtual_count == 0)
        m_virtual_count = 1;
    refresh();
    assign_pages();
    // With no section every fresh real monitor is inactive, so assign_list has just activated the
    // first one. It gets the viewer page, and reassigning pages gives it label 0.
    if (!section && !m_real.empty() && m_real.front()->is_active()) {
        m_real.front()->add_page(L"VIEWER");
        assign_pages();
    }
}

std::shared_ptr<omonitor_config> create_monitor_config(const std::shared_ptr<application>& app,
                                                       display_source displays)
{
    return std::make_shared<omonitor_config>(app, std::move(displays));
}

} // namespace vemi
