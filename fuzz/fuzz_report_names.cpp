// Names a source sends with report and template files: the input up to its
// first line feed is a received file's relative name (and a template's
// folder name), the rest a second version text.  A name taken as safe is
// placed the way the received files are copied and must stay inside the
// report's folder; the version order must be antisymmetric.

#include "fuzz_support.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "reports/report_files.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::wstring report_folder = L"/reports/P1/R1";

void check_placement(const std::wstring& name)
{
    if (!vemi::is_safe_relative_name(name))
        return;
    if (name.front() == L'/')
        std::abort();
    std::wstring file_name;
    const std::wstring sub_folder = vemi::split_path(name, &file_name);
    std::wstring target_folder = report_folder;
    if (!sub_folder.empty())
        vemi::append_path(target_folder, sub_folder);
    const std::filesystem::path placed =
        std::filesystem::path(vemi::to_utf8(vemi::folder_file(target_folder, file_name))).lexically_normal();
    const std::filesystem::path inside = std::filesystem::path(vemi::to_utf8(report_folder));
    const auto rest = placed.lexically_relative(inside);
    if (rest.empty() || *rest.begin() == ".." || rest == ".")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\n');
    const std::wstring first = vemi::from_utf8(bytes.substr(0, cut));
    const std::wstring second = cut == std::string::npos ? std::wstring() : vemi::from_utf8(bytes.substr(cut + 1));
    check_placement(first);
    if (vemi::is_safe_folder_name(first) && !vemi::is_safe_relative_name(first))
        std::abort(); // one plain folder name is a relative name too
    const int order = vemi::compare_versions(first, second);
    const int reverse = vemi::compare_versions(second, first);
    if ((order < 0) != (reverse > 0) || (order == 0) != (reverse == 0))
        std::abort();
    return 0;
}
