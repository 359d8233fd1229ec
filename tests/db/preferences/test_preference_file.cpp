#include "byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "temp_folder.h"
#include "support/preference_file_entries.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vemi;
using namespace vemi::db;
using property_set = oproperty_set_base_1_0_0_0<wchar_t>;
using map = property_map_base<wchar_t>;
using test::read_all;
using test::temp_folder;
using test::write_all;

const wide_preference_set::item_factory factory = &create_preference_item<wchar_t>;

std::shared_ptr<property_set> make_property_set(const wchar_t* id, const wchar_t* key, int value)
{
    auto set = property_set::create(L"PS", L"1.0.0.0", id, L"");
    auto group = map::create(L"VIEWER", true, -1, 0);
    group->set_int(key, value);
    set->add_group(group);
    return set;
}

std::shared_ptr<wide_preference_set> make_set(int value)
{
    auto set = wide_preference_set::create();
    set->name = L"user";
    set->groups[L"PS"].push_back(make_property_set(L"PS_GENERAL", L"zoom", value));
    auto raw = unknown_preference_item_base<wchar_t>::create(L"QQ", L"3.1");
    auto payload = core::blob::create(0, core::blob::default_chunk_size);
    payload->write_string("kept as it is", 1);
    raw->set_payload(payload);
    set->unknown_items.push_back(raw);
    return set;
}

// The files of `folder` other than the preference file itself.
int leftover_temporary_files(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != local_preferences_file)
            ++count;
    return count;
}

int zoom_of(wide_preference_set& set)
{
    auto property = set.get_property(L"PS_GENERAL", L"VIEWER", L"zoom");
    int error = 0;
    return property ? property->get_int(error) : -1;
}

TEST(preference_file, save_then_load_keeps_unknown_kind_byte_for_byte)
{
    temp_folder folder;
    auto set = make_set(3);
    set->set_field_mask(0x01);
    ASSERT_TRUE(save_preference_set_file(*set, folder.path()));
    EXPECT_EQ(set->field_mask(), 3);
    EXPECT_EQ(leftover_temporary_files(folder.path()), 0);
    const std::string first = read_all(folder / local_preferences_file);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 1);

    auto loaded = load_preference_set_file(folder / local_preferences_file, factory);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->unknown_items.size(), 1u);
    EXPECT_EQ(zoom_of(*loaded), 3);
    ASSERT_TRUE(save_preference_set_file(*loaded, folder.path()));
    EXPECT_EQ(read_all(folder / local_preferences_file), first);
}

TEST(preference_file, bad_files_yield_no_set)
{
    temp_folder folder;
    auto set = make_set(1);
    ASSERT_TRUE(save_preference_set_file(*set, folder.path()));
    const std::string good = read_all(folder / local_preferences_file);

    struct case_t
    {
        const char* what;
        std::string bytes;
        bool loads;
    };
    std::string unfinished = good;
    unfinished[0] = 0;
    const case_t cases[] = {
        {"empty", "", false},
        {"only the completion byte", "\x01", false},
        {"unfinished", unfinished, false},
        {"truncated", good.substr(0, good.size() - 3), false},
        {"trailing bytes", good + "extra", true},
        {"complete", good, true},
    };
    for (const case_t& c : cases) {
        write_all(folder / "x.cfg", c.bytes);
        EXPECT_EQ(load_preference_set_file(folder / "x.cfg", factory) != nullptr, c.loads) << c.what;
    }
    EXPECT_EQ(load_preference_set_file(folder / "missing.cfg", factory), nullptr);
    EXPECT_EQ(load_preference_set_file(folder.path(), factory), nullptr); // a folder
}

// Delegates to the POSIX operations and fails the operation numbered
// `fail_at` (0 = the first), like a crash or a full disk at that step.
class failing_io : public preference_file_io
{
public:
    explicit failing_io(int fail_at) : m_fail_at(fail_at), m_real(create_posix()) {}
    bool open(const std::filesystem::path& path) override { return step() && m_real->open(path); }
    bool write(const void* data, std::size_t count) override { return step() && m_real->write(data, count); }
    bool write_at(const void* data, std::size_t count, std::uint64_t offset) override
    {
        return step() && m_real->write_at(data, count, offset);
    }
    bool sync() override { return step() && m_real->sync(); }
    bool close() override
    {
        const bool ok = step();
        return m_real->close() && ok;
    }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        return step() && m_real->rename(from, to);
    }
    int steps() const { return m_count; }

private:
    bool step() { return m_count++ != m_fail_at; }
    int m_fail_at;
    int m_count = 0;
    std::unique_ptr<preference_file_io> m_real;
};

TEST(preference_file, interrupted_save_keeps_last_good_file)
{
    temp_folder folder;
    auto old_set = make_set(1);
    ASSERT_TRUE(save_preference_set_file(*old_set, folder.path()));
    const std::string good = read_all(folder / local_preferences_file);

    failing_io counter(-1);
    auto new_set = make_set(2);
    ASSERT_TRUE(save_preference_set_file(*new_set, folder.path(), &counter));
    const std::string newer = read_all(folder / local_preferences_file);
    ASSERT_NE(newer, good);
    ASSERT_GE(counter.steps(), 6); // open, writes, write_at, sync, close, rename

    for (int fail_at = 0; fail_at < counter.steps(); ++fail_at) {
        write_all(folder / local_preferences_file, good);
        failing_io io(fail_at);
        EXPECT_FALSE(save_preference_set_file(*new_set, folder.path(), &io)) << fail_at;
        EXPECT_EQ(read_all(folder / local_preferences_file), good) << fail_at;
        auto loaded = load_preference_set_file(folder / local_preferences_file, factory);
        ASSERT_NE(loaded, nullptr) << fail_at;
        EXPECT_EQ(zoom_of(*loaded), 1) << fail_at;
        // The save's own temporary file goes with its failure.
        EXPECT_EQ(leftover_temporary_files(folder.path()), 0) << fail_at;
    }
}

TEST(preference_file, save_needs_a_folder)
{
    auto set = make_set(1);
    EXPECT_FALSE(save_preference_set_file(*set, {}));
    EXPECT_FALSE(save_preference_set_file(*set, "/nonexistent/folder"));
}

TEST(preference_file, merge_keeps_first_item_of_an_id)
{
    auto defaults = wide_preference_set::create();
    auto builtin = make_property_set(L"PS_GENERAL", L"zoom", 0);
    builtin->find_group(L"VIEWER")->set_int(L"builtin only", 5);
    defaults->groups[L"PS"].push_back(builtin);
    auto default_wl = unknown_preference_item_base<wchar_t>::create(L"WL", L"1.0.0.0");
    default_wl->header().id = L"lung";
    defaults->groups[L"WL"].push_back(default_wl);

    auto local = wide_preference_set::create();
    local->groups[L"PS"].push_back(make_property_set(L"PS_GENERAL", L"zoom", 7));
    auto local_wl = unknown_preference_item_base<wchar_t>::create(L"WL", L"1.0.0.0");
    local_wl->header().id = L"lung";
    local_wl->name = L"local";
    auto other_wl = unknown_preference_item_base<wchar_t>::create(L"WL", L"1.0.0.0");
    other_wl->header().id = L"bone";
    local->groups[L"WL"] = {local_wl, other_wl};
    local->unknown_items.push_back(unknown_preference_item_base<wchar_t>::create(L"QQ", L"1"));

    merge_preference_set(*defaults, *local);
    EXPECT_EQ(zoom_of(*defaults), 7);
    EXPECT_NE(defaults->get_property(L"PS_GENERAL", L"VIEWER", L"builtin only"), nullptr);
    ASSERT_EQ(defaults->groups[L"WL"].size(), 2u);
    EXPECT_EQ(defaults->groups[L"WL"][0], default_wl);
    EXPECT_EQ(defaults->groups[L"WL"][1], other_wl); // shared, not copied
    // The unknown kind is carried over, once per type code and id.
    ASSERT_EQ(defaults->unknown_items.size(), 1u);
    EXPECT_EQ(defaults->unknown_items[0], local->unknown_items[0]);
    merge_preference_set(*defaults, *local);
    EXPECT_EQ(defaults->unknown_items.size(), 1u);
}

// The start-up order: the local file, then the site file, merged into the
// empty default set; the built-in property sets appended; the local file
// read and merged a second time.
TEST(preference_file, start_up_order_of_local_and_site_files)
{
    temp_folder local_folder, site_folder;
    auto write_file = [](const temp_folder& folder, int zoom, const wchar_t* only_key, const wchar_t* wl_name) {
        auto set = make_set(zoom);
        as_property_set(set->groups[L"PS"][0])->find_group(L"VIEWER")->set_int(only_key, 1);
        auto wl = create_preference_item<wchar_t>(L"WL", L"1.0.0.0");
        wl->header().id = L"lung";
        wl->name = wl_name;
        set->groups[L"WL"].push_back(wl);
        EXPECT_TRUE(save_preference_set_file(*set, folder.path()));
        return folder / local_preferences_file;
    };
    const auto local = write_file(local_folder, 7, L"local only", L"local lung");
    const auto site = write_file(site_folder, 9, L"site only", L"site lung");

    auto defaults = wide_preference_set::create();
    auto local_set = load_preference_set_file(local, factory, *defaults);
    auto site_set = load_preference_set_file(site, factory, *defaults);
    ASSERT_NE(local_set, nullptr);
    ASSERT_NE(site_set, nullptr);
    ASSERT_EQ(defaults->groups[L"WL"].size(), 1u);
    EXPECT_EQ(defaults->groups[L"WL"][0]->name, L"local lung");
    EXPECT_EQ(defaults->groups[L"WL"][0], local_set->groups[L"WL"][0]); // shared
    EXPECT_EQ(zoom_of(*defaults), 9); // the site's values overwrite until the second local read
    EXPECT_NE(defaults->get_property(L"PS_GENERAL", L"VIEWER", L"site only"), nullptr);
    // The unknown kind of both files has one id: the local file's is kept.
    ASSERT_EQ(defaults->unknown_items.size(), 1u);
    EXPECT_EQ(defaults->unknown_items[0], local_set->unknown_items[0]);

    auto builtin = make_property_set(L"PS_GENERAL", L"zoom", 1);
    defaults->groups[L"PS"].push_back(builtin);
    ASSERT_NE(load_preference_set_file(local, factory, *defaults), nullptr);
    int error = 0;
    EXPECT_EQ(zoom_of(*defaults), 7); // the local set, first in the list, has the local values again
    EXPECT_EQ(builtin->find_group(L"VIEWER")->get_int(L"zoom", error, nullptr), 7);

    // The next save writes the unknown kind back and not the site's items.
    ASSERT_TRUE(save_preference_set_file(*defaults, local_folder.path()));
    auto saved = load_preference_set_file(local, factory);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->unknown_items.size(), 1u);
    EXPECT_EQ(saved->groups[L"WL"].size(), 1u);
}

// A file written by another version holds a kind this build cannot make:
// through a load, the merge into the default set and the next save, the
// item's bytes survive unchanged.
TEST(preference_file, unknown_kind_survives_load_merge_and_save)
{
    temp_folder written, saved_folder;
    auto set = make_set(4);
    ASSERT_TRUE(save_preference_set_file(*set, written.path()));

    auto defaults = wide_preference_set::create();
    defaults->name = L"user";
    defaults->groups[L"PS"].push_back(make_property_set(L"PS_GENERAL", L"zoom", 1));
    ASSERT_NE(load_preference_set_file(written / local_preferences_file, factory, *defaults), nullptr);
    ASSERT_TRUE(save_preference_set_file(*defaults, saved_folder.path()));

    // The default set held the same property set, so the saved file is the
    // written one byte for byte, the unknown item included.
    EXPECT_EQ(read_all(saved_folder / local_preferences_file), read_all(written / local_preferences_file));
    auto reread = load_preference_set_file(saved_folder / local_preferences_file, factory);
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->unknown_items.size(), 1u);
    EXPECT_EQ(reread->unknown_items[0]->type(), L"QQ");
    const auto& payload = reread->unknown_items[0]->payload();
    ASSERT_NE(payload, nullptr);
    payload->seek_read(0);
    int error = 0;
    std::vector<char> bytes(payload->size());
    payload->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("kept as it is"), std::string::npos);
}

std::shared_ptr<property_set> make_shortcut_set(const wchar_t* name_text, const wchar_t* title, std::uint8_t modifiers)
{
    auto set = property_set::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
    auto group = map::create(L"GENERAL", false, -1, 0);
    group->set_string(L"NAME", name_text);
    shortcut_base<wchar_t> value;
    value.id = title;
    value.modifiers = modifiers;
    value.key = 72;
    group->find_property(L"HISTORY", true, property_type::shortcut)->set_shortcut(value);
    set->add_group(group);
    return set;
}

// The start-up as the program runs it: the local file read into the empty
// default set, the built-in sets added, the file read again, then a save.
// The built-in sets complete the file's own (its values kept, what it lacks
// added, the shortcuts' titles filled in) and the save writes each id once.
TEST(preference_file, built_in_sets_complete_the_files_own_and_each_id_is_saved_once)
{
    temp_folder folder;
    {
        auto written = make_set(7);
        written->groups[L"PS"].push_back(make_shortcut_set(L"", L"", 2)); // the file stores no titles
        ASSERT_TRUE(save_preference_set_file(*written, folder.path()));
    }
    const auto file = folder / local_preferences_file;
    auto defaults = wide_preference_set::create();
    auto local = load_preference_set_file(file, factory, *defaults);
    ASSERT_NE(local, nullptr);

    auto general = make_property_set(L"PS_GENERAL", L"zoom", 1);
    general->find_group(L"VIEWER")->set_int(L"builtin only", 5);
    const auto kept_general = add_built_in_property_set(*defaults, general);
    const auto kept_shortcuts = add_built_in_property_set(*defaults, make_shortcut_set(L"General", L"History", 0));
    auto fonts = make_property_set(L"PS_FONTS_COLORS", L"size", 12);
    EXPECT_EQ(add_built_in_property_set(*defaults, fonts), fonts) << "a set the file lacks is added";
    ASSERT_NE(load_preference_set_file(file, factory, *defaults), nullptr);

    // The file's objects stay, shared with the local set, so that what the
    // user changes through it is saved.
    EXPECT_EQ(kept_general, local->find_property_set(L"PS_GENERAL"));
    EXPECT_EQ(kept_shortcuts, local->find_property_set(L"PS_SHORTCUTS"));
    EXPECT_EQ(defaults->groups[L"PS"].size(), 3u);
    EXPECT_EQ(zoom_of(*defaults), 7);
    EXPECT_NE(defaults->get_property(L"PS_GENERAL", L"VIEWER", L"builtin only"), nullptr);
    int error = 0;
    const auto shortcut = kept_shortcuts->get_property(L"GENERAL", L"HISTORY")->get_shortcut(error);
    EXPECT_EQ(shortcut.id, L"History") << "the title the shortcuts page lists";
    EXPECT_EQ(shortcut.modifiers, 2) << "the user's keys";
    EXPECT_EQ(kept_shortcuts->find_group(L"GENERAL")->get_string(L"NAME", error), L"General");

    ASSERT_TRUE(save_preference_set_file(*defaults, folder.path()));
    const auto entries = test::written_preference_entries(file);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"PS", L"PS_GENERAL"}, {L"PS", L"PS_SHORTCUTS"}, {L"PS", L"PS_FONTS_COLORS"}, {L"QQ", L""}};
    EXPECT_EQ(entries, expected);
}

// Files that earlier versions wrote hold the built-in property sets twice:
// the first copy took the user's changes of the last run, the second is a
// start-up's copy of what the file said.  Such a file loads with one item per
// id, the first copy winning (what only the second holds is added), and the
// next save writes one.
TEST(preference_file, a_file_holding_an_id_twice_loads_and_saves_it_once_the_first_copy_winning)
{
    temp_folder folder;
    {
        auto written = make_set(7);
        auto stale = make_property_set(L"PS_GENERAL", L"zoom", 1);
        stale->find_group(L"VIEWER")->set_int(L"second only", 4);
        written->groups[L"PS"].push_back(stale);
        written->groups[L"PS"].push_back(make_property_set(L"PS_GENERAL", L"zoom", 2));
        for (const wchar_t* name : {L"first", L"second"}) {
            auto wl = create_preference_item<wchar_t>(L"WL", L"1.0.0.0");
            wl->header().id = L"lung";
            wl->name = name;
            written->groups[L"WL"].push_back(wl);
        }
        ASSERT_TRUE(save_preference_set_file(*written, folder.path()));
    }
    const auto file = folder / local_preferences_file;
    ASSERT_EQ(test::written_preference_entries(file).size(), 6u);

    auto loaded = load_preference_set_file(file, factory);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->groups[L"PS"].size(), 1u);
    EXPECT_EQ(zoom_of(*loaded), 7);
    EXPECT_NE(loaded->get_property(L"PS_GENERAL", L"VIEWER", L"second only"), nullptr);
    ASSERT_EQ(loaded->groups[L"WL"].size(), 1u);
    EXPECT_EQ(loaded->groups[L"WL"][0]->name, L"first");

    ASSERT_TRUE(save_preference_set_file(*loaded, folder.path()));
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"PS", L"PS_GENERAL"}, {L"WL", L"lung"}, {L"QQ", L""}};
    EXPECT_EQ(test::written_preference_entries(file), expected);
}

TEST(preference_file, merge_completes_shortcuts)
{
    auto make_shortcuts = [](const wchar_t* name_text, const wchar_t* id, std::uint8_t modifiers) {
        auto set = property_set::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
        auto group = map::create(L"GENERAL", true, -1, 0);
        group->set_string(L"NAME", name_text);
        auto shortcut = group->find_property(L"OPEN", true, property_type::shortcut);
        shortcut_base<wchar_t> value;
        value.id = id;
        value.category = *id ? 3 : 0;
        value.modifiers = modifiers;
        value.key = 79;
        shortcut->set_shortcut(value);
        set->add_group(group);
        return set;
    };
    auto defaults = wide_preference_set::create();
    defaults->groups[L"PS"].push_back(make_shortcuts(L"General", L"CMD_OPEN", 0));
    auto loaded = wide_preference_set::create();
    auto loaded_shortcuts = make_shortcuts(L"", L"", 2);
    loaded->groups[L"PS"].push_back(loaded_shortcuts);

    merge_preference_set(*defaults, *loaded);
    int error = 0;
    auto group = loaded_shortcuts->find_group(L"GENERAL");
    EXPECT_EQ(group->get_string(L"NAME", error), L"General");
    const auto completed = group->get_property(L"OPEN")->get_shortcut(error);
    EXPECT_EQ(completed.id, L"CMD_OPEN");
    EXPECT_EQ(completed.modifiers, 2);
    // The default set took the loaded keys.
    const auto merged = defaults->get_property(L"PS_SHORTCUTS", L"GENERAL", L"OPEN")->get_shortcut(error);
    EXPECT_EQ(merged.modifiers, 2);
    EXPECT_EQ(error, 0);
}

} // namespace
