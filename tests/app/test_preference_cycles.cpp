// The local preferences across starts: what a start saves reads back, and the
// file settles after the second start.

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/window_level_base.h"
#include "support/preference_file_entries.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// One run of the program as far as the preferences go: start, built-in sets
// (with the local file read over them), save, shut down.
std::string start_and_save(const fs::path& folder, const std::function<void(oapplication&)>& while_running = {})
{
    auto app = make_app(folder);
    create_default_property_sets(*app);
    if (while_running)
        while_running(*app);
    EXPECT_EQ(app->save_local_user_preferences(), 1);
    remove_shortcut_listeners(*app);
    app->shutdown();
    app->release_default_preference_set();
    return file_bytes(folder / db::local_preferences_file);
}

TEST(preference_cycles, saved_defaults_read_back)
{
    temp_folder folder;
    const std::string first = start_and_save(folder.path());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 1); // complete
    auto app = make_app(folder.path());
    auto local = app->get_preference_set(nullptr);
    ASSERT_NE(local, app->get_default_preference_set());
    std::vector<std::wstring> ids;
    for (const auto& item : local->groups[L"PS"])
        ids.push_back(item->header().id);
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"PS_SHORTCUTS", L"PS_GENERAL", L"PS_DB_VIEWTYPES", L"PS_FONTS_COLORS"}));
    auto fonts = local->find_property_set(L"PS_FONTS_COLORS");
    ASSERT_TRUE(fonts);
    int error = 0;
    EXPECT_EQ(fonts->find_group(L"VIEWER_FONTS_COLORS")->get_string(L"AFNW", error), L"Arial");
    app->shutdown();
}

TEST(preference_cycles, a_user_binding_survives_and_the_third_file_equals_the_second)
{
    temp_folder folder;
    start_and_save(folder.path(), [](oapplication& app) {
        auto general =
            app.get_default_preference_set()->find_property_set(L"PS_SHORTCUTS")->find_group(L"GENERAL");
        shortcut_base<wchar_t> s;
        s.key = 0x48;
        s.modifiers = 2;
        put_shortcut(*general, L"HISTORY", s);
    });
    const std::string second = start_and_save(folder.path(), [](oapplication& app) {
        // The binding came back from the file, with its title completed.
        EXPECT_EQ(app.translate_accelerator(0x48, 2), 48507);
    });
    const std::string third = start_and_save(folder.path());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(third, second);
}

// What a user set in the runs so far, as the program's services read it.
struct user_choices
{
    int custom_export = 1;   // "PS_GENERAL" / "VIEWER" / "EXPCUSTOM", built in as 1
    int export_source = -1;  // "PS_GENERAL" / "VIEWTYPE_2D" / "SOURCE", absent at first
    bool protocol = false;   // the hanging protocol "HP_CYCLE"
    int history_key = -1;    // the general shortcut "HISTORY", unbound at first
    double preset_width = 0; // the window level "WL_CYCLE" (0: none)
    friend bool operator==(const user_choices&, const user_choices&) = default;
};

std::ostream& operator<<(std::ostream& out, const user_choices& c)
{
    return out << "custom export " << c.custom_export << ", export source " << c.export_source << ", protocol "
               << c.protocol << ", HISTORY key " << c.history_key << ", preset width " << c.preset_width;
}

user_choices read_choices(oapplication& app)
{
    user_choices c;
    const auto set = app.get_preference_set(nullptr);
    int error = 0;
    if (const auto p = set->get_property(L"PS_GENERAL", L"VIEWER", L"EXPCUSTOM"))
        c.custom_export = p->get_uchar(error);
    if (const auto p = set->get_property(L"PS_GENERAL", L"VIEWTYPE_2D", L"SOURCE"))
        c.export_source = p->get_int(error);
    for (const auto& item : set->groups[L"HP"])
        c.protocol = c.protocol || item->id() == L"HP_CYCLE";
    if (const auto p = set->get_property(L"PS_SHORTCUTS", L"GENERAL", L"HISTORY"))
        c.history_key = p->get_shortcut(error).key;
    for (const auto& item : set->groups[L"WL"])
        if (const auto wl = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item); wl && wl->id() == L"WL_CYCLE")
            c.preset_width = wl->get_width();
    return c;
}

// The titled shortcuts of "GENERAL" in the set the Shortcuts page shows.
int titled_general_shortcuts(oapplication& app)
{
    const auto shortcuts = app.get_preference_set(nullptr)->find_property_set(L"PS_SHORTCUTS");
    const auto group = shortcuts ? shortcuts->find_group(L"GENERAL") : nullptr;
    int titled = 0;
    if (group)
        group->for_each([&](const std::wstring&, const std::shared_ptr<property_base<wchar_t>>& value) {
            int error = 0;
            if (value && value->type() == property_type::shortcut && !value->get_shortcut(error).id.empty())
                ++titled;
        });
    return titled;
}

// A new item joins the user's set and, when that is the local file's set,
// the application's own, as the preferences window adds it.
void add_item(oapplication& app, const std::shared_ptr<application::preference_item>& item)
{
    const auto local = app.get_preference_set(nullptr);
    local->groups[item->type()].push_back(item);
    if (const auto own = app.get_default_preference_set(); own != local)
        own->groups[item->type()].push_back(item);
}

void set_general(oapplication& app, const wchar_t* group_name, const wchar_t* key, int value, bool as_uchar)
{
    const auto general = app.get_preference_set(nullptr)->find_property_set(L"PS_GENERAL");
    auto group = general->find_group(group_name);
    if (!group) {
        group = property_map_base<wchar_t>::create(group_name, true, -1, 0);
        general->add_group(group);
    }
    if (as_uchar)
        group->set_uchar(key, std::uint8_t(value));
    else
        group->set_int(key, value);
}

void bind_history(oapplication& app, int key)
{
    const auto p = app.get_preference_set(nullptr)->get_property(L"PS_SHORTCUTS", L"GENERAL", L"HISTORY");
    ASSERT_TRUE(p);
    int error = 0;
    auto value = p->get_shortcut(error);
    value.key = key;
    value.modifiers = 2;
    p->set_shortcut(value);
}

// Start, read back, change, quit: every run reads what all runs before it
// chose (a later choice of the same setting winning), through the set the
// program's services read; the Shortcuts page keeps its titled rows; and
// every saved file holds each item once.
TEST(preference_cycles, every_run_reads_back_what_the_runs_before_chose_and_each_item_is_saved_once)
{
    struct run_step
    {
        const char* what;
        std::function<void(oapplication&, user_choices&)> change;
    };
    const run_step steps[] = {
        {"export options", [](oapplication& app, user_choices& c) {
             set_general(app, L"VIEWER", L"EXPCUSTOM", 0, true);
             set_general(app, L"VIEWTYPE_2D", L"SOURCE", 1, false);
             c.custom_export = 0;
             c.export_source = 1;
         }},
        {"a protocol", [](oapplication& app, user_choices& c) {
             add_item(app, app.create_hanging_protocol(L"HP_CYCLE", L"Cycle"));
             c.protocol = true;
         }},
        {"a shortcut", [](oapplication& app, user_choices& c) {
             bind_history(app, 0x48);
             c.history_key = 0x48;
         }},
        {"a preset and the export options again", [](oapplication& app, user_choices& c) {
             auto wl = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(
                 app.create_window_level(L"WL_CYCLE", L"Cycle"));
             ASSERT_TRUE(wl);
             wl->set_center(40);
             wl->set_width(400);
             add_item(app, wl);
             set_general(app, L"VIEWER", L"EXPCUSTOM", 1, true);
             set_general(app, L"VIEWTYPE_2D", L"SOURCE", 2, false);
             c.preset_width = 400;
             c.custom_export = 1;
             c.export_source = 2;
         }},
        {"the shortcut again", [](oapplication& app, user_choices& c) {
             bind_history(app, 0x4A);
             c.history_key = 0x4A;
         }},
        {"nothing", [](oapplication&, user_choices&) {}},
    };
    temp_folder folder;
    user_choices chosen;
    int run = 0;
    for (const run_step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "run " << ++run << ", changing " << step.what);
        start_and_save(folder.path(), [&](oapplication& app) {
            EXPECT_EQ(read_choices(app), chosen);
            EXPECT_EQ(titled_general_shortcuts(app), 6) << "QUIT ... HISTORY on the Shortcuts page";
            step.change(app, chosen);
        });
        const auto entries = written_preference_entries(folder / db::local_preferences_file);
        ASSERT_FALSE(entries.empty());
        const std::set<std::pair<std::wstring, std::wstring>> distinct(entries.begin(), entries.end());
        EXPECT_EQ(distinct.size(), entries.size()) << "an item written twice";
    }
}

// A file that an earlier version saved with the built-in sets twice: it
// loads, the first copy (the one the user's last run changed) wins, and the
// next save writes each set once.
TEST(preference_cycles, a_file_with_repeated_sets_loads_its_first_copy_and_is_saved_with_one)
{
    temp_folder folder;
    start_and_save(folder.path(), [](oapplication& app) { set_general(app, L"VIEWER", L"EXPCUSTOM", 0, true); });
    {
        // The same sets again after the file's own, with the built-in
        // values, as the earlier start-up appended and saved them.
        auto app = make_app(folder.path());
        auto local = app->get_preference_set(nullptr);
        auto own = app->get_default_preference_set();
        ASSERT_NE(local, own);
        auto stale = make_app(fs::path(folder.path()) / "none");
        create_default_property_sets(*stale);
        for (const auto& item : stale->get_default_preference_set()->groups[L"PS"])
            own->groups[L"PS"].push_back(item);
        ASSERT_TRUE(db::save_preference_set_file(*own, folder.path()));
        remove_shortcut_listeners(*stale);
        stale->shutdown();
        app->shutdown();
    }
    const auto before = written_preference_entries(folder / db::local_preferences_file);
    EXPECT_EQ(std::count(before.begin(), before.end(), std::make_pair(std::wstring(L"PS"), std::wstring(L"PS_GENERAL"))),
              2);

    start_and_save(folder.path(), [](oapplication& app) {
        EXPECT_EQ(read_choices(app).custom_export, 0) << "the first copy";
        EXPECT_EQ(titled_general_shortcuts(app), 6);
        ASSERT_EQ(app.get_default_preference_set()->groups[L"PS"].size(), 4u);
    });
    const auto after = written_preference_entries(folder / db::local_preferences_file);
    const std::set<std::pair<std::wstring, std::wstring>> distinct(after.begin(), after.end());
    EXPECT_EQ(distinct.size(), after.size());
    EXPECT_EQ(after.size(), 4u);
}

TEST(preference_cycles, nothing_is_saved_without_a_folder_or_a_set)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    app->release_default_preference_set();
    EXPECT_EQ(app->save_local_user_preferences(), 0);
    EXPECT_FALSE(fs::exists(folder / db::local_preferences_file));
    app->shutdown();
}

} // namespace
} // namespace vemi::test
