#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

template <typename Char>
class property_map_base;
class base_wnd;
class database_view_type_wnd;
class database_view_type_preference_wnd;
namespace db {
template <typename Char>
class preference_set_base;
}
namespace xml {
class pdoc;
class dictionary;
} // namespace xml

// A registered kind of database view: it names itself, makes the window that
// shows one source inside a database page area and the page that edits its
// preferences, and contributes its default preference group.  Held by shared
// pointers; GUI thread only.
class database_view_type : public base, public std::enable_shared_from_this<database_view_type>
{
public:
    database_view_type(std::shared_ptr<application> app, std::wstring id, std::wstring name);
    ~database_view_type() override;

    // The identifier (also the name of the preference group) and the display name.
    virtual std::wstring get_id() const { return m_id; }
    virtual std::wstring get_name() const { return m_name; }
    // Makes a window of this type inside `parent`; empty when it cannot.
    virtual std::shared_ptr<database_view_type_wnd> create_window(const std::shared_ptr<base_wnd>& parent) = 0;
    // The preference page of this type editing `set` (changes announced with
    // event 102 when `notify` is not 0); empty here.
    virtual std::shared_ptr<database_view_type_preference_wnd> create_preference_window(
        const std::shared_ptr<db::preference_set_base<wchar_t>>& set, int notify);
    // Fills a new group named by the id (fill_default_preferences) and merges
    // it into the group of that name of "PS_DB_VIEWTYPES" in the application's
    // default preference set without overwriting; a missing group is added
    // whole.  False when the type has no defaults or there is no such set.
    virtual bool register_default_preferences();
    // Writes the type's default preference group into `group`; false (no
    // defaults) here.
    virtual bool fill_default_preferences(property_map_base<wchar_t>& group);
    // The type's part of the database page's settings: `settings` is the
    // document (to make new nodes), `group` the type's own group in it.  Both
    // do nothing and answer true here.
    virtual bool load_node_settings(const std::shared_ptr<xml::pdoc>& settings,
                                    const std::shared_ptr<xml::dictionary>& group);
    virtual bool save_node_settings(const std::shared_ptr<xml::pdoc>& settings,
                                    const std::shared_ptr<xml::dictionary>& group);

private:
    std::wstring m_id;
    std::wstring m_name;
};

} // namespace vemi
