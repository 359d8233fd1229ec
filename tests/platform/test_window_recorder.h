#pragma once

#include "platform/application.h"
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vemi::platform::testing {

// A window that records every message it handles (with whether its handle
// was still live at that moment) and then lets `reply` answer it; without a
// reply the default processing answers.
class recording_window : public window
{
public:
    struct entry
    {
        message msg;
        bool handle_live = false;
        bool on_gui_thread = false;
    };

    std::vector<entry> log;
    std::function<std::optional<lresult>(message&)> reply;

    lresult on_message(message& msg) override
    {
        log.push_back({msg, platform::is_window(msg.target), application::is_gui_thread()});
        if (reply)
            if (std::optional<lresult> r = reply(msg))
                return *r;
        return default_message(msg);
    }

    std::vector<std::uint32_t> numbers() const
    {
        std::vector<std::uint32_t> out;
        for (const entry& e : log)
            out.push_back(e.msg.number);
        return out;
    }

    std::vector<entry> of(std::uint32_t number) const
    {
        std::vector<entry> out;
        for (const entry& e : log)
            if (e.msg.number == number)
                out.push_back(e);
        return out;
    }
};

inline window_create_params child_params(window_handle parent, rect position)
{
    window_create_params p;
    p.kind = window_kind::child;
    p.parent = parent;
    p.position = position;
    return p;
}

inline window_create_params top_params(rect position)
{
    window_create_params p;
    p.kind = window_kind::overlapped;
    p.position = position;
    return p;
}

} // namespace vemi::platform::testing
