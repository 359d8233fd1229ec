/*
 * Reads single values of the system settings document and writes the document back to disk. Each
 * reader looks up a section or key, checks its range and answers either a value or an empty
 * optional. Only apply_sync_orientation_tolerance changes the document: when the stored text is
 * not acceptable, it stores a default and saves it through write_settings_file. Nothing here keeps
 * state between calls.
 */
#include "app/settings_values.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vemi {

namespace {

std::shared_ptr<xml::dictionary> settings_section(const std::shared_ptr<xml::pdoc>& settings, const wchar_t* name)
{
    return settings ? settings->get_dictionary(name) : nullptr;
}

} // namespace

bool write_settings_file(const xml::pdoc& settings, const std::wstring& path)
{
    // The lambda is the write step that replace_file runs against its temporary file; the save's
    // answer goes back to replace_file.
    const file_replacement result = replace_file(
        path, {[&settings](const std::wstring& temporary) { return settings.save(temporary); }, {}}, "settings file");
    // unchanged counts as success too, since the file already holds these bytes.
    return result == file_replacement::written || result == file_replacement::unchanged;
}

std::optional<double> apply_sync_orientation_tolerance(const std::shared_ptr<xml::pdoc>& settings,
                                                       const std::wstring& settings_path)
{
    if (!settings)
        return std::nullopt;
    const std::wstring text = settings->get_string(L"Sync orientation tolerance");
    // strtod gets only text that is_float accepts, converted to UTF-8 first.
    if (!text.empty() && is_float(text)) {
        const double value = std::strtod(to_utf8(text).c_str(), nullptr);
        // Both ends are inclusive: 0.5 and 1.0 are kept, while 0.49 or 1.2 fall through to the
        // reset below.
        if (value >= 0.5 && value <= 1.0)
            return value;
    }
    char formatted[32];
    // %lf of 1.0 gives "1.000000", the text stored as the replacement.
    std::snprintf(formatted, sizeof formatted, "%lf", 1.0);
    settings->set_string(L"Sync orientation tolerance", from_utf8(formatted));
    // Without a path the change stays in memory only; the answer is empty whether or not the write
    // succeeds.
    if (!settings_path.empty())
        write_settings_file(*settings, settings_path);
    return std::nullopt;
}

int image_loading_timer_period(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto system = settings_section(settings, L"System");
    if (!system)
        return 2000;
    const int value = system->get_integer(L"Image Loading Order Timer");
    if (value == 0)
        return 2000;
    // Values are clamped upward only: 50 and -5 both become 100, and 3000 stays 3000.
    return value < 100 ? 100 : value;
}

std::optional<xml_control_settings> read_xml_control_settings(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto control = settings_section(settings, L"Control");
    const auto xml = control ? control->get_dictionary(L"XML") : nullptr;
    // Any non-zero "Enable", not only 1, turns the control on.
    if (!xml || xml->get_integer(L"Enable") == 0)
        return std::nullopt;
    return xml_control_settings{xml->get_string(L"Folder"), xml->get_string(L"Password")};
}

std::optional<connections_settings> read_connections_settings(const std::shared_ptr<xml::pdoc>& settings,
                                                              const std::vector<std::wstring>& type_ids)
{
    const auto connections = settings_section(settings, L"Connections");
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
            // The range is checked on the 32-bit value before narrowing, so 70000 is skipped
            // instead of wrapping to 4464.
            if (port < 0 || port > 65535) {
                std::cerr << "vemi: the connection " << to_utf8(c.name) << " has the port " << port
                          << ", which is no port number; it is skipped\n";
                continue;
            }
            c.port = static_cast<std::uint16_t>(port);
            c.address = entry->get_string(L"IP");
            // Only exactly 1 counts as on: 2 or -1 give false.
            c.ssl = entry->get_integer(L"SSL") == 1;
            c.streaming = entry->get_integer(L"Streaming") == 1;
            c.min_resolution = entry->get_integer(L"Min resolution");
            c.kind = entry->get_integer(L"Type");
            result.connections.push_back(std::move(c));
        }
    }
    return result;
}

} // namespace vemi
