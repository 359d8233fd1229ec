#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class database_view_type;
class node;
namespace db {
template <typename Char>
class item_base;
}

// The window that shows one source inside a database page area through a
// view type.  Its base answers which operations the current selection allows
// (by the source node's capabilities: 1 delete, 2 export, 5 modify, 6
// attach, 7 open) and which items they apply to.
//
// Selection kinds: -1 the most specific kind that has a selection (images,
// else series, else studies, else patients), 0 patients, 1 studies, 2
// series, 3 images.  GUI thread only.
class database_view_type_wnd : public wnd
{
public:
    using record = db::item_base<wchar_t>;
    using record_list = std::list<std::shared_ptr<record>>;

    explicit database_view_type_wnd(const std::shared_ptr<database_view_type>& owner);
    ~database_view_type_wnd() override;

    // The view type that made the window; empty once it is gone.
    std::shared_ptr<database_view_type> get_owner() const { return m_owner.lock(); }
    // The node of the area that holds the window (the parent as a
    // database_view_host); empty otherwise.
    virtual std::shared_ptr<node> get_source_node() const;

    // Reads the source again: every study with no list, else those of the
    // listed source identifiers.  Nothing here.
    virtual void refresh(const std::list<std::wstring>* /*sources*/) {}
    // Runs a new study search (start 1 at once).  Nothing here.
    virtual void search_studies(int /*start*/) {}

    virtual bool has_selection(int kind) = 0;
    virtual int get_selection_count(int kind) = 0;
    virtual void get_selection(int kind, record_list& out) = 0;

    bool can_delete(int kind);
    bool get_items_to_delete(int kind, record_list& out);
    virtual int on_delete_done() { return 0; }
    // Whether the view lists studies at its root (1; the studies view
    // always does): the delete request says so to the source.
    virtual int get_study_root() { return 1; }
    // True when exactly one item of the kind is selected.
    bool can_modify(int kind);
    // The first selected item of the kind; empty without one or without support.
    std::shared_ptr<record> get_item_to_modify(int kind);
    virtual int on_modify_done() { return 0; }
    // True when the selection is not empty and every item has the same parent.
    bool can_attach(int kind);
    bool get_items_to_attach(int kind, record_list& out);
    virtual int on_attach_done() { return 0; }
    bool can_export(int kind);
    bool get_items_to_export(int kind, record_list& out);
    virtual int on_export_done() { return 0; }
    bool can_create_media(int kind) { return can_export(kind); }
    bool get_items_for_media(int kind, record_list& out) { return get_items_to_export(kind, out); }
    virtual int on_media_done() { return 0; }
    bool can_open(int kind);
    // The selected items of the kind; the distinct patients above them (by
    // header: value, id and first pair) appended to `patients` when given;
    // from the first item, its patient and study into `patient` and `study`
    // (empty when the item lies above them).
    void get_selection_context(int kind, record_list& items, record_list* patients = nullptr,
                               std::shared_ptr<record>* patient = nullptr, std::shared_ptr<record>* study = nullptr);
    // The series the user chose among `items`: each series record, or the
    // series of an image record, once each, in the order of `items`.
    static void chosen_series(const record_list& items, record_list& out);

protected:
    // 1 when the source node exists and supports the operation.
    bool node_supports(int operation) const;

private:
    std::weak_ptr<database_view_type> m_owner;
};

} // namespace vemi
