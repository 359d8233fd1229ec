/*
 * Implements page types and pages. create_page makes a page that holds its type and host weakly,
 * lets the type's hooks fill the page's window slots, creates each window inside its parent and
 * drops any that refuses, then broadcasts event_page_created. The second and third windows are
 * asked for only once the main window exists and the host offers a side area. page::close destroys
 * the windows unless the type keeps them, then broadcasts event_page_closed.
 */
#include "core/pages/page.h"

#include "core/application.h"
#include "core/pages/info_box_page_type.h"
#include "core/pages/page_window.h"

#include <cstdint>

namespace vemi {

page_window::~page_window() = default;
info_box::~info_box() = default;
info_box_page_type::~info_box_page_type() = default;

namespace {

// Asks `window` to create itself inside `parent`; drops it when it refuses.
void create_inside(std::shared_ptr<page_window>& window, const std::shared_ptr<page_window>& parent)
{
    // An empty slot (the type made no window) is left as it is; a window whose create_modeless
    // answers 0 is released, so the page never holds a window that was not made.
    if (window && window->create_modeless(parent, 0, 0) == 0)
        window.reset();
}

} // namespace

page_type::page_type(std::shared_ptr<application> app, std::wstring id, std::wstring name,
                     int setting_1, int setting_2)
    : base(std::move(app)), m_id(std::move(id)), m_name(std::move(name)), m_setting_1(setting_1),
      m_setting_2(setting_2)
{
}

page_type::~page_type() = default;

const std::wstring& page_type::get_id() const
{
    return m_id;
}

const std::wstring& page_type::get_name() const
{
    return m_name;
}

int page_type::get_setting_1() const
{
    return m_setting_1;
}

int page_type::get_setting_2() const
{
    return m_setting_2;
}

void page_type::get_menu(std::shared_ptr<menu>& out)
{
    out.reset();
}

int page_type::can_close(const std::shared_ptr<page>&)
{
    return 1;
}

void page_type::set_id(const std::wstring& id)
{
    m_id = id;
}

void page_type::set_name(const std::wstring& name)
{
    m_name = name;
}

void page_type::create_page(std::shared_ptr<page>& out, const std::shared_ptr<page_host>& host)
{
    out.reset();
    if (!host)
        return;
    // weak_from_this is empty unless the type is owned by a shared pointer, and then the page's
    // get_type answers empty.
    auto p = std::make_shared<page>(m_application, weak_from_this(), host);
    create_main_window(p->m_main_window, p, host);
    create_inside(p->m_main_window, host);
    // When the main window was refused, the page gets no windows at all yet is still broadcast and
    // handed out.
    if (p->m_main_window) {
        if (auto area = host->get_side_area()) {
            create_second_window(p->m_second_window, p, area);
            create_inside(p->m_second_window, area);
            create_third_window(p->m_third_window, p, area);
            create_inside(p->m_third_window, area);
        }
    }
    // Listeners get the page with its windows already made, before the caller receives it.
    broadcast_object(event_page_created, p.get());
    out = std::move(p);
}

void page_type::create_second_window(std::shared_ptr<page_window>& out,
                                     const std::shared_ptr<page>&,
                                     const std::shared_ptr<page_window>&)
{
    out.reset();
}

void page_type::create_third_window(std::shared_ptr<page_window>& out,
                                    const std::shared_ptr<page>&,
                                    const std::shared_ptr<page_window>&)
{
    out.reset();
}

int page_type::keeps_windows_on_close(const page*)
{
    return 0;
}

int page_type::read_series_properties(const std::shared_ptr<opened_series>&, core::blob&)
{
    return 1;
}

page::page(std::shared_ptr<application> app, std::weak_ptr<page_type> type,
           std::weak_ptr<page_host> host)
    : base(std::move(app)), m_type(std::move(type)), m_host(std::move(host))
{
}

page::~page() = default;

std::shared_ptr<page_type> page::get_type()
{
    return m_type.lock();
}

std::shared_ptr<page_host> page::get_host()
{
    return m_host.lock();
}

std::shared_ptr<page_window> page::get_main_window()
{
    return m_main_window;
}

std::shared_ptr<page_window> page::get_second_window()
{
    return m_second_window;
}

std::shared_ptr<page_window> page::get_third_window()
{
    return m_third_window;
}

void page::close()
{
    const auto type = get_type();
    // A type that has gone counts as not keeping the windows; each filled slot is destroyed and
    // emptied, and empty ones are skipped.
    if (!type || type->keeps_windows_on_close(this) == 0) {
        for (auto* window : {&m_main_window, &m_second_window, &m_third_window}) {
            if (*window) {
                (*window)->destroy_window();
                window->reset();
            }
        }
    }
    // Sent whether or not the windows were kept.
    broadcast_object(event_page_closed, this);
}

} // namespace vemi
