/*
 * Checks names and versions that come from outside and moves report files on disk. Names are
 * judged segment by segment, versions part by part with digit parts as numbers of any length.
 * Replacing a file or saving a document always writes a new file beside the target first and
 * renames it over the target, so a failed write leaves the old file as it was and deletes the
 * temporary. Paths pass through native_path before reaching std::filesystem.
 */
#include "reports/report_files.h"

#include "core/runtime/file_utils.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"

#include <cwctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vemi {

namespace {

namespace fs = std::filesystem;

fs::path fs_path(const std::wstring& path)
{
    return fs::path(native_path(path));
}

// Every separator closes a part, so "a..b" split at '.' gives "a", "", "b", a trailing separator
// gives a trailing empty part, and empty text gives one empty part.
std::vector<std::wstring> split_at(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool all_digits(const std::wstring& text)
{
    // Empty text is not a number, so an empty version part is compared as text.
    if (text.empty())
        return false;
    for (const wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

// Digit strings compared as numbers of any length.
int compare_numbers(const std::wstring& a, const std::wstring& b)
{
    // Leading zeros are stripped and an all-zero string becomes empty, so "000" equals "0"; after
    // that the longer string is larger and equal lengths compare by characters, e.g. "0012"
    // against "9" gives "12" against "9", longer, so 1.
    const auto first_a = a.find_first_not_of(L'0');
    const auto first_b = b.find_first_not_of(L'0');
    const std::wstring x = first_a == std::wstring::npos ? std::wstring() : a.substr(first_a);
    const std::wstring y = first_b == std::wstring::npos ? std::wstring() : b.substr(first_b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// A new name beside `target` for the file that will replace it.
std::wstring sibling_temporary(const std::wstring& target)
{
    // The name is ".<name>.<guid>.tmp" in the target's own folder, so the later rename stays
    // within one folder.
    std::wstring name;
    const std::wstring folder = split_path(target, &name);
    std::wstring guid = create_guid_string();
    if (guid.empty())
        guid = L"0";
    return folder_file(folder, L"." + name + L"." + guid + L".tmp");
}

bool rename_over(const std::wstring& from, const std::wstring& to)
{
    std::error_code error;
    fs::rename(fs_path(from), fs_path(to), error);
    // On failure the temporary is deleted and the target keeps its old content.
    if (error) {
        delete_file(from);
        return false;
    }
    return true;
}

} // namespace

bool is_temporary_report_folder(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::wstring trimmed = folder;
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\'))
        trimmed.pop_back();
    std::wstring last;
    split_path(trimmed, &last);
    // rfind at position 0 is a prefix test on the last name only.
    return last.rfind(temporary_folder_prefix, 0) == 0;
}

bool is_safe_folder_name(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c == L'\0')
            return false;
    return true;
}

bool is_safe_relative_name(const std::wstring& name)
{
    // A leading "/" is refused here; a leading "\", a drive "c:", an empty part from "a//b" or a
    // trailing "/", and any "." or ".." part are refused by is_safe_folder_name.
    if (name.empty() || name.front() == L'/')
        return false;
    for (const auto& part : split_at(name, L'/'))
        if (!is_safe_folder_name(part))
            return false;
    return true;
}

int compare_versions(const std::wstring& a, const std::wstring& b)
{
    const auto x = split_at(a, L'.');
    const auto y = split_at(b, L'.');
    // Compares matching parts until one differs: "9.0" against "10.0" compares "9" with "10" as
    // numbers, giving -1; "1.a" against "1.10" compares text. When the common parts are equal the
    // one with fewer parts is smaller, so "1.2" < "1.2.0".
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        int order;
        if (all_digits(x[i]) && all_digits(y[i]))
            order = compare_numbers(x[i], y[i]);
        else
            order = x[i].compare(y[i]) < 0 ? -1 : (x[i] == y[i] ? 0 : 1);
        if (order != 0)
            return order;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

std::wstring folder_file(const std::wstring& folder, const std::wstring& name)
{
    std::wstring path = folder;
    append_path(path, name);
    return path;
}

bool is_regular_file_inside(const std::wstring& path, const std::wstring& folder)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a symbolic link never counts as a regular file.
    const auto status = fs::symlink_status(fs_path(path), error);
    if (error || !fs::is_regular_file(status))
        return false;
    // Both paths are made weakly canonical so ".." and links in existing parts are resolved before
    // the parts are compared.
    const fs::path base = fs::weakly_canonical(fs_path(folder), error);
    if (error)
        return false;
    const fs::path file = fs::weakly_canonical(fs_path(path), error);
    if (error)
        return false;
    auto b = base.begin();
    auto f = file.begin();
    for (; b != base.end(); ++b, ++f)
        if (f == file.end() || *b != *f)
            return false;
    // The file needs at least one part after the folder's, so the folder itself is not inside
    // itself.
    return f != file.end();
}

bool replace_file_with_copy(const std::wstring& source, const std::wstring& target)
{
    const std::wstring temporary = sibling_temporary(target);
    // A copy that fails part way leaves the temporary, which is deleted; the target is untouched.
    if (!copy_file_to(source, temporary)) {
        delete_file(temporary);
        return false;
    }
    return rename_over(temporary, target);
}

bool save_document_in_place(const xml::pdoc& document, const std::wstring& path)
{
    const std::wstring temporary = sibling_temporary(path);
    // Same pattern as replace_file_with_copy: a failed save deletes the temporary and leaves the
    // old file.
    if (!document.save(temporary)) {
        delete_file(temporary);
        return false;
    }
    return rename_over(temporary, path);
}

std::shared_ptr<xml::pdoc> load_document(const std::shared_ptr<application>& app, const std::wstring& path)
{
    // A missing file gives null without loading; a file that loads but is not valid gives null
    // too.
    if (path.empty() || !path_exists(path))
        return nullptr;
    auto document = xml::load_pdoc(app, path);
    return document && document->is_valid() ? document : nullptr;
}

} // namespace vemi
