/*
 * Implements the application object that the rest of the program reaches through its interface.
 * create_application builds it and runs initialise, which picks the language, loads the user's and
 * the site's preference files over a default set, creates the managers and a hidden thread window,
 * and registers its own listener for four bus events. Through that listener, the 101 that
 * set_current_session broadcasts and the 102 that a font write broadcasts clear the cached fonts
 * or rebuild the accelerators, while 52 closes patients and stops the reply paths before shutdown
 * drops listeners, managers and held entities. Posted tasks queue up and run one per command 1234
 * on the main view, and modal runs nest through a counter that disables the monitor windows at the
 * first and enables them at the last.
 */
#include "app/oapplication.h"

#include "app/accelerator_table.h"
#include "app/application_thread_wnd_mfc.h"
#include "app/data_folders.h"
#include "app/preference_files.h"
#include "app/root_menu.h"
#include "app/source_sign_out.h"
#include "app/settings_readers.h"
#include "app/system_settings.h"
#include "gui/base_wnd.h"
#include "gui/gui_theme.h"
#include "gui/mfc_dialog.h"
#include "gui/message_box.h"
#include "graphics/annotations/windows/oannotation_info_box_wnd.h"
#include "graphics/graphic_manager.h"
#include "core/managers/report_manager.h"
#include "reports/oreport_manager.h"
#include "reports/oreport_wnd.h"
#include "core/managers/connection_manager.h"
#include "core/managers/cursor_manager.h"
#include "database/page/database_area_commands.h"
#include "database/page/odatabase_page_type_date_range_picker_wnd.h"
#include "database/view/database_view_type_manager.h"
#include "db/items/records.h"
#include "core/managers/device_manager.h"
#include "core/managers/node_manager.h"
#include "core/managers/plugin_manager.h"
#include "core/menu/menu.h"
#include "core/pages/monitor_config.h"
#include "viewer/page/oinfo_box_wnd.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_config.h"
#include "core/pages/page_type_manager.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/logger.h"
#include "core/text/builtin_localisation.h"
#include "core/text/text_utils.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/dicom_manager.h"
#include "dicom/tags/dicom_tag_picker_wnd.h"
#include "graphics/container_support_set.h"
#include "graphics/ographic_manager.h"
#include "print/ogprint_manager.h"
#include "platform/common_dialogs.h"
#include "platform/cursor.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "sources/connection_task_wnd.h"
#include "sources/local_texts.h"
#include "sources/ooptical_drive.h"
#include "viewer/container/container_window_factory.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace vemi {

namespace {

// The events the application listens to itself, in registration order.
constexpr std::array<int, 4> own_events = {101, 102, 52, 51};

// The command id that post_task sends or posts to the main view to have a queued task run.
constexpr int command_run_task = 1234;

// The only version create_preference_item accepts and the one the named creators pass, so an item
// read with any other version string comes back null.
const std::wstring item_version = L"1.0.0.0";

// True only for the seven kinds listed, compared exactly: "wl" or "PS " are rejected, so
// create_preference_item and its narrow twin refuse them.
bool is_preference_kind(std::wstring_view type)
{
    static constexpr std::array<std::wstring_view, 7> kinds = {L"WL", L"CL", L"OT", L"HP", L"AS", L"CF", L"PS"};
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

// Goes through UTF-8, so a folder with characters outside ASCII keeps its name in the filesystem
// path.
std::filesystem::path folder_path(const std::wstring& folder)
{
    return std::filesystem::path(to_utf8(folder));
}

// While a modal run is on, the monitor frames take no input: their windows
// are disabled and enabled again at its end.
void enable_monitor_window(const std::shared_ptr<monitor_wnd>& window, bool enabled)
{
    // Windows that are not base_wnd, or that have no dialog, are passed over without any effect.
    const auto frame = std::dynamic_pointer_cast<base_wnd>(window);
    if (platform::window* dialog = frame ? frame->get_dialog() : nullptr)
        dialog->enable(enabled);
}

} // namespace

// ---- creation and initialisation ---------------------------------------

oapplication::oapplication(oapplication_options options)
    : m_options(std::move(options)), m_clock_origin(std::chrono::steady_clock::now())
{
    // Themes are the window layer's gui_theme objects: known by their name,
    // deleted through their object base.
    m_themes.set_traits({[](const gui_theme& t) { return t.name; }, [](gui_theme* t) { delete t; }});
}

// Defaulted here, where the member types are complete, rather than in the header.
oapplication::~oapplication() = default;

// initialise calls shared_from_this, so it can only run once the object is held by a shared_ptr;
// that is why it is a separate step after make_shared and not part of the constructor.
std::shared_ptr<oapplication> create_application(oapplication_options options)
{
    auto app = std::make_shared<oapplication>(std::move(options));
    app->initialise();
    return app;
}

void oapplication::choose_localisation_language(const std::wstring& code)
{
    // Only FR and JP are kept; any other code, for example "DE" or an empty one, selects the EN
    // table.
    m_table_language = (code == L"FR" || code == L"JP") ? code : L"EN";
    // The texts of the local sources and of the folder source join the
    // built-in ones before the table is published.
    localisation_table::map_type entries = core::load_builtin_localisation_table(m_table_language).entries();
    merge_local_texts(entries, m_table_language);
    merge_folder_texts(entries, m_table_language);
    m_table = localisation_table(std::move(entries));
    // The toolkit's file and folder dialogs speak the same language, with
    // our word for a folder where the toolkit's translations lack one.
    platform::common_dialogs::use_language(m_table_language, {m_table["PREF_SYSTEM_CONTROL_STATIC_FOLDER"]});
}

// Answers null without touching the disk when no folder is known. Items are built through
// create_preference_item, so a file entry of an unknown kind or version gets no item from the
// factory.
std::shared_ptr<application::preference_set> oapplication::load_preference_file(const char* name, bool users_file)
{
    if (m_folder.empty())
        return nullptr;
    auto factory = [this](const std::wstring& type, const std::wstring& version) {
        return create_preference_item(type, version);
    };
    // The user's own file is read first and once: its values win over the
    // site file's, which only adds what the user's lacks, and over the
    // built-in sets made later (add_built_in_property_set).
    if (users_file)
        return load_preference_file_or_move_aside(folder_path(m_folder), name, factory, *m_default_set);
    return db::load_preference_set_file(folder_path(m_folder) / name, factory, *m_default_set, false);
}

// Runs once, from create_application, before the object is handed out; steps lower down rely on
// members set higher up, such as the folder and the default set.
void oapplication::initialise()
{
    // Remembered as the thread the application was created on; the thread window and the queued
    // tasks deliver their work to it.
    m_main_thread = std::this_thread::get_id();
    m_closing = 0;
    std::shared_ptr<application> self = shared_from_this();

    // A folder given in the options wins; otherwise the executable's own folder is used for
    // settings and preference files.
    m_folder = m_options.executable_folder.empty() ? executable_folder() : m_options.executable_folder;

    // Language: the "Language" setting, else the process locale.
    m_preference_set_mode = 0;
    m_system_settings = load_system_settings(m_folder);
    // True only when reading failed because the file does not exist; a file that exists but could
    // not be read leaves it false, and get_system_settings_for_writing then creates no default
    // document.
    m_system_settings_file_absent = !m_system_settings && !system_settings_file_exists(m_folder);
    // A locale passed in the options replaces the process locale.
    const core::locale_environment locale = m_options.locale ? *m_options.locale : core::process_locale_environment();
    // The settings file's "Language" wins over the locale when both give one.
    const std::wstring language = core::startup_language_code(settings_language(m_system_settings), locale);
    m_downloads.set_limit(4);
    choose_localisation_language(language);
    // Receives the requested code, not m_table_language: with "DE" the language is set to "DE"
    // while the texts come from the EN table.
    set_language(language);

    m_logger = std::make_shared<ologger>(self);
    m_unique_ids.reset(1);
    m_accelerators.reset();
    m_modal_counter = 0;

    // Preference sets: the default set receives what both files hold.
    m_default_set = preference_set::create();
    // m_default_set must exist before these two loads, since both pass *m_default_set to the
    // loaders. A missing folder leaves both pointers null, and get_preference_set then falls back
    // to the default set.
    m_local_set = load_preference_file(db::local_preferences_file, true);
    m_site_set = load_preference_file(db::site_preferences_file, false);

    // Managers, in creation order; those whose subsystems have not landed
    // stay empty (monitors).
    m_device_manager = std::make_shared<odevice_manager>(self, ooptical_drive::create(self));
    m_plugin_manager = std::make_shared<oplugin_manager>(self);
    m_dicom_manager = create_dicom_manager(self);
    viewer::install_container_window_factory();
    graphics::install_annotation_info_box_page_type();
    m_graphic_manager = create_graphic_manager(self);
    m_print_manager = create_print_manager(self);
    // The report window factory is in place before the report manager is created, so it is already
    // set when the manager is constructed.
    set_report_wnd_factory(&create_report_wnd);
    m_report_manager = create_report_manager(self);
    m_cursor_manager = std::make_shared<ocursor_manager>(self);
    m_connection_manager = create_connection_manager(self);
    m_page_type_manager = std::make_shared<opage_type_manager>(self);
    m_database_view_type_manager = create_database_view_type_manager(self, L"");
    m_node_manager = std::make_shared<onode_manager>(self);

    // The hidden window through which the sources' replies reach this
    // thread.
    m_thread_wnd = std::make_shared<oapplication_thread_wnd_mfc>(*this, m_downloads, [this] { m_icons.take_response(); });
    // Created without a parent; it stays hidden and only carries messages until
    // destroy_application_thread_wnd.
    m_thread_wnd->create_modeless(nullptr, 0, 0);
    // Downloads and icons both reply through this window; destroy_application_thread_wnd unhooks
    // both before the window is destroyed.
    m_downloads.set_record_window(m_thread_wnd);
    m_icons.set_reply_window(m_thread_wnd);

    // The folder named in the system settings becomes the base of this process's own temporary
    // folder; see use_temporary_folder_in.
    use_temporary_folder_in(settings_temporary_folder(m_system_settings));

    // Each id is registered with this object as its data pointer, which on_application_event casts
    // back; shutdown removes the same four ids while m_listening is true.
    for (int id : own_events)
        m_bus.add_listener(id, this, &oapplication::on_application_event);
    m_listening = true;

    m_closing = 0;
    m_active_dialog = nullptr;
    // The default enabler disables or enables the frame's dialog; set_window_enabler can replace
    // it.
    set_window_enabler(&enable_monitor_window);
}

// ---- the application's own listener and shut-down -----------------------

int oapplication::on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                       std::intptr_t b)
{
    // The data pointer is the oapplication registered in initialise; `app` is the bus's shared
    // handle to the same application.
    auto* self = static_cast<oapplication*>(data);
    switch (event_id) {
    // Event 101 follows every set_current_session: font caches are emptied and the accelerators
    // are built again from the current preference set.
    case 101:
        self->forget_fonts();
        self->rebuild_accelerators();
        return 0;
    // Event 102 carries a preference item in `a` and, for property sets, a group in `b`; only
    // items whose header type is "PS" are looked at.
    case 102: {
        const auto* item = reinterpret_cast<const preference_item*>(a);
        if (!item || item->header().type != L"PS")
            return 0;
        if (item->header().id == L"PS_FONTS_COLORS")
            self->forget_fonts();
        // Shortcut changes rebuild the accelerators only for the GENERAL group, or when no group
        // is given; a change in any other group is ignored.
        if (item->header().id == L"PS_SHORTCUTS") {
            const auto* group = reinterpret_cast<const property_map_base<wchar_t>*>(b);
            if (!group || group->get_name() == L"GENERAL")
                self->rebuild_accelerators();
        }
        return 0;
    }
    // Clearing the session broadcasts 100 and then 101, which comes back to case 101 above. The
    // answer is 2 when close_patients returned 0, and 0 otherwise.
    case 51:
        app->set_current_session(nullptr);
        return app->close_patients(nullptr, 0) == 0 ? 2 : 0;
    // Patients are closed before the reply paths stop, so that closing can still use them;
    // on_closing then tears down downloads, streams, icons and the thread window.
    case 52:
        app->close_patients(nullptr, 0);
        self->on_closing();
        return 0;
    default:
        return 0;
    }
}

// Stops everything that could still deliver work to this thread: the downloads and streams, both
// icon caches (false and true), the thread window, and finally the source sessions.
void oapplication::on_closing()
{
    m_downloads.clear();
    m_streams.stop_all();
    m_icons.forget(false);
    m_icons.forget(true);
    // shutdown calls this again later; the second call finds m_thread_wnd empty and only clears
    // the two already-null reply windows.
    destroy_application_thread_wnd();
    sign_out_source_sessions(*this);
}

void oapplication::destroy_application_thread_wnd()
{
    // Downloads and icons stop naming the window as their reply target before it is destroyed, so
    // neither keeps a pointer to it.
    m_downloads.set_record_window(nullptr);
    m_icons.set_reply_window(nullptr);
    if (m_thread_wnd) {
        m_thread_wnd->destroy_window();
        m_thread_wnd.reset();
    }
}

std::shared_ptr<oapplication_thread_wnd> oapplication::get_application_thread_wnd() const
{
    return m_thread_wnd;
}

void oapplication::shutdown()
{
    // The guard makes a second shutdown skip the listener removal.
    if (m_listening) {
        for (int id : own_events)
            m_bus.remove_listener(id, this);
        m_listening = false;
    }
    m_icons.forget(false);
    m_accelerators.reset();
    m_root_menu.reset();
    m_logger.reset();
    destroy_application_thread_wnd();
    if (m_user_preference_wnd) {
        m_user_preference_wnd->destroy_window();
        m_user_preference_wnd.reset();
    }
    // Each theme is deleted through the deleter set in the constructor or in set_theme_traits.
    m_themes.delete_all();

    // Managers go after the windows and listeners above, in about the order they were created.
    m_device_manager.reset();
    m_plugin_manager.reset();
    m_dicom_manager.reset();
    m_graphic_manager.reset();
    m_print_manager.reset();
    m_report_manager.reset();
    m_cursor_manager.reset();
    m_connection_manager.reset();
    m_node_manager.reset();
    m_page_type_manager.reset();
    m_database_view_type_manager.reset();
    m_monitor_config.reset();
    m_monitor_config2.reset();

    m_drag_handlers.clear();
    // Opened images hold DICOM files, which hold the application: what the
    // closing event left open goes now, so that nothing keeps the
    // application alive.
    m_entities.clear();
    m_downloads.clear();
    m_streams.stop_all();
    m_tasks.clear();
}

void oapplication::release_default_preference_set()
{
    // After this, get_preference_set answers the local set only, or null when no local file was
    // loaded, and the font reads fall back to Tahoma.
    m_default_set.reset();
}

// ---- folders ------------------------------------------------------------

std::wstring oapplication::get_data_folder(int kind) const
{
    // Kind 0 is the program folder, 1 the temporary folder, 3 the installation; kind 2 and all
    // other kinds answer an empty string.
    switch (kind) {
    case 0:
        return m_folder;
    case 1:
        return m_temporary_folder;
    case 3: {
        // The installation: the parent of the program's own folder.
        std::error_code error;
        // Linux only. For /opt/vemi/bin/vemi the answer is /opt/vemi; a failed link read gives an
        // empty string.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::wstring() : program.parent_path().parent_path().wstring();
    }
    default:
        return {};
    }
}

// Only kind 1 can be changed, returning 1; every other kind is refused with 0. The new path
// replaces the string alone and leaves m_own_temporary_folder as it was.
int oapplication::set_folder(int kind, const std::wstring& path, int /*flag*/)
{
    if (kind != 1)
        return 0;
    m_temporary_folder = path;
    return 1;
}

std::wstring oapplication::use_temporary_folder_in(const std::wstring& base)
{
    // A new folder is made only when none exists or the base has changed; the old one is released
    // first, before its replacement is created.
    if (!m_own_temporary_folder || m_own_temporary_folder->base() != base) {
        m_own_temporary_folder.reset();
        m_own_temporary_folder = process_temporary_folder::create(base);
    }
    // A failed creation leaves the temporary folder empty, and open_temporary_file and
    // make_temporary_path then answer empty results.
    m_temporary_folder = m_own_temporary_folder ? m_own_temporary_folder->path() : std::wstring();
    return m_temporary_folder;
}

// Hands over ownership: m_own_temporary_folder becomes null while m_temporary_folder keeps the
// path, and the next use_temporary_folder_in creates a new folder.
std::unique_ptr<process_temporary_folder> oapplication::take_temporary_folder()
{
    return std::move(m_own_temporary_folder);
}

std::wstring oapplication::get_temporary_folder() const
{
    return m_temporary_folder;
}

std::shared_ptr<file> oapplication::open_temporary_file()
{
    const std::wstring folder = get_data_folder(1);
    if (folder.empty())
        return nullptr;
    // The shared counter and lock keep names unique among concurrent callers in this process; the
    // names start with VEMI and end with tmp.
    return create_temporary_file(folder, L"VEMI", L"tmp", &m_temporary_name_counter, &m_temporary_name_lock);
}

std::wstring oapplication::make_temporary_path()
{
    std::wstring folder = get_data_folder(1);
    if (folder.empty())
        return {};
    // Same naming as open_temporary_file, but only the path is returned and no file is opened.
    const std::wstring name =
        make_temporary_name(folder, L"VEMI", L"tmp", &m_temporary_name_counter, &m_temporary_name_lock);
    if (name.empty())
        return {};
    append_path(folder, name);
    return folder;
}

// ---- preference files ---------------------------------------------------

int oapplication::save_local_user_preferences()
{
    const std::wstring folder = get_data_folder(0);
    if (!m_default_set || folder.empty())
        return 0;
    // The default set is the one written, not m_local_set, into the program folder; 0 when there
    // is no set, no folder, or the write fails.
    return db::save_preference_set_file(*m_default_set, folder_path(folder)) ? 1 : 0;
}

// ---- tasks and the main view --------------------------------------------

void oapplication::set_main_view_source(std::function<platform::window_handle()> source)
{
    std::lock_guard guard(m_main_view_lock);
    m_main_view_source = std::move(source);
    // The cached view is dropped so the next get_main_frame asks the new source.
    m_main_view = {};
}

void oapplication::set_main_wnd(platform::window_handle handle)
{
    m_main_wnd = handle;
}

// Asks the source lazily under the lock and caches the answer; a null answer is not kept, so the
// source is asked again on the next call.
platform::window_handle oapplication::get_main_frame()
{
    std::lock_guard guard(m_main_view_lock);
    if (!m_main_view && m_main_view_source)
        m_main_view = m_main_view_source();
    return m_main_view;
}

void oapplication::post_task(application_task_function function, const std::shared_ptr<void>& target,
                             void* user_data, int argument, int synchronous)
{
    // The task holds the application weakly, so a queued task does not keep it alive.
    m_tasks.push({function, weak_from_this(), user_data, argument, target});
    const platform::window_handle view = get_main_frame();
    if (!view)
        return; // runs at the next command 1234
    const auto w = platform::make_wparam(command_run_task, 0);
    // Non-zero runs the task before post_task returns; zero only queues the command message.
    if (synchronous != 0)
        platform::send(view, platform::wm::command, w, 0);
    else
        platform::post(view, platform::wm::command, w, 0);
}

void oapplication::run_queued_task()
{
    // One task per call, oldest first: three posts need three commands 1234 to run all three.
    m_tasks.run_oldest(*this);
}

// ---- modal state --------------------------------------------------------

void oapplication::set_window_enabler(std::function<void(const std::shared_ptr<monitor_wnd>&, bool)> enabler)
{
    m_window_enabler = std::move(enabler);
}

void oapplication::set_monitor_configs(std::shared_ptr<monitor_config> first, std::shared_ptr<monitor_config> second)
{
    m_monitor_config = std::move(first);
    m_monitor_config2 = std::move(second);
}

std::shared_ptr<monitor_config> oapplication::create_monitor_config()
{
    return vemi::create_monitor_config(shared_from_this());
}

std::shared_ptr<monitor> oapplication::create_monitor(const std::wstring& name)
{
    return vemi::create_monitor(shared_from_this(), name);
}

std::shared_ptr<wnd> oapplication::create_info_box(const std::shared_ptr<object>& owner)
{
    return create_info_box_wnd(shared_from_this(), owner);
}

std::shared_ptr<xml::pdoc> oapplication::get_system_settings_for_writing()
{
    if (!m_system_settings && m_system_settings_file_absent && !m_folder.empty()) {
        auto doc = xml::create_pdoc(nullptr);
        if (doc && doc->create_default())
            m_system_settings = std::move(doc);
    }
    return m_system_settings;
}

int oapplication::save_system_settings()
{
    if (!m_system_settings || m_folder.empty())
        return 0;
    std::wstring path = m_folder;
    append_path(path, system_settings_file);
    return write_settings_file(*m_system_settings, path) ? 1 : 0;
}

void oapplication::set_monitor_windows_enabled(bool enabled)
{
    const auto config = get_monitor_config();
    if (!config || !m_window_enabler)
        return;
    // Null monitors and monitors without a window are skipped.
    for (const auto& m : config->get_monitors())
        if (m)
            if (auto window = m->get_window())
                m_window_enabler(window, enabled);
}

int oapplication::run_connection_task(const std::shared_ptr<connection>& conn,
                                      std::list<connection_request_base*>& requests,
                                      const std::shared_ptr<wnd>& parent,
                                      std::list<std::shared_ptr<connection_response_base>>& responses)
{
    // A null connection answers -1 without creating a window.
    if (!conn)
        return -1;
    auto window = create_connection_task_wnd(conn, nullptr, &requests, &responses);
    return window->run(parent);
}

int oapplication::run_connection_task_ex(const std::shared_ptr<connection>& conn, connection_request_base& request,
                                         const std::shared_ptr<wnd>& parent,
                                         std::list<std::shared_ptr<connection_response_base>>& responses, int show)
{
    if (!conn)
        return -1;
    auto window = create_connection_task_wnd(conn, &request, nullptr, &responses);
    // With show 0 the request is started without a window run and 0 is returned at once; the
    // responses arrive later in `responses`.
    if (show != 0)
        return window->run(parent);
    window->start_request();
    return 0;
}

void oapplication::begin_modal_state()
{
    // Nesting: begin, begin, end, end disables the monitor windows at the first begin and enables
    // them at the last end.
    if (m_modal_counter == 0)
        set_monitor_windows_enabled(false);
    ++m_modal_counter;
}

void oapplication::end_modal_state()
{
    // An end without a matching begin is ignored, so the counter never goes below zero.
    if (m_modal_counter <= 0)
        return;
    if (--m_modal_counter == 0)
        set_monitor_windows_enabled(true);
}

// ---- themes, ids, registries --------------------------------------------

int oapplication::show_message_box(const std::shared_ptr<wnd>& parent, const std::wstring& text,
                                   const std::wstring& button1, const std::wstring& button2,
                                   const std::wstring& button3, int default_button)
{
    return vemi::show_message_box(shared_from_this(), parent, text, button1, button2, button3, default_button);
}

int oapplication::pick_dicom_tag(const std::shared_ptr<wnd>& parent, std::uint32_t& tag, std::wstring& name)
{
    return vemi::pick_dicom_tag(shared_from_this(), parent, tag, name);
}

bool oapplication::pick_date_range(const std::shared_ptr<wnd>& parent, core::date_time& from, core::date_time& to)
{
    return run_date_range_picker(shared_from_this(), parent, from, to);
}

namespace {

// The modify window's answer for `record`, as the record's own type.
template <class Record>
std::shared_ptr<Record> run_modify_window_for(const std::shared_ptr<application>& app,
                                              const std::shared_ptr<wnd>& parent,
                                              const std::shared_ptr<Record>& record,
                                              const std::shared_ptr<node>& source, int notify)
{
    // Null when the window answers null or a record of another type.
    return std::dynamic_pointer_cast<Record>(run_modify_window(app, parent, record, source, notify));
}

} // namespace

// kept apart: one override for each record type of the application's
// interface; the work is run_modify_window's.
std::shared_ptr<db::patient_base> oapplication::modify_patient(const std::shared_ptr<wnd>& parent,
                                                               const std::shared_ptr<db::patient_base>& record,
                                                               const std::shared_ptr<node>& source, int notify)
{
    return run_modify_window_for(shared_from_this(), parent, record, source, notify);
}

std::shared_ptr<db::study_base> oapplication::modify_study(const std::shared_ptr<wnd>& parent,
                                                           const std::shared_ptr<db::study_base>& record,
                                                           const std::shared_ptr<node>& source, int notify)
{
    return run_modify_window_for(shared_from_this(), parent, record, source, notify);
}

std::shared_ptr<db::series_base> oapplication::modify_series(const std::shared_ptr<wnd>& parent,
                                                             const std::shared_ptr<db::series_base>& record,
                                                             const std::shared_ptr<node>& source, int notify)
{
    return run_modify_window_for(shared_from_this(), parent, record, source, notify);
}

std::shared_ptr<db::image_base> oapplication::modify_image(const std::shared_ptr<wnd>& parent,
                                                           const std::shared_ptr<db::image_base>& record,
                                                           const std::shared_ptr<node>& source, int notify)
{
    return run_modify_window_for(shared_from_this(), parent, record, source, notify);
}

int oapplication::run_attach_wizard(const std::shared_ptr<wnd>& owner,
                                    const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                                    const std::shared_ptr<node>& source, int study_root, int notify)
{
    return run_attach_wizard_window(shared_from_this(), owner, items, source, study_root, notify);
}

int oapplication::show_disapproval_message_box(mfc_dialog* parent, const std::wstring& message,
                                               const std::wstring& button1, const std::wstring& button2)
{
    return vemi::show_disapproval_message_box(shared_from_this(), parent, message, button1, button2);
}

void oapplication::set_theme_traits(theme_registry<gui_theme>::traits traits)
{
    m_themes.set_traits(std::move(traits));
}

int oapplication::next_unique_id()
{
    return m_unique_ids.next();
}

// Adding refuses a second window with the same name and answers 0; removing compares pointers and
// answers 1 even when the entry was not registered.
int oapplication::register_window(const std::shared_ptr<named_window>& entry, int add)
{
    if (!entry)
        return 0;
    if (add != 0) {
        for (const auto& w : m_named_windows)
            if (w->get_name() == entry->get_name())
                return 0;
        m_named_windows.push_back(entry);
        return 1;
    }
    std::erase(m_named_windows, entry);
    return 1;
}

std::shared_ptr<object> oapplication::find_window(const std::wstring& name, std::intptr_t argument)
{
    // The first window with that name is opened with the argument; null when no name matches.
    for (const auto& w : m_named_windows)
        if (w->get_name() == name)
            return w->open(argument);
    return nullptr;
}

int oapplication::register_object(const std::shared_ptr<named_object>& object, int add)
{
    if (!object)
        return 0;
    if (add != 0) {
        // Names are unique: a second object with an existing name is refused with 0; removing
        // answers 0 when the object was not registered.
        if (find_object(object->get_name()))
            return 0;
        m_named_objects.push_back(object);
        return 1;
    }
    return std::erase(m_named_objects, object) > 0 ? 1 : 0;
}

std::shared_ptr<named_object> oapplication::find_object(const std::wstring& name) const
{
    for (const auto& o : m_named_objects)
        if (o->get_name() == name)
            return o;
    return nullptr;
}

// ---- event bus ----------------------------------------------------------

int oapplication::add_listener(int event_id, void* data, event_listener callback)
{
    return m_bus.add_listener(event_id, data, callback);
}

void oapplication::remove_listener(int event_id, void* data)
{
    m_bus.remove_listener(event_id, data);
}

int oapplication::broadcast(int event_id, std::intptr_t a, std::intptr_t b)
{
    // The bus passes its shared handle to every listener, which is why this needs shared
    // ownership.
    return m_bus.broadcast(shared_from_this(), event_id, a, b);
}

// ---- preference sets and items ------------------------------------------

std::shared_ptr<application::preference_set> oapplication::get_preference_set(
    std::shared_ptr<preference_set>* site) const
{
    if (site)
        *site = m_site_set;
    // The site set is only given through `site`; the answer is the local set when one was loaded,
    // else the default set.
    return m_local_set ? m_local_set : m_default_set;
}

int oapplication::set_current_session(const std::shared_ptr<session>& s)
{
    // Listeners see 100 while the old session is still current and 101 after the change; the
    // answer is the result of the 101 broadcast.
    broadcast(100, 0, 0);
    m_session = s;
    return broadcast(101, 0, 0);
}

// Fills `target` from the default set's PS group: a property set the target already has is merged
// (with false), and one it lacks is added as a clone.
void oapplication::find_preference_item(const std::shared_ptr<preference_set>& target)
{
    if (!target || !m_default_set)
        return;
    const auto group = m_default_set->groups.find(L"PS");
    if (group == m_default_set->groups.end())
        return;
    for (const auto& item : group->second) {
        const auto defaults = db::as_property_set(item);
        if (!defaults)
            continue;
        if (auto own = target->find_property_set(defaults->header().id)) {
            own->merge(*defaults, false);
        } else {
            // A clone that is not a preference_item is dropped without a word.
            auto copy = std::dynamic_pointer_cast<preference_item>(defaults->clone_tree(false, true));
            if (copy)
                target->groups[L"PS"].push_back(copy);
        }
    }
}

std::shared_ptr<application::preference_item> oapplication::create_preference_item(const std::wstring& type,
                                                                                   const std::wstring& version)
{
    if (!is_preference_kind(type) || version != item_version)
        return nullptr;
    return db::create_preference_item<wchar_t>(type, item_version);
}

std::shared_ptr<db::preference_item_base<char>> oapplication::create_preference_item_narrow(const std::string& type,
                                                                                           const std::string& version)
{
    // The same check as the wide version, on the UTF-8 type converted to wide.
    if (!is_preference_kind(from_utf8(type)) || version != "1.0.0.0")
        return nullptr;
    return db::create_preference_item<char>(type, "1.0.0.0");
}

namespace {

// A new preference item of `kind` with its identifier and name; null for an
// unknown kind.
std::shared_ptr<application::preference_item> named_preference_item(oapplication& app, const wchar_t* kind,
                                                                    const std::wstring& id, const std::wstring& name)
{
    // Through create_preference_item, so only the seven known kinds give an item; header id and
    // name are set on the new item.
    auto item = app.create_preference_item(kind, item_version);
    if (item) {
        item->header().id = id;
        item->name = name;
    }
    return item;
}

} // namespace

// kept apart: one override for each kind the application's interface names;
// the work is named_preference_item's.
std::shared_ptr<application::preference_item> oapplication::create_window_level(const std::wstring& id,
                                                                                const std::wstring& name)
{
    return named_preference_item(*this, L"WL", id, name);
}

std::shared_ptr<application::preference_item> oapplication::create_color_lut(const std::wstring& id,
                                                                             const std::wstring& name)
{
    return named_preference_item(*this, L"CL", id, name);
}

std::shared_ptr<application::preference_item> oapplication::create_opacity_table(const std::wstring& id,
                                                                                 const std::wstring& name)
{
    return named_preference_item(*this, L"OT", id, name);
}

std::shared_ptr<application::preference_item> oapplication::create_convolution_filter(const std::wstring& id,
                                                                                      const std::wstring& name)
{
    return named_preference_item(*this, L"CF", id, name);
}

std::shared_ptr<application::preference_item> oapplication::create_hanging_protocol(const std::wstring& id,
                                                                                    const std::wstring& name)
{
    return named_preference_item(*this, L"HP", id, name);
}

std::shared_ptr<application::preference_item> oapplication::create_annotation_set(const std::wstring& id,
                                                                                  const std::wstring& name)
{
    return named_preference_item(*this, L"AS", id, name);
}

std::shared_ptr<db::property_set_base<wchar_t>> oapplication::create_property_set(const std::wstring& id,
                                                                                  const std::wstring& name)
{
    // Null when the PS item does not convert to a property set.
    return db::as_property_set(named_preference_item(*this, L"PS", id, name));
}

// ---- fonts --------------------------------------------------------------

struct oapplication::font_keys
{
    // Keys of the name, size and colour properties in the VIEWER_FONTS_COLORS group of
    // PS_FONTS_COLORS.
    const wchar_t* name_key;
    const wchar_t* size_key;
    const wchar_t* colour_key; // null: the font has no colour
    int default_size;
};

namespace {

constexpr const wchar_t* fonts_set = L"PS_FONTS_COLORS";
constexpr const wchar_t* fonts_group = L"VIEWER_FONTS_COLORS";
constexpr const wchar_t* fallback_font = L"Tahoma";
constexpr std::uint32_t fallback_colour = 0xFFFFFFFF;

} // namespace

std::wstring oapplication::read_font(const font_keys& keys, cached_font& cache)
{
    // A non-empty cached name means the cache is valid; forget_fonts clears only the names for
    // this reason.
    if (!cache.name.empty())
        return cache.name;
    std::shared_ptr<preference_set> site;
    std::shared_ptr<preference_set> set = get_preference_set(&site);
    // Without a local or default set, the site set is read.
    if (!set)
        set = site;
    bool read = false;
    if (set) {
        const auto ps = set->find_property_set(fonts_set);
        const auto group = ps ? ps->find_group(fonts_group) : nullptr;
        if (group) {
            int error = 0;
            const auto name = group->get_property(keys.name_key);
            const auto size = group->get_property(keys.size_key);
            const auto colour = keys.colour_key ? group->get_property(keys.colour_key) : nullptr;
            // The colour is required only when the font has a colour key; a missing name or size
            // property leads to the fallback.
            if (name && size && (colour || !keys.colour_key)) {
                cache.name = name->get_string(error);
                cache.size = size->get_int(error);
                // Fonts without a colour key get this value; with one, it is overwritten by the
                // stored colour.
                std::uint32_t c = 0xFF000000;
                if (colour)
                    colour->get_color(c, error);
                cache.colour = c;
                // The read counts only if error is still 0 after the reads and the name is not
                // empty.
                read = error == 0 && !cache.name.empty();
            }
        }
    }
    // Fallback: Tahoma at the font's default size with the fallback colour, for example Tahoma 8
    // for the database font when no set is loaded.
    if (!read) {
        cache.name = fallback_font;
        cache.size = keys.default_size;
        cache.colour = fallback_colour;
    }
    return cache.name;
}

int oapplication::write_font(const font_keys& keys, cached_font& cache, const std::wstring& name, int size,
                             const std::uint32_t* colour)
{
    // Fills the cache so the comparison below works on current values.
    read_font(keys, cache);
    const bool same_colour = !keys.colour_key || !colour || *colour == cache.colour;
    // Nothing is written and nothing broadcast when name, size and colour already match; a null
    // colour counts as unchanged.
    if (cache.name == name && cache.size == size && same_colour)
        return 1;
    std::shared_ptr<preference_set> site;
    std::shared_ptr<preference_set> set = get_preference_set(&site);
    if (!set)
        set = site;
    const auto ps = set ? set->find_property_set(fonts_set) : nullptr;
    const auto group = ps ? ps->find_group(fonts_group) : nullptr;
    // 0 when no set holds the fonts group; the cache is then left unchanged.
    if (!group)
        return 0;
    // Only the values that differ are written; a missing property is skipped, yet the cache below
    // takes the new value anyway.
    if (name != cache.name)
        if (auto p = group->get_property(keys.name_key))
            p->set_string(name);
    if (size != cache.size)
        if (auto p = group->get_property(keys.size_key))
            p->set_int(size);
    if (keys.colour_key && colour && *colour != cache.colour)
        if (auto p = group->get_property(keys.colour_key))
            p->set_color(*colour);
    cache.name = name;
    cache.size = size;
    if (keys.colour_key && colour)
        cache.colour = *colour;
    // The application's own listener receives this 102; when the item's header type is "PS", the
    // PS_FONTS_COLORS id makes it clear all three cached font names, so the next read goes back to
    // the set.
    broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<preference_item*>(ps.get())),
              reinterpret_cast<std::intptr_t>(group.get()));
    return 1;
}

std::wstring oapplication::get_default_font(int* size, std::uint32_t* colour)
{
    // The default font has a colour; the annotation and database fonts do not, and their colour
    // out-parameter is absent.
    static const font_keys keys{L"DFNW", L"DFSW", L"DFCW", 16};
    std::wstring name = read_font(keys, m_default_font);
    if (size)
        *size = m_default_font.size;
    if (colour)
        *colour = m_default_font.colour;
    return name;
}

std::wstring oapplication::get_annotation_font(int* size)
{
    static const font_keys keys{L"AFNW", L"AFSW", nullptr, 16};
    std::wstring name = read_font(keys, m_annotation_font);
    if (size)
        *size = m_annotation_font.size;
    return name;
}

std::wstring oapplication::get_database_font(int* size)
{
    static const font_keys keys{L"DBFNW", L"DBFSW", nullptr, 8};
    std::wstring name = read_font(keys, m_database_font);
    if (size)
        *size = m_database_font.size;
    return name;
}

int oapplication::set_default_font(const std::wstring& name, int size, const std::uint32_t* colour)
{
    static const font_keys keys{L"DFNW", L"DFSW", L"DFCW", 16};
    return write_font(keys, m_default_font, name, size, colour);
}

int oapplication::set_annotation_font(const std::wstring& name, int size)
{
    static const font_keys keys{L"AFNW", L"AFSW", nullptr, 16};
    return write_font(keys, m_annotation_font, name, size, nullptr);
}

int oapplication::set_database_font(const std::wstring& name, int size)
{
    static const font_keys keys{L"DBFNW", L"DBFSW", nullptr, 8};
    return write_font(keys, m_database_font, name, size, nullptr);
}

// Clears the names only; read_font tests just the name, so sizes and colours are read again with
// it.
void oapplication::forget_fonts()
{
    m_default_font.name.clear();
    m_annotation_font.name.clear();
    m_database_font.name.clear();
}

// ---- documents, menus, clock, seams -------------------------------------

std::shared_ptr<xml::pdoc> oapplication::create_pdoc(const std::wstring& path, const std::wstring& root_name,
                                                     const std::wstring& encoding)
{
    return xml::create_pdoc(shared_from_this(), path, root_name, encoding);
}

std::shared_ptr<xml::pdoc> oapplication::load_pdoc(const std::wstring& path)
{
    return xml::load_pdoc(shared_from_this(), path);
}

std::shared_ptr<menu> oapplication::create_menu(const std::wstring& id, const std::wstring& text)
{
    return vemi::create_menu(shared_from_this(), id, text);
}

std::shared_ptr<menu_item> oapplication::create_menu_item(const std::wstring& id, const std::wstring& text,
                                                          int command_id, int separator,
                                                          const std::shared_ptr<menu>& sub_menu)
{
    return vemi::create_menu_item(id, text, command_id, separator, sub_menu);
}

double oapplication::get_time_seconds() const
{
    // Seconds since construction on the steady clock, so changes to the wall clock have no effect.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_clock_origin).count();
}

std::shared_ptr<menu> oapplication::build_root_menu()
{
    // Built once and kept; shutdown resets it, and only a call after that builds it again.
    if (!m_root_menu)
        m_root_menu = make_root_menu(*this);
    return m_root_menu;
}

void oapplication::rebuild_accelerators()
{
    // The old table is gone first, so translate_accelerator answers 0 if the build fails.
    m_accelerators.reset();
    const auto root = build_root_menu();
    // Built from the local set, or the default set when there is no local one, against the root
    // menu's commands.
    m_accelerators = build_general_accelerators(get_preference_set(nullptr), root.get());
}

int oapplication::translate_accelerator(int key, std::uint8_t modifiers) const
{
    // 0 when there is no table or no command bound to that key and modifiers.
    return m_accelerators ? m_accelerators->find_command(key, modifiers) : 0;
}

void oapplication::set_support_set_source(std::function<support_set_list()> source)
{
    m_support_set_source = std::move(source);
}

oapplication::support_set_list oapplication::get_support_sets() const
{
    // An empty list when no source has been set.
    return m_support_set_source ? m_support_set_source() : support_set_list();
}

void oapplication::set_about_handler(std::function<void()> handler)
{
    m_about_handler = std::move(handler);
}

void oapplication::run_about_handler() const
{
    // Nothing happens when no handler is set.
    if (m_about_handler)
        m_about_handler();
}

// The application keeps the shape until it is destroyed; the pointer stays valid across later
// pushes because only the unique_ptrs move, not the shapes.
platform::cursor* oapplication::keep_cursor(std::unique_ptr<platform::cursor> shape)
{
    m_cursor_shapes.push_back(std::move(shape));
    return m_cursor_shapes.back().get();
}

} // namespace vemi
