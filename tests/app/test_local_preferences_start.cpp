// The local preference file at the program's start: it is opened once, its
// values win over the site file's and the built-in sets', and an id it
// holds twice resolves as it always did (the first copy stays, a later
// property set only fills in what the first lacks).

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/window_level_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;
using level = db::owindow_level_base_1_0_0_0<wchar_t>;
using property_set = db::oproperty_set_base_1_0_0_0<wchar_t>;
using property_map = property_map_base<wchar_t>;

std::shared_ptr<property_set> one_group_set(const wchar_t* id, const wchar_t* group_name,
                                            const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values)
{
    auto set = property_set::create(L"PS", L"1.0.0.0", id, L"");
    auto group = property_map::create(group_name, true, -1, 0);
    for (const auto& [key, value] : values)
        group->set_string(key, value);
    set->add_group(group);
    return set;
}

std::wstring text_of(db::wide_preference_set& set, const wchar_t* id, const wchar_t* group, const wchar_t* key)
{
    const auto property = set.get_property(id, group, key);
    int error = 0;
    return property ? property->get_string(error) : L"<none>";
}

// The program's start as the process runs it, as far as the preferences go.
std::shared_ptr<oapplication> start(const fs::path& folder)
{
    // The preference files are read somewhere inside these two calls, which is why opens_of wraps
    // the whole start.
    auto app = make_app(folder);
    create_default_property_sets(*app);
    return app;
}

// Shortcut listeners are removed before shutdown.
void stop(oapplication& app)
{
    remove_shortcut_listeners(app);
    app.shutdown();
}

// The opens of a file the kernel reports through inotify while `run` runs.
int opens_of(const fs::path& file, const std::function<void()>& run)
{
    // Non-blocking, so the drain loop below ends on a failed read once the queue is empty instead
    // of waiting; close-on-exec keeps the descriptor out of child processes.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watcher, 0);
    // The watch is added before run starts, so no open made during the start is missed.
    EXPECT_GE(::inotify_add_watch(watcher, file.c_str(), IN_OPEN), 0);
    run();
    int opens = 0;
    // Aligned for inotify_event so the header casts below read aligned memory.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watcher, buffer, sizeof buffer);
        // Once the queue is drained, a non-blocking read gives -1 with EAGAIN; that, or 0, ends
        // the loop.
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Only records carrying IN_OPEN count; any other record the kernel queues, such as
            // IN_IGNORED, is stepped over.
            opens += (event->mask & IN_OPEN) ? 1 : 0;
            // Each record is a fixed header followed by len name bytes, so the next one starts
            // sizeof(inotify_event) + len further on; for a watch on the file itself, len is 0.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    return opens;
}

TEST(local_preferences_start, the_file_is_opened_once_and_its_values_win)
{
    temp_folder folder;
    {
        // save_preference_set_file writes under local_preferences_file in the folder, so the
        // user's file is moved aside, the site file is written and renamed, and then the user's
        // file is moved back.
        auto own = db::wide_preference_set::create();
        own->groups[L"PS"].push_back(one_group_set(L"PS_DB_VIEWTYPES", L"GENERAL", {{L"MODALITIES", L"CT"}}));
        own->groups[L"PS"].push_back(one_group_set(L"PS_SHARED", L"G", {{L"A", L"user"}}));
        ASSERT_TRUE(db::save_preference_set_file(*own, folder.path()));
        fs::rename(folder / db::local_preferences_file, folder / "own.cfg");
        auto site = db::wide_preference_set::create();
        site->groups[L"PS"].push_back(one_group_set(L"PS_SHARED", L"G", {{L"A", L"site"}, {L"B", L"site"}}));
        ASSERT_TRUE(db::save_preference_set_file(*site, folder.path()));
        fs::rename(folder / db::local_preferences_file, folder / db::site_preferences_file);
        fs::rename(folder / "own.cfg", folder / db::local_preferences_file);
    }
    std::shared_ptr<oapplication> app;
    // Exactly one open of the local file is allowed across the whole start.
    EXPECT_EQ(opens_of(folder / db::local_preferences_file, [&] { app = start(folder.path()); }), 1);
    ASSERT_TRUE(app);
    auto& defaults = *app->get_default_preference_set();
    struct value_case
    {
        const wchar_t* id;
        const wchar_t* group;
        const wchar_t* key;
        const wchar_t* expected;
    };
    constexpr value_case cases[] = {
        {L"PS_DB_VIEWTYPES", L"GENERAL", L"MODALITIES", L"CT"}, // the user's over the built-in "ALL"
        {L"PS_SHARED", L"G", L"A", L"user"},                    // the user's over the site's
        {L"PS_SHARED", L"G", L"B", L"site"},                    // what only the site has
    };
    for (const value_case& c : cases) {
        // Narrows the wide key one wchar_t at a time, which only reads well for ASCII keys like
        // these.
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        EXPECT_EQ(text_of(defaults, c.id, c.group, c.key), c.expected);
    }
    int error = 0;
    // The user's file has no LIMIT, so a value here must come from the built-in set merged
    // underneath.
    const auto limit = defaults.get_property(L"PS_DB_VIEWTYPES", L"GENERAL", L"LIMIT");
    ASSERT_TRUE(limit) << "the built-in set did not complete the user's";
    EXPECT_EQ(limit->get_int(error), 500);
    stop(*app);
}

TEST(local_preferences_start, an_id_held_twice_keeps_its_first_copy)
{
    temp_folder folder;
    {
        auto own = db::wide_preference_set::create();
        auto& levels = own->groups[L"WL"];
        // Level ids in the order a, b, a, c, b: the second a and second b must be dropped, leaving
        // the first a's name and the order of first appearance.
        for (const auto& [id, name] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
                 {L"a", L"first a"}, {L"b", L"b"}, {L"a", L"second a"}, {L"c", L"c"}, {L"b", L"second b"}})
            levels.push_back(level::create(L"WL", L"1.0.0.0", id, name));
        // Two property sets share one id: K must keep the first set's value, while M, which only
        // the later set has, is filled in from it.
        own->groups[L"PS"].push_back(one_group_set(L"PS_TWICE", L"G", {{L"K", L"first"}}));
        own->groups[L"PS"].push_back(one_group_set(L"PS_TWICE", L"G", {{L"K", L"later"}, {L"M", L"later"}}));
        ASSERT_TRUE(db::save_preference_set_file(*own, folder.path()));
    }
    auto app = start(folder.path());
    auto& defaults = *app->get_default_preference_set();
    std::vector<std::wstring> names;
    for (const auto& item : defaults.groups[L"WL"])
        names.push_back(item->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"first a", L"b", L"c"}));
    int twice = 0;
    for (const auto& item : defaults.groups[L"PS"])
        twice += item && item->id() == L"PS_TWICE" ? 1 : 0;
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(text_of(defaults, L"PS_TWICE", L"G", L"K"), L"first");
    EXPECT_EQ(text_of(defaults, L"PS_TWICE", L"G", L"M"), L"later");
    stop(*app);
}

} // namespace
} // namespace vemi::test
