#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemi {

class application;
class oapplication;

namespace xml {
class pdoc;
}

// The start-up readers of the system settings ("vemi_settings.xml").  A
// missing document, section, dictionary or key leaves the default; no reader
// reports anything but what it says on standard error.  GUI thread.

// "System": "Folders"/"Temporary" (when "Folders" exists) names the folder in
// which the application's private temporary folder is kept (its data folder
// 1); "Preference Set Mode" is stored; "Concurrent series downloads" only when
// above 0.
void apply_system_settings(oapplication& app, const std::shared_ptr<xml::pdoc>& settings);

// The root text "Sync orientation tolerance" when it is a decimal number from
// 0.5 to 1.0 inclusive.  Anything else (also an empty text) stores
// "1.000000" in the document and writes it back to `settings_path` safely
// (write_settings_file); the answer is then empty.  Empty without a document.
std::optional<double> apply_sync_orientation_tolerance(const std::shared_ptr<xml::pdoc>& settings,
                                                       const std::wstring& settings_path);

// Writes `settings` to a temporary file of this save's own beside `path`
// (created exclusively, with the mode `path` has), flushes it to the disk and
// renames it over `path`, so the last good file stays when anything fails
// (said on standard error).  When the file holds these very bytes already it
// is left untouched.  True when the file holds the settings.  Thread-safe.
bool write_settings_file(const xml::pdoc& settings, const std::wstring& path);

// Period of the main frame's image-loading-order timer 2 in milliseconds:
// "System"/"Image Loading Order Timer"; 0 or absent 2000, below 100 gives 100.
int image_loading_timer_period(const std::shared_ptr<xml::pdoc>& settings);

// "Control"/"XML": the command-file control, when "Enable" is not 0.
struct xml_control_settings
{
    std::wstring folder;
    std::wstring password;
};
std::optional<xml_control_settings> read_xml_control_settings(const std::shared_ptr<xml::pdoc>& settings);

// One connection of "Connections"/<type identifier>.
struct connection_settings
{
    std::wstring type_id;
    std::wstring name;
    std::wstring address;       // "IP"
    std::uint16_t port = 0;     // "Port"
    bool ssl = false;           // "SSL" exactly 1
    bool streaming = false;     // "Streaming" exactly 1
    int min_resolution = 0;     // "Min resolution"
    int kind = 0;               // "Type"
};

// "Connections": the default connection's name and the connections of the
// given types, in type order then array order.  An entry without a name, an
// entry that is no dictionary and one whose "Port" lies outside 0..65535
// (said on standard error) are skipped.
struct connections_settings
{
    std::wstring default_connection;
    std::vector<connection_settings> connections;
};
std::optional<connections_settings> read_connections_settings(const std::shared_ptr<xml::pdoc>& settings,
                                                              const std::vector<std::wstring>& type_ids);

// Makes the connections of "Connections" for the registered connection
// types (read_connections_settings) and hands them to the connection manager,
// after giving it the default connection's name.  Nothing without the
// connection and node managers or without the section.  Answers how many
// connections were made.
int load_connections(application& app, const std::shared_ptr<xml::pdoc>& settings);

// Deletes the files of `folder` whose extension is exactly ".tmp" or ".TMP"
// and its sub-folders (with their content) whose name begins with "OSTMP_".
// Failures are ignored; nothing happens for an empty folder name.  Give it
// only the application's private temporary folder.
void clean_temporary_folder(const std::wstring& folder);

// The same for the application's data folder 1 (its private temporary
// folder).
void clean_temporary_files(application& app);

// Removes `folder` when it is empty (the end of the shut-down).
void remove_folder_when_empty(const std::wstring& folder);

} // namespace vemi
