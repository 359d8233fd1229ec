#pragma once

#include "core/managers/report_manager.h"
#include "gui/wnd.h"
#include "reports/ohtlm_helper.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

struct operation_result;
class dial_report;
class opened_patient;
namespace db {
class report_base;
}
namespace graphics {
class container_wnd;
class renderer;
} // namespace graphics
namespace xml {
class pdoc;
}

// The modes of the report window.
enum report_wnd_mode : std::int32_t
{
    report_mode_ready = 0,
    report_mode_downloading = 1,
    report_mode_reading = 2,
    report_mode_failed = 3,
    report_mode_editing = 4,
};

// The report window: the reports of one opened study at a time, shown from
// their template's pages in the page host, edited, saved, completed,
// verified, printed and deleted, and filled with pictures of the viewer's
// images.  This class holds the window's state, the study selection, the
// application events it listens to and its placement; the dialog side
// (oreport_wnd_mfc) shows pages and runs the commands.  One window in the
// program, made by the report manager on first use.  GUI thread; the events
// it hears from other threads are handed to the GUI thread.
class oreport_wnd : public wnd, public report_wnd
{
public:
    explicit oreport_wnd(std::shared_ptr<application> app);
    ~oreport_wnd() override;

    using wnd::create;
    using wnd::show;

    // The application (both bases hold it).
    const std::shared_ptr<application>& get_application() const { return wnd::get_application(); }

    // report_wnd.  This class alone makes no dialog (create answers 0).
    int create(const std::shared_ptr<page_window>& parent, int value, int flag) override;
    int show(int show, int activate) override;
    void destroy_window() override;
    int is_visible() const override;
    std::shared_ptr<opened_study> get_study() const override;
    bool set_study(const std::shared_ptr<opened_study>& study, bool create_new) override;
    bool paste_image(const std::shared_ptr<graphics::container_wnd>& container,
                     const std::shared_ptr<graphics::renderer>& image) override;
    std::shared_ptr<db::report_base> get_current_report() const override;
    void set_paste_source(const std::shared_ptr<graphics::container_wnd>& container) override;
    void fill_study_list(const std::shared_ptr<opened_study>& current) override;

    // wnd: subscribes the nine events, sets the fixed texts, shows the ready
    // page and restores the saved placement; on_destroy unsubscribes.
    void on_init() override;
    void on_destroy() override;

    // Mode 0: "about:blank", no error panel, "Status: Ready".
    void show_ready();
    // Fills the loaded page from the current report's data and records.
    void fill_page();
    // Offers the paste source's selected or key images for the loaded page
    // (after every page load); the paste source is used once.
    void offer_paste_images();
    // The ready page and no study, patient or study list; the reports and
    // the current report stay.
    void clear_study();
    // The saved rectangle when its centre lies on a monitor.
    void restore_placement();
    // The window's screen rectangle to the report manager.
    void save_placement();

    // The dialog side.
    virtual void show_report(const std::shared_ptr<db::report_base>& report) = 0;
    virtual void show_selected_report() = 0;
    virtual void reload_report() = 0;
    virtual void show_failed(const operation_result& result) = 0;
    virtual void update_buttons() = 0;
    virtual void create_report() = 0;

    // The events the window listens to, in the order it subscribes.
    static const std::vector<int>& listened_events();
    // An event's work, on the GUI thread (session events from other threads
    // are handed there first).
    void handle_event(int event_id, std::intptr_t a, std::intptr_t b);

    // Binding of the page shown; attached anew on every page load.
    ohtlm_helper page_binding;
    std::int32_t mode = report_mode_ready;
    std::weak_ptr<opened_patient> patient;
    std::weak_ptr<opened_study> study;
    // The current report's template folder; empty while not available.
    std::wstring template_folder;
    // The shown study's reports by date: one history button each.
    std::list<std::shared_ptr<db::report_base>> reports;
    // The report shown or last shown.
    std::shared_ptr<db::report_base> current_report;
    // The patient's opened studies in the order of the study selector.
    std::vector<std::weak_ptr<opened_study>> studies;
    // 0 from every navigation until the page host reports the page loaded.
    std::int32_t page_loaded = 0;
    // The container offered for pasting after the next page load; guarded
    // by paste_lock.
    std::shared_ptr<graphics::container_wnd> paste_source;
    std::recursive_mutex paste_lock;

private:
    static int on_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                        std::intptr_t b);
    void clear_paste_source();
    bool m_listening = false;
};

// The report window on its dialog `dial_report` (template 3022), with the
// toolbar, the error panel and the page host inside it.
class oreport_wnd_mfc : public oreport_wnd
{
public:
    static constexpr int template_id = 3022;
    // The image menu's commands.
    static constexpr int remove_image_command = 42000;
    static constexpr int remove_all_images_command = 42001;

    using oreport_wnd::oreport_wnd;
    ~oreport_wnd_mfc() override;

    using oreport_wnd::create;

    // Makes `dial_report` in the parent's dialog (the parent may be empty).
    int create(const std::shared_ptr<page_window>& parent, int value, int flag) override;
    // Makes the error panel, toolbar and page host, themes and lays them
    // out, then the window's own start.
    void on_init() override;

    // report_wnd, on the dialogs.
    void show_error(int shown, const std::wstring& text, int sign_in) override;
    void on_element_context_menu(const std::wstring& id) override;
    void print() override;
    int is_error_shown() const override { return error_shown; }
    std::shared_ptr<db::report_base> get_selected_report() const override;
    void attach_document() override;
    void set_item_text(int item, const std::wstring& text) override;
    void enable_item(int item, int enable) override;
    void fill_history(int position, int clear_selection) override;
    void select_history_report(const std::shared_ptr<db::report_base>& report) override;
    void clear_list(int item) override;
    void add_list_text(int item, const std::wstring& text) override;
    void select_list_index(int item, int index) override;
    int get_list_index(int item) const override;
    void set_dialog_rect(double x, double y, double cx, double cy) override;
    void navigate(const std::wstring& url) override;
    void navigate_blank() override;

    // Pages and modes.
    void show_report(const std::shared_ptr<db::report_base>& report) override;
    void show_selected_report() override;
    void reload_report() override;
    void show_failed(const operation_result& result) override;
    void show_downloading();
    void show_read_page();
    void show_edit_page();
    void update_buttons() override;
    // The study selector's index went to set_study.
    void on_study_selected();

    // Commands.
    // 1 the caller may go on (nothing to keep, saved or dropped), 0 the
    // user stays (Cancel).
    int confirm_leave_report() override;
    int can_save() const;
    int can_complete() const;
    int can_verify() const;
    // target 0 save, 1 complete, 2 verify.
    void save_report(int target);
    void save_or_modify();
    void delete_report();
    // 1 a new session was opened, 0 not.
    int sign_in_again();
    // The page's entries read back; empty when the page cannot be read.
    std::shared_ptr<xml::pdoc> read_page_data();
    // A new report for the shown study from the template its rules choose.
    void create_report() override;

    // The frame dialog; null before create.
    dial_report* get_report_dialog() const;

    // The shown flag last given to show_error.
    std::int32_t error_shown = 0;
    // The study selector's texts and the index it shows (-1 none).
    std::vector<std::wstring> study_texts;
    std::int32_t study_index = -1;

private:
    // The page of the template's sub-folder ("read" or "edit"); "about:blank"
    // without a template folder.
    std::wstring template_page(const wchar_t* sub_folder) const;
    // Sets the mode, the page, hides the error panel and sets the status.
    void show_page_mode(std::int32_t new_mode, const std::wstring& page, const char* status_key);
};

// Makes the report window (installed as the report manager's factory).
std::shared_ptr<report_wnd> create_report_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
