#pragma once

// Two RandR monitors on one wide Xvfb screen, as a two-headed desktop.

#include "x_session.h"
#include <X11/extensions/Xrandr.h>

#include <string>

namespace vemi::testing::e2e {

// Splits the one screen into two RandR monitors side by side, each
// `width` x `height`: the first takes the output "screen" (so the server
// makes no monitor of its own), the second none.  False when the server
// refuses.
inline bool split_into_two_monitors(Display* display, int width, int height)
{
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources)
        return false;
    RROutput screen_output = 0;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info && std::string(info->name) == "screen")
            screen_output = resources->outputs[i];
        if (info)
            XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    if (!screen_output)
        return false;
    for (int i = 0; i < 2; ++i) {
        XRRMonitorInfo* m = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
        if (!m)
            return false;
        m->name = XInternAtom(display, i == 0 ? "VEMI-0" : "VEMI-1", False);
        m->primary = i == 0;
        m->automatic = False;
        m->x = i * width;
        m->y = 0;
        m->width = width;
        m->height = height;
        m->mwidth = width / 4;
        m->mheight = height / 4;
        if (i == 0)
            m->outputs[0] = screen_output;
        XRRSetMonitor(display, root, m);
        XRRFreeMonitors(m);
    }
    XSync(display, False);
    int count = 0;
    XRRMonitorInfo* listed = XRRGetMonitors(display, root, True, &count);
    if (listed)
        XRRFreeMonitors(listed);
    return count == 2;
}

} // namespace vemi::testing::e2e
