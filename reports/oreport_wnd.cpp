/*
 * Shows one patient's study reports in a dialog made of a toolbar, a history bar and an HTML page.
 * oreport_wnd holds the logic that does not depend on the dialog: subscribing to application
 * events, choosing a study, loading its reports, and reacting to downloads, removals, closes and
 * session changes. oreport_wnd_mfc routes item texts, lists and buttons to the dialog's toolbar
 * and page, and decides whether the current report gets a blank, read or edit page. Both share the
 * weak patient and study, the studies list, the reports vector, current_report, mode and
 * template_folder. A typical path is set_study, then fill_history, then selecting a report, then
 * show_report, then navigate; download events call show_report again once the files arrive.
 */
#include "reports/oreport_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/pages/monitor_config.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "reports/dial_report.h"
#include "reports/dial_report_html.h"
#include "reports/dial_report_toolbar.h"
#include "reports/report_history_bar.h"

#include <algorithm>
#include <thread>

namespace vemi {

namespace {

// The application events the report window listens to, in the order it
// subscribes.
constexpr int report_window_event_closing = 51;
constexpr int report_window_event_template_downloaded = 1001;
constexpr int report_window_event_report_downloaded = 1010;
constexpr int report_window_event_report_removed = 1012;
constexpr int report_window_event_patient_closed = 2701;
constexpr int report_window_event_study_closed = 2702;
constexpr int report_window_event_session_opened = 2853;
constexpr int report_window_event_session_replaced = 2856;
constexpr int report_window_event_close_all = 3020;

// The toolbar's items.
constexpr int report_item_status = 1;
constexpr int report_item_save = 2;
constexpr int report_item_complete = 3;
constexpr int report_item_verify = 4;
constexpr int report_item_print = 5;
constexpr int report_item_study_label = 6;
constexpr int report_item_reports_label = 7;
constexpr int report_item_study_selector = 8;
constexpr int report_item_patient = 10;

// Returns a reference in both cases. Without a table it refers to a function-local static empty
// string, so callers never receive a dangling reference.
const std::wstring& report_window_text(const localisation_table* texts, const char* key)
{
    static const std::wstring none;
    return texts ? (*texts)[key] : none;
}

// The patient's ID, " - " and name as shown; empty without a record.
std::wstring report_patient_text(const opened_patient& patient)
{
    // Patients with no record give an empty string, which set_study then writes to the patient
    // item as a blank.
    const auto record = patient.get_record();
    if (!record)
        return {};
    // The header ID comes first, then the display form of the alphabetic, ideographic and phonetic
    // name groups.
    return record->header().id + L" - " +
           format_person_name_groups_for_display(record->name_alphabetic, record->name_ideographic,
                                                 record->name_phonetic);
}

// The patient's studies for the study selector: those whose date is not set
// first, then the newest to the oldest, then those without a record.
std::vector<std::weak_ptr<opened_study>> report_study_order(const opened_patient& patient)
{
    std::list<std::shared_ptr<opened_study>> all;
    // A null entry in the list has no record, so it ends up in without_record like any other study
    // that lacks one.
    patient.get_studies(all, -1, true);
    std::vector<std::shared_ptr<opened_study>> undated, dated, without_record;
    for (const auto& s : all) {
        const auto record = s ? s->get_record() : nullptr;
        if (!record)
            without_record.push_back(s);
        else if (!record->study_date.is_valid())
            undated.push_back(s);
        else
            dated.push_back(s);
    }
    // Sorts newest first, with a before b when compare_study_dates ranks a above b. The sort is
    // stable, so studies with equal dates keep the order that get_studies returned.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return compare_study_dates(*a, *b) > 0;
    });
    // Weak pointers stop the selector from keeping closed studies alive. A study freed later locks
    // to null, and set_study refuses it.
    std::vector<std::weak_ptr<opened_study>> out;
    for (const auto* group : {&undated, &dated, &without_record})
        for (const auto& s : *group)
            out.push_back(s);
    return out;
}

// A session event that arrived off the GUI thread, run there.
void run_report_window_session_event(std::shared_ptr<application>& /*app*/, std::weak_ptr<void>& target,
                                     void* node_word, int event_id)
{
    // If the window is destroyed before the posted task runs, lock yields null, the dynamic_cast
    // yields null, and the event is dropped. The node pointer reaches handle_event as the first
    // argument, the same as on the direct path.
    const auto held = std::static_pointer_cast<base_wnd>(target.lock());
    if (auto* window = dynamic_cast<oreport_wnd*>(held.get()))
        window->handle_event(event_id, reinterpret_cast<std::intptr_t>(node_word), 0);
}

} // namespace

// ---- oreport_wnd ------------------------------------------------------------------

oreport_wnd::oreport_wnd(std::shared_ptr<application> app) : wnd(app), report_wnd(app) {}

oreport_wnd::~oreport_wnd()
{
    // m_listening is true only between on_init's subscription and on_destroy's removal, so
    // listeners are never removed twice.
    if (m_listening)
        if (const auto& app = get_application())
            for (const int id : listened_events())
                app->remove_listener(id, this);
}

const std::vector<int>& oreport_wnd::listened_events()
{
    // A single list feeds both add_listener and remove_listener, so subscribing and unsubscribing
    // always cover the same nine events.
    static const std::vector<int> ids = {
        report_window_event_patient_closed,       report_window_event_study_closed,
        report_window_event_template_downloaded,  report_window_event_report_downloaded,
        report_window_event_session_opened,       report_window_event_session_replaced,
        report_window_event_report_removed,       report_window_event_closing,
        report_window_event_close_all};
    return ids;
}

int oreport_wnd::create(const std::shared_ptr<page_window>& /*parent*/, int /*value*/, int /*flag*/)
{
    // Builds no dialog and reports failure; oreport_wnd_mfc overrides this to create the real
    // dialog.
    return 0;
}

int oreport_wnd::show(int show, int activate)
{
    // Before the dialog exists nothing is shown and 0 is returned; otherwise 1 is returned.
    if (!get_dialog())
        return 0;
    wnd::show(show != 0, activate != 0);
    return 1;
}

void oreport_wnd::destroy_window()
{
    wnd::destroy_window();
}

int oreport_wnd::is_visible() const
{
    const auto* d = get_dialog();
    // Gives 1 only if the dialog exists, is a live window and is visible.
    return d && d->is_window() && d->is_visible() ? 1 : 0;
}

std::shared_ptr<opened_study> oreport_wnd::get_study() const
{
    return study.lock();
}

std::shared_ptr<db::report_base> oreport_wnd::get_current_report() const
{
    return get_selected_report();
}

void oreport_wnd::set_paste_source(const std::shared_ptr<graphics::container_wnd>& container)
{
    // paste_lock serializes writes to paste_source; clear_paste_source goes through here, so it
    // takes the same lock.
    std::lock_guard hold(paste_lock);
    paste_source = container;
}

void oreport_wnd::clear_paste_source()
{
    set_paste_source(nullptr);
}

void oreport_wnd::on_init()
{
    const auto& app = get_application();
    // Subscribes once per window lifetime. A second on_init while still listening does not
    // register the callbacks again.
    if (app && !m_listening) {
        for (const int id : listened_events())
            app->add_listener(id, this, &oreport_wnd::on_event);
        m_listening = true;
    }
    set_item_text(report_item_patient, L"");
    const std::pair<int, const char*> fixed[] = {{report_item_complete, "DIAL_REPORT_BUT_COMPLETE"},
                                                 {report_item_verify, "DIAL_REPORT_BUT_VERIFY"},
                                                 {report_item_print, "DIAL_REPORT_BUT_PRINT"},
                                                 {report_item_study_label, "DIAL_REPORT_STATIC_STUDY"},
                                                 {report_item_reports_label, "DIAL_REPORT_STATIC_REPORTS"}};
    for (const auto& [item, key] : fixed)
        set_item_text(item, report_window_text(m_localisation, key));
    set_text(report_window_text(m_localisation, "DIAL_REPORT_TITLE"));
    // Settles on the ready state before placement, so the window starts with a blank page and
    // disabled buttons.
    show_ready();
    restore_placement();
}

void oreport_wnd::on_destroy()
{
    if (!m_listening)
        return;
    if (const auto& app = get_application())
        for (const int id : listened_events())
            app->remove_listener(id, this);
    m_listening = false;
}

void oreport_wnd::show_ready()
{
    // Mode is set before update_buttons runs. That method returns early for any mode other than
    // reading or editing, so all four action buttons stay disabled.
    mode = report_mode_ready;
    navigate_blank();
    show_error(0, L"", 0);
    set_item_text(report_item_status, report_window_text(m_localisation, "DIAL_REPORT_STATUS_READY"));
    update_buttons();
}

void oreport_wnd::fill_page()
{
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    // Both a current report and a manager are required. The patient may have expired, in which
    // case owner is null and is passed on as such.
    if (!current_report || !manager)
        return;
    const auto owner = patient.lock();
    std::shared_ptr<xml::pdoc> data;
    manager->load_report_data(data, owner, current_report);
    std::wstring folder;
    int status = 0;
    manager->get_report_folder(folder, owner, current_report, 0, status);
    page_binding.fill(data, folder, owner, study.lock(), nullptr, current_report);
}

void oreport_wnd::clear_study()
{
    // Going to ready first clears the page and buttons before the study references are dropped.
    show_ready();
    patient.reset();
    study.reset();
    studies.clear();
    clear_list(report_item_study_selector);
    // With the list emptied, -1 clears both the stored selection and the selector's text.
    select_list_index(report_item_study_selector, -1);
    set_item_text(report_item_patient, L"");
}

void oreport_wnd::restore_placement()
{
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    // Applies a saved rectangle only if one exists, has a positive size, and has its centre on
    // some monitor; otherwise the window keeps its current position.
    if (!manager || !manager->has_window_placement())
        return;
    double left = 0, top = 0, width = 0, height = 0;
    manager->get_window_placement(left, top, width, height);
    if (width <= 0 || height <= 0)
        return;
    // Worked example: left 100, top 50, width 800, height 600 gives a centre of (500, 350). A
    // monitor at 0,0 sized 1920x1080 contains it, with edges inclusive, so that rectangle is
    // applied.
    const int x = static_cast<int>(left + width * 0.5);
    const int y = static_cast<int>(top + height * 0.5);
    const auto config = app->get_monitor_config();
    if (!config)
        return;
    for (const auto& m : config->get_monitors()) {
        if (!m)
            continue;
        const monitor_rect r = m->get_monitor_rect();
        const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
        const int x1 = static_cast<int>(r.x + r.width), y1 = static_cast<int>(r.y + r.height);
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
            set_dialog_rect(left, top, width, height);
            return;
        }
    }
}

void oreport_wnd::save_placement()
{
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    wnd_rect r;
    // Called when the closing event arrives, so the position saved is the one the window had at
    // shutdown.
    if (manager && get_window_rect(r))
        manager->set_window_placement(r.x, r.y, r.width, r.height);
}

bool oreport_wnd::set_study(const std::shared_ptr<opened_study>& s, bool create_new)
{
    // Returns false, changing nothing, when there is no study, when it has no patient, or when the
    // user declines to leave the current report. Returns true otherwise.
    const auto owner = s ? s->get_patient() : nullptr;
    if (!owner) {
        if (create_new)
            clear_paste_source();
        return false;
    }
    // When the same study is chosen again, nothing is reloaded; only the paste source or a new
    // report is affected.
    if (s == study.lock()) {
        if (!create_new)
            clear_paste_source();
        else if (current_report && current_report->status == -1)
            clear_paste_source(); // the unsaved new report stays
        else
            create_report();
        return true;
    }
    // A zero answer keeps the current study and report exactly as they were.
    if (confirm_leave_report() == 0) {
        if (create_new)
            clear_paste_source();
        return false;
    }
    // The list must be rebuilt before fill_study_list reads studies to build the selector texts.
    studies = report_study_order(*owner);
    fill_study_list(s);
    patient = owner;
    study = s;
    reports.clear();
    set_item_text(report_item_patient, report_patient_text(*owner));
    const auto& app = get_application();
    if (const auto manager = app ? app->get_report_manager() : nullptr)
        manager->get_reports(owner, s, reports);
    // The position is the index of the last report, or -1 when there are none. The 1 asks the
    // history bar to clear its selection.
    fill_history(static_cast<int>(reports.size()) - 1, 1);
    if (create_new) {
        create_report();
    } else {
        clear_paste_source();
        // Shows the last report in the manager's order. With no reports, show_selected_report
        // falls back to ready unless the history bar still holds a selection.
        if (!reports.empty())
            select_history_report(reports.back());
        else
            show_selected_report();
    }
    return true;
}

void oreport_wnd::fill_study_list(const std::shared_ptr<opened_study>& current)
{
    clear_list(report_item_study_selector);
    int current_index = -1;
    int index = 0;
    // Each study adds exactly one row, including those without a record, which get an empty text.
    // Row indices therefore match studies for on_study_selected.
    for (const auto& entry : studies) {
        const auto s = entry.lock();
        const auto record = s ? s->get_record() : nullptr;
        std::wstring text;
        if (record) {
            // A row reads as the date, modalities and description joined by " - ". The modalities
            // part is left out when empty, and localized fallbacks stand in for a missing date or
            // description.
            text = record->study_date.is_valid() ? record->study_date.format(1)
                                                 : report_window_text(m_localisation, "DIAL_REPORT_STUDY_NO_DATE");
            text += L" - ";
            if (!record->modalities.empty())
                text += record->modalities + L" - ";
            text += record->description.empty() ? report_window_text(m_localisation, "DIAL_REPORT_STUDY_UNDEF")
                                                : record->description;
        }
        add_list_text(report_item_study_selector, text);
        // Only the first row holding the current study is selected; if none matches, -1 clears the
        // selection.
        if (s && s == current && current_index < 0)
            current_index = index;
        ++index;
    }
    select_list_index(report_item_study_selector, current_index);
}

int oreport_wnd::on_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                          std::intptr_t b)
{
    // data is the window pointer registered in on_init. The return value is always 0.
    auto* self = static_cast<oreport_wnd*>(data);
    if (!app || !self)
        return 0;
    if (event_id == report_window_event_session_opened || event_id == report_window_event_session_replaced) {
        // A node's session may open on any thread; the page reloads on the
        // GUI thread only.
        const std::thread::id main = app->get_main_thread_id();
        // A default thread id means the main thread is unknown, and the event is handled inline.
        // Otherwise, events from another thread are posted to the main thread along with a strong
        // reference to the window.
        if (main != std::thread::id() && main != std::this_thread::get_id()) {
            // A window that is no longer owned through a shared_ptr drops the off-thread event.
            if (const auto held = self->weak_from_this().lock())
                app->post_task(&run_report_window_session_event, held, reinterpret_cast<void*>(a), event_id, 0);
            return 0;
        }
    }
    self->handle_event(event_id, a, b);
    return 0;
}

void oreport_wnd::handle_event(int event_id, std::intptr_t a, std::intptr_t b)
{
    switch (event_id) {
    case report_window_event_closing:
        save_placement();
        break;
    case report_window_event_template_downloaded:
    case report_window_event_report_downloaded: {
        // Both download events need a subject in a and an operation_result in b. Either one being
        // zero ignores the event.
        if (!current_report || !a || !b)
            break;
        // For a template, a points to a template id string compared with the current report's
        // template. For a report, a is the report object itself, compared by address.
        const bool ours = event_id == report_window_event_template_downloaded
                              ? current_report->template_id() == *reinterpret_cast<const std::wstring*>(a)
                              : reinterpret_cast<const db::report_base*>(a) == current_report.get();
        if (!ours)
            break;
        const auto& result = *reinterpret_cast<const operation_result*>(b);
        // A nonzero state shows the failure page. Otherwise show_report runs again, now finding
        // the folders it was waiting for.
        if (result.state != 0)
            show_failed(result);
        else
            show_report(current_report);
        break;
    }
    case report_window_event_report_removed: {
        // For this event the removed report arrives in b, not a.
        const auto* removed = reinterpret_cast<const db::report_base*>(b);
        const auto it = std::find_if(reports.begin(), reports.end(),
                                     [removed](const auto& r) { return r.get() == removed; });
        if (it != reports.end()) {
            reports.erase(it);
            // Rebuilds the history bar from the shortened vector with no position and a cleared
            // selection.
            fill_history(-1, 1);
        }
        // Removing the report being shown falls back to whatever the history bar has selected, or
        // to ready.
        if (current_report && current_report.get() == removed)
            show_selected_report();
        break;
    }
    case report_window_event_patient_closed: {
        const auto owner = patient.lock();
        if (owner && reinterpret_cast<const opened_patient*>(a) == owner.get())
            clear_study();
        break;
    }
    case report_window_event_study_closed: {
        const auto shown = study.lock();
        if (shown && reinterpret_cast<const opened_study*>(a) == shown.get())
            clear_study();
        break;
    }
    case report_window_event_session_opened:
    case report_window_event_session_replaced: {
        const auto owner = patient.lock();
        const auto source = owner ? owner->get_source_node() : nullptr;
        // Reloads only while an error is shown and only for the patient's own source node, so a
        // failed report is retried once a session opens there.
        if (is_error_shown() && source && reinterpret_cast<const node*>(a) == source.get())
            reload_report();
        break;
    }
    case report_window_event_close_all:
        // Hides the window; it stays alive and subscribed.
        wnd::show(false, false);
        break;
    default:
        break;
    }
}

// ---- oreport_wnd_mfc: the dialogs ---------------------------------------------------

oreport_wnd_mfc::~oreport_wnd_mfc() = default;

std::shared_ptr<report_wnd> create_report_wnd(const std::shared_ptr<application>& app)
{
    // Callers get the dialog-backed implementation through the report_wnd interface.
    return std::make_shared<oreport_wnd_mfc>(app);
}

dial_report* oreport_wnd_mfc::get_report_dialog() const
{
    // Yields null before creation or for a dialog of another type. Every helper below tolerates
    // that and does nothing.
    return dynamic_cast<dial_report*>(get_dialog());
}

namespace {

dial_report_toolbar* report_toolbar_of(const oreport_wnd_mfc& w)
{
    auto* d = w.get_report_dialog();
    return d ? d->toolbar.get() : nullptr;
}

dial_report_html* report_page_of(const oreport_wnd_mfc& w)
{
    auto* d = w.get_report_dialog();
    return d ? d->page.get() : nullptr;
}

} // namespace

int oreport_wnd_mfc::create(const std::shared_ptr<page_window>& parent, int value, int flag)
{
    // Builds a new dial_report inside the parent, turning flag into a bool.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_report>(), value, flag != 0,
                     nullptr, template_id);
}

void oreport_wnd_mfc::on_init()
{
    // Children must exist before the base on_init writes texts into the toolbar.
    if (auto* d = get_report_dialog())
        d->create_children();
    oreport_wnd::on_init();
}

void oreport_wnd_mfc::show_error(int shown, const std::wstring& text, int sign_in)
{
    if (auto* d = get_report_dialog())
        d->show_error(shown != 0, text, sign_in != 0);
    // The flag is recorded even when no dialog exists.
    error_shown = shown;
}

std::shared_ptr<db::report_base> oreport_wnd_mfc::get_selected_report() const
{
    const auto* t = report_toolbar_of(*this);
    return t && t->history ? t->history->selected_report() : nullptr;
}

void oreport_wnd_mfc::attach_document()
{
    auto* page = report_page_of(*this);
    page_binding.attach(page ? page->view() : nullptr);
}

void oreport_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    if (auto* t = report_toolbar_of(*this))
        t->set_item_text(item, text);
}

void oreport_wnd_mfc::enable_item(int item, int enable)
{
    if (auto* t = report_toolbar_of(*this))
        t->enable_item(item, enable != 0);
}

void oreport_wnd_mfc::fill_history(int position, int clear_selection)
{
    auto* t = report_toolbar_of(*this);
    if (!t || !t->history)
        return;
    // Hands the whole reports vector to the history bar, then lays the bar out at the given
    // position.
    t->history->set_reports(*t, reports, clear_selection != 0);
    t->layout_history(position, 0);
}

void oreport_wnd_mfc::select_history_report(const std::shared_ptr<db::report_base>& report)
{
    auto* t = report_toolbar_of(*this);
    if (t && t->history)
        t->history->select_report(*t, report);
}

void oreport_wnd_mfc::clear_list(int item)
{
    // The study selector is kept here as a list of texts; calls for other items are ignored.
    if (item == report_item_study_selector)
        study_texts.clear();
}

void oreport_wnd_mfc::add_list_text(int item, const std::wstring& text)
{
    if (item == report_item_study_selector)
        study_texts.push_back(text);
}

void oreport_wnd_mfc::select_list_index(int item, int index)
{
    if (item != report_item_study_selector)
        return;
    // An out-of-range index becomes -1 and blanks the item. For example, with three texts an index
    // of 3 gives -1 and an empty text.
    const bool in_range = index >= 0 && index < static_cast<int>(study_texts.size());
    study_index = in_range ? index : -1;
    set_item_text(item, in_range ? study_texts[static_cast<std::size_t>(index)] : std::wstring());
}

int oreport_wnd_mfc::get_list_index(int item) const
{
    return item == report_item_study_selector ? study_index : -1;
}

void oreport_wnd_mfc::set_dialog_rect(double x, double y, double cx, double cy)
{
    set_position(x, y, cx, cy);
}

void oreport_wnd_mfc::navigate(const std::wstring& url)
{
    // Reset before anything else, even when there is no page to navigate.
    page_loaded = 0;
    auto* page = report_page_of(*this);
    if (!page)
        return;
    // A report's page loads only from its template and the report's own
    // folder, never from other reports or templates; without a report,
    // from its template alone.
    std::vector<std::wstring> folders;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    // The blank page and a missing template folder both get an empty folder list. Otherwise the
    // template folder comes first, then the report's folder if one is known.
    if (url != L"about:blank" && !template_folder.empty()) {
        folders.push_back(template_folder);
        std::wstring report_folder;
        int status = 0;
        if (current_report && manager)
            manager->get_report_folder(report_folder, patient.lock(), current_report, 0, status);
        if (!report_folder.empty())
            folders.push_back(report_folder);
    }
    page->navigate(url, std::move(folders));
}

void oreport_wnd_mfc::navigate_blank()
{
    navigate(L"about:blank");
}

// ---- oreport_wnd_mfc: pages and modes -----------------------------------------------

std::wstring oreport_wnd_mfc::template_page(const wchar_t* sub_folder) const
{
    // Builds the template folder, then the sub-folder, then index.html, using append_path. An
    // unknown template folder gives the blank page.
    if (template_folder.empty())
        return L"about:blank";
    std::wstring page = template_folder;
    append_path(page, sub_folder);
    append_path(page, L"index.html");
    return page;
}

void oreport_wnd_mfc::show_page_mode(std::int32_t new_mode, const std::wstring& page, const char* status_key)
{
    // Mode is set before update_buttons, which decides from it whether any button may be enabled.
    mode = new_mode;
    navigate(page);
    show_error(0, L"", 0);
    set_item_text(report_item_status, report_window_text(m_localisation, status_key));
    update_buttons();
}

void oreport_wnd_mfc::show_downloading()
{
    show_page_mode(report_mode_downloading, L"about:blank", "DIAL_REPORT_STATUS_DOWNLOADING");
}

void oreport_wnd_mfc::show_read_page()
{
    // With no current report the status counts as 0, giving the reading text.
    const int status = current_report ? current_report->status : 0;
    const char* key = status == 1   ? "DIAL_REPORT_STATUS_COMPLETE"
                      : status == 2 ? "DIAL_REPORT_STATUS_VERIFIED"
                                    : "DIAL_REPORT_STATUS_READING";
    show_page_mode(report_mode_reading, template_page(L"read"), key);
}

void oreport_wnd_mfc::show_edit_page()
{
    show_page_mode(report_mode_editing, template_page(L"edit"), "DIAL_REPORT_STATUS_EDITING");
}

void oreport_wnd_mfc::show_failed(const operation_result& result)
{
    mode = report_mode_failed;
    navigate_blank();
    // An expired session shows its own text with the sign-in option. Other failures show the
    // result's message, or a generic text when it is empty.
    if (result.status == GEN_ERR_INVALID_SESSION)
        show_error(1, report_window_text(m_localisation, "GEN_DIAL_SESSION_EXPIRED_INFO"), 1);
    else
        show_error(1,
                   result.message.empty() ? report_window_text(m_localisation, "DIAL_REPORT_ERROR_MSG_GET")
                                          : result.message,
                   0);
    set_item_text(report_item_status, report_window_text(m_localisation, "DIAL_REPORT_STATUS_FAILED"));
    update_buttons();
}

void oreport_wnd_mfc::show_report(const std::shared_ptr<db::report_base>& report)
{
    // Stored before any check, so download events match this report even while its page waits or
    // fails.
    current_report = report;
    const auto owner = patient.lock();
    const auto source = owner ? owner->get_source_node() : nullptr;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    // A folder that cannot be had at all (status 1) starts no download, so
    // no event would ever leave the downloading page: that is a failure the
    // user may retry.
    const auto show_folder_missing = [this](int status) {
        if (status == 1)
            show_failed({1, 1, report_window_text(m_localisation, "DIAL_REPORT_ERROR_MSG_GET")});
        else
            show_downloading();
    };
    // A null report or a missing manager returns the window to ready.
    if (!report || !manager) {
        show_ready();
    } else if (!source) {
        show_failed({1, 1, report_window_text(m_localisation, "DIAL_REPORT_ERROR_MSG_CONNECT")});
    } else {
        std::shared_ptr<db::report_template_base> entry;
        // Finds the report's template by id in the source connection's list; an unknown id is a
        // failure.
        if (const auto* templates = manager->get_templates(source->get_connection()))
            for (const auto& t : *templates)
                if (t && t->header().id == report->template_id()) {
                    entry = t;
                    break;
                }
        if (!entry) {
            show_failed({1, 1, report_window_text(m_localisation, "DIAL_REPORT_ERROR_MSG_TEMPLATE")});
        } else {
            int status = 0;
            std::wstring folder;
            // Stored even when empty, so template_page then yields the blank page.
            manager->get_template_folder(folder, source, entry, 1, source->get_session_id(), status);
            template_folder = folder;
            if (template_folder.empty()) {
                show_folder_missing(status);
            } else {
                std::wstring report_folder;
                status = 0;
                manager->get_report_folder(report_folder, owner, report, 1, status);
                if (report_folder.empty())
                    show_folder_missing(status);
                else if (report->status == 1 || report->status == 2)
                    show_read_page();
                else
                    show_edit_page();
            }
        }
    }
    // Runs once more after every branch, so the buttons follow the final mode.
    update_buttons();
}

void oreport_wnd_mfc::show_selected_report()
{
    const auto selected = get_selected_report();
    if (!selected) {
        show_ready();
        return;
    }
    // A selection that is no longer in reports is ignored, and the current page stays.
    if (std::find(reports.begin(), reports.end(), selected) != reports.end())
        show_report(selected);
}

void oreport_wnd_mfc::reload_report()
{
    if (current_report)
        show_report(current_report);
}

void oreport_wnd_mfc::update_buttons()
{
    // Everything starts disabled; the early return below leaves it that way.
    for (const int item : {report_item_save, report_item_complete, report_item_verify, report_item_print})
        enable_item(item, 0);
    // Without a page (no page engine) there is nothing to save or print.
    if ((mode != report_mode_reading && mode != report_mode_editing) || !current_report || !report_page_of(*this))
        return;
    std::vector<int> enabled;
    // Status -1 or 0 enables all four buttons with the save label. Status 1 switches to the modify
    // label and drops complete. Status 2 keeps only save and print. Any other status leaves
    // everything disabled.
    switch (current_report->status) {
    case -1:
    case 0:
        set_item_text(report_item_save, report_window_text(m_localisation, "GEN_SAVE"));
        enabled = {report_item_save, report_item_complete, report_item_verify, report_item_print};
        break;
    case 1:
        set_item_text(report_item_save, report_window_text(m_localisation, "GEN_MODIFY"));
        enabled = {report_item_save, report_item_verify, report_item_print};
        break;
    case 2:
        set_item_text(report_item_save, report_window_text(m_localisation, "GEN_MODIFY"));
        enabled = {report_item_save, report_item_print};
        break;
    default:
        break;
    }
    for (const int item : enabled)
        enable_item(item, 1);
}

void oreport_wnd_mfc::on_study_selected()
{
    // A stale or cleared index does nothing. The study is opened without creating a report, and a
    // study that has been freed is refused by set_study.
    if (study_index < 0 || study_index >= static_cast<int>(studies.size()))
        return;
    set_study(studies[static_cast<std::size_t>(study_index)].lock(), false);
}

} // namespace vemi
