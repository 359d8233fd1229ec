/*
 * Implements the viewer test helpers. A watched window opens as an empty child dialog in its
 * parent. A page type's factories hand out fresh watched windows, and its menu is rebuilt on
 * demand. A writer wraps XML entries in a root element, saves them and loads them as settings.
 */
#include "viewer_test_support.h"

#include "db/xml/xml_pdoc.h"
#include "gui/gui_dialog.h"

namespace vemi::test {

int watched_page_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // Template 2025 is an empty child dialog.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<gui_dialog>(2025), flag,
                     show != 0, nullptr, 2025);
}

watched_page_type::watched_page_type(std::shared_ptr<application> app, const wchar_t* id, const wchar_t* name,
                                     int required, int unique, int menus, bool sides)
    : page_type(std::move(app), id, name, required, unique), m_sides(sides)
{
    set_menu_count(menus);
}

void watched_page_type::set_menu_count(int menus, bool with_sub_menus)
{
    // Reset first, so a count of zero or less leaves no menu and get_menu yields null.
    m_menu.reset();
    if (menus <= 0)
        return;
    m_menu = create_menu(m_application, L"PAGE", L"PAGE");
    for (int i = 0; i < menus; ++i) {
        // Ids run M0, M1 and so on; each sub-menu holds one item whose id adds "|A", as in M1|A.
        const std::wstring id = L"M" + std::to_wstring(i);
        std::shared_ptr<menu> sub;
        if (with_sub_menus) {
            sub = create_menu(m_application, id, id);
            sub->append_item(create_menu_item(id + L"|A", L"Item", 0, 0, nullptr));
        }
        m_menu->append_item(create_menu_item(id, L"Menu " + std::to_wstring(i), 0, 0, sub));
    }
}

void watched_page_type::create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                                           const std::shared_ptr<page_host>&)
{
    out = std::make_shared<watched_page_wnd>(m_application);
}

void watched_page_type::create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                                             const std::shared_ptr<page_window>&)
{
    // Without sides, out keeps whatever the caller passed in.
    if (m_sides)
        out = std::make_shared<watched_page_wnd>(m_application);
}

void watched_page_type::create_third_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                                            const std::shared_ptr<page_window>&)
{
    if (m_sides)
        out = std::make_shared<watched_page_wnd>(m_application);
}

std::shared_ptr<xml::pdoc> settings_from_text(const std::shared_ptr<application>& app,
                                              const std::filesystem::path& file, const std::string& body)
{
    {
        // The inner scope closes the stream, flushing the file before it is loaded.
        std::ofstream out(file);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<root>" << body << "</root>\n";
    }
    return xml::load_pdoc(app, file.wstring());
}

} // namespace vemi::test
