/*
 * Implements the hanging-protocol toolbar widget "HP": the factory loads its images once and
 * creates the platform window, and the logic window builds a menu of the protocols that match the
 * patient of the active container's current image. The menu lists user protocols and then site
 * protocols, and when the current protocol is among them it adds that protocol's layouts. Each
 * item carries the window, and apply_protocol_item turns the item's id back into a protocol or
 * layout and asks the viewer page type to apply it to the current study. update_state enables the
 * widget's group only while such a patient exists.
 */
#include "viewer/page/oviewer_widget_hp.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_set_base.h"
#include "entities/hanging_protocol_matching.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/toolbar_widget_dialog.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/oviewer_widget_hp_mfc.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/view2d/view_type_2D_preset_menu.h"

#include <cwchar>

namespace vemi {

namespace {

using protocols_window = oviewer_page_type_toolbar_widget_protocols_wnd;
// Placed before entries that sit under a heading.
constexpr const wchar_t* indent = L"    ";

// Items keep the state set when the menu is built, so their update callback does nothing.
void noop_update(const std::shared_ptr<menu_item>&, const std::shared_ptr<void>&) {}

std::shared_ptr<menu_item> add_protocol_item(application& app, menu& m, const std::wstring& id,
                                             const std::wstring& text, const std::shared_ptr<void>& window)
{
    // Headings, protocols and layouts all go through here, so a heading also runs
    // apply_protocol_item; its id is the bare prefix, which no `prefix|id` rebuilt there can
    // equal.
    auto item = app.create_menu_item(id, text, 0, 0, nullptr);
    // Returns null when the item cannot be created, and callers skip it.
    if (!item)
        return nullptr;
    item->set_update_callback(&noop_update);
    item->set_execute_callback(&protocols_window::apply_protocol_item);
    item->set_user_object(window);
    m.append_item(item);
    return item;
}

} // namespace

oviewer_page_type_toolbar_widget_protocols::oviewer_page_type_toolbar_widget_protocols(std::shared_ptr<application> app,
                                                                                       std::wstring caption)
    : toolbar_widget(std::move(app), L"HP", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_protocols::~oviewer_page_type_toolbar_widget_protocols() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_protocols::create_window()
{
    return std::make_shared<oviewer_page_type_toolbar_widget_protocols_wnd_mfc>(shared_from_this());
}

void oviewer_page_type_toolbar_widget_protocols::load_images(double scale)
{
    // The first image marks the set as loaded; if it is empty, all images are loaded again.
    if (images[0])
        return;
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i] = load_toolbar_widget_image(image_bases[i], scale);
}

oviewer_page_type_toolbar_widget_protocols_wnd::~oviewer_page_type_toolbar_widget_protocols_wnd() = default;

bool oviewer_page_type_toolbar_widget_protocols_wnd::find_current_patient(std::shared_ptr<opened_study>& study,
                                                                          std::shared_ptr<opened_patient>& patient) const
{
    // Both outputs are cleared first, so a false return leaves no stale pointers; study may still
    // be set while patient stays null.
    study.reset();
    patient.reset();
    const auto c = get_active_container();
    if (!c)
        return false;
    std::shared_ptr<graphics::image> img;
    c->get_current_image(img);
    // The chain from image to opened image, series, study and patient stops at the first null
    // link.
    const auto opened = img ? img->get_opened_image() : nullptr;
    const auto series = opened ? opened->get_series() : nullptr;
    study = series ? series->get_study() : nullptr;
    patient = study ? study->get_patient() : nullptr;
    return patient != nullptr;
}

void oviewer_page_type_toolbar_widget_protocols_wnd::update_state()
{
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
    // Group 1 is enabled only when the current image leads to a patient.
    enable_group(1, find_current_patient(study, patient) ? 1 : 0);
}

std::shared_ptr<menu> oviewer_page_type_toolbar_widget_protocols_wnd::build_protocol_menu()
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    auto root = app->create_menu(L"", L"");
    if (!root)
        return nullptr;
    const auto& text = app->get_localisation_table();
    const auto sets = read_preset_menu_sets(*app, text["PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_LOCAL"]);
    const std::wstring& owner = sets.origin;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
    if (find_current_patient(study, patient)) {
        hanging_protocol_list user_list;
        hanging_protocol_list site_list;
        // Fills user_list and site_list with the user and site protocols that match this patient.
        find_matching_hanging_protocols(app, patient, nullptr, user_list, site_list);
        std::shared_ptr<oviewer_page_type::hanging_protocol> current;
        std::shared_ptr<oviewer_page_type::hp_layout> current_layout;
        // Without a viewer page type, current stays null, so no protocol is checked and no layout
        // section appears.
        if (const auto type = find_viewer_page_type(*app))
            type->get_current_hanging_protocol(current, current_layout);
        const std::shared_ptr<void> self = std::static_pointer_cast<protocols_window>(shared_from_this());
        struct group
        {
            const hanging_protocol_list* list;
            const wchar_t* prefix;
            std::wstring heading;
        };
        const group groups[] = {
            {&user_list, user_prefix, text["PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_USER"]},
            {&site_list, site_prefix, text["PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_SITE"] + owner},
        };
        bool marked = false;
        for (const auto& g : groups) {
            if (g.list->empty())
                continue;
            std::wstring pad;
            // Headings appear unless the user set is the default and there is no site set; without
            // headings the entries are not indented.
            if (!sets.user_is_default || sets.site) {
                add_protocol_item(*app, *root, g.prefix, g.heading, self);
                pad = indent;
            }
            for (const auto& protocol : *g.list) {
                // Null or inactive protocols get no item; apply_protocol_item uses the same
                // filter.
                if (!protocol || !protocol->active)
                    continue;
                // The id is the prefix, '|' and the protocol id; apply_protocol_item rebuilds the
                // same string to find the protocol.
                const auto item = add_protocol_item(*app, *root, std::wstring(g.prefix) + L"|" + protocol->id(),
                                                    pad + protocol->name, self);
                if (!item)
                    continue;
                item->set_shortcut(protocol->shortcut_key, protocol->shortcut_modifiers);
                item->set_enabled(1);
                // Protocols are compared by pointer, so the current one is checked only if
                // matching returned the same object the page type holds.
                if (current && protocol == current) {
                    item->set_check(1);
                    marked = true;
                }
            }
        }
        // Layouts are listed only when the current protocol was checked in the menu.
        if (marked) {
            add_protocol_item(*app, *root, layouts_prefix, text["PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_LAYOUT"], self);
            const auto& layouts = current->get_layouts();
            for (std::size_t j = 0; j < layouts.size(); ++j) {
                if (!layouts[j])
                    continue;
                // A layout's id uses its index, so the third one is layouts_prefix + "|2";
                // skipping null entries keeps each index equal to its place in the list.
                const auto item = add_protocol_item(*app, *root, std::wstring(layouts_prefix) + L"|" + std::to_wstring(j),
                                                    indent + layouts[j]->get_name(), self);
                if (!item)
                    continue;
                item->set_enabled(1);
                item->set_check(layouts[j] == current_layout ? 1 : 0);
            }
        }
    }
    root->assign_command_ids();
    return root;
}

void oviewer_page_type_toolbar_widget_protocols_wnd::apply_protocol_item(const std::shared_ptr<menu_item>& item,
                                                                         const std::shared_ptr<void>& window)
{
    // The cast is unchecked, so the user object must be the window set in add_protocol_item.
    const auto w = std::static_pointer_cast<protocols_window>(window);
    const auto& app = w ? w->get_application() : nullptr;
    if (!item || !app)
        return;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
    // Both a patient and its study are needed, because the protocol is applied to that study.
    if (!w->find_current_patient(study, patient) || !study)
        return;
    const auto type = find_viewer_page_type(*app);
    const std::wstring id = item->get_id();
    std::shared_ptr<oviewer_page_type::hanging_protocol> chosen;
    std::shared_ptr<oviewer_page_type::hp_layout> layout;
    const std::wstring layout_id = std::wstring(layouts_prefix) + L"|";
    // An id without the layouts part is treated as a protocol: matching is run again and each
    // candidate's id is rebuilt until one equals the item's.
    if (id.find(layout_id) == std::wstring::npos) {
        hanging_protocol_list user_list;
        hanging_protocol_list site_list;
        find_matching_hanging_protocols(app, patient, nullptr, user_list, site_list);
        const std::pair<const hanging_protocol_list*, const wchar_t*> groups[] = {{&user_list, user_prefix},
                                                                                  {&site_list, site_prefix}};
        for (const auto& [list, prefix] : groups) {
            for (const auto& p : *list)
                if (p && p->active && std::wstring(prefix) + L"|" + p->id() == id) {
                    chosen = p;
                    break;
                }
            if (chosen)
                break;
        }
    } else if (type) {
        std::shared_ptr<oviewer_page_type::hp_layout> ignored;
        // A layout item keeps the current protocol and only chooses one of its layouts.
        type->get_current_hanging_protocol(chosen, ignored);
        const auto& layouts = chosen ? chosen->get_layouts() : std::vector<std::shared_ptr<oviewer_page_type::hp_layout>>{};
        if (!layouts.empty()) {
            // The index is the text after the last '|': "…|2" gives 2, unparsable text gives 0,
            // and an index outside the list leaves layout null.
            const long n = std::wcstol(id.c_str() + id.rfind(L'|') + 1, nullptr, 10);
            if (n >= 0 && n < static_cast<long>(layouts.size()))
                layout = layouts[static_cast<std::size_t>(n)];
        }
    }
    // When nothing matched, or a layout item found no current protocol, nothing is applied.
    if (chosen && type)
        type->apply_hanging_protocol(chosen, layout, study, 1);
}

std::shared_ptr<toolbar_widget> create_protocols_toolbar_widget(const std::shared_ptr<application>& app,
                                                                const std::wstring& caption, const std::wstring&)
{
    // The name argument is not used.
    return std::make_shared<oviewer_page_type_toolbar_widget_protocols>(app, caption);
}

} // namespace vemi
