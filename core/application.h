#pragma once

#include "core/event_listener.h"
#include "core/object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class localisation_table;
class dicom_manager;
class monitor_config;
class wnd;
class mfc_dialog;

// The hub through which every subsystem reaches the managers, the preference
// sets, the localisation table, the event bus and the opened entities.  Its
// operations are declared here as their subsystems arrive; the one
// implementation is vemi::oapplication.
class application : public object, public std::enable_shared_from_this<application>
{
public:
    application() = default;
    application(const application&) = delete;
    application& operator=(const application&) = delete;
    ~application() override;

    // The localised texts of the current language.  Filled once during
    // initialisation and never changed afterwards: any thread may read it.
    virtual const localisation_table& get_localisation_table() const = 0;

    // The application's own text for a status code, for messages that have
    // none of their own; empty when it has none.
    virtual std::wstring get_status_text(int status) const = 0;

    // Event bus: the application object holds a vemi::core::event_bus and
    // forwards these to it.  `a` and `b` are machine words (integers or
    // pointers).  Without a bus (tools and tests that need none) every
    // listener is refused and every broadcast answers 0.
    virtual int add_listener(int /*event_id*/, void* /*data*/, event_listener /*callback*/)
    {
        return 0;
    }
    virtual void remove_listener(int /*event_id*/, void* /*data*/) {}
    virtual int broadcast(int /*event_id*/, std::intptr_t /*a*/, std::intptr_t /*b*/) { return 0; }

    // The first and the second monitor configuration; empty when absent.
    virtual std::shared_ptr<monitor_config> get_monitor_config() { return nullptr; }
    virtual std::shared_ptr<monitor_config> get_monitor_config2() { return nullptr; }

    // The one DICOM manager, made during initialisation and kept until the
    // application is destroyed; empty before initialisation (and in
    // applications that make none).
    virtual std::shared_ptr<dicom_manager> get_dicom_manager() const { return nullptr; }

    // The application's own temporary folder: the program creates its
    // temporary files there (exclusively, owner-only), and a path that comes
    // from outside is deleted only when it lies there.  Empty when none is
    // set.
    virtual std::wstring get_temporary_folder() const { return {}; }

    // Runs a message box modally over `parent` (may be empty) with the text,
    // up to three button captions (an empty second caption means one
    // button, an empty third at most two) and the default button (0, 1 or
    // 2); answers the button pressed (1, 2 or 3).  0 here: no box.
    virtual int show_message_box(const std::shared_ptr<wnd>& /*parent*/, const std::wstring& /*text*/,
                                 const std::wstring& /*button1*/, const std::wstring& /*button2*/,
                                 const std::wstring& /*button3*/, int /*default_button*/)
    {
        return 0;
    }
    // The message box the OS window layer asks for (owner: its host
    // dialog, may be null); shows nothing and answers -1.
    virtual int show_os_message_box(mfc_dialog* /*owner*/, const std::wstring& /*text*/,
                                    const std::wstring& /*button1*/, const std::wstring& /*button2*/,
                                    const std::wstring& /*button3*/, int /*default_button*/)
    {
        return -1;
    }
};

} // namespace vemi
