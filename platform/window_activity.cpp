/*
 * Answers, for a program driving the viewer, whether a modal window or a window owned by the main
 * one is up, by walking each visible, enabled top-level widget's parent chain, and brings a window
 * forward after showing it.
 */
#include "platform/window_activity.h"

#include "platform/host_widget.h"
#include "platform/message.h"
#include "platform/window.h"
#include "platform/window_registry.h"

#include <QApplication>
#include <QWidget>

namespace vemi::platform {

bool has_active_owned_window(window_handle main_window)
{
    if (QApplication::activeModalWidget())
        return true;
    QWidget* main = find_host(main_window);
    if (!main)
        return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == main || !top->isVisible() || !top->isEnabled())
            continue;
        for (QWidget* up = top->parentWidget(); up; up = up->parentWidget())
            if (up == main)
                return true;
    }
    return false;
}

void show_in_front(window_handle h, int show_command)
{
    window* w = window_from_handle(h);
    if (!w)
        return;
    w->show(show_command);
    host_widget* host = find_host(h);
    // Raising and activating apply only to a top-level widget that is not minimized; a minimized
    // one is just shown.
    if (host && host->isWindow() && !host->isMinimized()) {
        host->raise();
        host->activateWindow();
    }
}

} // namespace vemi::platform
