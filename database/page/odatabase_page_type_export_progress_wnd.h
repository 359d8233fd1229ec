#pragma once

#include "database/page/database_progress_wnd.h"
#include "database/page/progress_dialog_slots.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection_response_base;
class export_media_layout;

// Exports database entities of one source into a folder tree (or a disc's
// burning area): every entity becomes an entry (a patient-headed chain of
// records); studies are first resolved into their series by "get series",
// then each entry is fetched by one "transfer" request at a time and every
// received file is written by the export media layout.
//
// Threads: on_transfer_reply runs on the source's worker thread and only
// queues the reply under the recursive lock and posts 8424 ("get series") or
// 8425 ("transfer"); everything else runs on the GUI thread.
class odatabase_page_type_export_progress_wnd : public database_progress_wnd, public progress_dialog_slots
{
public:
    using record = db::item_base<wchar_t>;
    using record_pointer = std::shared_ptr<record>;

    static constexpr int details_button = 1;
    static constexpr int hide_button = 2;
    static constexpr int cancel_button = 3;
    static constexpr int folder_button = 4;
    static constexpr int info_text = 5;
    static constexpr int failed_label = 6;
    static constexpr int failed_count = 9;
    static constexpr int entries_bar = 11;
    static constexpr int images_bar = 12;
    static constexpr int series_message = 8424;
    static constexpr int transfer_message = 8425;

    struct failure
    {
        std::wstring entity;
        std::wstring error;
    };

    explicit odatabase_page_type_export_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_export_progress_wnd() override;

    // database_progress_wnd
    void start() override;
    void cancel() override;
    bool is_running() const override { return m_running != 0; }
    std::shared_ptr<node> get_node() const override { return m_node.lock(); }
    int get_item_count() const override { return m_total_work / 1000; }
    int get_finished_items() const override { return m_finished; }
    int get_images_done() const override { return m_done_images; }
    int get_images_failed() const override { return m_failed_images; }
    int get_images_remaining() const override { return m_remaining_images; }
    void set_export(const std::shared_ptr<node>& n, const std::list<record_pointer>& entities,
                    const export_options& options) override;

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // Buttons.
    void toggle_details();
    void hide();
    void press_cancel();
    void open_folder();

    // The completion callback of every request the window sends; answers 1.
    static int on_transfer_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                                 const std::weak_ptr<void>& owner,
                                 const std::shared_ptr<connection_response_base>& response);

    // The level of an entry: 0 patient ... 3 image along first children; -1
    // when the head is no patient record.
    static int entry_level(const record_pointer& head);
    // The "format" key of a transfer for the options.
    static std::wstring transfer_format(const export_options& options);

    const std::vector<failure>& failures() const { return m_failures; }
    const std::wstring& info() const { return m_info; }
    bool details_shown() const { return m_details != 0; }
    bool was_cancelled() const { return m_cancelled != 0; }
    int files_written() const { return m_files_written; }
    int error_column() const { return m_error_column; }
    // The text of a list cell; empty outside the list.
    std::wstring cell_text(int row, int column) const;

protected:
    // A message box over the window; answers the button (1 or 2).
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    // The system's shell opens the folder.
    virtual void shell_open(const std::wstring& folder);
    // Starts burning the output directory; false when it cannot.
    virtual bool burn();
    // The application's data folder of kind 3 (the viewer copy's source).
    virtual std::wstring data_folder() const;

private:
    struct result
    {
        int state = 0;
        int code = 0;
        std::wstring message;
    };

    void series_lookup();
    void next_entry();
    void final_result(const result& r);
    void end_export();
    bool renew_session(int code);
    void handle_series_reply(const std::shared_ptr<connection_response_base>& reply);
    void handle_transfer_reply(const std::shared_ptr<connection_response_base>& reply);
    void add_failure(const std::wstring& entity, const std::wstring& error);
    std::shared_ptr<node> node_of_entry(const record_pointer& head) const;
    std::wstring describe_current() const;
    std::wstring text(const char* key) const;
    std::wstring code_text(int code) const;
    std::shared_ptr<connection_response_base> take_reply();
    bool send(const std::shared_ptr<node>& n, const std::wstring& command, const record_pointer& head, result& r);

    export_options m_options;
    std::weak_ptr<node> m_node;
    int m_details = 0;
    int m_running = 0;
    int m_cancelled = 0;
    int m_entry_count = 0;
    int m_finished = 0;
    int m_remaining_images = 0;
    int m_failed_images = 0;
    int m_done_images = 0;
    int m_error_column = 0;
    int m_entity_column = 0;
    int m_total_work = 0;
    int m_series_failed = 0;
    int m_files_written = 0;
    std::vector<failure> m_failures;
    std::wstring m_info;

    // Guarded by m_lock (the worker thread queues here):
    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<connection_response_base>> m_replies;
    int m_pending_request = 0;
    int m_series_pending = 0;

    std::list<record_pointer> m_to_go;
    std::list<record_pointer> m_resolved;
    record_pointer m_current;
    bool m_current_got_series = false;
    std::weak_ptr<node> m_request_node;
    std::wstring m_session_id;
    std::unique_ptr<export_media_layout> m_layout;
};

} // namespace vemi
