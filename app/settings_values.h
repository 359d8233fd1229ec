#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemi {

namespace xml {
class pdoc;
}

// The values of the system settings ("vemi_settings.xml") as the start-up
// reads them, apart from the application that uses them.  A missing
// document, section, dictionary or key leaves the default; no reader reports
// anything but what it says on standard error.

// The root text "Sync orientation tolerance" when it is a decimal number from
// 0.5 to 1.0 inclusive.  Anything else (also an empty text) stores
// "1.000000" in the document and writes it back to `settings_path` safely
// (write_settings_file); the answer is then empty.  Empty without a document.
std::optional<double> apply_sync_orientation_tolerance(const std::shared_ptr<xml::pdoc>& settings,
                                                       const std::wstring& settings_path);

// Writes `settings` to `path` through replace_file: a temporary file of
// this save's own beside it (created exclusively, with the owner, group and
// mode `path` has where the process may set them), flushed to the disk and
// renamed over `path`, so the last good file stays when anything fails or
// when its owner could not read the new file (said on standard error).  When
// the file holds these very bytes already it is left untouched.  True when
// the file holds the settings.  Thread-safe.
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

} // namespace vemi
