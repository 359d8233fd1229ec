#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class node;
namespace db {
template <typename Char>
class item_base;
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
} // namespace db

// What a database view window asks of the area window that holds it (its
// parent): the source node the area shows and the area's open operation.
// The database page's area window implements it.  GUI thread only.
class database_view_host
{
public:
    virtual ~database_view_host();
    // The source node of the area; empty when it has none.
    virtual std::shared_ptr<node> get_node() = 0;
    // Opens the view's selection in the viewer: mode 1 the selected studies,
    // 2 the selected series.
    virtual void open_selection(int mode) = 0;
    // Runs a command of the view's context menus on the selection of a list
    // kind (1 studies, 2 series, 3 images): "EXPORT", "CREATE_CD", "DELETE",
    // "MODIFY", "MODIFY PATIENT" (kind 0), "ATTACH" and "TRANSFER" (to
    // `target`).  Nothing here.
    virtual void run_selection_command(const std::wstring& /*id*/, int /*kind*/,
                                       const std::shared_ptr<node>& /*target*/)
    {
    }
    // Opens `patients` in the viewer with a hanging protocol (and, when not
    // empty, one of its layouts), `study` of `patient` first.  Nothing here.
    virtual void open_with_hanging_protocol(
        const std::list<std::shared_ptr<db::item_base<wchar_t>>>& /*patients*/,
        const std::shared_ptr<db::item_base<wchar_t>>& /*patient*/,
        const std::shared_ptr<db::item_base<wchar_t>>& /*study*/,
        const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& /*protocol*/,
        const std::shared_ptr<db::hp_layout_base<wchar_t>>& /*layout*/)
    {
    }
};

// What a database view window asks of the database page window: its
// modality list (the choices of the modality filter) and the refresh of the
// page toolbar.  The page window implements it next to database_page_host.
class database_view_page
{
public:
    virtual ~database_view_page();
    virtual std::vector<std::wstring> get_modalities() = 0;
    virtual void refresh_toolbar() = 0;
    // Whether the page accepts `target` as the destination of a transfer of
    // the view's selection; none here.
    virtual bool can_transfer(const std::shared_ptr<node>& /*target*/) { return false; }
};

// The database page window's display scale; 1.0 without a database page.
double database_view_scale(const std::shared_ptr<application>& app);
// The database page window as a database_view_page; empty without one.
std::shared_ptr<database_view_page> find_database_view_page(const std::shared_ptr<application>& app);

} // namespace vemi
