// The database options' general page over plain fields: "MODALITIES" read
// into the check boxes and filters and written back, the refresh choices,
// the study limit, and the modality selection; then the saved "PS" item's
// bytes after such edits.

#include "core/values/property_base.h"
#include "db/byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "preferences/property_sets/database_options_wnd.h"
#include "support/temp_folder.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace vemi::testing {
namespace {

using general_page = database_options_general_wnd;

// Replaces each control access of the general page with maps, so the page logic runs without a
// dialog; tests play the user by writing values, texts, selected and chosen directly.
class general_page_host final : public database_options_general_wnd
{
public:
    using database_options_general_wnd::database_options_general_wnd;
    void set_control_text(int id, const std::wstring& text) override { texts[id] = text; }
    // Only the limit edit gives back a text; every other control reads as empty.
    std::wstring get_control_text(int id) override { return id == limit ? texts[id] : std::wstring(); }
    void set_control_value(int id, int value) override
    {
        // Only the refresh choice and boxes 1 to modality_count keep a value, and a box stores 1
        // only for 1, so any other value reads as unchecked.
        if (id == refresh || (id >= 1 && id <= modality_count))
            values[id] = id == refresh ? value : (value == 1 ? 1 : 0);
    }
    // A control never set reads as -1, which checked_count does not count.
    int get_control_value(int id) override { return values.count(id) ? values[id] : -1; }
    void add_control_choice(int id, const std::wstring& text) override { choices[id].push_back(text); }
    // Rebuilds shown_filters from filter_text for each of filter_count rows, as a real list would
    // repopulate; any other list id just clears it.
    void refresh_list(int id) override
    {
        shown_filters.clear();
        if (id == filters)
            for (int row = 0; row < filter_count(); ++row)
                shown_filters.push_back(filter_text(row));
    }
    // Appends the rows the test put in selected, in the order given.
    void get_list_selection(int id, std::vector<int>& rows) override
    {
        if (id == filters)
            rows.insert(rows.end(), selected.begin(), selected.end());
    }
    // Plays the modality picker: returns whatever the test put in chosen, and an empty vector
    // stands for a cancelled pick.
    std::vector<std::wstring> select_modalities() override { return chosen; }

    std::map<int, int> values;
    std::map<int, std::wstring> texts;
    std::map<int, std::vector<std::wstring>> choices;
    std::vector<std::wstring> shown_filters;
    std::vector<int> selected;
    std::vector<std::wstring> chosen;
};

// Plays the picker's list: records the column title, counts refreshes, keeps the selection in
// picked and the end_modal code in ended.
class select_host final : public database_options_general_select_modalities_wnd
{
public:
    using database_options_general_select_modalities_wnd::database_options_general_select_modalities_wnd;
    int add_column(const std::wstring& title) override
    {
        column = title;
        // The test expects the picker to keep this returned 7 as column_key.
        return 7;
    }
    void refresh_list() override { ++refreshed; }
    void get_list_selection(std::vector<int>& rows) override { rows.insert(rows.end(), picked.begin(), picked.end()); }
    void set_list_selection(const std::vector<int>& rows) override { picked.assign(rows.begin(), rows.end()); }
    void set_control_text(int, const std::wstring&) override {}
    void end_modal(int r) override { ended = r; }
    std::wstring column;
    int refreshed = 0;
    std::vector<int> picked;
    int ended = -1;
};

// With with_group false the set has no GENERAL group, so edits have nowhere to be written.
std::shared_ptr<db::property_set_base<wchar_t>> viewtypes_set(const wchar_t* modalities, bool with_group = true)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_DB_VIEWTYPES",
                                                               L"Database View types");
    if (!with_group)
        return set;
    auto general = property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0);
    general->set_string(L"MODALITIES", modalities);
    general->set_int(L"AUTOREFRESH", 0);
    general->set_int(L"LIMIT", 500);
    set->add_group(general);
    return set;
}

std::wstring stored_text(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = set.get_property(L"GENERAL", key);
    return p ? p->get_string(error) : L"<none>";
}

int stored_int(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = set.get_property(L"GENERAL", key);
    return p ? p->get_int(error) : -100;
}

// Counts boxes whose value is exactly 1; operator[] inserts 0 for a box never set.
int checked_count(general_page_host& w)
{
    int n = 0;
    for (int i = 1; i <= modality_count; ++i)
        n += w.values[i] == 1;
    return n;
}

struct page_fixture
{
    std::shared_ptr<editor_application> app = std::make_shared<editor_application>();
    std::shared_ptr<db::property_set_base<wchar_t>> set;
    std::shared_ptr<general_page_host> page;
    // on_init runs in the constructor, so each test starts with controls already loaded from the
    // set; notify decides whether the page broadcasts its changes.
    explicit page_fixture(const wchar_t* modalities, int notify = 1, bool with_group = true)
        : set(viewtypes_set(modalities, with_group)),
          page(std::make_shared<general_page_host>(app, set, notify))
    {
        page->on_init();
    }
};

} // namespace

TEST(database_options_logic, modality_table_and_refresh_texts)
{
    // The 39 codes in table order, at indices 1 to 39; indices 0 and 40 fall outside and give an
    // empty code.
    const std::wstring all =
        L"AS|BI|BMD|CD|CF|CP|CR|CS|CT|DD|DF|DG|DM|DR|DS|DX|EC|ECG|ES|FA|FS|LP|LS|MA|MG|MR|MS|NM|OT|PT|RF|RG|SC|ST|"
        L"TG|US|VF|XA|XC";
    std::wstring joined;
    for (int i = 1; i <= modality_count; ++i)
        joined += (i > 1 ? L"|" : L"") + general_page::modality_code(i);
    EXPECT_EQ(joined, all);
    EXPECT_EQ(general_page::modality_code(0), L"");
    EXPECT_EQ(general_page::modality_code(40), L"");
    // "ALL" loads with every box checked, and AUTOREFRESH 0 selects choice 0.
    page_fixture f(L"ALL");
    EXPECT_EQ(f.page->choices[general_page::refresh],
              (std::vector<std::wstring>{L"Never", L"Each 1 minute", L"Each 5 minutes", L"Each 10 minutes",
                                         L"Each 30 minutes", L"Each 1 hour"}));
    // Only choices 0 to 5 have a text; 6 and -1 give an empty one.
    EXPECT_EQ(f.page->refresh_text(6), L"");
    EXPECT_EQ(f.page->refresh_text(-1), L"");
    EXPECT_EQ(f.page->values[general_page::refresh], 0);
    EXPECT_EQ(f.page->texts[general_page::limit], L"500");
    EXPECT_EQ(f.page->texts[general_page::modalities_group], L"Modalities");
}

TEST(database_options_logic, modalities_load_and_build)
{
    struct modality_case
    {
        const wchar_t* stored;
        int checked;
        std::vector<std::wstring> filters;
        const wchar_t* rebuilt;
    };
    // Each case gives the stored text, the boxes checked after loading, the filters shown (entries
    // of several codes, such as "CT PT") and the text built back from the controls.
    const modality_case cases[] = {
        {L"ALL", 39, {}, L"ALL"},
        {L"CT|MR|CT PT", 2, {L"CT PT"}, L"CT|MR|CT PT"},
        {L"MR|CT", 2, {}, L"CT|MR"},                   // written in table order
        {L"CT||MR", 2, {}, L"CT|MR"},                  // the empty entry is ignored
        {L"CT|XX", 1, {}, L"CT"},                      // an unknown code shows nothing and is dropped
        {L"", 0, {}, L""},
        {L"CT PT|US", 1, {L"CT PT"}, L"US|CT PT"},     // singles first, then filters
    };
    for (const auto& c : cases) {
        page_fixture f(c.stored);
        // A narrow copy of the stored text labels each failure.
        const std::string label(c.stored, c.stored + std::wcslen(c.stored));
        EXPECT_EQ(checked_count(*f.page), c.checked) << label;
        EXPECT_EQ(f.page->shown_filters, c.filters) << label;
        EXPECT_EQ(f.page->build_modalities_text(), c.rebuilt) << label;
    }
}

TEST(database_options_logic, checking_boxes_writes_modalities_and_announces)
{
    page_fixture f(L"ALL");
    // Box 9 is CT; the test sets the box, then calls the handler the dialog would call on a click.
    f.page->values[9] = 0; // CT unchecked
    f.page->on_modality_check(9);
    std::wstring without_ct;
    for (int i = 1; i <= modality_count; ++i)
        if (i != 9)
            without_ct += (without_ct.empty() ? L"" : L"|") + general_page::modality_code(i);
    // With 38 boxes checked the text no longer collapses to "ALL", so every other code is written
    // in table order.
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), without_ct);
    ASSERT_EQ(f.app->events.size(), 1u);
    EXPECT_EQ(f.app->events[0].id, 102);
    // The event carries the set, as its item_base pointer, in a and the GENERAL group in b.
    const db::item_base<wchar_t>* item = f.set.get();
    EXPECT_EQ(f.app->events[0].a, reinterpret_cast<std::intptr_t>(item));
    EXPECT_EQ(f.app->events[0].b, reinterpret_cast<std::intptr_t>(f.set->find_group(L"GENERAL").get()));

    f.page->values[9] = 1;
    f.page->on_modality_check(9);
    // Checking CT again gives all 39 boxes and no filter, and the text returns to "ALL".
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), L"ALL");

    // All 39 with a filter: the codes, then the filter.
    f.page->chosen = {L"CT", L"PT"};
    // The pick {CT, PT} becomes the filter "CT PT", its codes joined by a space.
    f.page->add_modality_filter();
    std::wstring all_codes;
    for (int i = 1; i <= modality_count; ++i)
        all_codes += (i > 1 ? L"|" : L"") + general_page::modality_code(i);
    // With a filter present "ALL" is not used: all 39 codes are listed, then the filter.
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), all_codes + L"|CT PT");

    for (int i = 1; i <= modality_count; ++i)
        f.page->values[i] = 0;
    // The handler for box 1 is called after every box is cleared; no singles remain, so only the
    // filter is written.
    f.page->on_modality_check(1);
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), L"CT PT");

    // Loading an empty text unchecks every box.
    f.set->get_property(L"GENERAL", L"MODALITIES")->set_string(L"");
    // The property is changed directly, then load_values rereads it into the controls.
    f.page->load_values();
    EXPECT_EQ(checked_count(*f.page), 0);
    EXPECT_TRUE(f.page->shown_filters.empty());
}

TEST(database_options_logic, filters_add_and_remove)
{
    page_fixture f(L"CT");
    f.page->chosen = {L"CT", L"PT"};
    f.page->add_modality_filter();
    EXPECT_EQ(f.page->shown_filters, (std::vector<std::wstring>{L"CT PT"}));
    const std::size_t events = f.app->events.size();
    // A repeated pair, a single code and a cancelled pick each add no filter and broadcast
    // nothing, as the unchanged event count below shows.
    f.page->add_modality_filter(); // the same pair again
    f.page->chosen = {L"MR"};      // one code
    f.page->add_modality_filter();
    f.page->chosen = {};           // cancelled
    f.page->add_modality_filter();
    EXPECT_EQ(f.page->shown_filters, (std::vector<std::wstring>{L"CT PT"}));
    EXPECT_EQ(f.app->events.size(), events);
    for (const auto& pair : {std::vector<std::wstring>{L"MR", L"NM"}, std::vector<std::wstring>{L"AS", L"BI", L"XC"}}) {
        f.page->chosen = pair;
        f.page->add_modality_filter();
    }
    // Filters are written after the singles, in the order they were added.
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), L"CT|CT PT|MR NM|AS BI XC");

    f.page->selected = {};
    // With no row selected the page returns before asking anything.
    f.page->remove_modality_filters();
    EXPECT_TRUE(f.app->messages.empty()) << "nothing selected asks nothing";

    // answer is what the application's question returns; 2 means "No", so all three filters stay.
    f.app->answer = 2; // "No"
    f.page->selected = {0, 2};
    f.page->remove_modality_filters();
    EXPECT_EQ(f.page->shown_filters.size(), 3u);
    ASSERT_EQ(f.app->messages.size(), 1u);
    EXPECT_EQ(f.app->messages[0], L"Do you want to remove the selected filters?");
    EXPECT_EQ(f.app->buttons[0], L"Delete|No");

    f.app->answer = 1; // "Delete"
    // Rows 0 and 2 of "CT PT", "MR NM", "AS BI XC" are removed, leaving "MR NM" beside the single
    // CT.
    f.page->remove_modality_filters();
    EXPECT_EQ(f.page->shown_filters, (std::vector<std::wstring>{L"MR NM"}));
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), L"CT|MR NM");

    f.page->selected = {0};
    f.page->remove_modality_filters();
    // A single selected row uses the singular wording.
    EXPECT_EQ(f.app->messages.back(), L"Do you want to remove the selected filter?");
    EXPECT_EQ(stored_text(*f.set, L"MODALITIES"), L"CT");
}

TEST(database_options_logic, refresh_choices_write_seconds)
{
    // Seconds stored for choices 0 to 5; choice 3, for example, stores 600.
    const int seconds[] = {0, 60, 300, 600, 1800, 3600};
    // Runs once with broadcasting and once with notify 0, which must stay silent.
    for (int notify : {1, 0}) {
        page_fixture f(L"ALL", notify);
        for (int choice = 0; choice < 6; ++choice) {
            f.page->on_refresh_choice(choice);
            EXPECT_EQ(stored_int(*f.set, L"AUTOREFRESH"), seconds[choice]);
            EXPECT_EQ(f.page->values[general_page::refresh], choice);
        }
        // Choice 6 is out of range: the stored 3600 stays, and no event follows. Each of the six
        // valid choices broadcasts, even choice 0, which stores the value already there.
        f.page->on_refresh_choice(6);
        EXPECT_EQ(stored_int(*f.set, L"AUTOREFRESH"), 3600);
        EXPECT_EQ(f.app->events.size(), notify ? 6u : 0u);
        // A stored value loads as its choice.
        f.set->get_property(L"GENERAL", L"AUTOREFRESH")->set_int(300);
        f.page->load_values();
        EXPECT_EQ(f.page->values[general_page::refresh], 2);
    }
}

TEST(database_options_logic, typed_study_limits)
{
    struct limit_case
    {
        const wchar_t* typed;
        int stored;
        const wchar_t* shown;
    };
    page_fixture f(L"ALL");
    // The cases run in sequence on one page. Values from 1 to 249 and negatives become 250, while
    // 0 is kept. Text that is not a number, an empty text, a leading "+" and numbers beyond 32
    // bits keep the previous value and put it back into the edit.
    const limit_case cases[] = {
        {L"100", 250, L"250"},  {L"0", 0, L"0"},        {L"-3", 250, L"250"},
        {L"abc", 250, L"250"},  {L"1000", 1000, L"1000"}, {L"", 1000, L"1000"},
        {L"+5", 1000, L"1000"}, {L"99999999999", 1000, L"1000"}, // beyond 32 bits: refused
        {L"2147483647", 2147483647, L"2147483647"},
    };
    for (const auto& c : cases) {
        f.page->texts[general_page::limit] = c.typed;
        f.page->commit_limit();
        const std::string label(c.typed, c.typed + std::wcslen(c.typed));
        EXPECT_EQ(stored_int(*f.set, L"LIMIT"), c.stored) << label;
        EXPECT_EQ(f.page->texts[general_page::limit], c.shown) << label;
    }
    // The limit is written without any event, although the page's notify is 1.
    EXPECT_TRUE(f.app->events.empty()) << "the limit is written without event 102";

    // A stored value below the minimum shows as the minimum.
    f.set->get_property(L"GENERAL", L"LIMIT")->set_int(10);
    f.page->load_values();
    EXPECT_EQ(f.page->texts[general_page::limit], L"250");
}

TEST(database_options_logic, set_without_group_changes_controls_only)
{
    // With no GENERAL group the handlers still update the controls but write nothing and broadcast
    // nothing.
    page_fixture f(L"", 1, false);
    f.page->values[9] = 1;
    f.page->on_modality_check(9);
    f.page->on_refresh_choice(2);
    f.page->texts[general_page::limit] = L"300";
    f.page->commit_limit();
    EXPECT_EQ(f.page->values[general_page::refresh], 2);
    EXPECT_EQ(f.set->find_group(L"GENERAL"), nullptr);
    EXPECT_TRUE(f.app->events.empty());
}

TEST(database_options_logic, selection_answers_in_ascending_row_order)
{
    auto app = std::make_shared<editor_application>();
    select_host w(app);
    w.on_init();
    EXPECT_EQ(w.column, L"Modalities");
    // column_key holds what add_column returned.
    EXPECT_EQ(w.column_key, 7);
    EXPECT_EQ(w.code_count(), modality_count);
    // Rows are 0-based: row 8 is CT, which is box 9 on the page, and row 39 is past the end.
    EXPECT_EQ(w.code_text(8), L"CT");
    EXPECT_EQ(w.code_text(39), L"");
    EXPECT_EQ(w.refreshed, 1);

    // OK with nothing selected still ends the dialog with 1 and leaves result empty.
    w.accept();
    EXPECT_EQ(w.ended, 1);
    EXPECT_TRUE(w.result.empty()) << "OK without a selection";

    // The rows are given out of order; result lists the codes by ascending row.
    w.set_list_selection({8, 0, 29}); // CT, then AS, then PT
    w.accept();
    EXPECT_EQ(w.result, (std::vector<std::wstring>{L"AS", L"CT", L"PT"}));
}

TEST(database_options_logic, saved_item_bytes_after_edits)
{
    page_fixture f(L"ALL");
    f.page->values[9] = 0;
    // Only CT and MR stay checked, so a single handler call writes "CT|MR".
    for (int i = 1; i <= modality_count; ++i)
        f.page->values[i] = i == 9 || i == 26 ? 1 : 0; // CT and MR
    f.page->on_modality_check(9);
    f.page->chosen = {L"CT", L"PT"};
    f.page->add_modality_filter();
    // Choice 3 stores 600 seconds.
    f.page->on_refresh_choice(3);
    f.page->texts[general_page::limit] = L"1200";
    f.page->commit_limit();

    // The expected group bytes list the keys alphabetically, not in the order viewtypes_set set
    // them.
    test::byte_builder payload;
    payload.i32(1).text("GENERAL").u8(1).i32(3);
    payload.text("AUTOREFRESH").i32(property_type::int32).i32(600);
    payload.text("LIMIT").i32(property_type::int32).i32(1200);
    payload.text("MODALITIES").i32(property_type::string).text("CT|MR|CT PT");
    const auto expected = test::byte_builder()
                              .header(6, "PS_DB_VIEWTYPES", "PS", "1.0.0.0", -1)
                              .text("Database View types")
                              .i32(1)
                              .text("")
                              .i32(-1)
                              .u8(0)
                              .sized(payload.bytes)
                              .bytes;
    EXPECT_EQ(test::written(*f.set), expected);

    // Reads a whole file as raw bytes for the comparison at the end.
    const auto read_file = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    test::temp_folder first;
    test::temp_folder second;
    // Round trip: save, load back through the item factory, compare the item's bytes, then save
    // again and compare both files byte for byte.
    auto prefs = db::preference_set_base<wchar_t>::create();
    prefs->groups[L"PS"].push_back(f.set);
    ASSERT_TRUE(db::save_preference_set_file(*prefs, first.path()));
    const auto back = db::load_preference_set_file(first.path() / db::local_preferences_file,
                                                   [](const std::wstring& type, const std::wstring& version) {
                                                       return db::create_preference_item<wchar_t>(type, version);
                                                   });
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->groups[L"PS"].size(), 1u);
    EXPECT_EQ(test::written(*back->groups[L"PS"][0]), expected);
    ASSERT_TRUE(db::save_preference_set_file(*back, second.path()));
    EXPECT_EQ(read_file(first.path() / db::local_preferences_file), read_file(second.path() / db::local_preferences_file));
}

} // namespace vemi::testing
