#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class image_state;
class menu;
class opened_series;
class series_state;
class toolbar_widget;
class wnd;

namespace core {
class blob;
}

namespace db {
template <typename Char>
class hp_viewport_base;
template <typename Char>
class property_set_base;
} // namespace db

namespace graphics {

class view_wnd;
class hp_viewport_wnd;
class container_propagate_item;
class container_synchro_item;
class container_scout_item;

// A kind of view a cell of a view layout can show, registered in the graphic
// manager under its id.  The base keeps the type's toolbar widgets (unique by
// id, in insertion order) and answers the optional operations (menu,
// settings, export, hanging-protocol viewports) with 0 or an empty reference,
// which callers read as "not supported".  GUI thread only.
class view_type : public base, public std::enable_shared_from_this<view_type>
{
public:
    using widget_list = std::list<std::shared_ptr<toolbar_widget>>;

    explicit view_type(std::shared_ptr<application> app);
    ~view_type() override;

    // The identifier the registry compares exactly (such as "VIEWTYPE_2D").
    virtual void get_id(std::wstring& out) = 0;
    virtual int get_flag() = 0;
    virtual void get_name(std::wstring& out, int option) = 0;
    virtual void get_display_name(std::wstring& out) = 0;
    // The type's menu for `owner`; the base has none.
    virtual void get_menu(std::shared_ptr<menu>& out, const std::shared_ptr<object>& owner);

    virtual widget_list* get_widgets();
    // Appends `widget` unless a widget with its id is listed already.
    virtual void add_widget(const std::shared_ptr<toolbar_widget>& widget);
    // Removes the first widget whose id is `id` (nothing when none).
    virtual void remove_widget(const std::wstring& id);
    // The first widget whose id is `id`, else empty.
    virtual void find_widget(std::shared_ptr<toolbar_widget>& out, const std::wstring& id);

    // A new view window of this type inside `parent` (empty on failure).
    virtual void create_view(std::shared_ptr<view_wnd>& out, const std::shared_ptr<wnd>& parent, int flag) = 0;

    // The per-view items a page keeps one of for this type, named with the
    // type's id (the base makes none).
    virtual std::shared_ptr<container_propagate_item> create_propagate_item();
    virtual std::shared_ptr<container_synchro_item> create_synchro_item();
    virtual std::shared_ptr<container_scout_item> create_scout_item();

    virtual int get_option();
    virtual int can_export_template();
    virtual int can_export_custom();
    virtual void create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out);
    virtual void create_hp_viewport_wnd(std::shared_ptr<hp_viewport_wnd>& out);
    // The custom export's settings dialog, run modally over `owner` on the
    // settings kept in `set`: 1 when the user confirmed; 0 in the base.
    virtual int edit_custom_export_settings(const std::shared_ptr<wnd>& owner,
                                            const std::shared_ptr<db::property_set_base<wchar_t>>& set);
    // The type's export-template editor, run modally over `owner` on the
    // templates kept in `set`: 1 when the user confirmed; 0 in the base.
    virtual int edit_export_templates(const std::shared_ptr<wnd>& owner,
                                      const std::shared_ptr<db::property_set_base<wchar_t>>& set);
    // The exports of the images `view` shows, with the settings of `set`
    // (the user's general set when empty), their dialogs and messages over
    // `owner`.  The custom export asks for its settings first; the
    // templated one asks nothing and answers 0 when refused, else 1.  The
    // base exports nothing (and answers 0).
    virtual void export_custom(const std::shared_ptr<view_wnd>& view,
                               const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                               const std::shared_ptr<wnd>& owner);
    virtual int export_with_templates(const std::shared_ptr<view_wnd>& view,
                                      const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                      const std::shared_ptr<wnd>& owner, int flag);

    // The saved view state of a series, the data of one view-state record
    // of the viewer page.  write_series_state appends the type's data for
    // the series state (may be empty) and the image states at the blob's
    // write position; false when the type cannot store them.
    // read_series_state reads the type's data at the blob's read position
    // and files the states it restores, named `state_key`, in `target`;
    // false when nothing was restored.  The base stores and reads nothing.
    virtual bool write_series_state(const std::wstring& state_key, core::blob& b,
                                    const std::shared_ptr<series_state>& series,
                                    const std::list<std::shared_ptr<image_state>>& images);
    virtual bool read_series_state(opened_series& target, const std::wstring& state_key, core::blob& b);

private:
    widget_list m_widgets;
};

} // namespace graphics
} // namespace vemi
