#pragma once

#include <memory>
#include <string>

namespace vemi {

namespace xml {
class pdoc;
}

// The system settings tree: "vemi_settings.xml" in the executable's folder.
inline constexpr const wchar_t* system_settings_file = L"vemi_settings.xml";

// The settings document of `folder`; empty when the file is absent.  A file
// that does not parse counts as absent (one line on standard error).  The
// document is made without an application.
std::shared_ptr<xml::pdoc> load_system_settings(const std::wstring& folder);
// Whether `folder` holds a settings file (readable or not).
bool system_settings_file_exists(const std::wstring& folder);

// "System"/"Language"; empty without it.
std::wstring settings_language(const std::shared_ptr<xml::pdoc>& settings);

// "System"/"Folders"/"Temporary": the folder in which the program keeps its
// private temporary folder; empty without it.
std::wstring settings_temporary_folder(const std::shared_ptr<xml::pdoc>& settings);

} // namespace vemi
