#pragma once

#include "gui/controls/progress_dialog_slots.h"
#include "gui/wnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class odatabase_page_type_export_error_files_thread;

// Copies the files that failed to import into a folder, one at a time on a
// worker thread; a name taken in the folder gets a "DUP%5d_" prefix.  Runs
// modally over the import window, whose failure list it only reads.
class odatabase_page_type_export_error_files_wnd : public wnd, public progress_dialog_slots
{
public:
    static constexpr int details_button = 1;
    static constexpr int cancel_button = 3;
    static constexpr int info_text = 4;
    static constexpr int failed_label = 6;
    static constexpr int failed_count = 9;
    static constexpr int progress_bar = 11;
    static constexpr int folder_button = 12;
    static constexpr int copy_message = 1234;

    explicit odatabase_page_type_export_error_files_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_export_error_files_wnd() override;

    // Runs the dialog modally over `parent`; the dialog's result.
    virtual int run(const std::shared_ptr<base_wnd>& parent) = 0;

    // Set before the run.
    std::wstring destination;
    std::vector<std::wstring> sources;

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_destroy() override;

    void toggle_details();
    void press_cancel();
    void open_folder();
    bool is_running() const { return m_running != 0; }
    bool details_shown() const { return m_details != 0; }
    int copied() const { return m_copied; }
    int failed() const { return m_failed; }
    const std::vector<std::wstring>& failures() const { return m_failures; }
    std::wstring cell_text(int row, int column) const;

    // Copies `source` into `folder` under its own name, or the first free
    // "DUP%5d_" + name for 0 to 9999; the target is created exclusively, so
    // a file made meanwhile is never overwritten.  The target's path; empty
    // when nothing was copied.
    static std::wstring copy_to_free_name(const std::wstring& source, const std::wstring& folder);

protected:
    virtual void shell_open(const std::wstring& folder);

private:
    void copy_next();
    void finish_copy();

    std::shared_ptr<odatabase_page_type_export_error_files_thread> m_worker;
    std::size_t m_position = 0;
    int m_running = 0;
    int m_cancelled = 0;
    int m_details = 0;
    int m_remaining = 0;
    int m_failed = 0;
    int m_copied = 0;
    int m_error_column = 0;
    int m_file_column = 0;
    std::vector<std::wstring> m_failures;
};

} // namespace vemi
