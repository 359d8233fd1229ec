#pragma once

#include "core/pages/database_page_host.h"
#include "gui/wnd.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class node;
struct export_options;
namespace db {
template <typename Char>
class item_base;
}

// The window of the database page as the other windows of the page and the
// sources see it: the source bar's selection, the splitter width, the drop
// of records on a source, the shared modality list and export options, and
// the items of the page's left column.  GUI thread only.
class database_page_type_wnd : public wnd, public database_page_host
{
public:
    using record_list = std::list<std::shared_ptr<db::item_base<wchar_t>>>;
    // Called with the page window and the item's id.
    using left_column_callback = std::function<void(const std::shared_ptr<database_page_type_wnd>& page, int id)>;

    using wnd::wnd;
    ~database_page_type_wnd() override;

    // Selects the default source; `out` is the current source afterwards.
    virtual void select_default_source(std::shared_ptr<node>& out) = 0;
    // Makes the node the selected source, shows its area and broadcasts
    // 2552 with the node.
    virtual void select_source(const std::shared_ptr<node>& n) = 0;
    // The node of the single selected source bar item, or empty.
    virtual std::shared_ptr<node> get_current_source() = 0;
    virtual void expand_source(const std::shared_ptr<node>& n, bool recursive, bool refresh) = 0;
    virtual void collapse_source(const std::shared_ptr<node>& n, bool refresh) = 0;
    // A running import, transfer or export works on exactly this node.
    virtual bool is_source_busy(const std::shared_ptr<node>& n) = 0;
    // Pixels; stores the width and lays the window out again.
    virtual void set_source_width(double width) = 0;
    virtual double get_source_width() = 0;
    virtual void refresh_source_bar() = 0;
    virtual bool can_drop_on_source(const std::shared_ptr<node>& n, const record_list& records) = 0;
    // Starts a transfer of the records from the current source to `n`.
    virtual bool drop_on_source(const std::shared_ptr<node>& n, const record_list& records) = 0;
    virtual void refresh_toolbar() = 0;
    // Append the built-in modality codes / the codes of the preferences.
    virtual void get_default_modalities(std::list<std::wstring>& out) = 0;
    virtual void get_modalities(std::list<std::wstring>& out) = 0;
    virtual void get_export_options(export_options& out) = 0;
    virtual void set_export_options(const export_options& options) = 0;
    // Answers the new item's id (1, 2, ...; never reused).
    virtual int add_left_column_item(const std::wstring& text, left_column_callback callback) = 0;
    // An unknown id changes nothing.
    virtual void remove_left_column_item(int id) = 0;

    // database_page_host, for the sources.
    void select_node(const std::shared_ptr<node>& n) override { select_source(n); }
    std::shared_ptr<node> get_selected_node() override { return get_current_source(); }
    void refresh_source_tree() override { refresh_source_bar(); }
    int add_menu_item(const std::wstring& text, menu_callback callback) override;
    void remove_menu_item(int id) override { remove_left_column_item(id); }
    std::shared_ptr<wnd> get_page_wnd() override;
    double get_page_scale() override { return get_scale(); }
    // The codes of get_modalities.
    std::vector<std::wstring> get_modality_list() override;
};

// The database page window of the application, or empty.
std::shared_ptr<database_page_type_wnd> find_database_page_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
