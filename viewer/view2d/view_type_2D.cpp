#include "viewer/view2d/view_type_2D.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "db/preferences/preference_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_series.h"
#include "graphics/graphic_manager.h"
#include "graphics/view_wnd.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_state_record.h"

namespace vemi {

namespace {

// The owner becomes the context of the menu and of every item below it.
void set_menu_tree_context(const std::shared_ptr<menu>& m, const std::shared_ptr<object>& context)
{
    if (!m)
        return;
    m->set_user_object(context);
    for (int i = 0; i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        if (!item)
            continue;
        item->set_user_object(context);
        if (item->has_sub_menu())
            set_menu_tree_context(item->get_sub_menu(), context);
    }
}

// The export switch `key` of "PS_GENERAL" / "VIEWER": 1 on, 0 off, -1 when
// absent or unreadable.
int export_switch(const std::shared_ptr<application>& app, const wchar_t* key)
{
    if (!app)
        return -1;
    std::shared_ptr<application::preference_set> site;
    auto set = app->get_preference_set(&site);
    if (!set)
        set = site;
    if (!set)
        return -1;
    const auto property = set->get_property(L"PS_GENERAL", L"VIEWER", key);
    if (!property)
        return -1;
    int error = 0;
    const auto value = property->get_uchar(error);
    if (error)
        return -1;
    return value != 0 ? 1 : 0;
}

const wchar_t* const templated_folder_key = L"2D View templated export folder";
const wchar_t* const custom_folder_key = L"2D View custom export folder";

std::shared_ptr<xml::dictionary> folders_node(const std::shared_ptr<application>& app)
{
    const auto settings = app ? app->get_system_settings() : nullptr;
    const auto system = settings ? settings->get_dictionary(L"System") : nullptr;
    return system ? system->get_dictionary(L"Folders") : nullptr;
}

std::wstring read_folder(const std::shared_ptr<application>& app, const wchar_t* key)
{
    const auto folders = folders_node(app);
    return folders ? folders->get_string(key) : std::wstring();
}

// The tree's dictionaries are node lists: a change is stored back level by
// level.
void write_folder(const std::shared_ptr<application>& app, const wchar_t* key, const std::wstring& folder)
{
    const auto settings = app ? app->get_system_settings() : nullptr;
    const auto system = settings ? settings->get_dictionary(L"System") : nullptr;
    const auto folders = system ? system->get_dictionary(L"Folders") : nullptr;
    if (!folders)
        return;
    if (folders->set_string(key, folder) && system->set_dictionary(L"Folders", folders))
        settings->set_dictionary(L"System", system);
}

} // namespace

view_type_2D::view_type_2D(std::shared_ptr<application> app, std::wstring name, std::wstring id)
    : view_type(std::move(app)), m_id(std::move(id)), m_name(std::move(name))
{
    std::shared_ptr<menu> root;
    get_menu(root, nullptr);
    build_view_menus(root);
    add_toolbar_widgets();
    make_print_controller();
}

view_type_2D::~view_type_2D() = default;

void view_type_2D::get_id(std::wstring& out)
{
    out = m_id;
}

int view_type_2D::get_flag()
{
    return 1;
}

void view_type_2D::get_name(std::wstring& out, int /*option*/)
{
    out = m_name;
}

void view_type_2D::get_display_name(std::wstring& out)
{
    out = m_name;
}

void view_type_2D::get_menu(std::shared_ptr<menu>& out, const std::shared_ptr<object>& owner)
{
    if (!m_root_menu)
        m_root_menu = create_menu(get_application(), L"ROOT", L"root");
    if (!owner) {
        out = m_root_menu;
        return;
    }
    for (auto entry = m_context_menus.begin(); entry != m_context_menus.end();) {
        const auto context = entry->first.lock();
        if (!context) {
            entry = m_context_menus.erase(entry); // its owner has gone
            continue;
        }
        if (context == owner) {
            out = entry->second;
            return;
        }
        ++entry;
    }
    out = m_root_menu ? m_root_menu->clone(nullptr) : nullptr;
    if (!out)
        return;
    set_menu_tree_context(out, owner);
    m_context_menus.emplace_back(owner, out);
}

void view_type_2D::create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>& /*parent*/,
                               int /*flag*/)
{
    out.reset();
}

int view_type_2D::get_option()
{
    return 1;
}

int view_type_2D::can_export_template()
{
    return export_switch(get_application(), L"EXPTEMP") == 1 ? 1 : 0;
}

int view_type_2D::can_export_custom()
{
    return export_switch(get_application(), L"EXPCUSTOM") == 0 ? 0 : 1;
}

bool view_type_2D::write_series_state(const std::wstring& /*state_key*/, core::blob& b,
                                      const image_state_list& states)
{
    return view_type_2D_state_record::write(b, states);
}

bool view_type_2D::read_series_state(opened_series& target, const std::wstring& state_key, core::blob& b)
{
    const auto app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    const view_type_2D_state_record::support_set_finder finder =
        [manager](const std::wstring& name) -> std::shared_ptr<graphics::container_support_set> {
        return manager ? manager->find_container_support_set(name) : nullptr;
    };
    return view_type_2D_state_record::read_into(b, state_key, finder, target);
}

std::wstring view_type_2D::get_templated_export_folder()
{
    return read_folder(get_application(), templated_folder_key);
}

void view_type_2D::set_templated_export_folder(const std::wstring& folder)
{
    write_folder(get_application(), templated_folder_key, folder);
}

std::wstring view_type_2D::get_custom_export_folder()
{
    return read_folder(get_application(), custom_folder_key);
}

void view_type_2D::set_custom_export_folder(const std::wstring& folder)
{
    write_folder(get_application(), custom_folder_key, folder);
}

void view_type_2D::add_toolbar_widgets()
{
}

void view_type_2D::make_print_controller()
{
}

void view_type_2D::build_view_menus(const std::shared_ptr<menu>& /*root*/)
{
}

void register_view_type_2D(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    manager->register_view_type(std::make_shared<view_type_2D>(app, L"2D", view_type_2D::type_id), 1);
}

} // namespace vemi
