#pragma once

#include "database/page/attach_exchange.h"
#include "gui/wnd.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class node;
class odatabase_page_type_attach_base_page_wnd;
class odatabase_page_type_attach_create_patient_wnd;
class odatabase_page_type_attach_create_series_wnd;
class odatabase_page_type_attach_create_study_wnd;
class odatabase_page_type_attach_final_wnd;
class odatabase_page_type_attach_select_page_wnd;
class odatabase_page_type_attach_select_patient_wnd;
class odatabase_page_type_attach_select_series_wnd;
class odatabase_page_type_attach_select_study_wnd;
namespace db {
template <typename Char>
class item_base;
}

// The attach wizard: moves the selected studies, series or images of one
// source under another patient, study or series of that source, chosen on
// its select pages or described on its create pages, with one "attach
// entity" request.  It keeps clones of the selection, each inside a cloned
// chain of its ancestors (the list holds the chain roots), so the callers'
// records are never touched.  A successful attach broadcasts event 2636
// (when notify is set) and ends the modal run with 1.  GUI thread only.
class odatabase_page_type_attach_main_wnd : public wnd, public attach_exchange
{
public:
    using record = db::item_base<wchar_t>;
    using record_list = std::list<std::shared_ptr<record>>;

    enum page_index
    {
        select_patient_page = 0,
        create_patient_page = 1,
        create_study_page = 2,
        create_series_page = 3,
        select_study_page = 4,
        select_series_page = 5,
        final_page = 6,
        page_count = 7,
    };
    enum item
    {
        back_button = 1,
        next_button = 2,
    };
    static constexpr int entities_attached_event = 2636;
    static constexpr std::uintptr_t initial_search_message = 1234;

    odatabase_page_type_attach_main_wnd(std::shared_ptr<application> app, const record_list& items,
                                        const std::shared_ptr<node>& source, std::int32_t study_root,
                                        std::int32_t notify);
    ~odatabase_page_type_attach_main_wnd() override;

    // ---- item operations (the host's; items 1 Back and 2 Next) ----
    virtual void move_item(int /*item*/, double /*x*/, double /*y*/, double /*cx*/, double /*cy*/) {}
    virtual bool get_item_rect(int /*item*/, wnd_rect& /*out*/) { return false; }
    virtual void set_item_text(int /*item*/, const std::wstring& /*text*/) {}
    virtual std::wstring get_item_text(int /*item*/) { return {}; }
    virtual void focus_item(int /*item*/) {}
    virtual void enable_item(int /*item*/, bool /*enable*/) {}

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_size(int type, double cx, double cy) override;

    // Hides every page, shows page `index` (none outside 0 to 6) and lays
    // out; Next reads "Attach" on the final page.
    void show_page(int index);
    // Next and Back at the bottom corners, the page above them.
    void layout();
    void go_next();
    void go_back();
    // Sends "attach entity" for the choices of the pages.
    void attach();

    // "Failed to re-attach ..." by item type and count.
    std::wstring get_failure_title() const;
    // The chains whose parents are those of the first chain, each with a
    // record at the level of the item type (all for type 0 and others).
    std::list<std::shared_ptr<record>> accepted_items() const;
    // True when every chain is accepted (also for an empty selection).
    bool selection_is_whole() const;

    const record_list& chains() const { return m_chains; }
    std::uint32_t item_count() const { return m_item_count; }
    std::int32_t item_type() const { return m_item_type; }
    std::shared_ptr<node> source() const { return m_source.lock(); }
    std::int32_t current_page() const { return m_current_page; }
    std::shared_ptr<odatabase_page_type_attach_base_page_wnd> page(int index) const;

    wnd& exchange_window() override { return *this; }

    // The pages, by kind.
    std::shared_ptr<odatabase_page_type_attach_select_patient_wnd> select_patient;
    std::shared_ptr<odatabase_page_type_attach_select_study_wnd> select_study;
    std::shared_ptr<odatabase_page_type_attach_select_series_wnd> select_series;
    std::shared_ptr<odatabase_page_type_attach_create_patient_wnd> create_patient;
    std::shared_ptr<odatabase_page_type_attach_create_study_wnd> create_study;
    std::shared_ptr<odatabase_page_type_attach_create_series_wnd> create_series;
    std::shared_ptr<odatabase_page_type_attach_final_wnd> final;

protected:
    // Makes the seven pages inside this window (their hosts).
    virtual void make_pages();

private:
    // Next on a select page: "new" shows `create_page`; a chosen record
    // shows the final page when `last`, else is returned for the next
    // select page.  Null when the wizard moved or nothing is chosen.
    std::shared_ptr<record> next_from_select(odatabase_page_type_attach_select_page_wnd& page, int create_page,
                                             bool last);
    void notify_attached(const std::shared_ptr<connection_response_base>& response);

    record_list m_chains;
    std::uint32_t m_item_count = 0;
    std::int32_t m_item_type = -1;
    std::weak_ptr<node> m_source;
    std::int32_t m_notify = 0;
    std::int32_t m_study_root = 0;
    std::int32_t m_current_page = 0;
};

// The record of `chain` (a chain root) at `kind` (0 patient to 3 image),
// following first children; null when the chain is shorter.
std::shared_ptr<db::item_base<wchar_t>> chain_record(const std::shared_ptr<db::item_base<wchar_t>>& chain,
                                                     int kind);

} // namespace vemi
