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
