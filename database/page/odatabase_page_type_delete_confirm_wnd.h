#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

namespace db {
template <typename Char>
class item_base;
}

// Confirms the deletion of the records selected in a database view: the
// message by the last record's kind and the count, the information text of
// what happens to the files, and a "Delete permanently" box where the
// sources allow keeping the files.  Only Delete answers 1; the focus starts
// on Cancel.  Afterwards the caller reads `permanent` and
// `database_source_seen`.  The host implements the item operations on the
// dialog (template 2021).  GUI thread only.
class odatabase_page_type_delete_confirm_wnd : public wnd
{
public:
    using record_list = std::list<std::shared_ptr<db::item_base<wchar_t>>>;

    enum item
    {
        message_item = 1,
        info_item = 2,
        permanent_item = 3,
        delete_item = 4,
        cancel_item = 5,
    };

    // `items` is the caller's list, read only, kept alive by the caller.
    odatabase_page_type_delete_confirm_wnd(std::shared_ptr<application> app, const record_list* items);
    ~odatabase_page_type_delete_confirm_wnd() override;

    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual void set_item_focus(int item) = 0;
    virtual int get_item_check(int item) = 0;
    virtual void show_item(int item, bool show) = 0;

    void on_init() override;
    // The check box was clicked.
    void on_permanent_clicked();
    // The message for `count` records whose last one has `kind`.
    std::wstring message_text(int kind, std::size_t count) const;

    int permanent = 0;
    int kind = -1;
    int database_source_seen = 0;
    int keep_files_refused_seen = 0;

private:
    void apply_information_rule();

    const record_list* m_items;
    bool m_box_shown = false;
};

class dial_database_page_type_delete_confirm;

// The confirmation on its dialog.
class odatabase_page_type_delete_confirm_wnd_mfc : public odatabase_page_type_delete_confirm_wnd
{
public:
    using odatabase_page_type_delete_confirm_wnd::odatabase_page_type_delete_confirm_wnd;
    ~odatabase_page_type_delete_confirm_wnd_mfc() override;

    // Runs the dialog modally inside `parent`: 1 for Delete, else 0.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The dialog without a modal run (shown), for a look at it.
    int create_window(const std::shared_ptr<base_wnd>& parent);

    void set_item_text(int item, const std::wstring& text) override;
    void set_item_focus(int item) override;
    int get_item_check(int item) override;
    void show_item(int item, bool show) override;
    void on_init() override;
    std::wstring get_item_text(int item);
    bool is_item_shown(int item);

private:
    dial_database_page_type_delete_confirm* dialog() const;
};

std::shared_ptr<odatabase_page_type_delete_confirm_wnd> create_delete_confirm_wnd(
    const odatabase_page_type_delete_confirm_wnd::record_list* items, const std::shared_ptr<application>& app);

} // namespace vemi
