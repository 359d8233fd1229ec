#include "platform/application.h"

#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"
#include "platform/key_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimerEvent>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>
#include <optional>
#include <utility>

// The thread checker's own hand-over marks: present only in a program built
// with it (weak, so that every other program links without them).
extern "C" void __tsan_acquire(void* address) __attribute__((weak));
extern "C" void __tsan_release(void* address) __attribute__((weak));

namespace vemi::platform {
namespace {

// Tells a thread checker, when there is one, that what the posting thread did
// before `release_to_checker(e)` happens before what the GUI thread does
// after `acquire_from_checker(e)`.  The toolkit's queue hands the event over
// under a lock of its own, which the checker cannot see (the toolkit and
// this layer are not built for it).
void release_to_checker(void* event)
{
    if (__tsan_release)
        __tsan_release(event);
}

void acquire_from_checker(void* event)
{
    if (__tsan_acquire)
        __tsan_acquire(event);
}

// Queued calls not yet run (posts, sends, timer ticks); any thread.
std::atomic<int> g_waiting_calls{0};
// Input arrived since the loop was last idle; GUI thread writes, any reads.
std::atomic<bool> g_input_since_idle{false};

// A call queued for the GUI thread.  When the application ends before the
// call ran, the event is destroyed unrun and `on_drop` tells the waiting side.
class task_event final : public QEvent
{
public:
    task_event(std::function<void()> task, std::function<void()> on_drop)
        : QEvent(event_type()), m_task(std::move(task)), m_on_drop(std::move(on_drop))
    {
        release_to_checker(this);
    }
    ~task_event() override
    {
        acquire_from_checker(this);
        if (!m_ran) {
            g_waiting_calls.fetch_sub(1);
            if (m_on_drop)
                m_on_drop();
        }
    }
    void run()
    {
        acquire_from_checker(this);
        m_ran = true;
        g_waiting_calls.fetch_sub(1);
        m_task();
    }
    // Takes the call out to be queued again later: it still waits.
    std::pair<std::function<void()>, std::function<void()>> take()
    {
        acquire_from_checker(this);
        m_ran = true;
        return {std::move(m_task), std::move(m_on_drop)};
    }
    static QEvent::Type event_type()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

private:
    std::function<void()> m_task;
    std::function<void()> m_on_drop;
    bool m_ran = false;
};

} // namespace

// Named, not anonymous: the application's own state holds them.
namespace application_parts {
// Lives on the GUI thread for the application's lifetime: runs queued calls
// and the idle timer.
class gui_receiver final : public QObject
{
public:
    bool event(QEvent* e) override;
    int idle_timer = 0;
};

// Sees every event of the GUI thread first: keeps the key state, turns
// events for our windows into messages for the pre-translate hook and notes
// that messages flowed (so the idle hook runs once the queue is empty).
class message_filter final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace application_parts

using application_parts::gui_receiver;
using application_parts::message_filter;

struct application::impl
{
    std::unique_ptr<QApplication> qt;
    gui_receiver receiver;
    message_filter filter;
    pre_translate_hook pre_translate;
    idle_hook idle;
    bool in_idle = false;
    std::optional<int> quit_before_run; // quit asked while no loop was running
};

namespace {

application* g_application = nullptr;            // GUI thread
// Message holds alive and the calls they kept back, in arrival order (GUI
// thread).
int g_hold_depth = 0;
std::deque<std::pair<std::function<void()>, std::function<void()>>> g_held_calls;
std::atomic<application::impl*> g_impl{nullptr}; // read by any thread
std::atomic<Qt::HANDLE> g_gui_thread{nullptr};

} // namespace

bool gui_receiver::event(QEvent* e)
{
    if (e->type() == task_event::event_type()) {
        if (g_hold_depth > 0) {
            g_held_calls.push_back(static_cast<task_event*>(e)->take());
            return true;
        }
        static_cast<task_event*>(e)->run();
        arm_idle();
        return true;
    }
    if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == idle_timer) {
        killTimer(idle_timer);
        idle_timer = 0;
        g_input_since_idle.store(false);
        application::impl* impl = g_impl.load();
        if (impl && impl->idle && !impl->in_idle) {
            impl->in_idle = true;
            impl->idle();
            impl->in_idle = false;
        }
        return true;
    }
    return QObject::event(e);
}

bool message_filter::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        const int vk = virtual_key_from_toolkit(
            {key->key(), key->modifiers().testFlag(Qt::KeypadModifier)});
        if (!(e->type() == QEvent::KeyRelease && key->isAutoRepeat()))
            record_key_state(vk, e->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::ApplicationDeactivate:
        clear_key_state();
        break;
    default:
        break;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (!g_input_since_idle.exchange(true))
            arm_idle();
        break;
    default:
        break;
    }
    // Only widgets can be our windows (the web engine's scene items get
    // events too, some while they are being set up).
    auto* host = watched && watched->isWidgetType() ? dynamic_cast<host_widget*>(watched) : nullptr;
    // A window's timer tick under a message hold is skipped, as a late
    // desktop timer's ticks merge into one.
    if (host && g_hold_depth > 0 && e->type() == QEvent::Timer)
        return true;
    if (host && !host->is_destroying() && host->owner()) {
        if (std::optional<message> msg = host->translate(e)) {
            arm_idle();
            if (pre_translate(*msg) != 0) {
                e->accept();
                return true;
            }
        }
    }
    // Dialog navigation keys (Tab, Enter, Escape) after the hook, as the
    // desktop's dialog manager sees them.
    if (e->type() == QEvent::KeyPress && handle_dialog_key(watched, static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return false;
}



int pre_translate(const message& msg)
{
    application::impl* impl = g_impl.load();
    if (!impl || !impl->pre_translate)
        return 0;
    // The hook may destroy windows, also the one the message is for.
    dispatch_scope scope;
    return impl->pre_translate(msg);
}

void arm_idle()
{
    application::impl* impl = g_impl.load();
    // Also without an idle hook: the idle moment ends "input since idle".
    if (impl && impl->receiver.idle_timer == 0 && (impl->idle || g_input_since_idle.load()))
        impl->receiver.idle_timer = impl->receiver.startTimer(0);
}

message_hold::message_hold()
{
    ++g_hold_depth;
}

message_hold::~message_hold()
{
    if (--g_hold_depth > 0)
        return;
    application::impl* impl = g_impl.load();
    auto held = std::move(g_held_calls);
    g_held_calls.clear();
    // The kept calls are older than any call still in the toolkit's queue
    // (posted after the loop last ran): they go before those, in order.
    for (auto& [task, on_drop] : held) {
        if (impl)
            QCoreApplication::postEvent(&impl->receiver, new task_event(std::move(task), std::move(on_drop)),
                                        Qt::HighEventPriority);
        else if (on_drop)
            on_drop();
    }
}

bool post_to_gui(std::function<void()> task, std::function<void()> on_drop)
{
    application::impl* impl = g_impl.load();
    if (!impl)
        return false;
    g_waiting_calls.fetch_add(1);
    QCoreApplication::postEvent(&impl->receiver, new task_event(std::move(task), std::move(on_drop)));
    return true;
}

namespace {

// The toolkit keeps its per-user runtime files (sockets, locks) in
// XDG_RUNTIME_DIR.  Where the session has none (a root shell, a virtual
// display started by hand) it falls back to /tmp/runtime-<user> with a
// warning; the same folder is made here, private to the user, and named.
void provide_runtime_folder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
}

} // namespace

bool messages_waiting_now()
{
    return g_waiting_calls.load() > 0 || g_input_since_idle.load();
}

application::application(int& argc, char** argv) : m_impl(std::make_unique<impl>())
{
    provide_runtime_folder();
    // Window geometry is in device pixels throughout the program, which
    // applies the display scale itself; the toolkit must not scale again.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Embedded web views share the toolkit's GL contexts, which must be
    // asked for before the application object exists.  Their scene graph
    // draws in software, which also keeps the page engine off the GPU: a
    // report page needs none, and where there is no GPU (a virtual display,
    // a remote session) the engine's GPU thread fails to make its command
    // buffers when the machine is busy and says so on standard error.  A
    // user who sets the scene graph's backend keeps it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    m_impl->qt = std::make_unique<QApplication>(argc, argv);
    // The loop ends only through `quit`, as the main window's owner decides.
    QApplication::setQuitOnLastWindowClosed(false);
    m_impl->qt->installEventFilter(&m_impl->filter);
    g_gui_thread.store(QThread::currentThreadId());
    g_application = this;
    g_impl.store(m_impl.get());
}

application::~application()
{
    g_impl.store(nullptr);
    g_application = nullptr;
    m_impl->qt->removeEventFilter(&m_impl->filter);
    // Queued calls that never ran are dropped here: their waiting senders
    // are released with a 0 answer.
    QCoreApplication::removePostedEvents(&m_impl->receiver);
    m_impl->qt.reset();
    g_gui_thread.store(nullptr);
}

application* application::instance()
{
    return g_application;
}

int application::run()
{
    if (const std::optional<int> code = std::exchange(m_impl->quit_before_run, std::nullopt))
        return *code;
    arm_idle();
    return QApplication::exec();
}

void application::quit(int exit_code)
{
    if (!is_gui_thread()) {
        post_to_gui([this, exit_code] { quit(exit_code); });
        return;
    }
    if (QThread::currentThread()->loopLevel() == 0)
        m_impl->quit_before_run = exit_code; // the next run ends at once
    else
        QCoreApplication::exit(exit_code);
}

void application::process_pending_messages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Outside a running loop the toolkit keeps deferred deletions of window
    // widgets; do them when no handler is running.
    if (dispatch_depth() == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void application::set_pre_translate_hook(pre_translate_hook hook)
{
    m_impl->pre_translate = std::move(hook);
}

void application::set_idle_hook(idle_hook hook)
{
    m_impl->idle = std::move(hook);
    arm_idle();
}

bool application::is_gui_thread()
{
    const Qt::HANDLE gui = g_gui_thread.load();
    return gui != nullptr && gui == QThread::currentThreadId();
}

} // namespace vemi::platform
