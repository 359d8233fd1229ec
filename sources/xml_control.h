#pragma once

// Another program drives the viewer by dropping XML command files into a
// watched folder ("Control" / "XML" settings: "Enable", "Folder",
// "Password").  Files are taken one at a time, oldest first, run on the GUI
// thread and deleted once handled.
//
// The folder is a security boundary: it must be an absolute path to a real
// directory owned by the user running the program and writable by no one
// else; each file must be a regular file of the same owner, at most 64 KiB.
// Anything else is deleted with one log line and does nothing.

#include <memory>
#include <string>

namespace vemi {

class application;
class command_file_host;

// Starts the control on `folder` with the enciphered control password
// `password_setting`; false (with the reason logged) when the folder is
// refused or the worker cannot start.  `host` answers for the windows.
bool start_xml_control(const std::shared_ptr<application>& app, const std::wstring& folder,
                       const std::wstring& password_setting, const std::shared_ptr<command_file_host>& host);
// Stops the worker and forgets the pending files; a command waiting for its
// answers is left alone.  Never waits while holding the control's lock.
void stop_xml_control();

} // namespace vemi
