#pragma once

#include "sources/database_area_navigation.h"

#include <functional>
#include <list>
#include <memory>

namespace vemi {

class application;
class base_wnd;
class database_session_wnd;
class node;
class node_area;
class wnd;
namespace db {
template <typename Char>
class item_base;
}

// What the page toolbar asks of the database view shown in an area.  The
// level -1 means the deepest level that has a selection.  GUI thread only.
class database_view_window
{
public:
    virtual ~database_view_window();
    virtual bool has_selection(int level) = 0;
    virtual bool can_export(int level) = 0;
    virtual bool can_burn(int level) = 0;
    virtual bool can_open(int level) = 0;
    // Appends the selected entities of the level.
    virtual void get_selection(int level, std::list<std::shared_ptr<db::item_base<wchar_t>>>& out) = 0;
    // Builds a new study search and queues it (start 1).
    virtual void search_studies(int start) = 0;
};

// The area window of one source node, as the page, its source bar and its
// toolbar use it.  The node keeps the area (node::get_area answers the
// node_area side of the same object).  It is also the node's navigation
// for the viewer.  GUI thread only.
class database_area : public database_area_navigation
{
public:
    virtual ~database_area();
    // The area's own window (a child of the page window).
    virtual std::shared_ptr<wnd> get_area_window() = 0;
    // The session window the area shows while its node's session is being
    // opened, or empty.
    virtual std::shared_ptr<database_session_wnd> get_session_window() = 0;
    // The view window of the current view type, or empty.
    virtual database_view_window* get_view_window() = 0;
    // The refresh of the page toolbar: the view searches again (start 1).
    virtual void refresh()
    {
        if (database_view_window* view = get_view_window())
            view->search_studies(1);
    }
    // Closes the node's connection and its opened entities.
    virtual void disconnect() = 0;
    virtual void export_selection(int level) = 0;
    virtual void create_cd(int level) = 0;
    virtual void open_selection(int level) = 0;
    // Deletes, modifies or attaches the view's selection through the windows
    // that do the work.  Nothing here.
    virtual void delete_selection(int /*level*/) {}
    virtual void modify_selection(int /*level*/) {}
    virtual void attach_selection(int /*level*/, int /*study_root*/) {}
};

// The area side of a node's area, or null.
database_area* area_of(const std::shared_ptr<node>& n);

// Makes the area of a node with a connection, created hidden as a child of
// `page`; empty when it cannot be made.  The page type registers the maker;
// without one no area is made.
using database_area_maker = std::function<std::shared_ptr<node_area>(
    const std::shared_ptr<application>& app, const std::shared_ptr<node>& n, const std::shared_ptr<base_wnd>& page)>;
database_area_maker& area_maker();

} // namespace vemi
