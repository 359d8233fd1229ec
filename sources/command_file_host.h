#pragma once

// What the command-file control asks of the windows it drives.  The
// application's shell implements command_file_host; the database page's area
// windows implement command_file_area (the control finds it from the node's
// area).  GUI thread only.

#include "core/runtime/operation_result.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class connection_request_base;
class database_session_wnd;

namespace db {
class patient_base;
class study_base;
}

class command_file_host
{
public:
    virtual ~command_file_host();
    // True while a modal loop runs, a visible enabled window owned by the
    // main window is up, or a page's dialog is disabled.
    virtual bool is_busy() = 0;
    // "Maximize" or "Normal": that show state, raised and activated;
    // "Minimize": minimized only.  Other texts are not passed.
    virtual void show_main_window(const std::wstring& state) = 0;
    // Closes every opened entity; `force` 1 closes without asking.  False
    // when the user refused.
    virtual bool close_entities(int force) = 0;
};

class command_file_area
{
public:
    virtual ~command_file_area();
    // The session window shown in the area, or empty.
    virtual std::shared_ptr<database_session_wnd> get_session_window() = 0;
    // The current database view, when ready, takes the criteria of `request`
    // as its own filter.
    virtual void adopt_request_criteria(const connection_request_base& request) = 0;
    // The current database view, when ready, shows `patients` as its result.
    virtual void show_results(const std::vector<std::shared_ptr<db::patient_base>>& patients) = 0;
    // Opens the study (its patient given too) with the hanging protocol named
    // `protocol` among the user's ("Personal"), the site's ("Site") or both
    // (empty `where`) and its layout `layout`; an empty name opens without
    // one.  The view selects the study first.
    virtual void open_study(const std::shared_ptr<db::patient_base>& patient,
                            const std::shared_ptr<db::study_base>& study, const std::wstring& where,
                            const std::wstring& protocol, const std::wstring& layout) = 0;
    // Closes the session of the area's node.
    virtual void disconnect() = 0;
};

} // namespace vemi
