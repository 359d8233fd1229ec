/*
 * Applies the system settings to the running application at start-up and tidies its temporary
 * folder. apply_system_settings and load_connections read the settings document through the value
 * readers and push the results into the application and its connection manager. The clean-up
 * functions delete leftover temporary files and folders and, at shut-down, remove a folder once it
 * is empty. Each function stands alone, and a missing input makes it return without acting.
 */
#include "app/settings_readers.h"

#include "app/data_folders.h"
#include "app/oapplication.h"
#include "core/application.h"
#include "core/managers/connection_manager.h"
#include "core/managers/connection_type.h"
#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"
#include "sources/connection_base.h"

#include <filesystem>
#include <list>

namespace vemi {

namespace {

// A null document gives null, so callers need only one check.
std::shared_ptr<xml::dictionary> section(const std::shared_ptr<xml::pdoc>& settings, const wchar_t* name)
{
    return settings ? settings->get_dictionary(name) : nullptr;
}

} // namespace

void apply_system_settings(oapplication& app, const std::shared_ptr<xml::pdoc>& settings)
{
    const auto system = section(settings, L"System");
    if (!system)
        return;
    if (const auto folders = system->get_dictionary(L"Folders")) {
        // The named folder may be shared with other programs and users: the
        // application keeps its own private folder inside it.
        // Made once per process: the application already holds the one of
        // the same folder.
        const std::wstring own = app.use_temporary_folder_in(folders->get_string(L"Temporary"));
        // An empty answer leaves data folder 1 as it was.
        if (!own.empty())
            app.set_folder(1, own, 0);
    }
    app.set_preference_set_mode(system->get_integer(L"Preference Set Mode"));
    const int downloads = system->get_integer(L"Concurrent series downloads");
    // A value of 0 or below keeps the current download limit.
    if (downloads > 0)
        app.set_concurrent_series_downloads(downloads);
}

int load_connections(application& app, const std::shared_ptr<xml::pdoc>& settings)
{
    const auto manager = app.get_connection_manager();
    if (!manager || !app.get_node_manager())
        return 0;
    std::list<std::shared_ptr<connection_type>> types;
    manager->get_connection_types(types);
    // Only the identifiers of the registered types are passed on, so arrays under any other key in
    // "Connections" are ignored.
    std::vector<std::wstring> type_ids;
    for (const auto& type : types)
        if (type)
            type_ids.push_back(type->get_identifier());
    const std::optional<connections_settings> read = read_connections_settings(settings, type_ids);
    if (!read)
        return 0;
    // The default's name is handed over even when none of the connections below gets made.
    manager->set_default_connection(read->default_connection);
    int added = 0;
    for (const connection_settings& entry : read->connections) {
        const auto type = manager->find_connection_type(entry.type_id);
        const auto made = type ? type->create_connection(entry.name) : nullptr;
        if (!made)
            continue;
        // Connections whose type does not derive from connection_base are still added, only
        // without the address, port and other values of the entry.
        if (const auto located = std::dynamic_pointer_cast<connection_base>(made)) {
            located->kind = entry.kind;
            located->address = entry.address;
            located->port = entry.port;
            // The booleans become 1 or 0 for the integer fields.
            located->ssl = entry.ssl ? 1 : 0;
            located->streaming = entry.streaming ? 1 : 0;
            located->min_resolution = entry.min_resolution;
        }
        manager->set_connection(made, 1);
        // The count covers only connections handed to the manager; entries of an unknown type, or
        // whose type made nothing, are skipped and not counted.
        ++added;
    }
    return added;
}

void clean_temporary_folder(const std::wstring& folder)
{
    if (folder.empty())
        return;
    // Both spellings are listed because only these exact extensions are removed; a ".Tmp" file is
    // left.
    for (const wchar_t* extension : {L".tmp", L".TMP"}) {
        std::list<std::wstring> names;
        list_folder_files(folder, extension, names);
        for (const std::wstring& name : names) {
            std::wstring path = folder;
            append_path(path, name);
            delete_file(path);
        }
    }
    std::list<std::wstring> folders;
    list_folders(folder, folders);
    for (const std::wstring& name : folders) {
        // rfind from position 0 can match only at the start, so this is a prefix test: "OSTMP_a"
        // is deleted, "x_OSTMP_a" is not.
        if (name.rfind(L"OSTMP_", 0) != 0)
            continue;
        std::wstring path = folder;
        append_path(path, name);
        delete_folder(path);
    }
}

void clean_temporary_files(application& app)
{
    const std::wstring folder = app.get_data_folder(1);
    clean_temporary_folder(folder);
    // The folders of this user's other instances that have ended; a
    // running instance's folder stays with its files.
    if (is_process_temporary_folder(folder))
        remove_abandoned_process_folders(from_utf8(std::filesystem::path(to_utf8(folder)).parent_path().string()));
}

void remove_folder_when_empty(const std::wstring& folder)
{
    if (folder.empty())
        return;
    // The error_code overloads do not throw; on a failure is_directory or is_empty yields false
    // and the folder stays.
    std::error_code error;
    const std::filesystem::path path(to_utf8(folder));
    if (std::filesystem::is_directory(path, error) && std::filesystem::is_empty(path, error))
        std::filesystem::remove(path, error);
}

} // namespace vemi
