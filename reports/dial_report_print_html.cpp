#include "reports/dial_report_print_html.h"

#include "core/application.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "gui/wnd.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/web/web_view.h"

#include <filesystem>

namespace vemi {

namespace {

// Posted to itself once the page is filled: the preview runs outside the
// engine's load notification.
constexpr std::uint32_t print_preview_message = platform::wm::user + 1;
// Posted to itself when the page finished loading.
constexpr std::uint32_t page_loaded_in_print_message = platform::wm::user + 2;

} // namespace

dial_report_print_html::dial_report_print_html(mfc_dialog& parent) : gui_dialog(template_id), m_parent(parent) {}

dial_report_print_html::~dial_report_print_html() = default;

void dial_report_print_html::set_records(const std::shared_ptr<opened_patient>& patient_in,
                                         const std::shared_ptr<opened_study>& study_in,
                                         const std::shared_ptr<opened_series>& series_in,
                                         const std::shared_ptr<db::report_base>& report_in)
{
    patient = patient_in;
    study = study_in;
    series = series_in;
    report = report_in;
}

void dial_report_print_html::attach_document()
{
    binder.attach(m_view.get());
}

int dial_report_print_html::run()
{
    m_result = 0;
    preview_closed = 0;
    const std::intptr_t ended = do_modal(m_parent.handle());
    if (ended < 0)
        return -1;
    if (m_result == GEN_ERR_TIMEOUT) {
        // The page never came: the report window says so.
        if (wnd* w = m_parent.get_logic_window()) {
            const std::shared_ptr<application>& app = w->get_application();
            const std::wstring text = app ? format_error_message(GEN_ERR_TIMEOUT, *app) : std::wstring();
            w->show_message(text, 1, L"OK", L"", L"");
        }
    }
    return m_result;
}

bool dial_report_print_html::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Never seen: hidden and of no size for its whole life (the modal run
    // shows it after this, so it hides again once the run is going).
    show(platform::sw_hide);
    set_position(0, 0, 0, 0, platform::swp_no_zorder);
    platform::post(handle(), print_preview_message, 0, 0);
    m_view = std::make_unique<platform::web_view>(handle());
    // Only the read page's template and the report's own folder.
    const std::filesystem::path page(url);
    m_view->set_allowed_folders({page.parent_path().parent_path().wstring(), folder});
    m_view->set_load_finished_handler([this](bool ok, std::uint64_t /*navigation*/) {
        if (ok)
            platform::post(handle(), page_loaded_in_print_message, 0, 0);
    });
    set_timer(page_timer_id, page_wait_ms);
    if (url.empty() || !m_view->navigate(url)) {
        // Nothing to wait for: the time-out ends the run at once.
        set_timer(page_timer_id, 1);
    }
    return true;
}

void dial_report_print_html::on_document_complete()
{
    // Nothing to fill the page with: the next notification (or the
    // time-out) decides.
    if (!data || !m_view || preview_closed)
        return;
    kill_timer(page_timer_id);
    attach_document();
    binder.fill(data, folder, patient, study, series, report);
    platform::post(handle(), print_preview_message, 1, 0);
}

platform::lresult dial_report_print_html::on_message(platform::message& msg)
{
    switch (msg.number) {
    case page_loaded_in_print_message:
        on_document_complete();
        return 0;
    case print_preview_message:
        show(platform::sw_hide);
        if (msg.w == 1 && m_view && !preview_closed) {
            // Over the report window: this dialog is never seen.
            m_view->print_preview(m_parent.handle());
            preview_closed = 1;
            m_result = 0;
            end_dialog(0);
        }
        return 0;
    case platform::wm::timer:
        if (msg.w == page_timer_id) {
            kill_timer(page_timer_id);
            if (!preview_closed) {
                preview_closed = 1;
                m_result = GEN_ERR_TIMEOUT;
                end_dialog(GEN_ERR_TIMEOUT);
            }
            return 0;
        }
        break;
    case platform::wm::command:
        if (platform::command_id(msg) == platform::id_ok || platform::command_id(msg) == platform::id_cancel)
            return 0;
        break;
    case platform::wm::destroy:
        binder.attach(nullptr);
        if (m_view)
            m_view->set_load_finished_handler({});
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
