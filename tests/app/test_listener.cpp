// The application's own listener: fonts, accelerators, the close veto.

#include "app_test_support.h"

#include "app/accelerator_table.h"
#include "app/default_property_sets.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// The interface alone, with opened patients that refuse or agree to close.
class closing_application : public application
{
public:
    // The localisation table is held as a member so the returned reference stays valid for as long
    // as the fake lives.
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Counts each call, and clears all_requested for good unless this call named no particular
    // patients (null list) and passed a zero show_database; the answer is whatever the case stored
    // in close_answer.
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int show_database) override
    {
        ++close_calls;
        all_requested = all_requested && patients == nullptr && show_database == 0;
        return close_answer;
    }
    // Records that a session was set and whether it was null, answering 0 in every case.
    int set_current_session(const std::shared_ptr<session>& s) override
    {
        ++session_calls;
        session_was_empty = s == nullptr;
        return 0;
    }

    // Set per case before the call; the counters start at zero and all_requested at true, so a
    // single mismatched call is enough to fail the check.
    int close_answer = 1;
    int close_calls = 0;
    bool all_requested = true;
    int session_calls = 0;
    bool session_was_empty = false;

private:
    localisation_table m_table;
};

// Each case uses a fresh fake so its counters start clean, while the real application own is only
// passed as the handler's data pointer.
TEST(application_listener, close_request_is_vetoed_when_the_patients_do_not_close)
{
    temp_folder folder;
    auto own = make_app(folder.path());
    struct veto_case
    {
        int event;
        int close_answer;
        int expected;
        int expected_sessions;
    };
    // Reading a row: {51, 0, 2, 1} means event 51 with a refusing close answers 2 yet still clears
    // the session once; with an agreeing close, 51 answers 0; event 52 answers 0 either way and
    // sets no session, although close_patients is still asked once.
    const veto_case cases[] = {{51, 0, 2, 1}, {51, 1, 0, 1}, {52, 0, 0, 0}, {52, 1, 0, 0}};
    for (const auto& c : cases) {
        auto fake = std::make_shared<closing_application>();
        fake->close_answer = c.close_answer;
        // The handler takes a shared_ptr to the base application, so the fake is upcast into one
        // before the call.
        std::shared_ptr<application> holder = fake;
        EXPECT_EQ(oapplication::on_application_event(holder, c.event, own.get(), 0, 0), c.expected)
            << c.event << " / " << c.close_answer;
        EXPECT_EQ(fake->close_calls, 1);
        EXPECT_TRUE(fake->all_requested);
        EXPECT_EQ(fake->session_calls, c.expected_sessions);
        // The emptiness flag is only checked when a session was set, because otherwise it keeps
        // its default.
        if (c.expected_sessions) {
            EXPECT_TRUE(fake->session_was_empty);
        }
    }
    // Through the bus: nothing is open, so the close goes ahead.
    EXPECT_EQ(own->broadcast(51, 0, 0), 0);
    // Shuts the application down while the folder, declared first and destroyed last, still
    // exists.
    own->shutdown();
}

// Sets up the default sets with a GENERAL shortcut bound to F5 for "QUIT".
std::shared_ptr<oapplication> app_with_defaults(const std::filesystem::path& folder)
{
    // create_default_property_sets fills the default preference set, which is where PS_SHORTCUTS
    // and PS_FONTS_COLORS are looked up in the tests below.
    auto app = make_app(folder);
    create_default_property_sets(*app);
    return app;
}

// Returns null when there is no PS_SHORTCUTS set, otherwise whatever find_group yields for
// GENERAL; callers dereference the result without checking.
std::shared_ptr<property_map_base<wchar_t>> general_group(oapplication& app)
{
    auto set = app.get_default_preference_set()->find_property_set(L"PS_SHORTCUTS");
    return set ? set->find_group(L"GENERAL") : nullptr;
}

// ASSERT_EQ inside a void helper only returns from the helper, so a failed put_shortcut marks the
// test failed but lets the caller carry on.
void bind_shortcut(property_map_base<wchar_t>& group, const std::wstring& name, int key, std::uint8_t modifiers)
{
    shortcut_base<wchar_t> s;
    s.key = key;
    s.modifiers = modifiers;
    ASSERT_EQ(put_shortcut(group, name, s), 1);
}

TEST(application_listener, session_change_forgets_fonts_and_rebuilds_accelerators)
{
    temp_folder folder;
    auto app = app_with_defaults(folder.path());
    EXPECT_EQ(app->get_accelerator_table(), nullptr); // every general shortcut is unbound
    int size = 0;
    EXPECT_EQ(app->get_default_font(&size), L"Tahoma");
    EXPECT_EQ(size, 12);

    auto fonts = app->get_default_preference_set()->find_property_set(L"PS_FONTS_COLORS");
    fonts->find_group(L"VIEWER_FONTS_COLORS")->set_string(L"DFNW", L"DejaVu Sans");
    // Binds QUIT to 0x74 with no modifiers; this is the key translated after the session change.
    bind_shortcut(*general_group(*app), L"QUIT", 0x74, 0);
    // The cache still answers until an event says otherwise.
    EXPECT_EQ(app->get_default_font(), L"Tahoma");

    app->set_current_session(nullptr); // 100, then 101
    EXPECT_EQ(app->get_default_font(), L"DejaVu Sans");
    ASSERT_NE(app->get_accelerator_table(), nullptr);
    // After the rebuild, the new QUIT binding translates to the command first_command + 2.
    EXPECT_EQ(app->translate_accelerator(0x74, 0), accelerator_table::first_command + 2);
    app->shutdown();
}

// Broadcasts event 102 with a property-set word and a group word, and checks which of the two
// caches each combination refreshes.
TEST(application_listener, preference_change_events)
{
    temp_folder folder;
    auto app = app_with_defaults(folder.path());
    auto defaults = app->get_default_preference_set();
    auto fonts = defaults->find_property_set(L"PS_FONTS_COLORS");
    auto shortcuts = defaults->find_property_set(L"PS_SHORTCUTS");
    auto general = shortcuts->find_group(L"GENERAL");
    auto tools = shortcuts->find_group(L"IMGTOOL");
    auto font_group = fonts->find_group(L"VIEWER_FONTS_COLORS");
    auto other_set = defaults->find_property_set(L"PS_GENERAL");
    // Turns a shared pointer into the intptr_t word the bus carries.
    auto as_word = [](const auto& p) { return reinterpret_cast<std::intptr_t>(p.get()); };
    // Casts to preference_item_base first, so the word is the address of that base subobject
    // rather than of the derived set.
    auto item_word = [](const std::shared_ptr<db::property_set_base<wchar_t>>& p) {
        return reinterpret_cast<std::intptr_t>(static_cast<db::preference_item_base<wchar_t>*>(p.get()));
    };

    struct change_case
    {
        const char* what;
        std::intptr_t a;
        std::intptr_t b;
        bool fonts_forgotten;
        bool accelerators_rebuilt;
    };
    // Fonts are forgotten only for the font set; accelerators are rebuilt for the shortcut set
    // with GENERAL or with no group, but not for IMGTOOL, another set, or a null item.
    const change_case cases[] = {
        {"fonts set", item_word(fonts), as_word(font_group), true, false},
        {"shortcuts, GENERAL", item_word(shortcuts), as_word(general), false, true},
        {"shortcuts, no group", item_word(shortcuts), 0, false, true},
        {"shortcuts, IMGTOOL", item_word(shortcuts), as_word(tools), false, false},
        {"another set", item_word(other_set), 0, false, false},
        {"no item", 0, 0, false, false},
    };
    // Each pass binds HISTORY to the next key (0x71, then 0x72, and so on), so a translation hit
    // can only come from a table rebuilt after that pass's binding.
    int key = 0x70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->set_current_session(nullptr); // fresh cache and table
        // Fills the font cache with the old value first, so a cache the event failed to clear
        // still gives the old answer.
        app->get_default_font();
        font_group->set_string(L"DFNW", L"Font " + std::to_wstring(key));
        bind_shortcut(*general, L"HISTORY", ++key, 0);
        app->broadcast(102, c.a, c.b);
        // The font name was built before key was incremented, so key - 1 names it: the first pass
        // writes "Font 112" and binds 0x71 (113).
        EXPECT_EQ(app->get_default_font() == L"Font " + std::to_wstring(key - 1), c.fonts_forgotten);
        // A nonzero command for the newest key shows the table was rebuilt after the binding.
        EXPECT_EQ(app->translate_accelerator(key, 0) != 0, c.accelerators_rebuilt);
    }
    app->shutdown();
}

TEST(application_listener, a_session_listener_sees_the_new_session)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    struct probe
    {
        std::vector<std::pair<int, bool>> seen; // event, session present
    } p;
    // Records the event id and whether the application already reports a session when the event
    // arrives.
    auto cb = [](std::shared_ptr<application>& a, int id, void* data, std::intptr_t, std::intptr_t) {
        static_cast<probe*>(data)->seen.emplace_back(id, a->get_current_session() != nullptr);
        return 0;
    };
    // add_listener answers 1 on success; the same probe data is registered for both events.
    ASSERT_EQ(app->add_listener(100, &p, cb), 1);
    ASSERT_EQ(app->add_listener(101, &p, cb), 1);
    // The application only keeps the session weakly and never looks into it.
    auto owner = std::make_shared<int>(0);
    // Aliasing constructor: s shares ownership of the int, so no session object is ever built and
    // the pointer is only compared, never dereferenced.
    std::shared_ptr<session> s(owner, reinterpret_cast<session*>(owner.get()));
    app->set_current_session(s);
    EXPECT_EQ(app->get_current_session(), s);
    // Event 100 arrives while no session is current yet, and event 101 after the new one is in
    // place.
    const std::vector<std::pair<int, bool>> expected = {{100, false}, {101, true}};
    EXPECT_EQ(p.seen, expected);
    // Dropping both owners releases the int, so the application's weak reference expires.
    s.reset();
    owner.reset();
    EXPECT_EQ(app->get_current_session(), nullptr); // kept weakly
    // Removes both registrations, whose data points at the stack-local probe, before the
    // application shuts down.
    app->remove_listener(100, &p);
    app->remove_listener(101, &p);
    app->shutdown();
}

} // namespace
} // namespace vemi::test
