#pragma once

#include <string>
#include <string_view>

namespace vemi {

class application;

// A version line in the loaded language: the text of `version_key`, a space
// and the file version, then, when the build date is not empty, a space, the
// text of `build_key`, a space and the build date.
std::wstring version_text(const application& app, std::string_view version_key, std::string_view build_key,
                          const std::wstring& file_version, const std::wstring& build_date);

} // namespace vemi
