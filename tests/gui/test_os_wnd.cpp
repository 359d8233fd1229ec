/*
 * Tests the reference-counted OS object, the event and the MFC-style OS window. counted sets a
 * caller-owned flag on its final release, so a test sees the count reach zero without using the
 * object afterwards. ticking_window records timer ids and init calls, so attach, timers, posts and
 * modal runs can be checked from outside. Window tests build a host dialog with made_dialog and
 * inspect the timer list through stopped_records. Queue ticks arrive only while the test pumps
 * with pump_until or pump_for from the test environment.
 */
#include "gui_test_env.h"

#include "gui/mfc_dialog.h"
#include "gui/os_event.h"
#include "gui/os_object.h"
#include "gui/os_wnd_mfc.h"
#include "platform/dialog_template.h"

#include <gtest/gtest.h>

#include <thread>

namespace vemi::gui_testing {
namespace {

using namespace std::chrono_literals;

// OSObject whose final release sets a flag the test owns.
class counted final : public OSObject
{
public:
    explicit counted(bool* final_release) : m_final(final_release) {}

protected:
    void on_final_release() override { *m_final = true; }

private:
    // Borrowed pointer: the flag must outlive the object.
    bool* m_final;
};

TEST(os_object, the_last_release_deletes_and_clears_the_handle)
{
    bool final_release = false;
    auto* object = new counted(&final_release);
    // The handle keeps its own count. The extra reference taken next keeps it usable after the
    // object's final release, so it can still be queried below.
    OSObjectHandle* handle = object->get_handle();
    handle->add_ref(); // a holder's reference
    // The count starts at 1 when the object is built: one add_ref gives 2 and one release brings
    // it back to 1.
    EXPECT_EQ(object->add_ref(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_FALSE(final_release);
    EXPECT_EQ(handle->get_object(), object);
    EXPECT_EQ(object->get_object(nullptr), object);
    // Final release: the handle stays, but it no longer points at the object, and only the
    // holder's reference is left on it (count 1).
    EXPECT_EQ(object->release(), 0);
    EXPECT_TRUE(final_release);
    EXPECT_EQ(handle->get_object(), nullptr);
    EXPECT_EQ(handle->get_ref_count(), 1);
    // Drops the holder's reference from the start of the test.
    handle->release();
}

TEST(os_object, counts_hold_under_many_threads)
{
    bool final_release = false;
    auto* object = new counted(&final_release);
    std::vector<std::thread> threads;
    // Four threads each run 1000 add_ref/release pairs. If an update were lost the count would not
    // come back to exactly 1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 1000; ++i) {
                object->add_ref();
                object->release();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(object->get_ref_count(), 1);
    object->release();
    EXPECT_TRUE(final_release);
}

TEST(os_event, set_take_and_wait)
{
    OSEvent e;
    EXPECT_FALSE(e.is_set());
    // take on an unset event reports false. Once the event is set, take reports true and clears
    // it, as is_set shows afterwards.
    EXPECT_FALSE(e.take());
    std::thread setter([&] { e.set(); });
    EXPECT_TRUE(e.wait_for(5s));
    setter.join();
    EXPECT_TRUE(e.take());
    EXPECT_FALSE(e.is_set());
}

// An OS window that counts its timer ticks.
class ticking_window final : public OSWndMFC
{
public:
    using OSWndMFC::OSWndMFC;
    // Timer ids passed to on_timer, in the order they arrived.
    std::vector<std::uint32_t> ticks;
    int inits = 0;
    // Optional hook run from on_init, so a test can act once the window has a host, for example by
    // posting or scheduling end_modal.
    std::function<void()> at_init;
    void on_timer(std::uint32_t id) override { ticks.push_back(id); }
    void on_init() override
    {
        ++inits;
        if (at_init)
            at_init();
    }
};

// Deleter for unique_ptr that drops a reference instead of deleting, so the window ends through
// its count.
struct releaser
{
    void operator()(OSObject* o) const { o->release(); }
};

// Builds a dialog from template 1226 at scale 1.0. If the template is missing or create fails, the
// test is marked failed, but the dialog is still returned.
std::unique_ptr<mfc_dialog> made_dialog()
{
    auto d = std::make_unique<mfc_dialog>();
    const std::optional<platform::dialog_template> t = platform::load_dialog_template(1226);
    EXPECT_TRUE(t && d->create_indirect(*t, {}, 1.0));
    return d;
}

// Walks the window's timer list and returns how many records with this id are stopped. Active
// records with the id are counted into *active only when a counter is given. Records with other
// ids are skipped.
int stopped_records(const OSWndMFC& w, std::uint32_t id, int* active = nullptr)
{
    int stopped = 0;
    for (auto* e = w.timers().head; e; e = e->next) {
        if (e->value->id != id)
            continue;
        if (e->value->active) {
            if (active)
                ++*active;
        } else {
            ++stopped;
        }
    }
    return stopped;
}

TEST(os_wnd, attach_refuses_without_parent_and_flag_and_a_second_host)
{
    std::unique_ptr<ticking_window, releaser> w(new ticking_window(nullptr));
    // With parent 0 and flag 0, attach refuses and adopts no dialog.
    EXPECT_EQ(w->attach(0, made_dialog(), 0, false), 0);
    EXPECT_EQ(w->get_dialog(), nullptr);
    // Flag 1 alone is enough: on_init runs once and the parent stays 0.
    EXPECT_EQ(w->attach(0, made_dialog(), 1, false), 1);
    EXPECT_EQ(w->inits, 1);
    EXPECT_EQ(w->get_parent(), 0u);
    mfc_dialog* first = w->get_dialog();
    // A window that already hosts a dialog refuses another, even with a parent, and keeps the
    // first.
    EXPECT_EQ(w->attach(5, made_dialog(), 1, false), 0);
    EXPECT_EQ(w->get_dialog(), first);
    // The application's OS message box answers -1 (and there is none here).
    EXPECT_EQ(w->show_message(L"x", 0, L"OK", L"", L""), -1);
}

TEST(os_wnd, short_timers_run_on_the_queue_and_long_ones_on_the_window)
{
    std::unique_ptr<ticking_window, releaser> w(new ticking_window(nullptr));
    ASSERT_EQ(w->set_timer(7, 100), 0); // no host yet
    ASSERT_EQ(w->attach(1, made_dialog(), 0, false), 1);
    // An elapse of 100 ms gets a record on the queue. Setting the same id again while it runs
    // changes nothing (0).
    EXPECT_EQ(w->set_timer(7, 100), 1);
    EXPECT_EQ(w->timers().count, 1);
    EXPECT_EQ(w->set_timer(7, 50), 0); // runs already
    EXPECT_EQ(w->timers().count, 1);
    // 101 ms is just past that range, so no record is added.
    EXPECT_EQ(w->set_timer(8, 101), 1); // a window timer: no record
    EXPECT_EQ(w->timers().count, 1);
    w->kill_timer(8);
    w->kill_timer(7);
    int active = 0;
    // Killing a queue timer leaves its record in the list, marked stopped. No record is removed.
    EXPECT_EQ(stopped_records(*w, 7, &active), 1);
    EXPECT_EQ(active, 0);
    // Each set and kill leaves a stopped record; more than ten are trimmed.
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(w->set_timer(7, 50), 1);
        w->kill_timer(7);
        EXPECT_LE(stopped_records(*w, 7), 11) << i;
    }
    // Fifteen more set/kill pairs on top of the first still leave 11 stopped records, the cap
    // checked at every step.
    EXPECT_EQ(stopped_records(*w, 7), 11);
}

TEST(os_wnd, queue_ticks_reach_on_timer_until_killed)
{
    std::unique_ptr<ticking_window, releaser> w(new ticking_window(nullptr));
    ASSERT_EQ(w->attach(1, made_dialog(), 0, false), 1);
    ASSERT_EQ(w->set_timer(9, 20), 1);
    // Ticks only arrive while the test pumps, and every tick so far belongs to timer 9.
    ASSERT_TRUE(pump_until([&] { return w->ticks.size() >= 2; }, 5s));
    for (const std::uint32_t id : w->ticks)
        EXPECT_EQ(id, 9u);
    w->kill_timer(9);
    const std::size_t at_kill = w->ticks.size();
    // Pumping for 100 ms after the kill must add no tick.
    pump_for(100ms);
    EXPECT_EQ(w->ticks.size(), at_kill);
    // A posted tick word for a record of this window calls on_timer too; a
    // stale word does nothing.
    OSMCFHIGHRESTIMER* record = w->timers().head->value;
    // 12345 is not the address of any record of this window, so nothing is called.
    w->on_post(high_res_timer_tick, 12345);
    EXPECT_EQ(w->ticks.size(), at_kill);
    ASSERT_EQ(w->set_timer(10, 20), 1);
    record = w->timers().tail->value;
    // The word is the tail record's address, which is timer 10's record, so on_timer(10) runs at
    // once.
    w->on_post(high_res_timer_tick, reinterpret_cast<std::intptr_t>(record));
    EXPECT_EQ(w->ticks.back(), 10u);
    // close stops the running record but leaves it in the list.
    w->close();
    EXPECT_EQ(stopped_records(*w, 10), 1);
}

TEST(os_wnd, a_modal_run_answers_end_modal)
{
    std::unique_ptr<ticking_window, releaser> w(new ticking_window(nullptr));
    mfc_dialog d(1226);
    w->at_init = [&] {
        // While the modal run is on, post is accepted (1). end_modal(4) is scheduled with soon and
        // becomes the result of run_modal.
        EXPECT_EQ(w->post(1, 1), 1);
        soon([&] { w->end_modal(4); });
    };
    EXPECT_EQ(w->run_modal(3, d, nullptr), 4);
    EXPECT_EQ(w->inits, 1);
    // After the run the parent given to run_modal remains, the dialog is gone, and posts are
    // refused.
    EXPECT_EQ(w->get_parent(), 3u);
    EXPECT_EQ(w->get_dialog(), nullptr);
    EXPECT_EQ(w->post(1, 1), 0);
    mfc_dialog none;
    // A dialog built without a template id cannot run, so the answer is -1.
    EXPECT_EQ(w->run_modal(3, none, nullptr), -1);
}

} // namespace
} // namespace vemi::gui_testing
