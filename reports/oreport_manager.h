#pragma once

#include "core/managers/report_manager.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class application;
class connection_request_base;
class connection_response_base;

// Makes the report window (the window's subsystem installs it); without one
// the manager has no window.
using report_wnd_factory = std::shared_ptr<report_wnd> (*)(const std::shared_ptr<application>& app);
void set_report_wnd_factory(report_wnd_factory factory);

// The templates one source connection offers.
struct oreport_connection_template
{
    std::weak_ptr<connection> conn;
    report_manager::template_list templates;
};

// A registered report and its local folder.  A folder whose last name
// begins with "OSTMP_" is deleted with its content when the record goes.
struct oreport_patient_report
{
    oreport_patient_report(std::shared_ptr<db::report_base> r, std::wstring f = {})
        : report(std::move(r)), folder(std::move(f))
    {
    }
    ~oreport_patient_report();
    oreport_patient_report(const oreport_patient_report&) = delete;
    oreport_patient_report& operator=(const oreport_patient_report&) = delete;

    std::shared_ptr<db::report_base> report;
    std::wstring folder;
};

// The registered reports of one opened patient.
struct oreport_patient_reports
{
    std::weak_ptr<opened_patient> patient;
    // The patient's identity, for events that name it while it goes.
    const opened_patient* key = nullptr;
    std::list<std::shared_ptr<oreport_patient_report>> reports;
};

// A "get report template files" request under way.
class oreport_template_download : public object
{
public:
    std::weak_ptr<connection> conn;
    std::wstring template_id;
    std::wstring template_version;
    int request_number = 0;
    std::shared_ptr<connection_response_base> response;
};

// A "get report files" request under way.
class oreport_download : public object
{
public:
    std::weak_ptr<connection> conn;
    std::weak_ptr<db::report_base> report;
    int request_number = 0;
    std::shared_ptr<connection_response_base> response;
};

// The report manager.  Its lists are changed on the GUI thread under its
// recursive lock; request answers and connection events that arrive on other
// threads are handed to the GUI thread (application::post_task).
class oreport_manager final : public report_manager, public std::enable_shared_from_this<oreport_manager>
{
    struct make_key
    {
    };

public:
    // Made only by create (one shared allocation).
    static std::shared_ptr<oreport_manager> create(const std::shared_ptr<application>& app);
    oreport_manager(make_key, const std::shared_ptr<application>& app);
    ~oreport_manager() override;

    int update_template(const std::shared_ptr<connection>& conn, const std::shared_ptr<db::report_template_base>& entry,
                        int add) override;
    std::shared_ptr<db::report_template_base>& find_template(std::shared_ptr<db::report_template_base>& out,
                                                             const std::shared_ptr<connection>& conn,
                                                             const std::wstring& id) override;
    const template_list* get_templates(const std::shared_ptr<connection>& conn) override;
    std::wstring& get_template_folder(std::wstring& out, const std::shared_ptr<node>& source,
                                      const std::shared_ptr<db::report_template_base>& entry, int download,
                                      const std::wstring& session_text, int& status) override;
    int update_report(const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<db::report_base>& report,
                      int add) override;
    void get_reports(const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<opened_study>& study,
                     report_list& out) override;
    int save_report_data(const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<db::report_base>& report,
                         const std::shared_ptr<xml::pdoc>& data) override;
    std::shared_ptr<xml::pdoc>& load_report_data(std::shared_ptr<xml::pdoc>& out,
                                                 const std::shared_ptr<opened_patient>& patient,
                                                 const std::shared_ptr<db::report_base>& report) override;
    int discard_report_data(const std::shared_ptr<opened_patient>& patient,
                            const std::shared_ptr<db::report_base>& report) override;
    int import_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                      const std::shared_ptr<db::report_base>& report) override;
    int modify_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                      const std::shared_ptr<db::report_base>& report) override;
    int delete_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                      const std::shared_ptr<db::report_base>& report) override;
    std::wstring& get_report_folder(std::wstring& out, const std::shared_ptr<opened_patient>& patient,
                                    const std::shared_ptr<db::report_base>& report, int download,
                                    int& status) override;
    int can_release_study(const std::shared_ptr<opened_study>& study) override;
    std::shared_ptr<report_wnd>& get_report_window(std::shared_ptr<report_wnd>& out) override;
    int show_report_window(int show, int activate) override;
    int is_report_window_visible() override;
    void load_window_placement(std::shared_ptr<xml::pdoc> settings) override;
    void set_window_placement(double left, double top, double width, double height) override;
    void get_window_placement(double& left, double& top, double& width, double& height) override;
    int has_window_placement() override;

    // Requests and their answers.
    void start_template_download(const std::shared_ptr<node>& source,
                                 const std::shared_ptr<db::report_template_base>& entry,
                                 const std::wstring& session_text, int& status);
    void remove_template_download(const std::shared_ptr<oreport_template_download>& download);
    bool is_template_download_pending(const std::wstring& id, const std::wstring& version);
    void start_report_download(const std::shared_ptr<opened_patient>& patient,
                               const std::shared_ptr<db::report_base>& report, int& status);
    bool is_report_download_pending(const std::shared_ptr<db::report_base>& report);
    void remove_report_download(const std::shared_ptr<oreport_download>& download);
    // Bit 1 something changed, bit 2 the images changed; 7 when either
    // document cannot be read.
    int compare_report_data(const std::wstring& folder);
    // Appends the files `what` asks for: "data.xml" and the images it names
    // (only regular files inside the folder).  1 collected, 0 failed.
    int collect_report_files(const std::wstring& folder, std::list<std::wstring>& files, int what);
    int send_report(int modify, const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                    const std::shared_ptr<db::report_base>& report);

    // The GUI-thread halves of the answers and of a connection that goes.
    void on_template_download_done(const std::shared_ptr<oreport_template_download>& download);
    void on_report_download_done(const std::shared_ptr<oreport_download>& download);
    void on_connection_gone(const std::shared_ptr<connection>& conn);
    void on_patient_closed(opened_patient* patient);

    std::shared_ptr<application> get_application() const { return m_app.lock(); }

private:
    static int on_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                        std::intptr_t b);

    oreport_patient_reports* find_entry(const opened_patient* patient);
    std::shared_ptr<oreport_patient_report> find_element(const opened_patient* patient, const db::report_base* report);
    oreport_connection_template* find_connection_entry(const connection* conn);
    // A fresh "OSTMP_<guid>" folder in the temporary folder; empty on
    // failure.
    std::wstring make_report_folder() const;
    bool on_gui_thread() const;

    std::weak_ptr<application> m_app;
    std::recursive_mutex m_lock;
    std::list<std::shared_ptr<oreport_connection_template>> m_templates_by_connection;
    std::list<std::shared_ptr<oreport_patient_reports>> m_reports_by_patient;
    std::list<std::shared_ptr<oreport_template_download>> m_template_downloads;
    std::list<std::shared_ptr<oreport_download>> m_report_downloads;
    std::shared_ptr<report_wnd> m_report_window;
    int m_placement_valid = 0;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

std::shared_ptr<report_manager> create_report_manager(const std::shared_ptr<application>& app);

} // namespace vemi
