#pragma once

// Helpers of the application tests: the one platform application of the test
// program, an application object over a folder of the test's own, and the
// preference files and settings made in that folder.

#include "app/oapplication.h"
#include "support/message_pump.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vemi::test {

using vemi::testing::pump_until;

// The locale of a language ("fr_FR.UTF-8", "C", ...).
core::locale_environment locale_of(const std::string& lang);

// An initialised application whose executable folder is `folder`, with the
// English texts unless `locale` says otherwise.
std::shared_ptr<oapplication> make_app(const std::filesystem::path& folder,
                                       const std::string& locale = "en_GB.UTF-8");

// Writes `folder`/vemi_settings.xml with "System" holding `system_entries`
// (raw XML: key and value elements).
void write_settings(const std::filesystem::path& folder, const std::string& system_entries);

// The bytes of a file; empty when it does not read.
std::string file_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace vemi::test
