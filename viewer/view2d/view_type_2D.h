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
class opened_series;
class view_type_2D_image_state;

// The type of view that shows series of 2D images, registered once in the
// graphic manager under "VIEWTYPE_2D".  It owns what every 2D view shares:
// the menu tree (one clone per context that asks), the export switches and
// the saved view state of a series.  GUI thread only.
class view_type_2D : public graphics::view_type
{
public:
    using image_state_list = std::list<std::shared_ptr<view_type_2D_image_state>>;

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
    // No 2D view window can be made yet: `out` is left empty.
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>& parent,
                     int flag) override;
    // 1.
    int get_option() override;
    // "PS_GENERAL" / "VIEWER" / "EXPTEMP": on only when present, readable as
    // a byte and not 0.
    int can_export_template() override;
    // "PS_GENERAL" / "VIEWER" / "EXPCUSTOM": off only when present, readable
    // as a byte and 0.
    int can_export_custom() override;

    // Appends the saved view state of `states` to `b` (see
    // view_type_2D_state_record); false, appending nothing, when a
    // calibration cannot be stored.
    bool write_series_state(const std::wstring& state_key, core::blob& b, const image_state_list& states);
    // Reads one saved view state from `b` and files its image states, named
    // `state_key`, in `target` by image identifier; nothing is filed unless
    // the whole record read.  Support sets come from the graphic manager.
    bool read_series_state(opened_series& target, const std::wstring& state_key, core::blob& b);

    // The export folders of the system settings, "System" / "Folders" /
    // "2D View templated export folder" and "2D View custom export folder":
    // empty when the tree or a node on the path is missing; setting then
    // does nothing.
    std::wstring get_templated_export_folder();
    void set_templated_export_folder(const std::wstring& folder);
    std::wstring get_custom_export_folder();
    void set_custom_export_folder(const std::wstring& folder);

    // The fifteen toolbar widgets and the print controller come with their
    // own classes; until then these answer none and nothing is added.
    void add_toolbar_widgets();
    void make_print_controller();
    // The menu builders of the EDIT, IMAGE and SYNCHRO menus; nothing yet.
    void build_view_menus(const std::shared_ptr<menu>& root);

private:
    std::wstring m_id;
    std::wstring m_name;
    std::shared_ptr<menu> m_root_menu;
    std::list<std::pair<std::weak_ptr<object>, std::shared_ptr<menu>>> m_context_menus;
};

// Makes the 2D view type and registers it with the application's graphic
// manager (a second registration is refused there).
void register_view_type_2D(const std::shared_ptr<application>& app);

} // namespace vemi
