// The database area: its view windows and layout, refresh, opening through
// the retrieve window, the page type's registration, the toolbar's title and
// the natural order.

#include "page_test_support.h"

#include "core/pages/page_type_manager.h"
#include "core/managers/device_manager.h"
#include "core/runtime/file_utils.h"
#include "database/page/database_area_commands.h"
#include "database/page/database_page_type.h"
#include "database/page/database_progress_wnd.h"
#include "sources/optical_drive.h"
#include "database/page/natural_compare.h"
#include "database/page/odatabase_page_type_area_toolbar_wnd_mfc.h"
#include "database/page/odatabase_page_type_area_wnd.h"
#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"
#include "database/view/database_view_type.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/database_view_type_wnd.h"
#include "db/items/records.h"
#include "platform/bitmap.h"
#include "sources/session_info_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <filesystem>
#include <fstream>
#include <limits>

namespace vemi::page_testing {
namespace {

// ---- natural order and sex texts ----

TEST(natural_order, compares_tokens_by_value_and_folded_text)
{
    // Each row holds two texts, the ascending flag handed to natural_compare and the sign expected
    // from it. The rows with flag 0 show that descending does not simply negate every result: an
    // empty text stays first either way, and "12a" stays before "12" either way, while
    // "IM2"/"IM10" and "1x"/"ab" do flip.
    struct row
    {
        const wchar_t* a;
        const wchar_t* b;
        int ascending;
        int sign;
    };
    // Worked cases: "IM2" against "IM10" ties on the text run "IM" and then compares 2 with 10 by
    // value, so it is negative ascending and positive descending. "007" and "7" are equal because
    // leading zeros do not change the value. "abc" and "ABC" tie once A-Z are folded. "1x" sorts
    // before "ab" when ascending, so a digit run comes before a letter.
    const row rows[] = {
        {L"IM2", L"IM10", 1, -1},
        {L"IM2", L"IM10", 0, 1},
        {L"a9", L"a10", 1, -1},
        {L"abc", L"ABC", 1, 0},
        {L"007", L"7", 1, 0},
        {L"1x", L"ab", 1, -1},
        {L"1x", L"ab", 0, 1},
        {L"12a", L"12", 1, -1},
        {L"12a", L"12", 0, -1},
        {L"IM2x", L"IM2", 0, -1},
        {L"", L"x", 1, -1},
        {L"", L"x", 0, -1},
        {L"x", L"", 0, 1},
        {L"", L"", 1, 0},
        // 25-digit runs both saturate and tie; the next token decides.
        {L"1111111111111111111111111a", L"9999999999999999999999999b", 1, -1},
        // A full-width digit belongs to the text run: "A" is a prefix of it.
        {L"A1", L"A\xFF11", 1, -1},
        // Only A-Z fold: an accented capital stays above lower-case ASCII.
        {L"\x00C9", L"e", 1, 1},
        // Folded "_" (0x5F) orders before "a" but after folded "Z" would not:
        // "Z" folds to "z" (0x7A), which is above "_".
        {L"Z", L"_", 1, 1},
    };
    // Only the sign is checked, because natural_compare may return any magnitude. Converting
    // through std::filesystem::path turns the wide texts into narrow strings that gtest can print.
    for (const row& r : rows) {
        const int got = natural_compare(r.a, r.b, r.ascending);
        // Turns any negative result into -1, any positive one into 1, and zero into 0, so the
        // result can be compared with the table's sign.
        const int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
        EXPECT_EQ(sign, r.sign) << "\"" << std::filesystem::path(r.a).string() << "\" vs \""
                                << std::filesystem::path(r.b).string() << "\" ascending " << r.ascending;
    }
}

// The texts are passed as std::wstring objects and checked again after the call. A comparison that
// changed them while folding case or reading digit runs would fail here.
TEST(natural_order, leaves_the_callers_texts_alone)
{
    const std::wstring a = L"IM10";
    const std::wstring b = L"IM2";
    // By value 10 is above 2, so "IM10" sorts after "IM2" even though the character '1' sorts
    // before '2'.
    EXPECT_GT(natural_compare(a, b, 1), 0);
    EXPECT_EQ(a, L"IM10");
    EXPECT_EQ(b, L"IM2");
}

// localize_patient_sex needs a window to look up its texts, so one is built on a fresh application
// at scale 1.
TEST(patient_sex, whole_codes_only)
{
    const auto app = make_application();
    const auto window = std::make_shared<parent_wnd>(app, 1.0);
    struct row
    {
        const wchar_t* code;
        const wchar_t* text;
    };
    // Only the exact codes "M", "F" and "O" map to text. A lower-case code, a trailing space, an
    // empty code, an unknown letter or the whole word all give an empty string.
    for (const row r : {row{L"M", L"Male"}, row{L"F", L"Female"}, row{L"O", L"Other"}, row{L"m", L""},
                        row{L"M ", L""}, row{L"", L""}, row{L"U", L""}, row{L"Male", L""}})
        EXPECT_EQ(localize_patient_sex(window, r.code), std::wstring(r.text)) << std::filesystem::path(r.code);
    // Without a window even a valid code yields an empty string.
    EXPECT_EQ(localize_patient_sex(std::shared_ptr<base_wnd>(), L"M"), L"");
}

// ---- toolbar title ----

std::array<std::wstring, 7> texts(std::wstring second, std::wstring fourth, std::wstring fifth, std::wstring sixth)
{
    // Only slots 1, 3, 4 and 5 of the seven session texts get values; the others stay empty, and
    // area_title is expected to ignore them.
    std::array<std::wstring, 7> t;
    t[1] = std::move(second);
    t[3] = std::move(fourth);
    t[4] = std::move(fifth);
    t[5] = std::move(sixth);
    return t;
}

// area_title builds "names @ path" from the session texts and falls back to the path alone.
TEST(area_title, user_from_the_session_texts)
{
    struct row
    {
        std::array<std::wstring, 7> t;
        const wchar_t* title;
    };
    // From these rows the name is taken from slot 5, then slot 4, then slot 3, joined by single
    // spaces and skipping empty slots, so ("", C, B, A) gives "A B C". Only when all three are
    // empty does slot 1 stand in as a user. A slot-1 value with a backslash, such as "DOM\\jo", is
    // dropped and only the path remains.
    const row rows[] = {
        {texts(L"", L"C", L"", L"A"), L"A C @ Site/Source"},
        {texts(L"", L"C", L"B", L"A"), L"A B C @ Site/Source"},
        {texts(L"", L"C", L"B", L""), L"B C @ Site/Source"},
        {texts(L"jo", L"", L"", L""), L"jo @ Site/Source"},
        {texts(L"DOM\\jo", L"", L"", L""), L"Site/Source"},
        {texts(L"", L"", L"", L""), L"Site/Source"},
    };
    for (const row& r : rows)
        EXPECT_EQ(area_title(L"Site/Source", &r.t), std::wstring(r.title));
    // With no session texts at all, the title is the path unchanged.
    EXPECT_EQ(area_title(L"Site/Source", nullptr), L"Site/Source");
}

// area_path joins node names from just below the given root down to the node, using "/", and
// leaves the root's own name out.
TEST(area_title, path_of_the_names_below_the_root)
{
    const auto app = make_application();
    const auto type = std::make_shared<test_node_type>(app);
    const auto top = add_source(*app, type, L"Top", app->nodes->get_root());
    const auto below = add_source(*app, type, L"Below", top);
    // A child of the root gives its own name alone, with no leading separator.
    EXPECT_EQ(area_path(top, app->nodes->get_root()), L"Top");
    EXPECT_EQ(area_path(below, app->nodes->get_root()), L"Top/Below");
}

TEST(area_title, button_and_title_places)
{
    // For a strip 400 wide and 20 high, the button sits at x 370 and the title is 355 wide, so the
    // title ends 15 units before the button.
    const auto places = layout_area_toolbar(400, 20);
    EXPECT_EQ(places.button_x, 370);
    EXPECT_EQ(places.title_width, 355);
}

// ---- fakes for the area ----

class fake_view_wnd : public database_view_type_wnd
{
public:
    using database_view_type_wnd::database_view_type_wnd;
    // Records the last placement so the tests can check where the area put the view under its
    // toolbar.
    void set_position(double x, double y, double cx, double cy) override
    {
        placed = true;
        px = x;
        py = y;
        pcx = cx;
        pcy = cy;
    }
    // Only the visibility flag is kept; the second argument is ignored.
    void show(bool s, bool) override { shown = s; }
    // Counts destroy_window calls instead of setting a flag, so a double destroy would show as 2.
    void destroy_window() override { ++destroyed; }
    // Keeps the start argument of each search; the refresh tests expect it to be 1.
    void search_studies(int start) override { searches.push_back(start); }
    // A null list is recorded as {"*"} so a refresh of all sources can be told apart from a
    // refresh of named sources.
    void refresh(const std::list<std::wstring>* sources) override
    {
        refreshes.push_back(sources ? std::vector<std::wstring>(sources->begin(), sources->end())
                                    : std::vector<std::wstring>{L"*"});
    }
    // The source is held weakly and locked on each call, so the fake returns null once the test's
    // node is gone.
    std::shared_ptr<node> get_source_node() const override { return source.lock(); }
    bool has_selection(int) override { return !selection.empty(); }
    int get_selection_count(int) override { return int(selection.size()); }
    // Logs the list kind the area asked for, then appends the whole test selection whatever the
    // kind. The area therefore always gets the same records, and the tests check only which kind
    // was asked.
    void get_selection(int kind, record_list& out) override
    {
        asked_kinds.push_back(kind);
        out.insert(out.end(), selection.begin(), selection.end());
    }

    // Kinds passed to get_selection, in call order; the command test looks here to learn whether
    // the view was asked at all.
    std::vector<int> asked_kinds;
    bool placed = false;
    // -1 marks "never placed" next to the placed flag.
    double px = -1, py = -1, pcx = -1, pcy = -1;
    bool shown = false;
    int destroyed = 0;
    std::vector<std::vector<std::wstring>> refreshes;
    std::vector<int> searches;
    record_list selection;
    std::weak_ptr<node> source;
    // The view's study-root flag. It defaults to 1, and the delete order is expected to carry
    // whatever value is set here.
    int study_root = 1;
    int get_study_root() override { return study_root; }
};

// A view type whose windows are all fake_view_wnd; it keeps every window it makes so tests can
// reach them.
class fake_view_type : public database_view_type
{
public:
    // The id is used as both the type's id and its name.
    fake_view_type(std::shared_ptr<application> app, std::wstring id) : database_view_type(app, id, id) {}
    // The parent argument is ignored. Each new window is kept in made, in creation order, so
    // made[0] is the window the area made first.
    std::shared_ptr<database_view_type_wnd> create_window(const std::shared_ptr<base_wnd>&) override
    {
        auto w = std::make_shared<fake_view_wnd>(shared_from_this());
        made.push_back(w);
        return w;
    }
    std::vector<std::shared_ptr<fake_view_wnd>> made;
};

// An application whose managers and entity callbacks are plain fields and recorders, so the tests
// can set the managers and read back what the area asked for.
class area_application : public page_application
{
public:
    std::shared_ptr<database_view_type_manager> get_database_view_type_manager() const override { return views; }
    std::shared_ptr<simple_manager<page_type>> get_page_type_manager() const override { return pages; }
    std::shared_ptr<device_manager> get_device_manager() const override { return devices; }
    // Counts the calls and copies the patients, the study to show and the series to show from the
    // last request only.
    void open_entities(const entities_to_open& what) override
    {
        ++opens;
        opened_patients = what.patients;
        shown_study = what.show_study;
        shown_series = what.show_series;
    }
    // Each modify call records its kind (patient 0, study 1, series 2, image 3), the record's
    // address, the node and the notify flag, then returns null.
    std::shared_ptr<db::patient_base> modify_patient(const std::shared_ptr<wnd>&,
                                                     const std::shared_ptr<db::patient_base>& r,
                                                     const std::shared_ptr<node>& n, int notify) override
    {
        modified.push_back({0, r.get(), n, notify});
        return nullptr;
    }
    std::shared_ptr<db::study_base> modify_study(const std::shared_ptr<wnd>&, const std::shared_ptr<db::study_base>& r,
                                                 const std::shared_ptr<node>& n, int notify) override
    {
        modified.push_back({1, r.get(), n, notify});
        return nullptr;
    }
    std::shared_ptr<db::series_base> modify_series(const std::shared_ptr<wnd>&,
                                                   const std::shared_ptr<db::series_base>& r,
                                                   const std::shared_ptr<node>& n, int notify) override
    {
        modified.push_back({2, r.get(), n, notify});
        return nullptr;
    }
    std::shared_ptr<db::image_base> modify_image(const std::shared_ptr<wnd>&, const std::shared_ptr<db::image_base>& r,
                                                 const std::shared_ptr<node>& n, int notify) override
    {
        modified.push_back({3, r.get(), n, notify});
        return nullptr;
    }
    // Records whether an owner window was given, how many items came, the node, the study-root
    // flag and the last flag, then reports success with 1.
    int run_attach_wizard(const std::shared_ptr<wnd>& owner, const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                          const std::shared_ptr<node>& n, int study_root, int flag) override
    {
        attaches.push_back({owner != nullptr, items.size(), n, study_root, flag});
        return 1;
    }
    struct modify_call
    {
        int kind;
        const void* record;
        std::shared_ptr<node> source;
        int notify;
    };
    struct attach_call
    {
        bool has_owner;
        std::size_t count;
        std::shared_ptr<node> source;
        int study_root;
        int flag;
    };
    std::vector<modify_call> modified;
    std::vector<attach_call> attaches;
    std::shared_ptr<database_view_type_manager> views;
    std::shared_ptr<simple_manager<page_type>> pages;
    std::shared_ptr<device_manager> devices;
    int opens = 0;
    std::list<std::shared_ptr<db::patient_base>> opened_patients;
    std::shared_ptr<db::study_base> shown_study;
    std::list<std::shared_ptr<db::series_base>> shown_series;
};

// The application is started before the view and page managers are built. The device manager stays
// null until a test installs one, as export_sample does.
std::shared_ptr<area_application> make_area_application()
{
    auto app = std::make_shared<area_application>();
    app->start();
    app->views = create_database_view_type_manager(app, L"");
    app->pages = std::make_shared<opage_type_manager>(app);
    return app;
}

// A node that treats only source uids starting with "S-" as its own, and whose session window can
// be supplied by the test.
class concerned_node : public test_node
{
public:
    using test_node::test_node;
    // rfind with start 0 is a prefix test: "S-1" gives 1, "other" gives 0. This is what lets the
    // changed-images test drop uids of other sources.
    int concerns_source(const std::wstring& uid) override { return uid.rfind(L"S-", 0) == 0 ? 1 : 0; }
    std::shared_ptr<wnd> create_session_window(const std::shared_ptr<object>& owner) override
    {
        // With no factory installed, the node offers no session window, and refresh then falls
        // back to a new search.
        return make_session_window ? make_session_window(owner) : nullptr;
    }
    std::function<std::shared_ptr<wnd>(const std::shared_ptr<object>&)> make_session_window;
};

// A session window whose rescan answers what the test sets.
class rescanning_session_wnd : public database_session_wnd
{
public:
    using database_session_wnd::database_session_wnd;
    // Creation reports success, and the session query hooks return 0, so only rescan carries
    // behaviour the test can control.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    bool needs_session() override { return false; }
    int refresh_session(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override { return 0; }
    int session_query_b(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t) override
    {
        return 0;
    }
    // Counts the calls and returns whatever the test set; false is meant to make the area fall
    // back to a search.
    bool rescan() override
    {
        ++rescans;
        return answer;
    }
    int rescans = 0;
    bool answer = true;
};

class fake_retrieve_wnd : public odatabase_page_type_retrieve_series_progress_wnd
{
public:
    using odatabase_page_type_retrieve_series_progress_wnd::odatabase_page_type_retrieve_series_progress_wnd;
    // The progress controls do nothing, so the retrieval runs without real widgets.
    void enable_control(int, bool) override {}
    void set_control_text(int, const std::wstring&) override {}
    void set_progress_range(int, int, int) override {}
    void set_progress_pos(int, int) override {}
    // Counts creations and reports success with 1, which lets the area treat the retrieval as
    // started.
    int create_window(const std::shared_ptr<base_wnd>&) override
    {
        ++created;
        return 1;
    }
    void destroy_window() override { ++destroyed; }
    int created = 0;
    int destroyed = 0;
};

// An area whose message boxes, delete confirmation, retrieve window and export start are replaced
// by recorders with scripted answers.
class test_area : public odatabase_page_type_area_wnd_mfc
{
public:
    using odatabase_page_type_area_wnd_mfc::odatabase_page_type_area_wnd_mfc;
    // Each retrieval gets a fresh fake window, and the latest one is kept; the one-at-a-time test
    // compares these pointers.
    std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> make_retrieve_window() override
    {
        last_retrieve = std::make_shared<fake_retrieve_wnd>(wnd::get_application());
        return last_retrieve;
    }
    // Records the text, the details and the buttons of every message, then answers from the queue
    // in order. When the queue is empty it answers 1.
    int show_area_message(const std::wstring& text, const std::wstring& details, int default_button,
                          const std::wstring& button1, const std::wstring& button2) override
    {
        messages.push_back(text);
        message_details.push_back(details);
        message_buttons.push_back({default_button, button1, button2});
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Records how many items were offered, writes the scripted permanent and source-seen flags
    // into the out parameters, and returns the scripted answer, where 0 means cancelled.
    int confirm_deletion(const record_list& items, const std::shared_ptr<base_wnd>&, int& permanent,
                         int& database_source_seen) override
    {
        confirmed_counts.push_back(items.size());
        permanent = next_permanent;
        database_source_seen = next_source_seen;
        return confirm_answer;
    }
    struct buttons
    {
        int default_button;
        std::wstring first, second;
    };
    std::vector<int> answers;
    std::vector<std::wstring> message_details;
    std::vector<buttons> message_buttons;
    std::vector<std::size_t> confirmed_counts;
    int next_permanent = 0;
    int next_source_seen = 0;
    int confirm_answer = 1;
    // Records the node, the item count and a copy of the options instead of starting a real
    // export, so tests can read the output folder and burn flag.
    void start_page_export(const std::shared_ptr<node>& n, const record_list& items,
                           const export_options& options) override
    {
        exports.push_back({n, items.size(), options});
    }
    struct started
    {
        std::shared_ptr<node> source;
        std::size_t count;
        export_options options;
    };
    std::shared_ptr<fake_retrieve_wnd> last_retrieve;
    std::vector<std::wstring> messages;
    std::vector<started> exports;
};

// A full area over one source node under the root. By default FIRST is registered before the area
// exists, so the area creates that view window while it is being created.
struct area_sample
{
    std::shared_ptr<area_application> app = make_area_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<concerned_node> source;
    std::shared_ptr<fake_view_type> first = std::make_shared<fake_view_type>(app, L"FIRST");
    std::shared_ptr<parent_wnd> parent;
    std::shared_ptr<test_area> area;

    std::shared_ptr<rescanning_session_wnd> session_window;

    // `rescanning`: the node gives the area a session window that rescans.
    explicit area_sample(double scale = 1.0, bool with_view = true, bool rescanning = false)
    {
        // The node gets a named connection called "Source", which is the name the toolbar title
        // shows.
        auto conn = std::make_shared<named_connection>(app, L"Source");
        source = std::make_shared<concerned_node>(app, type, L"Source", conn);
        // The factory captures this and stores the window it makes, so the test can reach the
        // session window the area received.
        if (rescanning)
            source->make_session_window = [this](const std::shared_ptr<object>& owner) {
                session_window = std::make_shared<rescanning_session_wnd>(owner);
                return session_window;
            };
        // The node must be under the root; area_path and the title both walk up to it.
        source->set_parent(app->nodes->get_root(), 1);
        // with_view false leaves the view manager empty, so the area has no current view type and
        // no view window.
        if (with_view)
            app->views->set(first, 1);
        // The parent opens 600 by 400 at the given scale, and the area is placed to fill it, which
        // fixes the client sizes the layout test checks.
        parent = std::make_shared<parent_wnd>(app, scale);
        EXPECT_TRUE(parent->open(600, 400));
        area = std::make_shared<test_area>(app, source);
        EXPECT_TRUE(area->create_window(parent, true));
        area->set_position(0, 0, 600, 400);
    }
    // The area is destroyed before its parent.
    ~area_sample()
    {
        area->destroy_window();
        parent->destroy_window();
    }
    // at() throws if no view window was made, instead of reading out of range.
    fake_view_wnd& view() { return *first->made.at(0); }
    // Loads a preference set, writes AUTOREFRESH in the GENERAL group of the first PS group, then
    // broadcasts 102. The refresh-period test reads the period only after that broadcast.
    void set_refresh(std::int32_t seconds)
    {
        app->preferences = preferences_with(L"ALL");
        auto set = std::dynamic_pointer_cast<db::preference_set_base<wchar_t>>(app->preferences);
        auto ps = std::dynamic_pointer_cast<db::property_set_base<wchar_t>>(set->groups[L"PS"].front());
        auto group = ps->find_group(L"GENERAL");
        group->set_int(L"AUTOREFRESH", seconds);
        app->broadcast(102, 0, 0);
    }
};

// At scale 1.25 the strip is about 31.25 high (25 times 1.25). The view starts at y 31 and takes
// the rest of the client height and the full width.
TEST(database_area, first_view_type_is_current_under_the_toolbar)
{
    area_sample s(1.25);
    ASSERT_EQ(s.first->made.size(), 1u);
    EXPECT_EQ(s.area->get_current_view_type(), s.first);
    EXPECT_TRUE(s.view().shown);
    wnd_rect client;
    ASSERT_TRUE(s.area->get_client_rect(client));
    EXPECT_DOUBLE_EQ(s.view().py, 31.0);
    EXPECT_DOUBLE_EQ(s.view().pcy, client.height - 31.0);
    EXPECT_DOUBLE_EQ(s.view().pcx, client.width);
    ASSERT_TRUE(s.area->get_toolbar());
    wnd_rect strip;
    ASSERT_TRUE(s.area->get_toolbar()->get_window_rect(strip));
    EXPECT_NEAR(strip.height, 31.25, 0.5);
}

// Adding a second view type while the area is open creates its window at once, but hidden.
// Removing the current type falls back to the remaining one, and removing the last one leaves no
// type and no view window.
TEST(database_area, view_types_come_and_go)
{
    area_sample s;
    auto second = std::make_shared<fake_view_type>(s.app, L"SECOND");
    s.app->views->set(second, 1);
    ASSERT_EQ(second->made.size(), 1u);
    EXPECT_EQ(s.area->get_current_view_type(), s.first);
    EXPECT_FALSE(second->made[0]->shown);
    s.area->select_view_type(second);
    EXPECT_TRUE(second->made[0]->shown);
    EXPECT_FALSE(s.view().shown);
    // Removing SECOND while it is current destroys its window and brings FIRST back into view.
    s.app->views->set(second, 0);
    EXPECT_EQ(second->made[0]->destroyed, 1);
    EXPECT_EQ(s.area->get_current_view_type(), s.first);
    EXPECT_TRUE(s.view().shown);
    auto first_window = s.first->made[0];
    s.app->views->set(s.first, 0);
    EXPECT_EQ(first_window->destroyed, 1);
    EXPECT_FALSE(s.area->get_current_view_type());
    EXPECT_EQ(s.area->get_view_window(), nullptr);
}

// The page toolbar's refresh: a session window that reads its source again
// (a folder scanned anew) takes it; otherwise the view searches again.
TEST(database_area, refresh_rescans_through_the_session_window_or_searches)
{
    {
        // The rescanning variant, so the node hands the area a session window whose rescan answer
        // the test controls.
        area_sample s(1.0, true, true);
        ASSERT_TRUE(s.session_window);
        ASSERT_EQ(s.area->get_session_window(), s.session_window);
        // A rescan that succeeds starts no search, since the search is expected to come at the end
        // of the scan.
        s.area->refresh();
        EXPECT_EQ(s.session_window->rescans, 1);
        EXPECT_TRUE(s.view().searches.empty()) << "the scan's end searches";
        // Once rescan answers false, the same refresh also runs one search from 1.
        s.session_window->answer = false;
        s.area->refresh();
        EXPECT_EQ(s.session_window->rescans, 2);
        EXPECT_EQ(s.view().searches, std::vector<int>{1});
    }
    // Without a session window, refresh goes straight to a search from 1.
    area_sample plain;
    plain.area->refresh();
    EXPECT_EQ(plain.view().searches, std::vector<int>{1});
}

TEST(database_area, refresh_period_follows_the_preferences)
{
    area_sample s;
    // Before any preference is set, the period is 0.
    EXPECT_EQ(s.area->get_refresh_period(), 0);
    struct row
    {
        std::int32_t seconds;
        int period;
    };
    // Positive values up to 3600 are kept. 0, a negative value and INT32_MAX all give 0, so an
    // out-of-range setting turns periodic refresh off instead of being clamped.
    for (const row r : {row{60, 60}, row{0, 0}, row{-5, 0}, row{std::numeric_limits<std::int32_t>::max(), 0},
                        row{3600, 3600}})
    {
        s.set_refresh(r.seconds);
        EXPECT_EQ(s.area->get_refresh_period(), r.period) << r.seconds;
    }
}

// A periodic tick while the area's node is not the shown one does not refresh the view. It leaves
// a refresh pending until the 2552 broadcast carries this node's address.
TEST(database_area, periodic_refresh_away_waits_for_the_node)
{
    area_sample s;
    s.area->on_timer(odatabase_page_type_area_wnd::periodic_timer);
    EXPECT_TRUE(s.view().refreshes.empty());
    EXPECT_TRUE(s.area->is_refresh_pending());
    // A 2552 broadcast with no node address leaves the pending refresh in place.
    s.app->broadcast(2552, 0, 0);
    EXPECT_TRUE(s.area->is_refresh_pending());
    // The node's address is passed as the broadcast's first argument.
    s.app->broadcast(2552, reinterpret_cast<std::intptr_t>(s.source.get()), 0);
    EXPECT_FALSE(s.area->is_refresh_pending());
    ASSERT_EQ(s.view().refreshes.size(), 1u);
    // {"*"} means the pending refresh covered all sources.
    EXPECT_EQ(s.view().refreshes[0], std::vector<std::wstring>{L"*"});
    // The pending flag was cleared by the first refresh, so a repeated broadcast does not refresh
    // again.
    s.app->broadcast(2552, reinterpret_cast<std::intptr_t>(s.source.get()), 0);
    EXPECT_EQ(s.view().refreshes.size(), 1u);
}

// Changes for the same source are merged, and changes for sources the node does not concern are
// dropped. The deferred refresh then waits 5000 before it runs.
TEST(database_area, changed_images_are_gathered_once)
{
    area_sample s;
    const wchar_t* uid = L"S-1";
    for (int i = 0; i < 3; ++i)
        s.app->broadcast(2634, reinterpret_cast<std::intptr_t>(uid), 0);
    // "other" lacks the "S-" prefix, so concerns_source returns 0 and the notice is ignored.
    s.app->broadcast(2634, reinterpret_cast<std::intptr_t>(L"other"), 0);
    EXPECT_EQ(s.area->get_pending_sources(), std::vector<std::wstring>{L"S-1"});
    EXPECT_EQ(s.area->get_deferred_refresh_delay(), 5000);
    // Once the deferred timer fires, the delay is back to 0.
    s.area->on_timer(odatabase_page_type_area_wnd::deferred_timer);
    EXPECT_EQ(s.area->get_deferred_refresh_delay(), 0);
    // Not the shown node: the refresh waits for it, with that source.
    EXPECT_TRUE(s.area->is_refresh_pending());
    // When the node is shown, the refresh runs with only the gathered source uid, not "*".
    s.app->broadcast(2552, reinterpret_cast<std::intptr_t>(s.source.get()), 0);
    ASSERT_EQ(s.view().refreshes.size(), 1u);
    EXPECT_EQ(s.view().refreshes[0], std::vector<std::wstring>{L"S-1"});
    // The periodic refresh empties the list.
    s.area->on_timer(odatabase_page_type_area_wnd::periodic_timer);
    EXPECT_TRUE(s.area->get_pending_sources().empty());
}

// A third argument of 1 skips the 5000 delay, so a refresh is pending at once.
TEST(database_area, completed_import_refreshes_at_once)
{
    area_sample s;
    s.app->broadcast(2634, reinterpret_cast<std::intptr_t>(L"S-2"), 1);
    EXPECT_EQ(s.area->get_deferred_refresh_delay(), 0);
    EXPECT_TRUE(s.area->is_refresh_pending());
}

// Returns a new patient and sets study to a new study; the two are not linked.
std::shared_ptr<db::patient_base> patient_with_study(std::shared_ptr<db::study_base>& study)
{
    auto p = std::make_shared<db::patient_base>();
    study = std::make_shared<db::study_base>();
    return p;
}

// Only one retrieve window may exist at a time. done_message with 0 closes it and opens nothing;
// with 1 it opens whatever the window gathered to open, together with the requested study.
TEST(database_area, one_retrieval_at_a_time_and_open_on_success)
{
    area_sample s;
    std::shared_ptr<db::study_base> study;
    auto patient = patient_with_study(study);
    s.area->retrieve_and_open({patient}, patient, study, nullptr, nullptr);
    ASSERT_TRUE(s.area->last_retrieve);
    const auto first = s.area->last_retrieve;
    EXPECT_EQ(first->created, 1);
    // The window receives the patient list to retrieve, here one patient.
    ASSERT_TRUE(first->entities_to_retrieve);
    EXPECT_EQ(first->entities_to_retrieve->size(), 1u);
    // While retrieving, a second request creates no window, so last_retrieve still points to the
    // first one.
    s.area->retrieve_and_open({patient}, patient, study, nullptr, nullptr);
    EXPECT_EQ(s.area->last_retrieve, first) << "a second open while retrieving is ignored";

    // Failure: nothing opens; the next open starts a new retrieval.
    s.area->on_post(odatabase_page_type_retrieve_series_progress_wnd::done_message, 0);
    EXPECT_EQ(first->destroyed, 1);
    EXPECT_EQ(s.app->opens, 0);
    // The retrieving state clears on failure too; otherwise the next open would be ignored for
    // good.
    EXPECT_FALSE(s.area->is_retrieving());

    s.area->retrieve_and_open({patient}, patient, study, nullptr, nullptr);
    const auto second = s.area->last_retrieve;
    ASSERT_NE(second, first);
    // The fake window gathers nothing by itself, so the test supplies the patient that the success
    // path hands to open_entities.
    second->entities_to_open->push_back(patient);
    s.area->on_post(odatabase_page_type_retrieve_series_progress_wnd::done_message, 1);
    EXPECT_EQ(s.app->opens, 1);
    ASSERT_EQ(s.app->opened_patients.size(), 1u);
    EXPECT_EQ(s.app->opened_patients.front(), patient);
    EXPECT_EQ(s.app->shown_study, study);
    EXPECT_FALSE(s.area->is_retrieving());
}

// Opening series (rows of the series grid, or image icons) hands the viewer
// the series chosen, once each, with the patient and study of the first.
TEST(database_area, opening_series_shows_the_series_chosen)
{
    // One patient, one study and three series, with an image under the first series, so a
    // selection can mix kinds.
    area_sample s;
    auto patient = std::make_shared<db::patient_base>();
    auto study = std::make_shared<db::study_base>();
    study->set_parent(patient);
    std::vector<std::shared_ptr<db::series_base>> series;
    for (int i = 0; i < 3; ++i) {
        series.push_back(std::make_shared<db::series_base>());
        series.back()->set_parent(study);
    }
    auto image = std::make_shared<db::image_base>();
    image->set_parent(series[0]);
    struct case_row
    {
        std::vector<std::shared_ptr<database_view_type_wnd::record>> selection;
        std::vector<std::shared_ptr<db::series_base>> expected;
    };
    // Series come out in selection order; an image is skipped rather than mapped to its series,
    // and a study alone gives no series. In the third case the image's own series is listed
    // because it was also selected.
    const case_row cases[] = {
        {{series[2]}, {series[2]}},
        {{series[1], series[0]}, {series[1], series[0]}},
        {{image, series[0], series[2]}, {series[0], series[2]}},
        {{study}, {}},
    };
    // Each case completes its retrieval with success before the next, since a retrieval still in
    // progress would make the next open_selection do nothing.
    for (const auto& c : cases) {
        s.view().selection.assign(c.selection.begin(), c.selection.end());
        // 2 is the list kind passed to open_selection.
        s.area->open_selection(2);
        ASSERT_TRUE(s.area->last_retrieve);
        s.area->last_retrieve->entities_to_open->push_back(patient);
        s.area->on_post(odatabase_page_type_retrieve_series_progress_wnd::done_message, 1);
        EXPECT_EQ(s.app->shown_study, study);
        EXPECT_EQ(std::vector<std::shared_ptr<db::series_base>>(s.app->shown_series.begin(), s.app->shown_series.end()),
                  c.expected);
        EXPECT_FALSE(s.area->is_retrieving());
    }
}

// Without a view window there is nothing to retrieve into, so no retrieve window is made.
TEST(database_area, open_without_a_view_does_nothing)
{
    area_sample s(1.0, false);
    std::shared_ptr<db::study_base> study;
    auto patient = patient_with_study(study);
    s.area->retrieve_and_open({patient}, patient, study, nullptr, nullptr);
    EXPECT_FALSE(s.area->last_retrieve);
}

TEST(database_area, toolbar_title_on_selection_of_its_node)
{
    area_sample s;
    // session_texts[5] is the first name slot area_title reads, so "Ann" alone gives "Ann @
    // Source".
    auto session = std::make_shared<session_info_base>();
    session->session_id = L"x";
    session->session_texts[5] = L"Ann";
    s.source->own_session = session;
    auto toolbar = std::dynamic_pointer_cast<odatabase_page_type_area_toolbar_wnd_mfc>(s.area->get_toolbar());
    ASSERT_TRUE(toolbar);
    // A broadcast for no node does not set the session title.
    s.app->broadcast(2552, 0, 0);
    EXPECT_NE(toolbar->get_item_text(odatabase_page_type_area_toolbar_wnd::title_item), L"Ann @ Source");
    s.app->broadcast(2552, reinterpret_cast<std::intptr_t>(s.source.get()), 0);
    // Only the broadcast with this node's address makes the toolbar read the node's session.
    EXPECT_EQ(toolbar->get_item_text(odatabase_page_type_area_toolbar_wnd::title_item), L"Ann @ Source");
    // No icon: the button stays hidden.
    EXPECT_FALSE(toolbar->is_item_shown(odatabase_page_type_area_toolbar_wnd::button_item));
    // The tooltip reads "Disconnect" even though the button stays hidden.
    EXPECT_EQ(toolbar->tooltip_text(), L"Disconnect");
}

TEST(database_area, area_and_strip_painted)
{
    // No view window, so the area's own background shows below the strip.
    area_sample s(1.0, false);
    s.app->broadcast(2552, reinterpret_cast<std::intptr_t>(s.source.get()), 0);
    // Runs the message loop briefly so the broadcast's changes are painted before the grab.
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(s.area->get_dialog());
    platform::bitmap picture = s.area->get_dialog()->grab_client();
    ASSERT_GT(picture.height(), 300);
    // Saves the grab to the build folder so a failed pixel check can be looked at.
    picture.save(std::filesystem::path(VEMI_BINARY_DIR) / "database_area.png", platform::image_file_type::png);
    // The bitmap must be locked before pixel_rgb can read it.
    ASSERT_TRUE(picture.lock());
    // The blue area below the strip, the dark strip above.
    EXPECT_EQ(pixel_rgb(picture, 300, 200), 0x1E1EFFu);
    EXPECT_EQ(pixel_rgb(picture, 300, 2), 0x282828u);
    EXPECT_EQ(pixel_rgb(picture, 300, 24), 0x828282u);
}

// ---- export and disc ----

class fake_drive : public optical_drive
{
public:
    using optical_drive::optical_drive;
    // Each drive call is logged in order, so the blank-disc test can check the order of the
    // checks.
    std::wstring get_staging_folder() override
    {
        calls.push_back("staging");
        return staging;
    }
    // With clearable false it fails without touching anything, like files that cannot be removed.
    // Otherwise it removes every entry under the staging folder, ignoring errors.
    bool clear_staging_folder() override
    {
        calls.push_back("clear");
        if (!clearable)
            return false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(staging), error))
            std::filesystem::remove_all(entry.path(), error);
        return true;
    }
    bool burn() override { return true; }
    bool clearable = true;
    bool has_recorder() override
    {
        calls.push_back("recorder");
        return recorder;
    }
    // Writes the blank flag into b and returns whether the media could be read; both are set by
    // the test.
    bool is_blank_media(int& b) override
    {
        calls.push_back("media");
        b = blank;
        return readable;
    }
    std::wstring staging;
    bool recorder = true;
    bool readable = true;
    int blank = 1;
    std::vector<std::string> calls;
};

class fake_chooser : public folder_chooser
{
public:
    // Remembers the starting folder and counts the calls. An empty answer, the default, acts as a
    // cancelled choice.
    std::wstring choose_folder(const std::wstring&, const std::wstring& initial, const std::shared_ptr<wnd>&) override
    {
        started_at = initial;
        ++asked;
        return answer;
    }
    std::wstring answer;
    std::wstring started_at;
    int asked = 0;
};

// An area with a fake drive, a fake folder chooser, one selected study and a scripted export
// options window, exporting under a fresh folder in the temp directory.
struct export_sample : area_sample
{
    std::shared_ptr<fake_drive> drive;
    std::shared_ptr<fake_chooser> chooser = std::make_shared<fake_chooser>();
    int options_shown = 0;
    int options_answer = 1;
    int root_folder = 1;
    std::filesystem::path folder;
    // The options window runner is process-wide, so the one in place is kept and restored in the
    // destructor.
    export_options_runner previous = export_options_window();

    export_sample()
    {
        drive = std::make_shared<fake_drive>(app);
        // Installs the fake drive through a real device manager; the no-drive row replaces this
        // with one built from nullptr.
        app->devices = std::make_shared<odevice_manager>(app, drive);
        source->operations[2] = 1;
        view().source = source;
        view().selection.push_back(std::make_shared<db::study_base>());
        // The hook counts how often it is shown, sets root_folder from the test and returns the
        // test's answer, where 0 means cancelled.
        export_options_window() = [this](const std::shared_ptr<application>&, const std::shared_ptr<base_wnd>&,
                                         export_options& options) {
            ++options_shown;
            options.root_folder = root_folder;
            return options_answer;
        };
        set_folder_chooser(chooser);
        // The random seed and the test name make the folder unique to each test, so earlier runs
        // and other tests do not leave entries such as "Export" behind.
        folder = std::filesystem::temp_directory_path() /
                 ("vemi_area_export_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // Restores the options runner and the chooser before removing the folder, so later tests do
    // not use this sample's hooks.
    ~export_sample()
    {
        export_options_window() = previous;
        set_folder_chooser(nullptr);
        std::filesystem::remove_all(folder);
    }
};

// With root_folder 1 the area creates an "Export" folder under the chosen one before the export
// starts. If that name is taken it tries "Export0000".
TEST(area_export, makes_the_export_folder_at_once)
{
    export_sample s;
    s.chooser->answer = s.folder.wstring();
    s.area->export_selection(-1);
    ASSERT_EQ(s.area->exports.size(), 1u);
    EXPECT_EQ(s.area->exports[0].source, s.source);
    EXPECT_EQ(s.area->exports[0].count, 1u);
    EXPECT_EQ(s.area->exports[0].options.burn, 0);
    // burn 0 marks a plain export rather than a disc.
    EXPECT_EQ(std::filesystem::path(s.area->exports[0].options.output_directory), s.folder / "Export");
    EXPECT_TRUE(std::filesystem::is_directory(s.folder / "Export"));
    // "Export" is taken now: the next one is numbered.
    s.area->export_selection(-1);
    ASSERT_EQ(s.area->exports.size(), 2u);
    EXPECT_EQ(std::filesystem::path(s.area->exports[1].options.output_directory), s.folder / "Export0000");
    EXPECT_TRUE(std::filesystem::is_directory(s.folder / "Export0000"));
    EXPECT_TRUE(s.area->messages.empty());
}

// With root_folder 0 the export goes straight into the chosen folder, and no "Export" folder is
// made.
TEST(area_export, without_root_folder_uses_the_choice)
{
    export_sample s;
    s.root_folder = 0;
    s.chooser->answer = s.folder.wstring();
    s.area->export_selection(-1);
    ASSERT_EQ(s.area->exports.size(), 1u);
    EXPECT_EQ(s.area->exports[0].options.output_directory, s.folder.wstring());
    EXPECT_FALSE(std::filesystem::exists(s.folder / "Export"));
}

// An empty chooser answer exports nothing. A cancelled options window stops before the chooser is
// asked, since the chooser count stays at 1.
TEST(area_export, cancelled_choices_export_nothing)
{
    export_sample s;
    s.area->export_selection(-1);
    EXPECT_EQ(s.chooser->asked, 1);
    EXPECT_TRUE(s.area->exports.empty());
    s.options_answer = 0;
    s.chooser->answer = s.folder.wstring();
    s.area->export_selection(-1);
    EXPECT_EQ(s.chooser->asked, 1) << "no folder asked after a cancelled options window";
    EXPECT_TRUE(s.area->exports.empty());
    EXPECT_FALSE(std::filesystem::exists(s.folder / "Export"));
}

// The chooser returns a folder that does not exist, so the "Export" folder cannot be created under
// it. The area reports that and starts no export.
TEST(area_export, missing_chosen_folder_reports_the_root_folder)
{
    export_sample s;
    s.chooser->answer = (s.folder / "gone").wstring();
    s.area->export_selection(-1);
    EXPECT_TRUE(s.area->exports.empty());
    ASSERT_EQ(s.area->messages.size(), 1u);
    EXPECT_EQ(s.area->messages[0], L"Failed to create a root folder.");
}

// With nothing selected, neither export nor disc shows the options window or any message.
TEST(area_export, empty_selection_does_nothing)
{
    export_sample s;
    s.view().selection.clear();
    s.chooser->answer = s.folder.wstring();
    s.area->export_selection(-1);
    s.area->create_cd(-1);
    EXPECT_EQ(s.options_shown, 0);
    EXPECT_TRUE(s.area->messages.empty());
}

// Each row breaks one precondition of a disc and expects exactly one message, with the options
// window never shown and no export started.
TEST(area_burn, drive_checks_before_the_options)
{
    struct row
    {
        const char* name;
        bool drive;
        bool staged_file;
        bool staging;
        bool recorder;
        bool readable;
        int blank;
        const wchar_t* message;
    };
    // A missing drive, no recorder and unreadable media all give the same message. An empty
    // staging folder path gives its own message, and media that is not blank asks for a blank
    // disc.
    const row rows[] = {
        {"no drive", false, false, true, true, true, 1, L"No recordable device detected."},
        {"files waiting", true, true, true, true, true, 1, L"You already have files waiting to be burned to disc."},
        {"no staging folder", true, false, false, true, true, 1,
         L"The folder that holds a disc's files cannot be used (it must be a folder of your own, not a link):"},
        {"no recorder", true, false, true, false, true, 1, L"No recordable device detected."},
        {"media unreadable", true, false, true, true, false, 1, L"No recordable device detected."},
        {"media not blank", true, false, true, true, true, 0, L"Please insert a blank optical media."},
    };
    for (const row& r : rows) {
        // A new sample for each row, so the messages, the drive and the folder do not carry over
        // between rows.
        export_sample s;
        if (!r.drive)
            s.app->devices = std::make_shared<odevice_manager>(s.app, nullptr);
        const auto staging = s.folder / "staging";
        std::filesystem::create_directories(staging);
        if (r.staged_file)
            std::ofstream(staging / "waiting.dcm") << "x";
        s.drive->staging = r.staging ? staging.wstring() : std::wstring();
        s.drive->recorder = r.recorder;
        s.drive->readable = r.readable;
        s.drive->blank = r.blank;
        // Only the files-waiting row shows this question; answering 2 (Cancel) there keeps the
        // files and ends the command after one message.
        s.area->answers = {2}; // files waiting: Cancel keeps them
        s.area->create_cd(-1);
        ASSERT_EQ(s.area->messages.size(), 1u) << r.name;
        EXPECT_EQ(s.area->messages[0], std::wstring(r.message)) << r.name;
        EXPECT_EQ(s.options_shown, 0) << r.name;
        EXPECT_TRUE(s.area->exports.empty()) << r.name;
    }
}

// Files an earlier disc left (its burn failed): Delete discards them and the
// new disc goes on; Cancel keeps them; files that cannot be removed (a burn
// still reads them) stop the command with the message.
TEST(area_burn, files_waiting_are_discarded_or_kept_as_the_user_says)
{
    // answer is the reply to the files-waiting question; waiting_after says whether the old files
    // are still there; options_shown and messages are the expected counts.
    struct row
    {
        const char* name;
        int answer;
        bool clearable;
        bool waiting_after;
        int options_shown;
        std::size_t messages;
    };
    // Delete clears the files and goes on, giving one message and one export. Cancel keeps them. A
    // refused clear keeps them and adds a second message, with no options window.
    const row rows[] = {
        {"delete", 1, true, false, 1, 1},
        {"cancel", 2, true, true, 0, 1},
        {"delete refused", 1, false, true, 0, 2},
    };
    for (const row& r : rows) {
        export_sample s;
        const auto staging = s.folder / "staging";
        // A nested file stands for what an earlier disc left behind; clear_staging_folder removes
        // the whole subfolder.
        std::filesystem::create_directories(staging / "DICOMIMG");
        std::ofstream(staging / "DICOMIMG" / "IMG0001") << "x";
        s.drive->staging = staging.wstring();
        s.drive->clearable = r.clearable;
        s.area->answers = {r.answer};
        s.area->create_cd(-1);
        ASSERT_EQ(s.area->messages.size(), r.messages) << r.name;
        EXPECT_EQ(s.area->messages[0], L"You already have files waiting to be burned to disc.") << r.name;
        EXPECT_EQ(s.area->message_buttons[0].first, L"Delete") << r.name;
        EXPECT_EQ(s.area->message_buttons[0].second, L"Cancel") << r.name;
        EXPECT_EQ(std::filesystem::exists(staging / "DICOMIMG"), r.waiting_after) << r.name;
        EXPECT_EQ(s.options_shown, r.options_shown) << r.name;
        EXPECT_EQ(s.area->exports.size(), std::size_t(r.options_shown)) << r.name;
    }
}

// A readable, blank disc in a recorder, with an empty staging folder, leads straight to the
// options window and an export with burn 1 into the staging folder; the folder chooser is not
// asked.
TEST(area_burn, blank_disc_exports_into_the_staging_folder)
{
    export_sample s;
    const auto staging = s.folder / "staging";
    std::filesystem::create_directories(staging);
    s.drive->staging = staging.wstring();
    s.area->create_cd(-1);
    EXPECT_TRUE(s.area->messages.empty());
    EXPECT_EQ(s.options_shown, 1);
    EXPECT_EQ(s.chooser->asked, 0);
    ASSERT_EQ(s.area->exports.size(), 1u);
    EXPECT_EQ(s.area->exports[0].options.burn, 1);
    EXPECT_EQ(s.area->exports[0].options.output_directory, staging.wstring());
    // The drive is checked in this order: staging folder, recorder, then media.
    EXPECT_EQ(s.drive->calls, (std::vector<std::string>{"staging", "recorder", "media"}));
}

// ---- the page type ----

// ---- delete, modify and attach ----

// Installs a delete progress runner for the test's life and keeps its orders.
struct delete_runner
{
    // What each delete progress request carried: the preferred node key, the item count (0 without
    // a list), the delete flags and the study-root flag.
    struct order
    {
        std::wstring key;
        std::size_t count;
        int del_flags;
        int study_root;
    };
    std::vector<order> orders;
    // The runner is process-wide; the one in place is kept and restored on destruction.
    delete_progress_runner previous = delete_progress_window();
    delete_runner()
    {
        delete_progress_window() = [this](const std::shared_ptr<application>&, const std::shared_ptr<base_wnd>&,
                                          const delete_order& o) {
            // Records the request and answers 1 instead of opening a progress window.
            orders.push_back({o.preferred_node_key, o.items ? o.items->size() : 0, o.del_flags, o.study_root});
            return 1;
        };
    }
    ~delete_runner() { delete_progress_window() = previous; }
};

struct command_sample : area_sample
{
    // One patient is shared by every study select makes.
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    command_sample()
    {
        // Enables operations 1, 5 and 6 on the node.
        for (int operation : {1, 5, 6})
            source->operations[operation] = 1;
        // The view's selection comes from this node, and the commands are expected to act on it.
        view().source = source;
    }
    // Replaces the selection with count new studies under the shared patient; 0 leaves it empty.
    void select(int count)
    {
        view().selection.clear();
        for (int i = 0; i < count; ++i) {
            auto study = db::study_base::create();
            study->set_parent(patient);
            view().selection.push_back(study);
        }
    }
};

TEST(area_delete, the_confirmations_and_the_progress_window)
{
    struct row
    {
        const char* name;
        int selected;
        // 0 cancels the delete.
        int confirm; // the confirmation's answer
        // permanent and seen are the flags confirm_deletion writes back to the area.
        int permanent;
        int seen;
        // The reply to the second warning; rows with 0 expect no warning to appear at all.
        int warning_answer; // 0: no warning expected
        bool runs;
        int del_flags;
    };
    // Permanent deletion with the source flag 0 runs at once with flags 2. With the flag 1, a
    // second warning appears first, and 2 (Cancel) stops it. Keeping the files runs with flags 0.
    const row rows[] = {
        {"empty selection", 0, 1, 0, 0, 0, false, 0},
        {"cancelled confirmation", 2, 0, 1, 1, 0, false, 0},
        {"keeping the files", 2, 1, 0, 1, 0, true, 0},
        {"permanent on a folder-like source", 2, 1, 1, 0, 0, true, 2},
        {"second warning cancelled", 2, 1, 1, 1, 2, false, 0},
        {"second warning confirmed", 3, 1, 1, 1, 1, true, 2},
    };
    for (const row& r : rows) {
        // A new sample and runner for each row, so no counts or hooks carry over between rows.
        command_sample s;
        delete_runner runner;
        s.select(r.selected);
        s.area->confirm_answer = r.confirm;
        s.area->next_permanent = r.permanent;
        s.area->next_source_seen = r.seen;
        if (r.warning_answer)
            s.area->answers = {r.warning_answer};
        s.area->delete_selection(-1);
        // The confirmation is offered only when something is selected.
        EXPECT_EQ(s.area->confirmed_counts.size(), r.selected ? 1u : 0u) << r.name;
        if (r.warning_answer) {
            ASSERT_EQ(s.area->messages.size(), 1u) << r.name;
            EXPECT_EQ(s.area->messages[0], L"Are you sure that you want to continue?") << r.name;
            // The warning's details are the application's DB_AREA_DELETE_CONFIRM_INFO text, and
            // Delete is its default button.
            EXPECT_EQ(s.area->message_details[0], s.app->table["DB_AREA_DELETE_CONFIRM_INFO"]) << r.name;
            EXPECT_EQ(s.area->message_buttons[0].default_button, 1) << r.name;
            EXPECT_EQ(s.area->message_buttons[0].first, L"Delete") << r.name;
            EXPECT_EQ(s.area->message_buttons[0].second, L"Cancel") << r.name;
        } else {
            EXPECT_TRUE(s.area->messages.empty()) << r.name;
        }
        ASSERT_EQ(runner.orders.size(), r.runs ? 1u : 0u) << r.name;
        if (r.runs) {
            EXPECT_EQ(runner.orders[0].count, std::size_t(r.selected)) << r.name;
            EXPECT_EQ(runner.orders[0].del_flags, r.del_flags) << r.name;
            // The order names this node's source key and the view's study-root flag, which
            // defaults to 1.
            EXPECT_EQ(runner.orders[0].key, s.source->get_source_key()) << r.name;
            EXPECT_EQ(runner.orders[0].study_root, 1) << r.name;
        }
    }
}

// The delete request carries the view's own study-root flag.
TEST(area_delete, the_order_takes_the_views_study_root)
{
    // The same delete is run once with study root 0 and once with 1, so a fixed value in the order
    // could not pass both.
    for (const int root : {0, 1}) {
        command_sample s;
        delete_runner runner;
        s.view().study_root = root;
        s.select(1);
        s.area->confirm_answer = 1;
        s.area->delete_selection(-1);
        ASSERT_EQ(runner.orders.size(), 1u) << root;
        EXPECT_EQ(runner.orders[0].study_root, root);
    }
}

TEST(area_modify, the_window_of_the_records_kind)
{
    // Kinds 0 to 3 are patient, study, series and image; 7 is a plain item of another kind, which
    // no modify call is expected to handle.
    for (int kind : {0, 1, 2, 3, 7}) {
        command_sample s;
        std::shared_ptr<db::item_base<wchar_t>> r;
        switch (kind) {
        case 0: r = db::patient_base::create(); break;
        case 1: r = db::study_base::create(); break;
        case 2: r = db::series_base::create(); break;
        case 3: r = db::image_base::create(); break;
        // A base item built with kind 7 directly.
        default: r = std::make_shared<db::item_base<wchar_t>>(7); break;
        }
        s.view().selection = {r};
        s.area->modify_selection(-1);
        if (kind == 7) {
            EXPECT_TRUE(s.app->modified.empty());
            continue;
        }
        ASSERT_EQ(s.app->modified.size(), 1u) << kind;
        EXPECT_EQ(s.app->modified[0].kind, kind);
        EXPECT_EQ(s.app->modified[0].record, r.get());
        EXPECT_EQ(s.app->modified[0].source, s.source);
        // The modify calls are made with notify 1.
        EXPECT_EQ(s.app->modified[0].notify, 1);
    }
    command_sample s;
    // A new sample with no selection, which must not call modify.
    s.area->modify_selection(-1); // nothing selected
    EXPECT_TRUE(s.app->modified.empty());
}

TEST(area_attach, the_wizard_gets_the_selection)
{
    command_sample s;
    // Nothing is selected, so the wizard is not run.
    s.area->attach_selection(-1, 1);
    EXPECT_TRUE(s.app->attaches.empty());
    s.select(2);
    // With this second argument of 0, the wizard is expected to get study root 0 and a last flag
    // of 1.
    s.area->attach_selection(-1, 0);
    ASSERT_EQ(s.app->attaches.size(), 1u);
    // The area passes itself, or some window, as the wizard's owner.
    EXPECT_TRUE(s.app->attaches[0].has_owner);
    EXPECT_EQ(s.app->attaches[0].count, 2u);
    EXPECT_EQ(s.app->attaches[0].source, s.source);
    EXPECT_EQ(s.app->attaches[0].study_root, 0);
    EXPECT_EQ(s.app->attaches[0].flag, 1);
}

TEST(area_commands, the_menu_ids_run_the_operations_on_their_list_kind)
{
    // The counts of delete orders, modify calls, wizard runs and exports each command is expected
    // to produce. asked_kind is the list kind the view must have been asked for, and 99 means it
    // must not have been asked.
    struct row
    {
        const wchar_t* id;
        int kind;
        std::size_t deletes, modifies, attaches, exports;
        int asked_kind; // the kind the view was asked for; 99: not asked
    };
    // Ids match exactly, so "delete" in lower case runs nothing. OPEN and "HPUSER|Chest" do not
    // read the selection here, while TRANSFER reads it and produces none of the four counted
    // results. CREATE_CD goes through the export path with burn 1.
    const row rows[] = {
        {L"DELETE", 2, 1, 0, 0, 0, 2},         {L"MODIFY", 3, 0, 1, 0, 0, 3},
        {L"MODIFY PATIENT", 0, 0, 1, 0, 0, 0}, {L"ATTACH", 1, 0, 0, 1, 0, 1},
        {L"EXPORT", 1, 0, 0, 0, 1, 1},         {L"CREATE_CD", 2, 0, 0, 0, 1, 2},
        {L"OPEN", 1, 0, 0, 0, 0, 99},          {L"HPUSER|Chest", 1, 0, 0, 0, 0, 99},
        {L"delete", 1, 0, 0, 0, 0, 99},        {L"TRANSFER", 1, 0, 0, 0, 0, 1},
    };
    for (const row& r : rows) {
        // Export sample so EXPORT and CREATE_CD have a folder, a drive and the options hook.
        export_sample s;
        delete_runner runner;
        for (int operation : {1, 5, 6})
            s.source->operations[operation] = 1;
        // The chooser answers the sample folder, and the staging folder is the same folder, so
        // both export paths can start an export.
        s.chooser->answer = s.folder.wstring();
        s.drive->staging = s.folder.wstring();
        // Without a page window a transfer has nowhere to go.
        s.area->run_selection_command(r.id, r.kind, s.source);
        // Narrows the id by copying its characters, for gtest's messages; the ids are plain ASCII.
        const std::string name(r.id, r.id + std::wcslen(r.id));
        EXPECT_EQ(runner.orders.size(), r.deletes) << name;
        EXPECT_EQ(s.app->modified.size(), r.modifies) << name;
        EXPECT_EQ(s.app->attaches.size(), r.attaches) << name;
        EXPECT_EQ(s.area->exports.size(), r.exports) << name;
        if (r.exports) {
            EXPECT_EQ(s.area->exports[0].options.burn, std::wstring(r.id) == L"CREATE_CD" ? 1 : 0) << name;
        }
        if (r.attaches) {
            // Through the command the wizard gets study root 1.
            EXPECT_EQ(s.app->attaches[0].study_root, 1) << name;
        }
        if (r.asked_kind == 99)
            EXPECT_TRUE(s.view().asked_kinds.empty()) << name;
        else
            EXPECT_NE(std::find(s.view().asked_kinds.begin(), s.view().asked_kinds.end(), r.asked_kind),
                      s.view().asked_kinds.end())
                << name;
    }
}

// Registration adds the DATABASE page type and its one view type, and a repeated registration is
// refused. Unregistering removes both, with the view type's removal event coming before the page
// type's.
TEST(database_page_type, registers_the_view_type_once_accepted)
{
    auto app = make_area_application();
    const auto type = register_database_page_type(app);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->get_id(), L"DATABASE");
    EXPECT_EQ(type->get_name(), L"Database");
    ASSERT_TRUE(app->views->find_by_id(L"OSDBTYPE_STUDIES_SERIES_ICONS"));
    EXPECT_EQ(app->views->get_items().size(), 1u);
    // A second registration is refused and adds no view type.
    EXPECT_FALSE(register_database_page_type(app));
    EXPECT_EQ(app->views->get_items().size(), 1u);
    // Counted before unregistering, so exactly one 2601 event is expected from it.
    const int removed_before = app->count(2601);
    unregister_database_page_type(app);
    EXPECT_FALSE(app->views->find_by_id(L"OSDBTYPE_STUDIES_SERIES_ICONS"));
    EXPECT_FALSE(app->pages->find_by_id(L"DATABASE"));
    EXPECT_EQ(app->count(2601), removed_before + 1);
    // The view type went first.
    std::size_t view_gone = 0, page_gone = 0;
    // The last index of each event wins. The test then expects the 2601 event before the page
    // type's removal.
    for (std::size_t i = 0; i < app->events.size(); ++i) {
        if (app->events[i].first == 2601)
            view_gone = i;
        if (app->events[i].first == event_page_type_removed)
            page_gone = i;
    }
    EXPECT_LT(view_gone, page_gone);
    // A second unregister is called with nothing left registered.
    unregister_database_page_type(app);
}

TEST(database_page_type, shut_down_without_registration)
{
    // Unregistering with nothing registered leaves both managers empty.
    auto app = make_area_application();
    unregister_database_page_type(app);
    EXPECT_TRUE(app->pages->get_items().empty());
    EXPECT_TRUE(app->views->get_items().empty());
}

TEST(database_area, relative_selection_needs_the_studies_view)
{
    // Another view type, or none, finds no neighbouring study or patient.
    area_sample with_view;
    // FIRST is not the view type that can step to a neighbouring study or patient, so both calls
    // are refused.
    EXPECT_FALSE(with_view.area->can_select_relative(1, 38));
    EXPECT_FALSE(with_view.area->select_relative(0, 70));
    area_sample without_view(1.0, false);
    EXPECT_FALSE(without_view.area->can_select_relative(0, 38));
    // The viewer reaches the area through its node.
    with_view.source->set_area(with_view.area);
    // The area is compared as its database_area_navigation base, since navigation_of returns that
    // pointer.
    EXPECT_EQ(navigation_of(with_view.source), static_cast<database_area_navigation*>(with_view.area.get()));
    with_view.source->set_area(nullptr);
    EXPECT_EQ(navigation_of(with_view.source), nullptr);
    EXPECT_EQ(navigation_of(nullptr), nullptr);
}

} // namespace
} // namespace vemi::page_testing
