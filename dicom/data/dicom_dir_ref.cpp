/*
 * Turns a DICOMDIR Referenced File ID into a path below a given folder. resolve_referenced_file_id
 * splits the ID and refuses any component that could leave the folder. It then walks down one
 * component at a time through match_entry, which keeps a name as written when that entry exists
 * and otherwise takes a case-insensitive match from the folder's listing.
 */
#include "dicom/data/dicom_dir_ref.h"

#include "core/text/text_utils.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vemi {

namespace {

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b)
{
    // Sizes are compared first, so std::equal never reads past the end of `b`; letters are
    // compared per wchar_t after towlower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// The entry of `folder` named `name`, as written when it exists, else the
// first entry (in name order) that matches it ignoring case, else `name`.
std::filesystem::path match_entry(const std::filesystem::path& folder, const std::wstring& name)
{
    std::error_code error;
    const std::filesystem::path exact = folder / std::filesystem::path(to_utf8(name));
    // symlink_status does not follow links, so an entry of exactly this name counts as found even
    // when it is a dangling link, and no case variant replaces it.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error)))
        return exact;
    std::vector<std::filesystem::path> matches;
    // A listing error ends the scan quietly, so a folder that cannot be read yields `exact`.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (equal_ignoring_case(from_utf8(it->path().filename().string()), name))
            matches.push_back(it->path());
    if (matches.empty())
        return exact;
    // With several matches, the smallest path wins, so the choice does not depend on listing
    // order: with both "IM1" and "im1" present, "IM1" is taken.
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

bool resolve_referenced_file_id(const std::wstring& folder, std::string_view file_id, std::wstring& out)
{
    // The zero byte is tested on the raw UTF-8, before conversion.
    if (file_id.find('\0') != std::string_view::npos)
        return false;
    std::vector<std::wstring> components;
    std::wstring component;
    const std::wstring id = from_utf8(file_id);
    // The loop runs to n == size so the last component is closed like the others: "IMAGES\IM1"
    // gives IMAGES and IM1, while "\IM1", "IM1\" or "A\\B" yields an empty component and is
    // refused.
    for (std::size_t n = 0; n <= id.size(); ++n) {
        if (n == id.size() || id[n] == L'\\' || id[n] == L'/') {
            // A ":" refuses drive-qualified IDs such as "C:".
            if (component.empty() || component == L"." || component == L".." ||
                component.find(L':') != std::wstring::npos)
                return false;
            components.push_back(std::move(component));
            component.clear();
        } else {
            component.push_back(id[n]);
        }
    }
    // Each step matches the next component inside the folder resolved so far, so case matching
    // applies at every level.
    std::filesystem::path path(to_utf8(folder));
    for (const std::wstring& name : components)
        path = match_entry(path, name);
    out = from_utf8(path.string());
    return true;
}

} // namespace vemi
