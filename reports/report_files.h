#pragma once

// The files and folders of report templates and reports, and the checks on
// names that come from a source.

#include <memory>
#include <string>

namespace vemi {

class application;
namespace xml {
class pdoc;
}

inline const std::wstring report_templates_folder = L"Report templates";
inline const std::wstring download_completed_marker = L"download_completed";
inline const std::wstring temporary_folder_prefix = L"OSTMP_";
inline const std::wstring data_file_name = L"data.xml";
inline const std::wstring old_data_file_name = L"old_data.xml";

// True when the folder's last name begins with "OSTMP_".
bool is_temporary_report_folder(const std::wstring& folder);
// One plain folder name: not empty, not "." or "..", no "/", "\" or ":".
bool is_safe_folder_name(const std::wstring& name);
// A relative name of plain folder names joined by "/" (a received file's
// name): nothing absolute, no "..", no "\" or ":".
bool is_safe_relative_name(const std::wstring& name);
// Version texts compared part by part (parts split at "."), digits as
// numbers ("9.0" < "10.0"), other parts as text: negative, 0 or positive.
int compare_versions(const std::wstring& a, const std::wstring& b);

// folder joined with name.
std::wstring folder_file(const std::wstring& folder, const std::wstring& name);
// True when `path` is a regular file (no link) inside `folder`.
bool is_regular_file_inside(const std::wstring& path, const std::wstring& folder);
// Copies `source` over `target` through a new file beside the target that is
// renamed over it: the target is never left half-written.
bool replace_file_with_copy(const std::wstring& source, const std::wstring& target);
// Saves the document over `path` the same way.
bool save_document_in_place(const xml::pdoc& document, const std::wstring& path);
// The document of the file; empty when it does not exist or does not parse.
std::shared_ptr<xml::pdoc> load_document(const std::shared_ptr<application>& app, const std::wstring& path);

} // namespace vemi
