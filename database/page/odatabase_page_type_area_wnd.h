#pragma once

#include "core/managers/node_area.h"
#include "database/page/database_area.h"
#include "database/view/database_view_host.h"
#include "gui/wnd.h"
#include "sources/command_file_host.h"
#include "sources/database_session_wnd.h"
#include "sources/optical_drive.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class database_view_type;
class database_view_type_wnd;
class odatabase_page_type_area_toolbar_wnd;
class odatabase_page_type_retrieve_series_progress_wnd;
struct export_options;
namespace db {
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
} // namespace db

// One database view type shown in an area and the window it made there.
// Destroying the entry destroys the window's dialog.
class odatabase_page_type_area_view_type_info
{
public:
    odatabase_page_type_area_view_type_info(std::shared_ptr<database_view_type> type,
                                            std::shared_ptr<database_view_type_wnd> window);
    ~odatabase_page_type_area_view_type_info();

    std::shared_ptr<database_view_type> type;
    std::shared_ptr<database_view_type_wnd> window;
};

// The area of one source node in the database page: a toolbar strip (title
// and disconnect button) over the window of the current database view type.
// It owns one window per registered view type (the first one current),
// refreshes the view periodically ("AUTOREFRESH" seconds of
// "PS_DB_VIEWTYPES"/"GENERAL") and after imports into sources the node shows,
// disconnects the node, and opens the view's selection in the viewer after a
// retrieval.  GUI thread only: the end of a retrieval arrives as a post.
class odatabase_page_type_area_wnd : public wnd,
                                     public node_area,
                                     public database_area,
                                     public database_view_window,
                                     public database_view_host,
                                     public command_file_area,
                                     public session_window_owner
{
public:
    using record = db::item_base<wchar_t>;
    using record_list = std::list<std::shared_ptr<record>>;

    static constexpr std::uint32_t periodic_timer = 2;
    static constexpr std::uint32_t deferred_timer = 3;
    static constexpr int deferred_delay = 5000;
    static constexpr double toolbar_height = 25.0;

    odatabase_page_type_area_wnd(std::shared_ptr<application> app, const std::shared_ptr<node>& n);
    ~odatabase_page_type_area_wnd() override;

    // wnd
    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;
    void on_timer(std::uint32_t timer_id) override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // The node shown; empty once it is gone.
    std::shared_ptr<node> get_node() override;
    // session_window_owner
    std::shared_ptr<node> get_owner() override { return get_node(); }

    // View types.
    void select_view_type(const std::shared_ptr<database_view_type>& type);
    std::shared_ptr<database_view_type> get_current_view_type() const;
    std::shared_ptr<database_view_type_wnd> get_view_type_window(const std::shared_ptr<database_view_type>& type) const;
    // The current view type's window, or empty.
    std::shared_ptr<database_view_type_wnd> current_window() const;
    const std::list<std::shared_ptr<odatabase_page_type_area_view_type_info>>& view_types() const
    {
        return m_view_types;
    }
    std::shared_ptr<odatabase_page_type_area_toolbar_wnd> get_toolbar() const { return m_toolbar; }

    // Refresh state (for the page and the tests).
    int get_refresh_period() const { return m_refresh_period; }
    bool is_refresh_pending() const { return m_refresh_pending; }
    int get_deferred_refresh_delay() const { return m_deferred_refresh_delay; }
    const std::vector<std::wstring>& get_pending_sources() const { return m_pending_sources; }
    // Reads "AUTOREFRESH"; only a changed period restarts timer 2.
    void read_refresh_settings();
    void deferred_refresh();

    // database_area
    std::shared_ptr<wnd> get_area_window() override;
    // Also the command-file control's session window.
    std::shared_ptr<database_session_wnd> get_session_window() override;
    database_view_window* get_view_window() override;
    // The session window reads the node's content again when it can (a
    // folder is scanned anew, its list stays until the new one is
    // complete); otherwise the view searches again.
    void refresh() override;
    void disconnect() override;
    void export_selection(int level) override;
    void create_cd(int level) override;
    void open_selection(int level) override;
    // Delete: the confirmation, the second warning for a permanent deletion
    // on a source that keeps a database, then the delete progress window.
    void delete_selection(int level) override;
    // Modify: the application's modify window of the record's kind.
    void modify_selection(int level) override;
    // Attach: the application's attach wizard.
    void attach_selection(int level, int study_root) override;
    // The next or previous study or patient, through the studies view (none
    // with another view type).
    bool can_select_relative(int level, int step_flags) override;
    bool select_relative(int level, int step_flags) override;

    // database_view_host: the commands of the view's context menus on the
    // selection of list kind `kind`: "EXPORT", "CREATE_CD", "DELETE",
    // "MODIFY", "MODIFY PATIENT" and "ATTACH" run the operations above;
    // "TRANSFER" hands the selection to the page's transfer to `target`.
    // Other ids do nothing.
    void run_selection_command(const std::wstring& id, int kind, const std::shared_ptr<node>& target) override;
    // database_view_host: retrieve_and_open with the protocol and layout.
    void open_with_hanging_protocol(const record_list& patients, const std::shared_ptr<record>& patient,
                                    const std::shared_ptr<record>& study,
                                    const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                                    const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout) override;

    // database_view_window: forwarded to the current view window (0 or
    // nothing without one).
    bool has_selection(int level) override;
    bool can_export(int level) override;
    bool can_burn(int level) override;
    bool can_open(int level) override;
    void get_selection(int level, record_list& out) override;
    void search_studies(int start) override;

    // node_area
    void search() override { search_studies(1); }

    // Retrieves what is to be opened and opens it in the viewer; ignored
    // while a retrieval runs.  The view window's open_records goes first.
    // `series`: the series records the user chose, which the viewer shows.
    void retrieve_and_open(const record_list& patients, const std::shared_ptr<record>& patient,
                           const std::shared_ptr<record>& study,
                           const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                           const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                           const record_list& series = {});
    bool is_retrieving() const { return m_retrieve_window != nullptr; }
    std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> get_retrieve_window() const
    {
        return m_retrieve_window;
    }

    // command_file_area
    void adopt_request_criteria(const connection_request_base& request) override;
    void show_results(const std::vector<std::shared_ptr<db::patient_base>>& patients) override;
    void open_study(const std::shared_ptr<db::patient_base>& patient, const std::shared_ptr<db::study_base>& study,
                    const std::wstring& where, const std::wstring& protocol, const std::wstring& layout) override;

    // Application events 2600, 2601 (the view type), 101, 102, 2552 (the
    // node shown) and 2634 (a zero-terminated source identifier, 1 when an
    // import or copy completed).
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

    // Export to a folder (burn 0) or to an optical disc (burn 1) of the
    // view's selection: the drive checks (disc), the options window, the
    // folder choice and its "Export" folder made at once, then the page's
    // export.  Answers 1 when an export was started.
    int run_export(int level, int burn);
    // The disc's answer (GUI thread): the export goes on with the options
    // window when the disc is blank, else the message says why not.
    int continue_disc_export(const record_list& items, const std::wstring& staging, bool readable,
                             int blank);

protected:
    // The localised text of `key` (empty before the table is known).
    std::wstring area_text(const char* key) const;
    // The message of `key` over the area with OK; answers 0.
    int show_area_failure(const char* key);
    // Why no burn can start with `drive` (its obstacle's text; "No
    // recordable device" when it names none) over the area with OK;
    // answers 0.
    int show_burn_obstacle(optical_drive& drive, optical_drive::burn_obstacle obstacle);
    // The options window, the folder choice and the page's export.
    int export_with_options(int burn, const record_list& items, const std::wstring& staging);
    // A message over the area with up to two buttons; the button pressed.
    virtual int show_area_message(const std::wstring& text, const std::wstring& details, int default_button,
                                  const std::wstring& button1, const std::wstring& button2);
    // Runs the delete confirmation over `parent`: 1 for Delete, with its
    // two results.
    virtual int confirm_deletion(const record_list& items, const std::shared_ptr<base_wnd>& parent, int& permanent,
                                 int& database_source_seen);
    // Hands the export to the page window.
    virtual void start_page_export(const std::shared_ptr<node>& n, const record_list& items,
                                   const export_options& options);
    // Makes the retrieve window (the _mfc one); a seam for the tests.
    virtual std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> make_retrieve_window();
    // Creates the toolbar's dialog inside the area; 0 when it cannot.
    virtual int create_toolbar_window(const std::shared_ptr<odatabase_page_type_area_toolbar_wnd>& toolbar);

    std::shared_ptr<base_wnd> self_window();

private:
    void add_view_type(const std::shared_ptr<database_view_type>& type);
    void remove_view_type(const database_view_type* type);
    void layout();
    bool is_shown() const;
    void periodic_refresh();
    void on_changed_images(const std::wstring& source, int immediate);
    void on_node_selected(const node* n);
    void finish_retrieval(int success);

    std::shared_ptr<odatabase_page_type_area_toolbar_wnd> m_toolbar;
    std::weak_ptr<node> m_node;
    std::shared_ptr<database_session_wnd> m_session_window;
    std::list<std::shared_ptr<odatabase_page_type_area_view_type_info>> m_view_types;
    std::weak_ptr<odatabase_page_type_area_view_type_info> m_current_view_type;
    int m_refresh_period = 0;
    int m_deferred_refresh_delay = 0;
    bool m_refresh_pending = false;
    std::vector<std::wstring> m_pending_sources;
    std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> m_retrieve_window;
    record_list m_retrieve_patients;
    record_list m_retrieve_extra_results;
    std::shared_ptr<record> m_open_patient;
    std::shared_ptr<record> m_open_study;
    record_list m_open_series;
    std::shared_ptr<db::hanging_protocol_base<wchar_t>> m_open_protocol;
    std::shared_ptr<db::hp_layout_base<wchar_t>> m_open_protocol_entry;
    record_list m_retrieve_results;
    bool m_listening = false;
};

// The area on its dialog (template 2011).
class odatabase_page_type_area_wnd_mfc : public odatabase_page_type_area_wnd
{
public:
    using odatabase_page_type_area_wnd::odatabase_page_type_area_wnd;
    ~odatabase_page_type_area_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);

protected:
    int create_toolbar_window(const std::shared_ptr<odatabase_page_type_area_toolbar_wnd>& toolbar) override;
};

// A new area of `n` (not yet created).
std::shared_ptr<odatabase_page_type_area_wnd> create_database_area_wnd(const std::shared_ptr<application>& app,
                                                                      const std::shared_ptr<node>& n);
// The page's area maker: the area of `n` created hidden inside `page`.
std::shared_ptr<node_area> create_database_area_node(const std::shared_ptr<application>& app,
                                                     const std::shared_ptr<node>& n,
                                                     const std::shared_ptr<base_wnd>& page);

} // namespace vemi
