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

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <list>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

std::shared_ptr<xml::dictionary> section(const std::shared_ptr<xml::pdoc>& settings, const wchar_t* name)
{
    return settings ? settings->get_dictionary(name) : nullptr;
}

bool flush_to_disk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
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
        if (!own.empty())
            app.set_folder(1, own, 0);
    }
    app.set_preference_set_mode(system->get_integer(L"Preference Set Mode"));
    const int downloads = system->get_integer(L"Concurrent series downloads");
    if (downloads > 0)
        app.set_concurrent_series_downloads(downloads);
}

bool write_settings_file(const xml::pdoc& settings, const std::wstring& path)
{
    const std::string narrow_path = to_utf8(path);
    const auto give_up = [&narrow_path](const char* what, const std::string& temporary) {
        std::cerr << "vemi: the settings file " << narrow_path << " could not be " << what << "; it stays as it was\n";
        if (!temporary.empty())
            std::remove(temporary.c_str());
        return false;
    };
    struct stat existing{};
    const bool exists = ::stat(narrow_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A temporary file of this save's own (another thread or a second
    // running copy saves through its own), created exclusively and given the
    // settings file's mode before anything is written into it: a file kept
    // from other users stays so.
    static std::atomic<unsigned> next_number{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = narrow_path + "." + std::to_string(::getpid()) + "." + std::to_string(next_number++) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return give_up("written", {});
    const bool mode_kept = !exists || ::fchmod(fd, existing.st_mode & 07777) == 0;
    ::close(fd);
    if (!mode_kept || !settings.save(from_utf8(temporary)))
        return give_up("written", temporary);
    // Nothing changed: the file stays as it is, untouched.
    if (exists && same_file_content(from_utf8(temporary), path)) {
        std::remove(temporary.c_str());
        return true;
    }
    if (!flush_to_disk(temporary))
        return give_up("written", temporary);
    if (std::rename(temporary.c_str(), narrow_path.c_str()) != 0)
        return give_up("replaced", temporary);
    const std::string folder = std::filesystem::path(narrow_path).parent_path().string();
    flush_to_disk(folder.empty() ? std::string(".") : folder);
    return true;
}

std::optional<double> apply_sync_orientation_tolerance(const std::shared_ptr<xml::pdoc>& settings,
                                                       const std::wstring& settings_path)
{
    if (!settings)
        return std::nullopt;
    const std::wstring text = settings->get_string(L"Sync orientation tolerance");
    if (!text.empty() && is_float(text)) {
        const double value = std::strtod(to_utf8(text).c_str(), nullptr);
        if (value >= 0.5 && value <= 1.0)
            return value;
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%lf", 1.0);
    settings->set_string(L"Sync orientation tolerance", from_utf8(formatted));
    if (!settings_path.empty())
        write_settings_file(*settings, settings_path);
    return std::nullopt;
}

int image_loading_timer_period(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto system = section(settings, L"System");
    if (!system)
        return 2000;
    const int value = system->get_integer(L"Image Loading Order Timer");
    if (value == 0)
        return 2000;
    return value < 100 ? 100 : value;
}

std::optional<xml_control_settings> read_xml_control_settings(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto control = section(settings, L"Control");
    const auto xml = control ? control->get_dictionary(L"XML") : nullptr;
    if (!xml || xml->get_integer(L"Enable") == 0)
        return std::nullopt;
    return xml_control_settings{xml->get_string(L"Folder"), xml->get_string(L"Password")};
}

std::optional<connections_settings> read_connections_settings(const std::shared_ptr<xml::pdoc>& settings,
                                                              const std::vector<std::wstring>& type_ids)
{
    const auto connections = section(settings, L"Connections");
    if (!connections)
        return std::nullopt;
    connections_settings result;
    result.default_connection = connections->get_string(L"Default");
    for (const std::wstring& type_id : type_ids) {
        const auto entries = connections->get_array(type_id);
        if (!entries)
            continue;
        const std::int32_t count = entries->count();
        for (std::int32_t i = 0; i < count; ++i) {
            const auto entry = entries->get_dictionary(i);
            if (!entry)
                continue;
            connection_settings c;
            c.type_id = type_id;
            c.name = entry->get_string(L"Name");
            if (c.name.empty())
                continue;
            const std::int32_t port = entry->get_integer(L"Port");
            if (port < 0 || port > 65535) {
                std::cerr << "vemi: the connection " << to_utf8(c.name) << " has the port " << port
                          << ", which is no port number; it is skipped\n";
                continue;
            }
            c.port = static_cast<std::uint16_t>(port);
            c.address = entry->get_string(L"IP");
            c.ssl = entry->get_integer(L"SSL") == 1;
            c.streaming = entry->get_integer(L"Streaming") == 1;
            c.min_resolution = entry->get_integer(L"Min resolution");
            c.kind = entry->get_integer(L"Type");
            result.connections.push_back(std::move(c));
        }
    }
    return result;
}

int load_connections(application& app, const std::shared_ptr<xml::pdoc>& settings)
{
    const auto manager = app.get_connection_manager();
    if (!manager || !app.get_node_manager())
        return 0;
    std::list<std::shared_ptr<connection_type>> types;
    manager->get_connection_types(types);
    std::vector<std::wstring> type_ids;
    for (const auto& type : types)
        if (type)
            type_ids.push_back(type->get_identifier());
    const std::optional<connections_settings> read = read_connections_settings(settings, type_ids);
    if (!read)
        return 0;
    manager->set_default_connection(read->default_connection);
    int added = 0;
    for (const connection_settings& entry : read->connections) {
        const auto type = manager->find_connection_type(entry.type_id);
        const auto made = type ? type->create_connection(entry.name) : nullptr;
        if (!made)
            continue;
        if (const auto located = std::dynamic_pointer_cast<connection_base>(made)) {
            located->kind = entry.kind;
            located->address = entry.address;
            located->port = entry.port;
            located->ssl = entry.ssl ? 1 : 0;
            located->streaming = entry.streaming ? 1 : 0;
            located->min_resolution = entry.min_resolution;
        }
        manager->set_connection(made, 1);
        ++added;
    }
    return added;
}

void clean_temporary_folder(const std::wstring& folder)
{
    if (folder.empty())
        return;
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
    std::error_code error;
    const std::filesystem::path path(to_utf8(folder));
    if (std::filesystem::is_directory(path, error) && std::filesystem::is_empty(path, error))
        std::filesystem::remove(path, error);
}

} // namespace vemi
