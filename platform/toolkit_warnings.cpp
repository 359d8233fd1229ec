#include "platform/toolkit_warnings.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <mutex>

namespace vemi::platform {

namespace {

struct watch_state
{
    std::mutex lock;
    std::shared_ptr<const drawing_warning_watcher> watcher;
    QtMessageHandler previous = nullptr;
    bool installed = false;

    // Never destroyed: a warning may come while the program exits.
    static watch_state& instance()
    {
        static auto* state = new watch_state();
        return *state;
    }
};

void on_toolkit_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    watch_state& state = watch_state::instance();
    std::shared_ptr<const drawing_warning_watcher> watcher;
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        watcher = state.watcher;
        previous = state.previous;
    }
    const std::string utf8 = text.toStdString();
    // The display plugin without a screen (tests) says so each time a window
    // is raised or grabs the input, and the web engine finds no graphics
    // device behind it: facts of that plugin, not faults.
    if (is_headless_display_notice(utf8) && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (type == QtDebugMsg || type == QtInfoMsg || !watcher)
        return;
    if (is_drawing_warning(utf8))
        (*watcher)(utf8);
}

} // namespace

bool is_drawing_warning(std::string_view text)
{
    for (const std::string_view prefix : {"QPainter", "QPaintDevice", "QPaintEngine", "QWidget", "QBackingStore"})
        if (text.starts_with(prefix))
            return true;
    return false;
}

bool is_headless_display_notice(std::string_view text)
{
    return text.starts_with("This plugin does not support") || text == "No suitable graphics backend found";
}

drawing_warning_watcher watch_drawing_warnings(drawing_warning_watcher watcher)
{
    watch_state& state = watch_state::instance();
    std::lock_guard<std::mutex> hold(state.lock);
    drawing_warning_watcher before = state.watcher ? *state.watcher : drawing_warning_watcher();
    state.watcher = watcher ? std::make_shared<const drawing_warning_watcher>(std::move(watcher)) : nullptr;
    if (!state.installed) {
        state.previous = qInstallMessageHandler(&on_toolkit_message);
        state.installed = true;
    }
    return before;
}

} // namespace vemi::platform
