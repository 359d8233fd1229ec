#pragma once

#include "app/drag_and_drop_handlers.h"
#include "app/mpeg_streams.h"
#include "app/opened_entities.h"
#include "app/series_downloads.h"
#include "app/series_icons.h"
#include "app/task_queue.h"
#include "app/theme_registry.h"
#include "app/unique_id_counter.h"
#include "core/application.h"
#include "core/runtime/event_bus.h"
#include "core/text/language_choice.h"
#include "core/text/localisation_table.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vemi {

class accelerator_table;
class process_temporary_folder;
class monitor_wnd;
class oapplication_thread_wnd;

namespace graphics {
class container_support_set;
}
namespace platform {
class cursor;
}

// What the process gives the application at creation.  Tests give their own
// folder and locale; the program leaves both empty.
struct oapplication_options
{
    // The folder of the preference files, the settings file and the saved
    // local preferences; empty: the executable's folder.
    std::wstring executable_folder;
    // The locale the language is chosen from; empty: the process's.
    std::optional<core::locale_environment> locale;
};

// The application object: every subsystem's way to the managers, the
// preference sets, the localised texts, the event bus and the GUI-thread
// services.  Exactly one per process, made by create_application.
//
// Threads: made, initialised, shut down and destroyed on the GUI thread.  The
// event bus, post_task, next_unique_id, the temporary names, the clock and
// the thread id may be used from any thread; everything else is for the GUI
// thread.
//
// Events: the application listens to 101 (session changed: fonts forgotten,
// accelerators rebuilt), 102 (a: the changed db::preference_item_base<wchar_t>*
// or 0, b: the changed property_map_base<wchar_t>* or 0; "PS_FONTS_COLORS"
// forgets the fonts, "PS_SHORTCUTS" with group "GENERAL" or none rebuilds the
// accelerators), 52 (closing: the opened patients are closed) and 51 (close
// requested: the session ends; answers 2, which vetoes, when the opened
// patients do not close).
class oapplication final : public application
{
public:
    // Members are set up; nothing else happens until initialise.
    explicit oapplication(oapplication_options options);
    ~oapplication() override;

    // The start: language and texts, logger, preference sets (the local and
    // the site file of the executable's folder), managers, folders, own
    // listener.  Once, on the GUI thread, owned by a shared pointer.
    void initialise();

    // Empties the default preference set (the shut-down body, after saving).
    void release_default_preference_set();

    // The application's own listener; `data` is the application.
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                     std::intptr_t b);

    // Writes the default preference set to "local_user_preferences.cfg" in
    // data folder 0 (through a temporary file); 1 when written.
    int save_local_user_preferences();

    // Runs the oldest queued task (the main view's command 1234).
    void run_queued_task();
    std::size_t queued_task_count() const { return m_tasks.size(); }

    // The accelerators of the general shortcuts, or null when there are none.
    const accelerator_table* get_accelerator_table() const { return m_accelerators.get(); }
    // The command id of `key` with `modifiers` (1 Shift, 2 Ctrl, 4 Alt); 0
    // when no accelerator has it.
    int translate_accelerator(int key, std::uint8_t modifiers) const;

    // Loads the texts of a language code ("FR", "JP"; any other: "EN").
    void choose_localisation_language(const std::wstring& code);

    // ---- seams the shell and later subsystems fill (GUI thread) ----

    // Where get_main_frame finds the main view while it has none cached.  The
    // source may be asked on any thread (post_task), so it should only read
    // a handle the shell stored, never walk windows.
    void set_main_view_source(std::function<platform::window_handle()> source);
    void set_main_wnd(platform::window_handle handle);
    // Set by the shut-down body.
    void set_closing(int closing) { m_closing = closing; }
    // Enables or disables a monitor's frame window (modal state).
    void set_window_enabler(std::function<void(const std::shared_ptr<monitor_wnd>&, bool)> enabler);
    // The two monitor configurations, made by the viewer page's factory.
    void set_monitor_configs(std::shared_ptr<monitor_config> first, std::shared_ptr<monitor_config> second);
    // How a theme tells its name and is deleted; until the theme classes
    // exist, every theme registration is refused.
    void set_theme_traits(theme_registry<gui_theme>::traits traits);
    // The container support sets registered with the graphic manager, in its
    // order (none until the graphics subsystem fills this).
    using support_set_list = std::list<std::shared_ptr<graphics::container_support_set>>;
    void set_support_set_source(std::function<support_set_list()> source);
    support_set_list get_support_sets() const;
    // What the "About VEMI" item of the root menu runs.
    void set_about_handler(std::function<void()> handler);
    void run_about_handler() const;

    // The graphic and report managers, made by their subsystems.
    void set_graphic_manager(std::shared_ptr<graphic_manager> manager) { m_graphic_manager = std::move(manager); }
    void set_report_manager(std::shared_ptr<report_manager> manager) { m_report_manager = std::move(manager); }
    // Start-up: the report window's placement from the system settings.
    void load_report_settings();

    // The schedulers of downloads, streams and icons, and the hidden window
    // through which the sources' replies reach the GUI thread (empty before
    // initialise and after closing).
    series_download_scheduler& get_series_downloads() { return m_downloads; }
    mpeg_stream_scheduler& get_mpeg_streams() { return m_streams; }
    series_icon_requests& get_series_icons() { return m_icons; }
    std::shared_ptr<oapplication_thread_wnd> get_application_thread_wnd() const;
    // The icon reply kept by the reply handler is applied (message 1242).
    void take_icon_response() { m_icons.take_response(); }
    // Sends the next queued "get icon" request when none is in flight.
    void send_next_icon_request() { m_icons.send_next(); }

    // Cursors of load_cursors: the application keeps the platform cursors
    // that the registered cursors' handles point to, until it is destroyed.
    platform::cursor* keep_cursor(std::unique_ptr<platform::cursor> shape);

    // ---- the application interface ----

    void shutdown() override;
    std::shared_ptr<logger> get_logger() override { return m_logger; }
    std::wstring get_data_folder(int kind) const override;
    int set_folder(int kind, const std::wstring& path, int flag) override;
    // Makes this process's own temporary folder inside `base` (see
    // process_temporary_folder) the temporary folder and answers it; the one
    // already made for the same `base` is kept.  Empty when none can be had.
    std::wstring use_temporary_folder_in(const std::wstring& base);
    // Hands over this process's own temporary folder (removed when the
    // answer is destroyed), for the shut-down to remove after the release.
    std::unique_ptr<process_temporary_folder> take_temporary_folder();

    void post_task(application_task_function function, const std::shared_ptr<void>& target, void* user_data,
                   int argument, int synchronous) override;
    int run_connection_task(const std::shared_ptr<connection>& conn, std::list<connection_request_base*>& requests,
                            const std::shared_ptr<wnd>& parent,
                            std::list<std::shared_ptr<connection_response_base>>& responses) override;
    int run_connection_task_ex(const std::shared_ptr<connection>& conn, connection_request_base& request,
                               const std::shared_ptr<wnd>& parent,
                               std::list<std::shared_ptr<connection_response_base>>& responses, int show) override;
    void begin_modal_state() override;
    void end_modal_state() override;
    int is_modal_state_off() const override { return m_modal_counter == 0 ? 1 : 0; }
    int register_theme(gui_theme* theme, int add) override { return m_themes.register_theme(theme, add); }
    gui_theme* get_current_theme() const override { return m_themes.current(); }
    int set_current_theme(gui_theme* theme) override { return m_themes.set_current(theme); }
    gui_theme* find_theme(const std::wstring& name) const override { return m_themes.find(name); }
    std::vector<gui_theme*> get_themes() const override { return m_themes.themes(); }
    void set_active_dialog(mfc_dialog* dialog) override { m_active_dialog = dialog; }
    mfc_dialog* get_active_dialog() const override { return m_active_dialog; }
    int next_unique_id() override;

    int add_listener(int event_id, void* data, event_listener callback) override;
    void remove_listener(int event_id, void* data) override;
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override;

    std::shared_ptr<preference_set> get_default_preference_set() const override { return m_default_set; }
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site = nullptr) const override;
    int get_preference_set_mode() const override { return m_preference_set_mode; }
    void set_preference_set_mode(int mode) override { m_preference_set_mode = mode; }
    std::shared_ptr<session> get_current_session() const override { return m_session.lock(); }
    int set_current_session(const std::shared_ptr<session>& s) override;
    void find_preference_item(const std::shared_ptr<preference_set>& target) override;
    std::shared_ptr<preference_item> create_preference_item(const std::wstring& type,
                                                            const std::wstring& version) override;
    std::shared_ptr<db::preference_item_base<char>> create_preference_item_narrow(const std::string& type,
                                                                                 const std::string& version) override;
    std::shared_ptr<preference_item> create_window_level(const std::wstring& id, const std::wstring& name) override;
    std::shared_ptr<preference_item> create_color_lut(const std::wstring& id, const std::wstring& name) override;
    std::shared_ptr<preference_item> create_opacity_table(const std::wstring& id, const std::wstring& name) override;
    std::shared_ptr<preference_item> create_convolution_filter(const std::wstring& id,
                                                               const std::wstring& name) override;
    std::shared_ptr<preference_item> create_hanging_protocol(const std::wstring& id,
                                                             const std::wstring& name) override;
    std::shared_ptr<preference_item> create_annotation_set(const std::wstring& id, const std::wstring& name) override;
    std::shared_ptr<db::property_set_base<wchar_t>> create_property_set(const std::wstring& id,
                                                                        const std::wstring& name) override;
    std::wstring get_default_font(int* size = nullptr, std::uint32_t* colour = nullptr) override;
    std::wstring get_annotation_font(int* size = nullptr) override;
    std::wstring get_database_font(int* size = nullptr) override;
    int set_default_font(const std::wstring& name, int size, const std::uint32_t* colour) override;
    int set_annotation_font(const std::wstring& name, int size) override;
    int set_database_font(const std::wstring& name, int size) override;

    std::shared_ptr<xml::pdoc> create_pdoc(const std::wstring& path, const std::wstring& root_name,
                                           const std::wstring& encoding) override;
    std::shared_ptr<xml::pdoc> load_pdoc(const std::wstring& path) override;
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return m_system_settings; }
    std::shared_ptr<xml::pdoc> get_system_settings_for_writing() override;
    int save_system_settings() override;

    // The preference item editors and the DICOM printer editor
    // (oapplication_editors.cpp).
    std::shared_ptr<wnd> create_window_level_wnd(const std::shared_ptr<preference_item>& item,
                                                 const preference_item_list* siblings, int live_update) override;
    std::shared_ptr<wnd> create_color_lut_wnd(const std::shared_ptr<preference_item>& item,
                                              const preference_item_list* siblings, int live_update) override;
    std::shared_ptr<wnd> create_opacity_table_wnd(const std::shared_ptr<preference_item>& item,
                                                  const preference_item_list* siblings, int live_update) override;
    std::shared_ptr<wnd> create_convolution_filter_wnd(const std::shared_ptr<preference_item>& item,
                                                       const preference_item_list* siblings,
                                                       int live_update) override;
    std::shared_ptr<wnd> create_dicom_printer_wnd(
        const std::shared_ptr<db::dicom_printer_base>& printer,
        const std::vector<std::shared_ptr<db::dicom_printer_base>>* printers, int notify) override;
    // The annotation set editor (oapplication_annotations.cpp).
    std::shared_ptr<wnd> create_annotation_set_wnd(const std::shared_ptr<preference_item>& item,
                                                   const preference_item_list* siblings) override;
    // The hanging-protocol editor and its criteria selection
    // (oapplication_hanging_protocols.cpp).
    std::shared_ptr<wnd> create_hanging_protocol_wnd(
        const std::shared_ptr<preference_item>& item, int site_flag, int unused,
        const std::shared_ptr<db::preference_set_base<wchar_t>>& site_set,
        const std::shared_ptr<db::preference_set_base<wchar_t>>& user_set) override;
    std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(int mode) override;
    // The user preferences window and the property-set editors
    // (oapplication_userprefs.cpp).
    void show_user_preferences(int show) override;
    std::shared_ptr<wnd> get_user_preference_wnd() override;
    std::shared_ptr<wnd> create_general_options_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                                    int notify) override;
    std::shared_ptr<wnd> create_database_options_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                                     int notify) override;
    std::shared_ptr<wnd> create_fonts_and_colors_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                                     int notify) override;
    std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<db::property_set_base<wchar_t>>& set,
                                             int notify) override;

    std::shared_ptr<device_manager> get_device_manager() const override { return m_device_manager; }
    std::shared_ptr<plugin_manager> get_plugin_manager() const override { return m_plugin_manager; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return m_dicom_manager; }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return m_graphic_manager; }
    std::shared_ptr<print_manager> get_print_manager() const override { return m_print_manager; }
    std::shared_ptr<report_manager> get_report_manager() const override { return m_report_manager; }
    std::shared_ptr<cursor_manager> get_cursor_manager() const override { return m_cursor_manager; }
    std::shared_ptr<connection_manager> get_connection_manager() const override { return m_connection_manager; }
    std::shared_ptr<node_manager> get_node_manager() const override { return m_node_manager; }
    std::shared_ptr<simple_manager<page_type>> get_page_type_manager() const override
    {
        return m_page_type_manager;
    }
    std::shared_ptr<database_view_type_manager> get_database_view_type_manager() const override
    {
        return m_database_view_type_manager;
    }
    std::shared_ptr<monitor_config> get_monitor_config() override { return m_monitor_config; }
    std::shared_ptr<monitor_config> get_monitor_config2() override { return m_monitor_config2; }
    // A new configuration (real mode, no monitors) and a new monitor.
    std::shared_ptr<monitor_config> create_monitor_config() override;
    std::shared_ptr<monitor> create_monitor(const std::wstring& name) override;
    // A new information box for a viewer page's container.
    std::shared_ptr<wnd> create_info_box(const std::shared_ptr<object>& owner) override;

    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override;
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command_id,
                                                int separator, const std::shared_ptr<menu>& sub_menu) override;
    std::shared_ptr<menu> build_root_menu() override;
    void rebuild_accelerators() override;

    double get_time_seconds() const override;
    void set_concurrent_series_downloads(int count) override { m_downloads.set_limit(count); }
    int get_concurrent_series_downloads() const override { return m_downloads.get_limit(); }
    void add_series_loading_queue(const std::shared_ptr<opened_series>& series, int start) override
    {
        m_downloads.add(series, start);
    }
    void remove_series_loading_queue(const std::shared_ptr<opened_series>& series, int start) override
    {
        m_downloads.remove(series, start);
    }
    void start_series_downloads() override { m_downloads.start(); }
    void set_image_load_priority(const std::shared_ptr<opened_series>& series,
                                 const std::list<std::int32_t>& indexes) override
    {
        m_downloads.set_image_load_priority(series, indexes);
    }
    void add_mpeg_streaming_queue(const std::shared_ptr<opened_image>& image, int start) override
    {
        m_streams.add(image, start);
    }
    void remove_mpeg_streaming_queue(const std::shared_ptr<opened_image>& image, int start) override
    {
        m_streams.remove(image, start);
    }
    void start_mpeg_streams() override { m_streams.start(); }
    void request_series_icon(const std::shared_ptr<opened_series>& series) override { m_icons.request(series); }

    void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const override
    {
        m_entities.get_opened_patients(out);
    }
    void open_entities(const entities_to_open& what) override { m_entities.open(what); }
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int show_database) override
    {
        return m_entities.close_patients(patients, show_database);
    }
    int close_studies(const std::list<std::shared_ptr<opened_study>>& studies, int close_parent,
                      int show_database) override
    {
        return m_entities.close_studies(studies, close_parent, show_database);
    }
    int close_series(const std::list<std::shared_ptr<opened_series>>& series, int close_parent,
                     int show_database) override
    {
        return m_entities.close_series(series, close_parent, show_database);
    }
    void register_drag_and_drop_handler(drag_and_drop_callback callback, void* data, int add) override
    {
        m_drag_handlers.register_handler(callback, data, add);
    }
    int dispatch_drag_and_drop(platform::window_handle /*source*/, int x, int y, void* object, void* entities,
                               int drop) override
    {
        return m_drag_handlers.dispatch(*this, x, y, object, entities, drop);
    }

    std::shared_ptr<file> open_temporary_file() override;
    std::wstring make_temporary_path() override;
    std::thread::id get_main_thread_id() const override { return m_main_thread; }

    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_localisation_language() const override { return m_table_language; }
    std::wstring get_language() const override { return m_language; }
    void set_language(const std::wstring& code) override { m_language = code; }

    platform::window_handle get_main_frame() override;
    platform::window_handle get_main_wnd() const override { return m_main_wnd; }
    int is_closing() const override { return m_closing; }

    int register_window(const std::shared_ptr<named_window>& entry, int add) override;
    std::shared_ptr<object> find_window(const std::wstring& name, std::intptr_t argument) override;
    int register_object(const std::shared_ptr<named_object>& object, int add) override;
    std::shared_ptr<named_object> find_object(const std::wstring& name) const override;

    int load_application_icon() const override { return 128; }
    // The window layer's themed message boxes.
    int show_message_box(const std::shared_ptr<wnd>& parent, const std::wstring& text, const std::wstring& button1,
                         const std::wstring& button2, const std::wstring& button3, int default_button) override;
    int show_disapproval_message_box(mfc_dialog* parent, const std::wstring& message, const std::wstring& button1,
                                     const std::wstring& button2) override;
    // The DICOM tag picker, a new one per call.
    int pick_dicom_tag(const std::shared_ptr<wnd>& parent, std::uint32_t& tag, std::wstring& name) override;
    // The database page's date range picker and modify windows.
    bool pick_date_range(const std::shared_ptr<wnd>& parent, core::date_time& from, core::date_time& to) override;
    // kept apart: one override for each record type of the interface.
    std::shared_ptr<db::patient_base> modify_patient(const std::shared_ptr<wnd>& parent,
                                                     const std::shared_ptr<db::patient_base>& record,
                                                     const std::shared_ptr<node>& source, int notify) override;
    std::shared_ptr<db::study_base> modify_study(const std::shared_ptr<wnd>& parent,
                                                 const std::shared_ptr<db::study_base>& record,
                                                 const std::shared_ptr<node>& source, int notify) override;
    std::shared_ptr<db::series_base> modify_series(const std::shared_ptr<wnd>& parent,
                                                   const std::shared_ptr<db::series_base>& record,
                                                   const std::shared_ptr<node>& source, int notify) override;
    std::shared_ptr<db::image_base> modify_image(const std::shared_ptr<wnd>& parent,
                                                 const std::shared_ptr<db::image_base>& record,
                                                 const std::shared_ptr<node>& source, int notify) override;
    int run_attach_wizard(const std::shared_ptr<wnd>& owner,
                          const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                          const std::shared_ptr<node>& source, int study_root, int notify) override;
    std::int64_t get_reserved_counter() const override { return m_reserved_counter; }
    std::map<std::wstring, std::wstring> get_reserved_map() const override { return m_reserved_map; }
    void set_reserved_value(int value) override { m_reserved_value = value; }
    int get_reserved_value() const override { return m_reserved_value; }
    std::wstring get_status_text(int) const override { return {}; }
    int get_reserved_count() const override { return m_reserved_count; }
    std::wstring get_temporary_folder() const override;

private:
    // A cached font of "VIEWER_FONTS_COLORS".
    struct font_keys;
    struct cached_font
    {
        std::wstring name;
        int size = 0;
        std::uint32_t colour = 0xFF000000;
    };
    std::wstring read_font(const font_keys& keys, cached_font& cache);
    int write_font(const font_keys& keys, cached_font& cache, const std::wstring& name, int size,
                   const std::uint32_t* colour);
    void forget_fonts();
    // Event 52 once the opened patients are closed: the queues emptied, the
    // application-thread window destroyed, the sources signed out.
    void on_closing();
    void destroy_application_thread_wnd();
    void set_monitor_windows_enabled(bool enabled);
    std::shared_ptr<preference_set> load_preference_file(const char* name, bool users_file);

    oapplication_options m_options;
    std::wstring m_folder; // the executable's folder (or the one given)

    std::shared_ptr<logger> m_logger;
    localisation_table m_table;
    std::wstring m_table_language;
    std::wstring m_language;
    std::mutex m_main_view_lock;
    platform::window_handle m_main_view;                         // guarded by m_main_view_lock
    std::function<platform::window_handle()> m_main_view_source; // guarded by m_main_view_lock
    platform::window_handle m_main_wnd;
    theme_registry<gui_theme> m_themes;
    unique_id_counter m_unique_ids;
    std::shared_ptr<menu> m_root_menu;
    task_queue m_tasks;
    core::event_bus m_bus;
    int m_modal_counter = 0;
    std::function<void(const std::shared_ptr<monitor_wnd>&, bool)> m_window_enabler;
    std::shared_ptr<preference_set> m_default_set;
    int m_preference_set_mode = 0;
    std::weak_ptr<session> m_session;
    std::shared_ptr<preference_set> m_local_set;
    std::shared_ptr<preference_set> m_site_set;
    series_download_scheduler m_downloads;
    mpeg_stream_scheduler m_streams;
    series_icon_requests m_icons{*this};
    opened_entities m_entities{*this, m_downloads};
    drag_and_drop_handlers m_drag_handlers;
    std::shared_ptr<oapplication_thread_wnd> m_thread_wnd;

    // Managers, in member order.
    std::shared_ptr<device_manager> m_device_manager;
    std::shared_ptr<plugin_manager> m_plugin_manager;
    std::shared_ptr<dicom_manager> m_dicom_manager;
    std::shared_ptr<graphic_manager> m_graphic_manager;
    std::shared_ptr<print_manager> m_print_manager;
    std::shared_ptr<report_manager> m_report_manager;
    std::shared_ptr<cursor_manager> m_cursor_manager;
    std::shared_ptr<connection_manager> m_connection_manager;
    std::shared_ptr<node_manager> m_node_manager;
    std::shared_ptr<simple_manager<page_type>> m_page_type_manager;
    std::shared_ptr<database_view_type_manager> m_database_view_type_manager;
    std::shared_ptr<monitor_config> m_monitor_config;
    std::shared_ptr<monitor_config> m_monitor_config2;

    std::wstring m_temporary_folder;
    std::unique_ptr<process_temporary_folder> m_own_temporary_folder;
    std::shared_ptr<xml::pdoc> m_system_settings;
    // No settings file existed at start-up (a writer may then make the tree).
    bool m_system_settings_file_absent = false;
    const std::chrono::steady_clock::time_point m_clock_origin;
    cached_font m_default_font;
    cached_font m_annotation_font;
    cached_font m_database_font;
    std::recursive_mutex m_temporary_name_lock;
    std::uint32_t m_temporary_name_counter = 1; // guarded by m_temporary_name_lock
    std::thread::id m_main_thread;
    std::atomic<int> m_closing{0};
    std::vector<std::shared_ptr<named_window>> m_named_windows;
    std::vector<std::shared_ptr<named_object>> m_named_objects;
    std::unique_ptr<accelerator_table> m_accelerators;
    mfc_dialog* m_active_dialog = nullptr;
    std::map<std::wstring, std::wstring> m_reserved_map;
    std::int64_t m_reserved_counter = 0;
    int m_reserved_value = 0;
    int m_reserved_count = 0;

    std::function<support_set_list()> m_support_set_source;
    std::function<void()> m_about_handler;
    // The user preferences window, made hidden on first use.
    std::shared_ptr<wnd> m_user_preference_wnd;
    std::vector<std::unique_ptr<platform::cursor>> m_cursor_shapes;
    bool m_listening = false;
};

// Makes the application, owned by a shared pointer, and initialises it.
std::shared_ptr<oapplication> create_application(oapplication_options options = {});

} // namespace vemi
