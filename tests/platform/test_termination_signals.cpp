// SIGTERM and SIGINT become one call on the GUI thread from whichever loop
// runs, the nested loop of a modal run included; a second signal ends the
// process at once.

#include "platform_test_main_env.h"

#include "platform/application.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/termination_signals.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

// Raises the signal on a thread of its own: the handler runs there, not on
// the GUI thread.
void raise_on_worker_thread(int signal_number)
{
    std::thread([signal_number] { ::raise(signal_number); }).join();
}

// Ends the running loops with -1 should the signal's call never come, so
// that a failure cannot hang the test program; stopped when it goes.
class loop_guard
{
public:
    loop_guard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { application::instance()->quit(-1); });
        m_timer.start(10s);
    }

private:
    QTimer m_timer;
};

struct signal_call_record
{
    int calls = 0;
    int signal_number = 0;
    bool on_gui_thread = false;
};

TEST(termination_signals, a_signal_raised_on_a_worker_thread_is_called_back_once_on_the_gui_thread)
{
    for (const int raised : {SIGTERM, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(raised));
        signal_call_record record;
        {
            const termination_signals watcher([&record](int signal_number) {
                ++record.calls;
                record.signal_number = signal_number;
                record.on_gui_thread = application::is_gui_thread();
                application::instance()->quit(7);
            });
            ASSERT_TRUE(watcher.installed());
            soon([raised] { raise_on_worker_thread(raised); });
            const loop_guard guard;
            EXPECT_EQ(application::instance()->run(), 7) << "the call ends the platform loop";
            EXPECT_EQ(record.calls, 1);
            EXPECT_EQ(record.signal_number, raised);
            EXPECT_TRUE(record.on_gui_thread);
        }
        // The earlier disposition is back once the object goes.
        struct sigaction now = {};
        ASSERT_EQ(sigaction(raised, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST(termination_signals, the_call_comes_inside_a_modal_run_and_quitting_ends_every_loop)
{
    const std::optional<dialog_template> t = parse_dialog_template(R"(STYLE WS_POPUP | WS_CAPTION | DS_SETFONT
CAPTION "Modal"
SIZE 10 10 120 60
FONT 9 400 0 1 "MS Shell Dlg"
)");
    ASSERT_TRUE(t.has_value());
    signal_call_record record;
    bool modal_running = false;
    bool called_inside_the_modal_run = false;
    std::intptr_t modal_answer = 0;
    const termination_signals watcher([&](int signal_number) {
        ++record.calls;
        record.signal_number = signal_number;
        record.on_gui_thread = application::is_gui_thread();
        called_inside_the_modal_run = modal_running;
        application::instance()->quit(0);
    });
    ASSERT_TRUE(watcher.installed());
    dialog modal;
    soon([&] {
        // Once the modal run's own loop runs, the signal comes.
        soon([] { raise_on_worker_thread(SIGTERM); });
        modal_running = true;
        modal_answer = modal.run_modal(*t, {}, 1.0);
        modal_running = false;
    });
    const loop_guard guard;
    EXPECT_EQ(application::instance()->run(), 0);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.signal_number, SIGTERM);
    EXPECT_TRUE(record.on_gui_thread);
    EXPECT_TRUE(called_inside_the_modal_run);
    EXPECT_EQ(modal_answer, -1) << "the modal run ended without an answer";
    EXPECT_FALSE(modal.is_window());
}

// The wait status of a child of this process that installs the handlers,
// raises the signals in order and then exits with 3.
int status_after_raising(std::initializer_list<int> raised)
{
    const std::vector<int> in_order(raised);
    const pid_t child = ::fork();
    if (child == 0) {
        const termination_signals watcher([](int) {});
        if (!watcher.installed())
            ::_exit(4);
        for (const int s : in_order)
            ::raise(s);
        ::_exit(3);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

TEST(termination_signals, a_second_signal_ends_the_process_at_once)
{
    struct signal_case
    {
        std::initializer_list<int> raised;
        int ended_by; // 0: the child went on and exited with 3
    };
    const signal_case cases[] = {
        {{SIGTERM}, 0},
        {{SIGINT}, 0},
        {{SIGTERM, SIGTERM}, SIGTERM},
        {{SIGINT, SIGTERM}, SIGTERM},
        {{SIGTERM, SIGINT}, SIGINT},
    };
    for (const signal_case& c : cases) {
        std::string names;
        for (const int s : c.raised)
            names += std::string(s == SIGTERM ? "TERM " : "INT ");
        SCOPED_TRACE("raised: " + names);
        const int status = status_after_raising(c.raised);
        if (c.ended_by == 0) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 3);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.ended_by);
        }
    }
}

} // namespace
} // namespace vemi::platform::testing
