/*
 * Reads the optional settings XML file in a folder and answers values from its System section.
 * Every step treats a missing folder, file, document or dictionary as "no value" and returns empty
 * rather than failing.
 */
#include "app/system_settings.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"

#include <iostream>

namespace vemi {

std::shared_ptr<xml::pdoc> load_system_settings(const std::wstring& folder)
{
    if (folder.empty())
        return nullptr;
    std::wstring path = folder;
    append_path(path, system_settings_file);
    // A missing file is silent; only a file that exists but does not parse is reported.
    if (!path_exists(path))
        return nullptr;
    auto doc = xml::create_pdoc(nullptr);
    if (!doc || !doc->load(path)) {
        std::cerr << "vemi: the settings file " << to_utf8(path) << " does not read; default settings are used\n";
        return nullptr;
    }
    return doc;
}

bool system_settings_file_exists(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::wstring path = folder;
    append_path(path, system_settings_file);
    return path_exists(path);
}

namespace {

std::shared_ptr<xml::dictionary> system_section(const std::shared_ptr<xml::pdoc>& settings)
{
    // A null document gives a null section, so the getters below need no check of their own.
    return settings ? settings->get_dictionary(L"System") : nullptr;
}

} // namespace

std::wstring settings_language(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto system = system_section(settings);
    return system ? system->get_string(L"Language") : std::wstring();
}

std::wstring settings_temporary_folder(const std::shared_ptr<xml::pdoc>& settings)
{
    const auto system = system_section(settings);
    // Both levels are checked, so a missing System or Folders dictionary gives an empty string.
    const auto folders = system ? system->get_dictionary(L"Folders") : nullptr;
    return folders ? folders->get_string(L"Temporary") : std::wstring();
}

} // namespace vemi
