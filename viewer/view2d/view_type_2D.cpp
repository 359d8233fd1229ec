/*
 * Implements the 2D view type that the graphic manager holds once for all 2D views. Construction
 * builds the master menu and fills it, adds the toolbar widgets and makes one print controller;
 * get_menu then hands out per-owner clones of that filled tree, and create_view ties each new
 * window's container to the layout's items and to the shared print controller. Both exports run
 * the same chain: may_export refuses while loading or playing, property_set_or_general picks the
 * settings, read_export_settings parses them, source_takes filters renderers, a folder is taken
 * from the system settings or chosen, and m_export_windows runs the export.
 */
#include "viewer/view2d/view_type_2D.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"
#include "viewer/view2d/view_type_2D_export_windows.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_print_controller.h"
#include "viewer/view2d/view_type_2D_widgets.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_state_record.h"
#include "viewer/view2d/view_type_2D_wnd_mfc.h"

namespace vemi {

namespace {

// The owner becomes the context of the menu and of every item below it.
void set_menu_tree_context(const std::shared_ptr<menu>& m, const std::shared_ptr<object>& context)
{
    // A null menu ends the walk, so a null submenu is harmless; the recursion depth follows the
    // submenu nesting.
    if (!m)
        return;
    // The menu itself gets the context before its items, so the clone's root answers the owner as
    // well.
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
    // The preference set returned is preferred; the one written into `site` is used only when the
    // call returns none.
    auto set = app->get_preference_set(&site);
    if (!set)
        set = site;
    if (!set)
        return -1;
    const auto property = set->get_property(L"PS_GENERAL", L"VIEWER", key);
    if (!property)
        return -1;
    int error = 0;
    // A failed read becomes -1 rather than a value, so each caller chooses its own default for an
    // unreadable switch.
    const auto value = property->get_uchar(error);
    if (error)
        return -1;
    // Any non-zero byte counts as on, e.g. a stored 2 answers 1.
    return value != 0 ? 1 : 0;
}

const wchar_t* const templated_folder_key = L"2D View templated export folder";
const wchar_t* const custom_folder_key = L"2D View custom export folder";

std::shared_ptr<xml::dictionary> folders_node(const std::shared_ptr<application>& app)
{
    // Each level is checked, so a missing application, settings tree, "System" or "Folders" all
    // give null and read_folder answers an empty string.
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
// level, "System" and "Folders" made when missing, and the settings file is
// written at once so that the folder outlives the session.
void write_folder(const std::shared_ptr<application>& app, const wchar_t* key, const std::wstring& folder)
{
    // Only the writable settings tree is changed; without one nothing is written or saved.
    const auto settings = app ? app->get_system_settings_for_writing() : nullptr;
    if (!settings)
        return;
    auto system = settings->get_dictionary(L"System");
    // Both missing levels are made by the root settings object, not by their parent dictionary.
    if (!system)
        system = settings->new_dictionary();
    auto folders = system ? system->get_dictionary(L"Folders") : nullptr;
    if (system && !folders)
        folders = settings->new_dictionary();
    if (!folders)
        return;
    // The short-circuit stores innermost first: "Folders" goes into "System" only after the key is
    // set, "System" into the root only after that, and the file is saved only when all three
    // report success.
    if (folders->set_string(key, folder) && system->set_dictionary(L"Folders", folders) &&
        settings->set_dictionary(L"System", system))
        app->save_system_settings();
}

const wchar_t* const settings_group = L"VIEWTYPE_2D";

const wchar_t* settings_key(bool custom)
{
    // Custom exports use "EXPCUSTOM1", templated ones "EXPTEMP1", both in the group "VIEWTYPE_2D".
    return custom ? L"EXPCUSTOM1" : L"EXPTEMP1";
}

std::wstring view_text_of(const std::shared_ptr<application>& app, const char* key)
{
    return app ? app->get_localisation_table()[key] : std::wstring();
}

// A message over the view with the one button "OK".
void tell(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& owner, const char* key)
{
    std::wstring ok = view_text_of(app, "GEN_OK");
    // An untranslated "GEN_OK" falls back to the literal "OK" so the button is never blank.
    if (ok.empty())
        ok = L"OK";
    owner->show_message(view_text_of(app, key), 0, ok, L"", L"");
}

std::shared_ptr<graphics::container_controller> controller_of(const std::shared_ptr<graphics::container_wnd>& c)
{
    // Stays empty when the container is null or get_controller fills nothing.
    std::shared_ptr<graphics::container_controller> out;
    if (c)
        c->get_controller(out);
    return out;
}

// The refusals both exports share: 0 (after the message) while a series
// loads or the container plays, else 1.
int may_export(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& owner,
               const std::shared_ptr<graphics::container_wnd>& container)
{
    const auto c = controller_of(container);
    // The loading check comes first, so a loading series that also plays gets the wait message,
    // not the stop message.
    if (c && c->has_series_in_state()) {
        tell(app, owner, "VIEWTYPE_2D_MSG_WAIT_DOWNLOAD_COMPLETE");
        return 0;
    }
    const auto own = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(container);
    // Either the base play state or the own container's playing flag refuses; both callers have
    // checked the container for null before this.
    if (container->get_play_state() != 0 || (own && own->is_playing())) {
        tell(app, owner, "VIEWTYPE_2D_MSG_STOP_PLAYING");
        return 0;
    }
    return 1;
}

// The given property set, else "PS_GENERAL" of the local (or default) set.
std::shared_ptr<view_type_2D::property_set> property_set_or_general(const std::shared_ptr<application>& app,
                                                                    const std::shared_ptr<view_type_2D::property_set>& set)
{
    // A set handed in wins; otherwise the application's preference set is searched for
    // "PS_GENERAL", null when either is missing.
    if (set)
        return set;
    const auto preferences = app ? app->get_preference_set() : nullptr;
    return preferences ? preferences->find_property_set(L"PS_GENERAL") : nullptr;
}

// Whether the export's template source takes the renderer: 0 always, 1
// selected, 2 key images, anything else never.
bool source_takes(std::uint8_t source, const std::shared_ptr<graphics::renderer>& r)
{
    // The renderer is dereferenced for sources 1 and 2; callers skip null renderers first.
    // Example: source 1 with the frame not visible answers false.
    switch (source) {
    case 0:
        return true;
    case 1:
        return r->get_frame_visible() != 0;
    case 2:
        return r->get_key_mark() != 0;
    default:
        return false;
    }
}

} // namespace

view_type_2D::view_type_2D(std::shared_ptr<application> app, std::wstring name, std::wstring id)
    : view_type(std::move(app)), m_id(std::move(id)), m_name(std::move(name)),
      m_export_windows(std::make_shared<view_type_2D_export_windows>())
{
    // An empty owner makes get_menu create the master menu, which build_view_menus fills before
    // any clone exists, so every later clone copies the filled tree.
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
    // The master is made lazily here, whichever caller asks first.
    if (!m_root_menu)
        m_root_menu = create_menu(get_application(), L"ROOT", L"root");
    if (!owner) {
        out = m_root_menu;
        return;
    }
    // The scan also prunes entries whose owner has expired, so the list does not grow with dead
    // owners.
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
    // A first request from an owner clones the master; a failed clone leaves `out` null and caches
    // nothing.
    out = m_root_menu ? m_root_menu->clone(nullptr) : nullptr;
    if (!out)
        return;
    set_menu_tree_context(out, owner);
    // Cached so that later calls for the same live owner return this same menu; the scan above
    // finds it first, so each owner has at most one entry.
    m_context_menus.emplace_back(owner, out);
}

void view_type_2D::create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>& parent,
                               int /*flag*/)
{
    // The window keeps the type as its own shared pointer, which requires this object to be owned
    // by a shared_ptr.
    const auto self = std::static_pointer_cast<view_type_2D>(shared_from_this());
    auto window = std::make_shared<view_type_2D_wnd_mfc>(get_application(), self);
    out = window;
    window->create_modeless(parent, 0, 0);

    // The layout path needs `parent` to be a layout node window with a node and a layout; when any
    // link is missing no layout items are set.
    const auto cell = std::dynamic_pointer_cast<graphics::view_layout_node_wnd>(parent);
    std::shared_ptr<graphics::view_layout_node> node;
    if (cell)
        cell->get_node(node);
    std::shared_ptr<graphics::view_layout> layout;
    if (node)
        node->get_layout(layout);
    // Items are looked up by m_id; a lookup or cast that fails passes null for that item.
    if (layout)
        window->set_layout_items(
            std::dynamic_pointer_cast<graphics::container_propagate_item>(layout->find_propagate_item(m_id)),
            std::dynamic_pointer_cast<graphics::container_synchro_item>(layout->find_synchro_item(m_id)),
            std::dynamic_pointer_cast<graphics::container_scout_item>(layout->find_scout_item(m_id)));
    // Only an active container of the viewer's own container class receives the shared print
    // controller.
    if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(window->get_active_container()))
        container->set_print_controller(m_print_controller);
}

std::shared_ptr<graphics::container_propagate_item> view_type_2D::create_propagate_item()
{
    // These items are named by the static type_id, not by the m_id given to the constructor.
    return graphics::container_propagate_item::create(get_application(), type_id);
}

std::shared_ptr<graphics::container_synchro_item> view_type_2D::create_synchro_item()
{
    return graphics::create_container_synchro_item(get_application(), type_id);
}

std::shared_ptr<graphics::container_scout_item> view_type_2D::create_scout_item()
{
    return graphics::create_container_scout_item(get_application(), type_id);
}

void view_type_2D::create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out)
{
    // `out` is cleared first so callers get null when there are no export windows.
    out.reset();
    if (m_export_windows)
        m_export_windows->create_hp_viewport(out);
}

void view_type_2D::create_hp_viewport_wnd(std::shared_ptr<graphics::hp_viewport_wnd>& out)
{
    out.reset();
    if (m_export_windows)
        m_export_windows->create_hp_viewport_wnd(get_application(), out);
}

int view_type_2D::get_option()
{
    return 1;
}

int view_type_2D::can_export_template()
{
    // Default off: -1 (absent or unreadable) gives 0, only a stored non-zero byte gives 1.
    return export_switch(get_application(), L"EXPTEMP") == 1 ? 1 : 0;
}

int view_type_2D::can_export_custom()
{
    // Default on: -1 gives 1, only a stored zero byte gives 0.
    return export_switch(get_application(), L"EXPCUSTOM") == 0 ? 0 : 1;
}

bool view_type_2D::write_series_state(const std::wstring& /*state_key*/, core::blob& b,
                                      const image_state_list& states)
{
    return view_type_2D_state_record::write(b, states);
}

bool view_type_2D::write_series_state(const std::wstring& state_key, core::blob& b,
                                      const std::shared_ptr<series_state>& /*series*/,
                                      const std::list<std::shared_ptr<image_state>>& images)
{
    image_state_list states;
    // Image states of other view types are dropped; the series state is not read.
    for (const auto& state : images)
        if (auto own = std::dynamic_pointer_cast<view_type_2D_image_state>(state))
            states.push_back(std::move(own));
    return write_series_state(state_key, b, states);
}

bool view_type_2D::read_series_state(opened_series& target, const std::wstring& state_key, core::blob& b)
{
    const auto app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    // The finder holds its own copy of the manager pointer and answers null for every name when
    // there is no manager.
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

// ---- the exports ----

std::shared_ptr<view_type_2D_export_info> view_type_2D::read_export_settings(const std::shared_ptr<property_set>& set,
                                                                             bool custom)
{
    const auto group = set ? set->find_group(settings_group) : nullptr;
    const auto property = group ? group->get_property(settings_key(custom)) : nullptr;
    if (property) {
        int error = 0;
        // A live custom value is used as it is; if it is not an export info the code falls through
        // to defaults.
        if (property->type() == property_type::custom) {
            if (auto value = std::dynamic_pointer_cast<view_type_2D_export_info>(property->get_custom_value(error)))
                return value;
        } else if (property->type() == property_type::unknown_custom) {
            // An unknown-custom value carries raw bytes, parsed into fresh settings after
            // rewinding the byte stream to its start.
            const auto raw = property->get_unknown_custom_value(error);
            const auto& bytes = raw ? raw->content() : nullptr;
            if (!error && bytes) {
                auto parsed = create_view_type_2D_export_info();
                bytes->seek_read(0);
                if (parsed->read(*bytes, -1))
                    return parsed;
            }
        }
    }
    // Each call without a usable stored value makes a new default object, so callers never share
    // defaults.
    return create_view_type_2D_export_info();
}

void view_type_2D::store_export_settings(const std::shared_ptr<property_set>& set,
                                         const std::shared_ptr<view_type_2D_export_info>& settings, bool custom)
{
    if (!set || !settings)
        return;
    const std::wstring key = settings_key(custom);
    auto group = set->find_group(settings_group);
    // The group is made on demand; if the set refuses it, nothing is stored.
    if (!group) {
        group = property_map_base<wchar_t>::create(settings_group, true, -1, 0);
        if (!set->add_group(group))
            return;
    }
    if (const auto property = group->get_property(key)) {
        // An existing custom property is updated in place; a property of another type is removed
        // and then added again as custom.
        if (property->type() == property_type::custom) {
            property->set_custom_value(settings, property_type::custom);
            return;
        }
        remove_property_set_item(*group, key);
    }
    group->set_custom_value(key, settings);
}

void view_type_2D::remove_property_set_item(property_map_base<wchar_t>& map, const std::wstring& name)
{
    // A static wrapper so callers need no map method of their own.
    map.remove_property(name);
}

int view_type_2D::edit_custom_export_settings(const std::shared_ptr<wnd>& parent,
                                              const std::shared_ptr<property_set>& set)
{
    if (!set || !m_export_windows)
        return 0;
    const auto stored = read_export_settings(set, true);
    // The dialog edits a clone, so cancelling leaves the stored settings untouched.
    const auto edited = std::dynamic_pointer_cast<view_type_2D_export_info>(stored->clone());
    if (m_export_windows->run_custom_export_dialog(get_application(), parent, edited) != 1)
        return 0;
    // Settings are written only when they changed, yet a confirmed dialog answers 1 either way.
    if (edited->differs(*stored))
        store_export_settings(set, edited, true);
    return 1;
}

int view_type_2D::edit_export_templates(const std::shared_ptr<wnd>& owner, const std::shared_ptr<property_set>& set)
{
    // Both names lead to the same templated dialog.
    return edit_template_export_settings(owner, set);
}

int view_type_2D::edit_template_export_settings(const std::shared_ptr<wnd>& parent,
                                                const std::shared_ptr<property_set>& set)
{
    if (!set || !m_export_windows)
        return 0;
    const auto stored = read_export_settings(set, false);
    const auto edited = std::dynamic_pointer_cast<view_type_2D_export_info>(stored->clone());
    const std::wstring folder = get_templated_export_folder();
    std::wstring chosen = folder;
    // The folder is passed in and out of the dialog and stored only when the user changed it.
    if (m_export_windows->run_template_export_dialog(get_application(), parent, edited, chosen) != 1)
        return 0;
    if (edited->differs(*stored))
        store_export_settings(set, edited, false);
    if (chosen != folder)
        set_templated_export_folder(chosen);
    return 1;
}

void view_type_2D::export_custom(const std::shared_ptr<graphics::view_wnd>& view,
                                 const std::shared_ptr<property_set>& given, const std::shared_ptr<wnd>& owner)
{
    // No view or no active container ends silently, without a message.
    const auto container = view ? view->get_active_container() : nullptr;
    if (!container)
        return;
    const std::shared_ptr<wnd> over = owner ? owner : std::static_pointer_cast<wnd>(view);
    const auto app = get_application();
    if (!may_export(app, over, container))
        return;
    const auto set = property_set_or_general(app, given);
    if (!set)
        return;
    // A cancelled settings dialog ends the export.
    if (!edit_custom_export_settings(over, set))
        return;
    // Re-read because the dialog may just have stored new settings.
    const auto settings = read_export_settings(set, true);
    // The empty modality selects the default template, which alone decides the source for every
    // image.
    const auto chosen = find_export_template(*settings, L"");
    renderer_list images;
    const auto c = controller_of(container);
    // Without a controller or a default template the list stays empty and the "no image" message
    // follows.
    if (const auto* renderers = c && chosen ? c->get_renderers() : nullptr)
        for (const auto& r : *renderers)
            if (r && !r->is_hidden() && source_takes(chosen->source, r))
                images.push_back(r);
    if (images.empty()) {
        tell(app, over, "VIEWTYPE_2D_MSG_NO_IMG_TO_EXPORT");
        return;
    }
    // The chooser starts at the stored custom folder; an empty answer means it was cancelled.
    const std::wstring folder = browse_for_folder(get_custom_export_folder(), over);
    if (folder.empty())
        return;
    set_custom_export_folder(folder);
    int width = -1, height = -1;
    // The size comes from the first box's right and bottom edges: a box at x 10 with width 500
    // gives width 510. Without boxes both stay -1.
    if (const auto own = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(container);
        own && own->get_box_count() > 0) {
        double x = 0, y = 0, w = 0, h = 0;
        own->get_box_rect(0, x, y, w, h);
        width = static_cast<int>(x + w);
        height = static_cast<int>(y + h);
    }
    m_export_windows->run_export(app, over, width, height, folder, settings, images, 0);
}

int view_type_2D::export_with_templates(const std::shared_ptr<graphics::view_wnd>& view,
                                        const std::shared_ptr<property_set>& given, const std::shared_ptr<wnd>& owner,
                                        int flag)
{
    const auto container = view ? view->get_active_container() : nullptr;
    // Only may_export answers 0; a missing container, set or image returns 1.
    if (!container)
        return 1;
    const std::shared_ptr<wnd> over = owner ? owner : std::static_pointer_cast<wnd>(view);
    const auto app = get_application();
    if (!may_export(app, over, container))
        return 0;
    const auto set = property_set_or_general(app, given);
    if (!set)
        return 1;
    const auto settings = read_export_settings(set, false);
    const auto fallback = find_export_template(*settings, L"");
    renderer_list images;
    const auto c = controller_of(container);
    if (const auto* renderers = c ? c->get_renderers() : nullptr)
        for (const auto& r : *renderers) {
            const auto image = r ? r->get_main_image() : nullptr;
            const auto source = image ? image->get_opened_image() : nullptr;
            // Renderers without an opened image, or hidden ones, are skipped.
            if (!source || r->is_hidden())
                continue;
            auto chosen = find_export_template(*settings, source->get_modality());
            // A modality without its own template, or one marked same-as-default, uses the default
            // template.
            if (!chosen || chosen->same_as_default)
                chosen = fallback;
            if (chosen && source_takes(chosen->source, r))
                images.push_back(r);
        }
    // Unlike the custom export, nothing to export ends silently.
    if (images.empty())
        return 1;
    std::wstring folder = get_templated_export_folder();
    // The chooser opens only when no folder is stored; a stored folder is used without asking.
    if (folder.empty()) {
        folder = browse_for_folder(L"", over);
        if (folder.empty())
            return 1;
    }
    // Stored back every time, even when unchanged.
    set_templated_export_folder(folder);
    m_export_windows->run_export(app, over, -1, -1, folder, settings, images, flag);
    return 1;
}

void view_type_2D::set_export_windows(std::shared_ptr<view_type_2D_export_windows> windows)
{
    // A null argument restores the base windows, so m_export_windows is never null afterwards.
    m_export_windows = windows ? std::move(windows) : std::make_shared<view_type_2D_export_windows>();
}

void view_type_2D::add_toolbar_widgets()
{
    // Widgets the factory does not make are skipped.
    for (const wchar_t* id : view_type_2D_widget_ids)
        if (auto widget = create_view_type_2D_widget(get_application(), id))
            add_widget(widget);
}

void view_type_2D::make_print_controller()
{
    m_print_controller = std::make_shared<view_type_2D_print_controller>(get_application());
}

void view_type_2D::build_view_menus(const std::shared_ptr<menu>& root)
{
    // The qualified name calls the free function in vemi, not this member of the same name.
    vemi::build_view_menus(root);
}

void register_view_type_2D(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // The flag 1 registers the type; the manager receives it under the type_id "VIEWTYPE_2D".
    manager->register_view_type(std::make_shared<view_type_2D>(app, L"2D", view_type_2D::type_id), 1);
}

void unregister_view_type_2D(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // Only a registered view_type_2D is handed back, with flag 0; another type under the same id
    // is left alone.
    if (const auto type = std::dynamic_pointer_cast<view_type_2D>(manager->find_view_type(view_type_2D::type_id)))
        manager->register_view_type(type, 0);
}

} // namespace vemi
