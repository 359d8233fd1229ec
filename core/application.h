#pragma once

#include "core/event_listener.h"
#include "core/object.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vemi {

class localisation_table;
class dicom_manager;
class monitor_config;
class monitor;
class logger;
class file;
class menu;
class menu_item;
class session;
class wnd;
class hp_criteria_selection_wnd;
class mfc_dialog;
class gui_theme;
class device_manager;
class plugin_manager;
class graphic_manager;
class print_manager;
class report_manager;
class cursor_manager;
class connection_manager;
class node_manager;
class page_type;
class database_view_type_manager;
class opened_patient;
class connection;
class node;
class connection_request_base;
class connection_response_base;
class opened_study;
class opened_series;
class opened_image;
template <class T>
class simple_manager;

namespace core {
class date_time;
}
namespace xml {
class pdoc;
}
namespace db {
template <typename Char>
class preference_item_base;
template <typename Char>
class preference_set_base;
template <typename Char>
class property_set_base;
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
template <typename Char>
class item_base;
class patient_base;
class study_base;
class series_base;
class image_base;
class report_base;
class dicom_printer_base;
} // namespace db

// What open_entities opens and shows.
struct entities_to_open
{
    // Where the records come from; nothing is opened when it is empty.
    std::shared_ptr<object> source;
    // Patient records, each with its study records as children and their
    // series records as grandchildren.
    std::list<std::shared_ptr<db::patient_base>> patients;
    // Report entries to attach to the opened patients of their studies
    // (none when null).
    const std::list<std::shared_ptr<db::report_base>>* reports = nullptr;
    // The patient and study to show first (may be empty).
    std::shared_ptr<db::patient_base> show_patient;
    std::shared_ptr<db::study_base> show_study;
    // The series the user chose to see (empty: the hanging protocol
    // chooses); the viewer shows these rather than the protocol's pick when
    // the protocol would hide them.
    std::list<std::shared_ptr<db::series_base>> show_series;
    // The hanging protocol to use (empty: the best matching one, else a
    // temporary one) and the layout handed to the viewer with a protocol.
    std::shared_ptr<db::hanging_protocol_base<wchar_t>> protocol;
    std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
};

// A drag-and-drop handler: the application, the window under the pointer
// (may be none), the screen point, the dragging window's object and entity
// list (passed through), the handler's data and the drop flag (0 moving, 1
// released).  Non-zero: the handler took the operation.
using drag_and_drop_callback = int (*)(application& app, platform::window_handle window, int x, int y,
                                       void* object, void* entities, void* data, int drop);

// A task handed to the GUI thread (post_task): the application, the task's
// target (held weakly: it may have gone when the task runs), the caller's
// user data and argument, passed through unchanged.
using application_task_function = void (*)(std::shared_ptr<application>& app, std::weak_ptr<void>& target,
                                           void* user_data, int argument);

// An entry of the named-window registry: a name and the window (or whatever
// the entry makes) for an argument.
class named_window
{
public:
    virtual ~named_window() = default;
    virtual std::shared_ptr<object> open(std::intptr_t argument) = 0;
    virtual std::wstring get_name() const = 0;
};

// An entry of the named-object registry.
class named_object
{
public:
    virtual ~named_object() = default;
    virtual std::wstring get_name() const = 0;
};

// The hub through which every subsystem reaches the managers, the preference
// sets, the localisation table, the event bus and the opened entities.  The
// one implementation is vemi::oapplication; the operations follow its fixed
// order.  Every operation but the two text getters has a neutral answer here
// (0, an empty text, an empty pointer), so that tests and tools may derive
// small fakes.
class application : public object, public std::enable_shared_from_this<application>
{
public:
    application() = default;
    application(const application&) = delete;
    application& operator=(const application&) = delete;
    ~application() override;

    // ---- life and folders ----

    // Releases the managers, windows, themes, listeners and queued tasks
    // (the preference sets stay).  GUI thread, once.
    virtual void shutdown() {}
    virtual std::shared_ptr<logger> get_logger() { return nullptr; }
    // Kind 0: the folder the local preferences are saved to; kind 1: the
    // temporary folder; kind 3: the installation (the parent of the
    // program's folder).  Empty when there is none.
    virtual std::wstring get_data_folder(int /*kind*/) const { return {}; }
    // Kind 1 sets the temporary folder (answers 1); other kinds answer 0.
    virtual int set_folder(int /*kind*/, const std::wstring& /*path*/, int /*flag*/) { return 0; }

    // ---- GUI-thread tasks, modal state, themes ----

    // Queues a task for the GUI thread and sends (synchronous) or posts
    // command 1234 to the main view, which runs one queued task per command.
    // Any thread.
    virtual void post_task(application_task_function /*function*/, const std::shared_ptr<void>& /*target*/,
                           void* /*user_data*/, int /*argument*/, int /*synchronous*/)
    {
    }
    // Sends requests through a connection and waits for their final answers
    // in the modal connecting window over `parent` (may be empty); the
    // answers are left, in arrival order, in `responses`.  The _ex form sends
    // one request and, when `show` is 0, waits without a window.  Both answer
    // the window's result (0 done, 2 cancelled) or -1 when nothing could run.
    // GUI thread.
    virtual int run_connection_task(const std::shared_ptr<connection>& /*conn*/,
                                    std::list<connection_request_base*>& /*requests*/,
                                    const std::shared_ptr<wnd>& /*parent*/,
                                    std::list<std::shared_ptr<connection_response_base>>& /*responses*/)
    {
        return -1;
    }
    virtual int run_connection_task_ex(const std::shared_ptr<connection>& /*conn*/,
                                       connection_request_base& /*request*/, const std::shared_ptr<wnd>& /*parent*/,
                                       std::list<std::shared_ptr<connection_response_base>>& /*responses*/,
                                       int /*show*/)
    {
        return -1;
    }
    virtual void begin_modal_state() {}
    virtual void end_modal_state() {}
    virtual int is_modal_state_off() const { return 1; }
    // Themes are kept as raw pointers; the application owns the registered
    // ones and deletes those still registered at its shut-down.
    virtual int register_theme(gui_theme* /*theme*/, int /*add*/) { return 0; }
    virtual gui_theme* get_current_theme() const { return nullptr; }
    virtual int set_current_theme(gui_theme* /*theme*/) { return 0; }
    virtual gui_theme* find_theme(const std::wstring& /*name*/) const { return nullptr; }
    virtual std::vector<gui_theme*> get_themes() const { return {}; }
    // The dialog that is active now (not owned).
    virtual void set_active_dialog(mfc_dialog* /*dialog*/) {}
    virtual mfc_dialog* get_active_dialog() const { return nullptr; }
    virtual int show_disapproval_message_box(mfc_dialog* /*parent*/, const std::wstring& /*message*/,
                                             const std::wstring& /*button1*/, const std::wstring& /*button2*/)
    {
        return 0;
    }
    // 1, 2, ... 2147483647, -2147483648 ... -1, then 1 again; never 0.  Any
    // thread.
    virtual int next_unique_id() { return 0; }

    // ---- event bus ----
    // The application object holds a vemi::core::event_bus and forwards these
    // to it.  `a` and `b` are machine words (integers or pointers).  Without a
    // bus (tools and tests that need none) every listener is refused and
    // every broadcast answers 0.
    virtual int add_listener(int /*event_id*/, void* /*data*/, event_listener /*callback*/) { return 0; }
    virtual void remove_listener(int /*event_id*/, void* /*data*/) {}
    virtual int broadcast(int /*event_id*/, std::intptr_t /*a*/, std::intptr_t /*b*/) { return 0; }

    // ---- preference sets, items and fonts (GUI thread) ----

    using preference_set = db::preference_set_base<wchar_t>;
    using preference_item = db::preference_item_base<wchar_t>;

    virtual std::shared_ptr<preference_set> get_default_preference_set() const { return nullptr; }
    // The local user set, or the default set when there is none; the site set
    // (possibly empty) goes to `site` when given.
    virtual std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site = nullptr) const
    {
        if (site)
            site->reset();
        return nullptr;
    }
    virtual int get_preference_set_mode() const { return 0; }
    virtual void set_preference_set_mode(int /*mode*/) {}
    virtual std::shared_ptr<session> get_current_session() const { return nullptr; }
    // Broadcasts 100, stores the session weakly, broadcasts 101 and answers
    // that broadcast's result.
    virtual int set_current_session(const std::shared_ptr<session>& /*s*/) { return 0; }
    // Completes `target` with the default set's property sets.
    virtual void find_preference_item(const std::shared_ptr<preference_set>& /*target*/) {}
    // A new item of kind "WL", "CL", "OT", "HP", "AS", "CF" or "PS" in
    // version "1.0.0.0"; empty for any other kind or version.
    virtual std::shared_ptr<preference_item> create_preference_item(const std::wstring& /*type*/,
                                                                    const std::wstring& /*version*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<db::preference_item_base<char>> create_preference_item_narrow(
        const std::string& /*type*/, const std::string& /*version*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_window_level(const std::wstring& /*id*/,
                                                                 const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_color_lut(const std::wstring& /*id*/, const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_opacity_table(const std::wstring& /*id*/,
                                                                  const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_convolution_filter(const std::wstring& /*id*/,
                                                                       const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_hanging_protocol(const std::wstring& /*id*/,
                                                                     const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<preference_item> create_annotation_set(const std::wstring& /*id*/,
                                                                   const std::wstring& /*name*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<db::property_set_base<wchar_t>> create_property_set(const std::wstring& /*id*/,
                                                                                const std::wstring& /*name*/)
    {
        return nullptr;
    }
    // The fonts of "PS_FONTS_COLORS" / "VIEWER_FONTS_COLORS", cached; the out
    // arguments are optional.
    virtual std::wstring get_default_font(int* /*size*/ = nullptr, std::uint32_t* /*colour*/ = nullptr)
    {
        return {};
    }
    virtual std::wstring get_annotation_font(int* /*size*/ = nullptr) { return {}; }
    virtual std::wstring get_database_font(int* /*size*/ = nullptr) { return {}; }
    // 1 when stored (or unchanged), 0 when the preferences hold no such group.
    virtual int set_default_font(const std::wstring& /*name*/, int /*size*/, const std::uint32_t* /*colour*/)
    {
        return 0;
    }
    virtual int set_annotation_font(const std::wstring& /*name*/, int /*size*/) { return 0; }
    virtual int set_database_font(const std::wstring& /*name*/, int /*size*/) { return 0; }

    // ---- property documents and settings ----

    virtual std::shared_ptr<xml::pdoc> create_pdoc(const std::wstring& /*path*/, const std::wstring& /*root_name*/,
                                                   const std::wstring& /*encoding*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<xml::pdoc> load_pdoc(const std::wstring& /*path*/) { return nullptr; }
    // The system settings tree; empty when there is none.
    virtual std::shared_ptr<xml::pdoc> get_system_settings() const { return nullptr; }
    // The system settings tree, an empty one made when there is none yet (a
    // writer that has something to keep; save_system_settings then creates
    // the file).  Empty only when no tree can be made.
    virtual std::shared_ptr<xml::pdoc> get_or_create_system_settings() { return get_system_settings(); }
    virtual int empty_operation(std::intptr_t /*argument*/) { return 0; }
    // Writes the system settings tree back to the file it came from through
    // a temporary file, flushed and renamed over it, so a failed write
    // leaves the last good file.  1 when written; 0 without a tree or on
    // failure.
    virtual int save_system_settings() { return 0; }

    // ---- preference windows and pickers ----

    virtual void show_user_preferences(int /*show*/) {}
    virtual std::shared_ptr<wnd> get_user_preference_wnd() { return nullptr; }
    virtual void show_system_preferences(int /*argument*/) {}
    virtual std::shared_ptr<wnd> get_system_preference_wnd() { return nullptr; }
    virtual int pick_dicom_tag(const std::shared_ptr<wnd>& /*parent*/, std::uint32_t& /*tag*/,
                               std::wstring& /*name*/)
    {
        return 0;
    }
    virtual bool pick_date_range(const std::shared_ptr<wnd>& /*parent*/, core::date_time& /*from*/,
                                 core::date_time& /*to*/)
    {
        return false;
    }
    virtual std::shared_ptr<wnd> create_info_box(const std::shared_ptr<object>& /*owner*/) { return nullptr; }

    // ---- preference item editors (GUI thread) ----

    // The modal editor of a window level, colour LUT, opacity table or
    // convolution filter item (empty for an item of another kind), run with
    // do_modal: 1 when confirmed.  `siblings` (may be null: no name checks)
    // are the items its name must differ from; with `live_update` the
    // table edits are announced with event 102 as they happen.
    using preference_item_list = std::vector<std::shared_ptr<preference_item>>;
    virtual std::shared_ptr<wnd> create_window_level_wnd(const std::shared_ptr<preference_item>& /*item*/,
                                                         const preference_item_list* /*siblings*/,
                                                         int /*live_update*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_color_lut_wnd(const std::shared_ptr<preference_item>& /*item*/,
                                                      const preference_item_list* /*siblings*/, int /*live_update*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_opacity_table_wnd(const std::shared_ptr<preference_item>& /*item*/,
                                                          const preference_item_list* /*siblings*/,
                                                          int /*live_update*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_convolution_filter_wnd(const std::shared_ptr<preference_item>& /*item*/,
                                                               const preference_item_list* /*siblings*/,
                                                               int /*live_update*/)
    {
        return nullptr;
    }
    // The modal editor of a DICOM printer; `printers` is the list its name
    // is checked against; with `notify` a confirmed change broadcasts 1812.
    virtual std::shared_ptr<wnd> create_dicom_printer_wnd(
        const std::shared_ptr<db::dicom_printer_base>& /*printer*/,
        const std::vector<std::shared_ptr<db::dicom_printer_base>>* /*printers*/, int /*notify*/)
    {
        return nullptr;
    }

    // The editors of one property set ("PS_GENERAL", "PS_DB_VIEWTYPES",
    // "PS_FONTS_COLORS", "PS_SHORTCUTS"): made by create_modeless inside a
    // host they are its page, run with do_modal they have OK and Cancel.
    // Every change goes into the set at once; with `notify` it is announced
    // with event 102 (set, group).
    virtual std::shared_ptr<wnd> create_general_options_wnd(
        const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/, int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_database_options_wnd(
        const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/, int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_fonts_and_colors_wnd(
        const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/, int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/,
                                                     int /*notify*/)
    {
        return nullptr;
    }

    // The modal editor of an annotation set item (a clone the caller stores
    // after a result of 1); `siblings` (may be null: no name checks) are the
    // other annotation sets its name must differ from.
    virtual std::shared_ptr<wnd> create_annotation_set_wnd(const std::shared_ptr<preference_item>& /*item*/,
                                                           const preference_item_list* /*siblings*/)
    {
        return nullptr;
    }
    // The modal editor of a hanging protocol; `site_flag` is non-zero for a
    // protocol of the site set; the third argument is not used.
    virtual std::shared_ptr<wnd> create_hanging_protocol_wnd(
        const std::shared_ptr<preference_item>& /*item*/, int /*site_flag*/, int /*unused*/,
        const std::shared_ptr<db::preference_set_base<wchar_t>>& /*site_set*/,
        const std::shared_ptr<db::preference_set_base<wchar_t>>& /*user_set*/)
    {
        return nullptr;
    }
    // The window in which the user ticks criterion names: mode 0 study
    // criteria, 1 series criteria, 2 protocol criteria.  Run modally; after a
    // result of 1 it holds the chosen keys.
    virtual std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(int /*mode*/)
    {
        return nullptr;
    }

    // ---- database page windows (GUI thread) ----

    // Runs the modify window of a record of `source` modally over `parent`;
    // the record the source sent back after a successful change, else empty
    // (also when the reply held none).  With `notify` not 0 the window
    // broadcasts 2635 after the change.
    virtual std::shared_ptr<db::patient_base> modify_patient(const std::shared_ptr<wnd>& /*parent*/,
                                                             const std::shared_ptr<db::patient_base>& /*record*/,
                                                             const std::shared_ptr<node>& /*source*/,
                                                             int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<db::study_base> modify_study(const std::shared_ptr<wnd>& /*parent*/,
                                                         const std::shared_ptr<db::study_base>& /*record*/,
                                                         const std::shared_ptr<node>& /*source*/, int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<db::series_base> modify_series(const std::shared_ptr<wnd>& /*parent*/,
                                                           const std::shared_ptr<db::series_base>& /*record*/,
                                                           const std::shared_ptr<node>& /*source*/, int /*notify*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<db::image_base> modify_image(const std::shared_ptr<wnd>& /*parent*/,
                                                         const std::shared_ptr<db::image_base>& /*record*/,
                                                         const std::shared_ptr<node>& /*source*/, int /*notify*/)
    {
        return nullptr;
    }
    // Runs the attach wizard over `owner` for records of `source` (the
    // caller keeps the list alive during the run); `study_root` is the
    // view's study-root value.  The wizard's answer; 0 without a wizard.
    virtual int run_attach_wizard(const std::shared_ptr<wnd>& /*owner*/,
                                  const std::list<std::shared_ptr<db::item_base<wchar_t>>>& /*items*/,
                                  const std::shared_ptr<node>& /*source*/, int /*study_root*/, int /*flag*/)
    {
        return 0;
    }

    // ---- managers ----
    // Each made during initialisation and released by shutdown; empty before
    // and after (and in applications that make none).

    virtual std::shared_ptr<device_manager> get_device_manager() const { return nullptr; }
    virtual std::shared_ptr<plugin_manager> get_plugin_manager() const { return nullptr; }
    virtual std::shared_ptr<dicom_manager> get_dicom_manager() const { return nullptr; }
    virtual std::shared_ptr<graphic_manager> get_graphic_manager() const { return nullptr; }
    virtual std::shared_ptr<print_manager> get_print_manager() const { return nullptr; }
    virtual std::shared_ptr<report_manager> get_report_manager() const { return nullptr; }
    virtual std::shared_ptr<cursor_manager> get_cursor_manager() const { return nullptr; }
    virtual std::shared_ptr<connection_manager> get_connection_manager() const { return nullptr; }
    virtual std::shared_ptr<node_manager> get_node_manager() const { return nullptr; }
    virtual std::shared_ptr<simple_manager<page_type>> get_page_type_manager() const { return nullptr; }
    virtual std::shared_ptr<database_view_type_manager> get_database_view_type_manager() const { return nullptr; }
    // The first and the second monitor configuration; empty when absent.
    virtual std::shared_ptr<monitor_config> get_monitor_config() { return nullptr; }
    virtual std::shared_ptr<monitor_config> get_monitor_config2() { return nullptr; }
    virtual std::shared_ptr<monitor_config> create_monitor_config() { return nullptr; }
    virtual std::shared_ptr<monitor> create_monitor(const std::wstring& /*name*/) { return nullptr; }

    // ---- menus and shortcuts ----

    virtual std::shared_ptr<menu> create_menu(const std::wstring& /*id*/, const std::wstring& /*text*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<menu_item> create_menu_item(const std::wstring& /*id*/, const std::wstring& /*text*/,
                                                        int /*command_id*/, int /*separator*/,
                                                        const std::shared_ptr<menu>& /*sub_menu*/)
    {
        return nullptr;
    }
    // The root menu, built once (ROOT > VEMI > about, user preferences, quit).
    virtual std::shared_ptr<menu> build_root_menu() { return nullptr; }
    // Rebuilds the accelerators from "PS_SHORTCUTS"/"GENERAL" (command
    // 48500 + position) and shows the keys on the root menu's items.
    virtual void rebuild_accelerators() {}

    // Seconds on a steady clock (only differences mean anything).  Any thread.
    virtual double get_time_seconds() const { return 0.0; }

    // ---- series downloads ----

    // The most series downloaded at once (0: no limit); negative values are
    // ignored.  4 after start-up.
    virtual void set_concurrent_series_downloads(int /*count*/) {}
    virtual int get_concurrent_series_downloads() const { return 0; }
    // Queues the series for download (once); with `start` not 0 starts
    // downloads.  GUI thread.
    virtual void add_series_loading_queue(const std::shared_ptr<opened_series>& /*series*/, int /*start*/) {}
    // Takes the series (and series that have gone) out of the waiting list.
    virtual void remove_series_loading_queue(const std::shared_ptr<opened_series>& /*series*/, int /*start*/) {}
    // Sends "transfer" for waiting series while fewer than the limit run.
    virtual void start_series_downloads() {}
    // Tells the source of a running download which images to send first.
    virtual void set_image_load_priority(const std::shared_ptr<opened_series>& /*series*/,
                                         const std::list<std::int32_t>& /*indexes*/)
    {
    }
    // The MPEG streams of opened images whose file expects its video as a
    // stream, at most 4 at a time.  GUI thread.
    virtual void add_mpeg_streaming_queue(const std::shared_ptr<opened_image>& /*image*/, int /*start*/) {}
    virtual void remove_mpeg_streaming_queue(const std::shared_ptr<opened_image>& /*image*/, int /*start*/) {}
    virtual void start_mpeg_streams() {}
    // Queues a "get icon" request for the series (icon state 0 only).
    virtual void request_series_icon(const std::shared_ptr<opened_series>& /*series*/) {}

    // ---- opened entities ----

    // Appends the opened patients, in opening order.
    virtual void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& /*out*/) const {}

    // Closes the given opened patients (all with no list): 1 when every one
    // closed, 0 when one refused.  Nothing is open without that service.
    virtual int close_patients(const std::list<std::shared_ptr<opened_patient>>* /*patients*/,
                               int /*show_database*/)
    {
        return 1;
    }

    // Opens the patient records (with their studies and series) and shows
    // them in the "VIEWER" page type.  Broadcasts 2700 with the new opened
    // patients.  GUI thread.
    virtual void open_entities(const entities_to_open& /*what*/) {}
    // Close the given opened studies or series (event 2702, 2703), the
    // parent too with `close_parent` 1 when it would be left empty: 1 when
    // every one closed, 0 after a refusal.
    virtual int close_studies(const std::list<std::shared_ptr<opened_study>>& /*studies*/, int /*close_parent*/,
                              int /*show_database*/)
    {
        return 1;
    }
    virtual int close_series(const std::list<std::shared_ptr<opened_series>>& /*series*/, int /*close_parent*/,
                             int /*show_database*/)
    {
        return 1;
    }
    // Adds (`add` not 0; once) or removes a drag-and-drop handler.
    virtual void register_drag_and_drop_handler(drag_and_drop_callback /*callback*/, void* /*data*/, int /*add*/) {}
    // Offers dragged entities to the handlers in registration order; the
    // first non-zero answer, or 0.  `source` is not used.
    virtual int dispatch_drag_and_drop(platform::window_handle /*source*/, int /*x*/, int /*y*/, void* /*object*/,
                                       void* /*entities*/, int /*drop*/)
    {
        return 0;
    }

    // ---- temporary files, languages, minor services ----

    // A new, exclusively created VEMI<n>.tmp in the temporary folder; empty
    // without a temporary folder.
    virtual std::shared_ptr<file> open_temporary_file() { return nullptr; }
    // A free path VEMI<n>.tmp in the temporary folder; empty without one.
    virtual std::wstring make_temporary_path() { return {}; }
    // The thread that initialised the application (the GUI thread).
    virtual std::thread::id get_main_thread_id() const { return {}; }

    // The localised texts of the current language.  Filled once during
    // initialisation and never changed afterwards: any thread may read it.
    virtual const localisation_table& get_localisation_table() const = 0;
    // "EN", "FR" or "JP": the language whose texts are loaded.
    virtual std::wstring get_localisation_language() const { return {}; }
    // The stored language code; setting it does not reload the texts.
    virtual std::wstring get_language() const { return {}; }
    virtual void set_language(const std::wstring& /*code*/) {}

    // The main view, which runs the queued tasks (command 1234), and the main
    // window; empty before the shell made them.
    virtual platform::window_handle get_main_frame() { return {}; }
    virtual platform::window_handle get_main_wnd() const { return {}; }
    // 1 once the shut-down has begun.
    virtual int is_closing() const { return 0; }

    // Named windows and objects: names compare exactly.  GUI thread.
    virtual int register_window(const std::shared_ptr<named_window>& /*entry*/, int /*add*/) { return 0; }
    virtual std::shared_ptr<object> find_window(const std::wstring& /*name*/, std::intptr_t /*argument*/)
    {
        return nullptr;
    }
    virtual int register_object(const std::shared_ptr<named_object>& /*object*/, int /*add*/) { return 0; }
    virtual std::shared_ptr<named_object> find_object(const std::wstring& /*name*/) const { return nullptr; }

    // The resource id of the program's icon ("ICON" 128), for windows to load.
    virtual int load_application_icon() const { return 0; }

    // Operations kept for their callers; each answers a fixed value here.
    virtual std::int64_t get_reserved_counter() const { return 0; }
    virtual std::map<std::wstring, std::wstring> get_reserved_map() const { return {}; }
    virtual std::shared_ptr<object> get_view_event_target() { return nullptr; }
    virtual int get_startup_value() const { return 0; }
    virtual void set_startup_value(int /*value*/) {}
    virtual void set_reserved_value(int /*value*/) {}
    virtual int get_reserved_value() const { return 0; }
    virtual std::shared_ptr<object> get_startup_extension() { return nullptr; }

    // The application's own text for a status code, for messages that have
    // none of their own; empty when it has none.
    virtual std::wstring get_status_text(int status) const = 0;
    // The application's name and version as users see it ("VEMI 3.0").
    virtual std::wstring get_application_name() const { return L"VEMI 3.0"; }

    virtual int start_extension_window(const std::shared_ptr<object>& /*object*/, void* /*record*/) { return 0; }
    // Called by the shut-down with (0, 0) after the closing event; answers 1.
    virtual int prepare_shutdown(int /*a*/, int /*b*/) { return 1; }
    virtual int get_reserved_count() const { return 0; }

    // The application's own temporary folder: the program creates its
    // temporary files there (exclusively, owner-only), and a path that comes
    // from outside is deleted only when it lies there.  Empty when none is
    // set.
    virtual std::wstring get_temporary_folder() const { return {}; }

    // Runs a message box modally over `parent` (may be empty) with the text,
    // up to three button captions (an empty second caption means one
    // button, an empty third at most two) and the default button (0, 1 or
    // 2); answers the button pressed (1, 2 or 3).  0 here: no box.
    virtual int show_message_box(const std::shared_ptr<wnd>& /*parent*/, const std::wstring& /*text*/,
                                 const std::wstring& /*button1*/, const std::wstring& /*button2*/,
                                 const std::wstring& /*button3*/, int /*default_button*/)
    {
        return 0;
    }
    // The message box the OS window layer asks for (owner: its host
    // dialog, may be null); shows nothing and answers -1.
    virtual int show_os_message_box(mfc_dialog* /*owner*/, const std::wstring& /*text*/,
                                    const std::wstring& /*button1*/, const std::wstring& /*button2*/,
                                    const std::wstring& /*button3*/, int /*default_button*/)
    {
        return -1;
    }
};

} // namespace vemi
