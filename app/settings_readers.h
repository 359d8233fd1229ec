#pragma once

#include "app/settings_values.h"

#include <memory>
#include <string>

namespace vemi {

class application;
class oapplication;

// The start-up readers of the system settings ("vemi_settings.xml") that
// act on the application (the values alone: settings_values.h).  A missing
// document, section, dictionary or key leaves the default; no reader reports
// anything but what it says on standard error.  GUI thread.

// "System": "Folders"/"Temporary" (when "Folders" exists) names the folder in
// which the application's private temporary folder is kept (its data folder
// 1); "Preference Set Mode" is stored; "Concurrent series downloads" only when
// above 0.
void apply_system_settings(oapplication& app, const std::shared_ptr<xml::pdoc>& settings);

// Makes the connections of "Connections" for the registered connection
// types (read_connections_settings) and hands them to the connection manager,
// after giving it the default connection's name.  Nothing without the
// connection and node managers or without the section.  Answers how many
// connections were made.
int load_connections(application& app, const std::shared_ptr<xml::pdoc>& settings);

// Deletes the files of `folder` whose extension is exactly ".tmp" or ".TMP"
// and its sub-folders (with their content) whose name begins with "OSTMP_".
// Failures are ignored; nothing happens for an empty folder name.  Give it
// only the application's private temporary folder.
void clean_temporary_folder(const std::wstring& folder);

// The same for the application's data folder 1 (its private temporary
// folder).
void clean_temporary_files(application& app);

// Removes `folder` when it is empty (the end of the shut-down).
void remove_folder_when_empty(const std::wstring& folder);

} // namespace vemi
