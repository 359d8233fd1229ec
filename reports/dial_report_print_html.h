#pragma once

#include "gui/gui_dialog.h"
#include "reports/ohtlm_helper.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class opened_patient;
class opened_series;
class opened_study;
namespace db {
class report_base;
}
namespace platform {
class web_view;
}
namespace xml {
class pdoc;
}

// The print of a report: a hidden modal dialog (template 3023) with a web
// view of its own that loads the report's read page, fills it with the data
// read back from the page on screen and opens the print preview.  The page
// is awaited 30 s at most; then the run ends with the time-out code and the
// report window tells the user.  GUI thread.
class dial_report_print_html final : public gui_dialog
{
public:
    static constexpr int template_id = 3023;
    // The time-out of the wait for the read page.
    static constexpr std::uint32_t page_timer_id = 2;

    // `parent`: the report dialog (its logic window shows the messages).
    explicit dial_report_print_html(mfc_dialog& parent);
    ~dial_report_print_html() override;

    void set_records(const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<opened_study>& study,
                     const std::shared_ptr<opened_series>& series, const std::shared_ptr<db::report_base>& report);
    // Attaches the view's page to `binder` (detached without a view).
    void attach_document();
    // Runs the dialog modally: load, fill, print preview.  0 when the
    // preview ran (printed or not), the time-out code 400 when the page did
    // not come in time (the report window has shown its message), -1 when
    // the dialog could not be made.
    int run();

    platform::lresult on_message(platform::message& msg) override;

    std::wstring url;
    std::shared_ptr<xml::pdoc> data;
    ohtlm_helper binder;
    std::wstring folder;
    std::shared_ptr<opened_patient> patient;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_series> series;
    std::shared_ptr<db::report_base> report;
    // 1 once the preview has been closed.
    int preview_closed = 0;
    // How long the read page is awaited.
    std::uint32_t page_wait_ms = 30000;

protected:
    bool on_init_dialog() override;
    void on_ok() override {}
    void on_cancel() override {}

private:
    // The page finished loading: fill it and start the preview.
    void on_document_complete();

    mfc_dialog& m_parent;
    std::unique_ptr<platform::web_view> m_view;
    int m_result = 0;
};

} // namespace vemi
