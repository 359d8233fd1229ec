#pragma once

#include "database/page/entry_progress_wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class export_media_layout;

// Exports database entities of one source into a folder tree (or a disc's
// burning area): every entity becomes an entry (a patient-headed chain of
// records); studies are first resolved into their series by "get series",
// then each entry is fetched by one "transfer" request at a time and every
// received file is written by the export media layout.
//
// Threads: as entry_progress_wnd.
class odatabase_page_type_export_progress_wnd : public entry_progress_wnd
{
public:
    static constexpr int folder_button = 4;
    static constexpr int info_text = 5;

    explicit odatabase_page_type_export_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_export_progress_wnd() override;

    // database_progress_wnd
    void start() override;
    void set_export(const std::shared_ptr<node>& n, const std::list<record_pointer>& entities,
                    const export_options& options) override;

    void on_init() override;
    void open_folder();

    // The "format" key of a transfer for the options.
    static std::wstring transfer_format(const export_options& options);

    int files_written() const { return m_files_written; }

protected:
    // The system's shell opens the folder.
    virtual void shell_open(const std::wstring& folder);
    // Starts burning the output directory; false when it cannot.
    virtual bool burn();
    // The application's data folder of kind 3 (the viewer copy's source).
    virtual std::wstring data_folder() const;

    void next_entry() override;
    void handle_transfer_reply(const std::shared_ptr<connection_response_base>& reply) override;
    void end_run() override;

private:
    bool send_transfer(const std::shared_ptr<node>& n, const record_pointer& head, result& r);

    export_options m_options;
    int m_files_written = 0;
    std::unique_ptr<export_media_layout> m_layout;
};

} // namespace vemi
