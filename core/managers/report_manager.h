#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class connection;
class node;
class opened_patient;
class opened_study;
class page_window;
class wnd;
namespace graphics {
class container_wnd;
class renderer;
} // namespace graphics
namespace db {
class report_base;
class report_template_base;
} // namespace db
namespace xml {
class pdoc;
}

// The one report window, as the report manager and the viewer page see it.
// The window implements it beside its own window class.  GUI thread.
class report_wnd : public base
{
public:
    using base::base;

    // Makes the window's dialog over the database page (may be empty); 1
    // when made.
    virtual int create(const std::shared_ptr<page_window>& parent, int value, int flag) = 0;
    // What showing (show 1) or hiding (0) the window answers.
    virtual int show(int show, int activate) = 0;
    // Destroys the dialog; the object stays until its last owner lets go.
    virtual void destroy_window() = 0;
    // 1 when the dialog exists and is visible.
    virtual int is_visible() const = 0;
    // The study whose reports the window shows; empty when none.
    virtual std::shared_ptr<opened_study> get_study() const = 0;
    // Asks whether an edited report may be left (saving it first when the
    // user wants): 1 continue, 0 stay.
    virtual int confirm_leave_report() = 0;

    // Shows the reports of `study` (a new report for it with create_new);
    // false when the study has no patient or the user stayed on the report
    // being edited.
    virtual bool set_study(const std::shared_ptr<opened_study>& /*study*/, bool /*create_new*/) { return false; }
    // Renders the image of one image box of `container` into the first empty
    // image of the shown page; true when it is in the page.
    virtual bool paste_image(const std::shared_ptr<graphics::container_wnd>& /*container*/,
                             const std::shared_ptr<graphics::renderer>& /*image*/)
    {
        return false;
    }
    // The report shown (the selected one of the history row); empty when none.
    virtual std::shared_ptr<db::report_base> get_current_report() const { return get_selected_report(); }
    // The container whose images are offered after the next page load.
    virtual void set_paste_source(const std::shared_ptr<graphics::container_wnd>& /*container*/) {}
    // Shows (1) or hides (0) the error panel with the text; sign_in makes its
    // button sign in again instead of trying again.
    virtual void show_error(int /*shown*/, const std::wstring& /*text*/, int /*sign_in*/) {}
    // A right click on the page's image element `id`.
    virtual void on_element_context_menu(const std::wstring& /*id*/) {}
    virtual void print() {}
    virtual int is_error_shown() const { return 0; }
    virtual std::shared_ptr<db::report_base> get_selected_report() const { return nullptr; }
    // Binds the page now loaded (or nothing when there is no page).
    virtual void attach_document() {}
    // The toolbar's items 1 to 10: status text, Save/Modify, Complete, Verify,
    // Print, the two labels, the study selector, the study steps and the
    // patient text.
    virtual void set_item_text(int /*item*/, const std::wstring& /*text*/) {}
    virtual void enable_item(int /*item*/, int /*enable*/) {}
    // Fills the history row from the window's reports; position -1 keeps the
    // first fully shown report.
    virtual void fill_history(int /*position*/, int /*clear_selection*/) {}
    // Selects the report's history button as a click does.
    virtual void select_history_report(const std::shared_ptr<db::report_base>& /*report*/) {}
    // The texts of the patient's studies into the study selector, the
    // current one selected.
    virtual void fill_study_list(const std::shared_ptr<opened_study>& /*current*/) {}
    // The list of the study selector (item 8; other items have none).
    virtual void clear_list(int /*item*/) {}
    virtual void add_list_text(int /*item*/, const std::wstring& /*text*/) {}
    virtual void select_list_index(int /*item*/, int /*index*/) {}
    virtual int get_list_index(int /*item*/) const { return -1; }
    // Moves and sizes the window (screen pixels).
    virtual void set_dialog_rect(double /*x*/, double /*y*/, double /*cx*/, double /*cy*/) {}
    // Loads the page (a URL or a local file path) into the page host.
    virtual void navigate(const std::wstring& /*url*/) {}
    virtual void navigate_blank() {}
};

// The application's report manager: the report templates each source
// connection offers, the reports of each opened patient with their local
// folders, the downloads into those folders, the requests that send reports
// back to their source, the one report window and its placement.  Reached
// through application::get_report_manager.  The answers here are the neutral
// ones (nothing registered, every study may close), so that tests may derive
// small fakes.  GUI thread.
class report_manager : public base
{
public:
    using base::base;

    using template_list = std::list<std::shared_ptr<db::report_template_base>>;
    using report_list = std::list<std::shared_ptr<db::report_base>>;

    // Adds (add 1), updates or removes (add 0) a template of the
    // connection; always 1.
    virtual int update_template(const std::shared_ptr<connection>& /*conn*/,
                                const std::shared_ptr<db::report_template_base>& /*entry*/, int /*add*/) { return 1; }
    virtual std::shared_ptr<db::report_template_base>& find_template(
        std::shared_ptr<db::report_template_base>& out, const std::shared_ptr<connection>& /*conn*/,
        const std::wstring& /*id*/) { return out; }
    // The manager's own list of the connection's templates; null when it has
    // none.  Walk it at once and keep no reference.
    virtual const template_list* get_templates(const std::shared_ptr<connection>& /*conn*/) { return nullptr; }
    // The complete local folder of the template's version; empty when not
    // ready.  Status 0 ready or download started, 1 unavailable, 2 download
    // under way.
    virtual std::wstring& get_template_folder(std::wstring& out, const std::shared_ptr<node>& /*source*/,
                                              const std::shared_ptr<db::report_template_base>& /*entry*/,
                                              int /*download*/, const std::wstring& /*session_text*/,
                                              int& /*status*/)
    {
        return out;
    }
    // Registers (add 1) or unregisters (add 0) a report of the patient: 1
    // done, 0 refused (no report id).
    virtual int update_report(const std::shared_ptr<opened_patient>& /*patient*/,
                              const std::shared_ptr<db::report_base>& /*report*/, int /*add*/) { return 0; }
    // Appends the patient's reports (of `study` when given) and sorts the
    // list by date, undated first.
    virtual void get_reports(const std::shared_ptr<opened_patient>& /*patient*/,
                             const std::shared_ptr<opened_study>& /*study*/, report_list& /*out*/) {}
    // 0 saved, 1 report not registered, 2 no folder, 3 write failed.
    virtual int save_report_data(const std::shared_ptr<opened_patient>& /*patient*/,
                                 const std::shared_ptr<db::report_base>& /*report*/,
                                 const std::shared_ptr<xml::pdoc>& /*data*/) { return 1; }
    virtual std::shared_ptr<xml::pdoc>& load_report_data(std::shared_ptr<xml::pdoc>& out,
                                                         const std::shared_ptr<opened_patient>& /*patient*/,
                                                         const std::shared_ptr<db::report_base>& /*report*/)
    {
        return out;
    }
    virtual int discard_report_data(const std::shared_ptr<opened_patient>& /*patient*/,
                                    const std::shared_ptr<db::report_base>& /*report*/) { return 0; }
    // Send requests under the modal connecting window over `owner`: 0
    // accepted, 1 not registered or no answer, 2 no source, 3 invalid
    // session, 4 no permission, 5 time-out, 6 other failure or nothing to
    // send.
    virtual int import_report(const std::shared_ptr<wnd>& /*owner*/, const std::shared_ptr<opened_patient>& /*patient*/,
                              const std::shared_ptr<db::report_base>& /*report*/) { return 1; }
    virtual int modify_report(const std::shared_ptr<wnd>& /*owner*/, const std::shared_ptr<opened_patient>& /*patient*/,
                              const std::shared_ptr<db::report_base>& /*report*/) { return 1; }
    virtual int delete_report(const std::shared_ptr<wnd>& /*owner*/, const std::shared_ptr<opened_patient>& /*patient*/,
                              const std::shared_ptr<db::report_base>& /*report*/) { return 1; }
    // The report's local folder; empty when not ready.  Status 0 ready (or
    // download started), 1 failed, 2 download under way.
    virtual std::wstring& get_report_folder(std::wstring& out, const std::shared_ptr<opened_patient>& /*patient*/,
                                            const std::shared_ptr<db::report_base>& /*report*/, int /*download*/,
                                            int& /*status*/) { return out; }
    // 1 the study may be released, 0 keep it (the user stays on its report).
    virtual int can_release_study(const std::shared_ptr<opened_study>& /*study*/) { return 1; }
    virtual std::shared_ptr<report_wnd>& get_report_window(std::shared_ptr<report_wnd>& out) { return out; }
    virtual int show_report_window(int /*show*/, int /*activate*/) { return 0; }
    virtual int is_report_window_visible() { return 0; }
    virtual void load_window_placement(std::shared_ptr<xml::pdoc> /*settings*/) {}
    virtual void set_window_placement(double /*left*/, double /*top*/, double /*width*/, double /*height*/) {}
    virtual void get_window_placement(double& /*left*/, double& /*top*/, double& /*width*/, double& /*height*/) {}
    virtual int has_window_placement() { return 0; }

    // What opening and closing entities call.
    virtual int can_close_study(const std::shared_ptr<opened_study>& study) { return can_release_study(study); }
    virtual void attach_report(const std::shared_ptr<opened_patient>& patient,
                               const std::shared_ptr<db::report_base>& entry, int add)
    {
        update_report(patient, entry, add);
    }
};

} // namespace vemi
