#pragma once

#include "graphics/view_type.h"

#include <list>
#include <memory>
#include <string>
#include <utility>

namespace vemi {

namespace core {
class blob;
}
namespace db {
template <typename Char>
class property_set_base;
}
namespace graphics {
class container_propagate_item;
class container_scout_item;
class container_synchro_item;
class renderer;
} // namespace graphics
template <typename Char>
class property_map_base;
class image_state;
class opened_series;
class print_controller;
class series_state;
class view_type_2D_export_info;
class view_type_2D_export_windows;
class view_type_2D_image_state;
class view_type_2D_wnd;

// The type of view that shows series of 2D images, registered once in the
// graphic manager under "VIEWTYPE_2D".  It owns what every 2D view shares:
// the menu tree (one clone per context that asks), the export switches and
// the saved view state of a series.  GUI thread only.
class view_type_2D : public graphics::view_type
{
public:
    using image_state_list = std::list<std::shared_ptr<view_type_2D_image_state>>;
    using property_set = db::property_set_base<wchar_t>;
    using renderer_list = std::list<std::shared_ptr<graphics::renderer>>;

    static constexpr const wchar_t* type_id = L"VIEWTYPE_2D";

    view_type_2D(std::shared_ptr<application> app, std::wstring name, std::wstring id);
    ~view_type_2D() override;

    // "VIEWTYPE_2D".
    void get_id(std::wstring& out) override;
    // The number of variants the type offers: 1.
    int get_flag() override;
    // The variant's name, "2D" (the one variant; the index is not looked at).
    void get_name(std::wstring& out, int option) override;
    // The label, "2D".
    void get_display_name(std::wstring& out) override;
    // Empty owner: the master tree, made on first use (id "ROOT", text
    // "root").  Otherwise the clone made for that live owner, made on first
    // use with the owner as the context of every menu and item in it.
    void get_menu(std::shared_ptr<menu>& out, const std::shared_ptr<object>& owner) override;
    // A new 2D view window created (hidden) inside the layout cell window
    // `parent`; its container joins the layout's propagation,
    // synchronization and scout items of "VIEWTYPE_2D".  The window is
    // answered even when its dialog could not be made.
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>& parent,
                     int flag) override;
    // The per-view items of a layout, each named "VIEWTYPE_2D".
    std::shared_ptr<graphics::container_propagate_item> create_propagate_item() override;
    std::shared_ptr<graphics::container_synchro_item> create_synchro_item() override;
    std::shared_ptr<graphics::container_scout_item> create_scout_item() override;
    // Through the export windows.
    void create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out) override;
    void create_hp_viewport_wnd(std::shared_ptr<graphics::hp_viewport_wnd>& out) override;
    // 1.
    int get_option() override;
    // "PS_GENERAL" / "VIEWER" / "EXPTEMP": on only when present, readable as
    // a byte and not 0.
    int can_export_template() override;
    // "PS_GENERAL" / "VIEWER" / "EXPCUSTOM": off only when present, readable
    // as a byte and 0.
    int can_export_custom() override;
    // The templated export dialog on the templates of `set` (see
    // edit_template_export_settings).
    int edit_export_templates(const std::shared_ptr<wnd>& owner, const std::shared_ptr<property_set>& set) override;

    // Appends the saved view state of `states` to `b` (see
    // view_type_2D_state_record); false, appending nothing, when a
    // calibration cannot be stored.
    bool write_series_state(const std::wstring& state_key, core::blob& b, const image_state_list& states);
    // The same for the viewer page's records: the 2D image states among
    // `images` (the series state adds nothing).
    bool write_series_state(const std::wstring& state_key, core::blob& b, const std::shared_ptr<series_state>& series,
                            const std::list<std::shared_ptr<image_state>>& images) override;
    // Reads one saved view state from `b` and files its image states, named
    // `state_key`, in `target` by image identifier; nothing is filed unless
    // the whole record read.  Support sets come from the graphic manager.
    bool read_series_state(opened_series& target, const std::wstring& state_key, core::blob& b) override;

    // The export folders of the system settings, "System" / "Folders" /
    // "2D View templated export folder" and "2D View custom export folder":
    // empty when the tree or a node on the path is missing; setting then
    // does nothing.
    std::wstring get_templated_export_folder();
    void set_templated_export_folder(const std::wstring& folder);
    std::wstring get_custom_export_folder();
    void set_custom_export_folder(const std::wstring& folder);

    // ---- the exports ----
    // The stored settings "EXPCUSTOM1" (custom) or "EXPTEMP1" of the group
    // "VIEWTYPE_2D": a type-16 value as it is, the raw bytes of a type-17
    // value parsed (defaults when they do not parse), else defaults.
    std::shared_ptr<view_type_2D_export_info> read_export_settings(const std::shared_ptr<property_set>& set,
                                                                   bool custom);
    // Stores `settings` as a type-16 value, replacing a property of another
    // type and making the group when missing.
    void store_export_settings(const std::shared_ptr<property_set>& set,
                               const std::shared_ptr<view_type_2D_export_info>& settings, bool custom);
    // Removes the property `name` from `map` (nothing when absent).
    static void remove_property_set_item(property_map_base<wchar_t>& map, const std::wstring& name);
    // The custom export dialog over `parent` on a copy of the stored
    // settings, stored back when confirmed and changed; 1 when confirmed.
    int edit_custom_export_settings(const std::shared_ptr<wnd>& parent, const std::shared_ptr<property_set>& set) override;
    // The templated export dialog, also for the templated export folder.
    int edit_template_export_settings(const std::shared_ptr<wnd>& parent, const std::shared_ptr<property_set>& set);
    // The custom export of the images of the view's active container, its
    // dialogs over `owner` (the view when empty): refused (with a message)
    // while the series loads or the container plays; the settings dialog,
    // then the images by the default template's source (0 all, 1 selected,
    // 2 key), the folder chooser and the export window.
    void export_custom(const std::shared_ptr<graphics::view_wnd>& view, const std::shared_ptr<property_set>& set,
                       const std::shared_ptr<wnd>& owner) override;
    // The templated export: no dialog; each image by its modality's
    // template (the default one when none or "Same as default").  The
    // folder is the templated export folder, chosen when empty, and stored
    // back as the templated export folder.  0 when refused, else 1.
    int export_with_templates(const std::shared_ptr<graphics::view_wnd>& view, const std::shared_ptr<property_set>& set,
                              const std::shared_ptr<wnd>& owner, int flag) override;
    // The export windows and viewport factories (a base offering none until
    // set).
    void set_export_windows(std::shared_ptr<view_type_2D_export_windows> windows);
    std::shared_ptr<view_type_2D_export_windows> get_export_windows() const { return m_export_windows; }

    // The fifteen toolbar widgets (see view_type_2D_widgets) and the print
    // controller (view_type_2D_print_controller).
    void add_toolbar_widgets();
    void make_print_controller();
    // The print controller every container of the type's views holds.
    std::shared_ptr<print_controller> get_print_controller() const { return m_print_controller; }
    // Builds the EDIT and SYNCHRO menus into `root` (see view_type_2D_menus).
    void build_view_menus(const std::shared_ptr<menu>& root);

private:
    std::wstring m_id;
    std::wstring m_name;
    std::shared_ptr<menu> m_root_menu;
    std::list<std::pair<std::weak_ptr<object>, std::shared_ptr<menu>>> m_context_menus;
    std::shared_ptr<view_type_2D_export_windows> m_export_windows;
    std::shared_ptr<print_controller> m_print_controller;
};

// Makes the 2D view type and registers it with the application's graphic
// manager (a second registration is refused there).
void register_view_type_2D(const std::shared_ptr<application>& app);
// Removes the registered 2D view type from the graphic manager.
void unregister_view_type_2D(const std::shared_ptr<application>& app);

} // namespace vemi
