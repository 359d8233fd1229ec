// A new report for the shown study, from the template its rules choose.

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/report_manager.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "reports/oreport_wnd.h"
#include "reports/report_template_rules.h"
#include "sources/session_info_base.h"

#include <list>

namespace vemi {

namespace {

// The answers of the older-study question.
constexpr int older_study_answer_newest = 2;
// Any other answer, such as 1 for Continue, goes on with the shown study.
constexpr int older_study_answer_cancel = 3;

// The session texts that name the signed-in user: first name, last name
// and institution (the session's own identifier comes before them).
constexpr std::size_t session_first_name_text = 2;
constexpr std::size_t session_last_name_text = 3;
constexpr std::size_t session_institution_text = 6;

// The patient's newest opened study (by study date, a study without date
// after every dated one); empty when none.
std::shared_ptr<opened_study> newest_patient_study(const opened_patient& patient)
{
    std::list<std::shared_ptr<opened_study>> studies;
    // The list is sorted by date, so the newest study is the last one.
    patient.get_studies(studies, sort_by_date, true);
    return studies.empty() ? nullptr : studies.back();
}

// The modality of each opened series of the study, in order.
std::list<std::wstring> opened_series_modalities(const opened_study& study)
{
    std::list<std::shared_ptr<opened_series>> series;
    study.get_series_list(series, -1, true);
    std::list<std::wstring> out;
    // Series that are empty or have no record add no modality.
    for (const auto& s : series)
        if (const auto record = s ? s->get_record() : nullptr)
            out.push_back(record->modality);
    return out;
}

// A new report record of the template for the study, signed by the node's
// user.
std::shared_ptr<db::report_base> new_report_record(const std::shared_ptr<application>& app, node& source,
                                                   const db::report_template_base& chosen,
                                                   const db::study_base& study)
{
    auto report = db::report_base::create();
    if (const auto session = std::dynamic_pointer_cast<session_info_base>(source.get_session())) {
        // Creator texts are filled only when the node's session is a session_info_base; otherwise
        // they stay as create left them.
        report->creator_institution() = session->session_texts[session_institution_text];
        report->creator_name() =
            report_creator_name(session->session_texts[session_first_name_text],
                                session->session_texts[session_last_name_text],
                                app ? app->get_localisation_language() : std::wstring());
    }
    // A fresh GUID is the report's identity; save_report later looks up the stored record by this
    // id.
    report->header().id = create_guid_string();
    report->template_id() = chosen.header().id;
    report->template_sequence() = chosen.header().value;
    report->study_uid = study.header().id;
    report->study_sequence = study.header().value;
    return report;
}

} // namespace

void oreport_wnd_mfc::create_report()
{
    // A modified report is asked about first; Cancel stops the creation.
    if (!confirm_leave_report())
        return;
    // At most one unsaved report at a time: when the newest listed report is still new (status
    // -1), no other is made.
    const bool creation_allowed = reports.empty() || !reports.back() || reports.back()->status != -1;
    const auto& app = get_application();
    const auto shown_patient = patient.lock();
    const auto shown_study = study.lock();
    if (shown_patient && shown_study) {
        const auto newest = newest_patient_study(*shown_patient);
        // A report on an older study is confirmed. The user may go on, switch to the newest study
        // or cancel.
        if (newest && newest != shown_study) {
            const localisation_table* texts = app ? &app->get_localisation_table() : nullptr;
            const auto text = [texts](const char* key) { return texts ? (*texts)[key] : std::wstring(); };
            const int answer = show_message(text("DIAL_REPORT_SHIFT_CONFIRM"), 0, text("GEN_CONTINUE"),
                                            text("DIAL_REPORT_SHIFT_BUT"), text("GEN_CANCEL"));
            if (answer == older_study_answer_cancel)
                return;
            if (answer == older_study_answer_newest) {
                // After switching studies, creation starts over, so every check runs again for the
                // newest study.
                if (set_study(newest, false))
                    create_report();
                return;
            }
        }
    }
    const auto study_record = shown_study ? shown_study->get_record() : nullptr;
    const auto patient_record = shown_patient ? shown_patient->get_record() : nullptr;
    const auto source = shown_patient ? shown_patient->get_source_node() : nullptr;
    const auto conn = source ? source->get_connection() : nullptr;
    const auto manager = app ? app->get_report_manager() : nullptr;
    // Without a connection, records or manager, nothing is made and no message is shown.
    if (!creation_allowed || !conn || !study_record || !patient_record || !manager)
        return;

    std::list<std::shared_ptr<db::report_template_base>> templates;
    // The offered templates are copied, because the manager may offer none (null).
    if (const auto* offered = manager->get_templates(conn))
        templates = *offered;
    const report_rule_subject subject{patient_record.get(), study_record.get(),
                                      opened_series_modalities(*shown_study)};
    // The rules choose from the patient, the study and the modalities of its opened series; when
    // none fits, no report is made.
    const auto chosen = choose_report_template(app, templates, subject);
    if (!chosen)
        return;

    const auto report = new_report_record(app, *source, *chosen, *study_record);
    // The manager registers the new report (flag 1); when it refuses, the window does not list it.
    if (!manager->update_report(shown_patient, report, 1))
        return;
    // The new report goes to the back as the newest, and the history is rebuilt and selects it.
    reports.push_back(report);
    fill_history(-1, 0);
    select_history_report(report);
}

} // namespace vemi
