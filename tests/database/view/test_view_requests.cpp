// The studies/series/icons view window: sorting, study aggregates, filter
// values and their search fields, the request queue on a scripted
// connection that answers on its own threads, decoding and the status line.

#include "../page/threaded_connection.h"
#include "fake_view_host.h"
#include "view_source_node.h"
#include "view_test_support.h"

#include "core/menu/menu.h"
#include "core/text/person_name_display.h"
#include "core/values/binary_property_value.h"
#include "core/values/blob.h"
#include "core/values/date_time.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_search_info.h"
#include "database/view/studies_series_icons_sort.h"
#include "database/view/study_aggregates.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "entities/entity_sorting.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

namespace vemi::test {
namespace {

using page_testing::reply_list;
using page_testing::threaded_connection;

using source_node = view_source_node;

// The fake host with a node, an injected date format and today, recorded
// message boxes and posts kept for the test to deliver on its thread.
class request_host : public fake_view_host
{
public:
    using fake_view_host::fake_view_host;
    using fake_view_host::reorder_study_rows;
    // The window's node is the fixture's source node, set after construction.
    std::shared_ptr<node> get_source_node() const override { return src; }
    // Day, month and year are zero-padded to 2, 2 and 4 digits. Order 0 is day/month/year, 1 is
    // year-month-day, and any other value is month/day/year. The display texts in the filter tests
    // assume order 0.
    std::wstring format_date(const core::date_time& d) const override
    {
        wchar_t t[32] = {};
        if (order == 0)
            std::swprintf(t, 32, L"%02d/%02d/%04d", d.day(), d.month(), d.year());
        else if (order == 1)
            std::swprintf(t, 32, L"%04d-%02d-%02d", d.year(), d.month(), d.day());
        else
            std::swprintf(t, 32, L"%02d/%02d/%04d", d.month(), d.day(), d.year());
        return t;
    }
    // A fixed today makes the date presets give the same ranges whatever day the tests run.
    core::date_time today() const override { return fixed_today; }
    // Nothing is shown: the text is recorded and `answer` returned, so a test picks the user's
    // reply beforehand.
    int show_message(const std::wstring& text, int, const std::wstring&, const std::wstring&,
                     const std::wstring&) override
    {
        messages.push_back(text);
        return answer;
    }
    // Called from the connection's threads, hence the lock. The post is only queued and returns 1;
    // it runs when the test calls deliver on its own thread.
    int post(std::uintptr_t code, std::intptr_t argument) override
    {
        std::lock_guard<std::mutex> hold(posts_lock);
        posts.emplace_back(code, argument);
        return 1;
    }
    // Table 0 takes the study key and any other table the series key; both share one direction.
    void get_sort_column(int table, int& key, int& direction) override
    {
        key = table == 0 ? study_sort_key : series_sort_key;
        direction = sort_direction;
    }
    // Delivers the posts that arrived so far; the number delivered.
    int deliver()
    {
        // The queue is swapped out under the lock and the posts run with it released. Posts made
        // while handling them then land in the fresh queue for the next call instead of blocking
        // on the lock.
        std::deque<std::pair<std::uintptr_t, std::intptr_t>> now;
        {
            std::lock_guard<std::mutex> hold(posts_lock);
            now.swap(posts);
        }
        for (const auto& [code, argument] : now)
            on_post(code, argument);
        return int(now.size());
    }

    // The icon pane is these vectors. The first visible_icons icons count as visible, `done` marks
    // icons whose thumbnail was set and `with_picture` whether a bitmap came with it. Both must be
    // sized to icon_entities before the window asks.
    int count_icons() override { return int(icon_entities.size()); }
    int is_icon_visible(int i) override { return i < visible_icons; }
    int is_icon_thumbnail_set(int i) override { return done[std::size_t(i)]; }
    std::shared_ptr<record> get_icon_entity(int i) override { return icon_entities[std::size_t(i)]; }
    void set_icon_thumbnail(int i, const platform::bitmap* thumbnail, int) override
    {
        done[std::size_t(i)] = 1;
        with_picture[std::size_t(i)] = thumbnail != nullptr;
    }

    std::vector<std::shared_ptr<record>> icon_entities;
    std::vector<int> done, with_picture;
    int visible_icons = 0;
    std::shared_ptr<source_node> src;
    int order = 0; // 0 day first, 1 year first, 2 month first
    core::date_time fixed_today;
    std::vector<std::wstring> messages;
    int answer = 1;
    std::mutex posts_lock;
    std::deque<std::pair<std::uintptr_t, std::intptr_t>> posts;
    // Both sort keys start at column key 0, ascending.
    int study_sort_key = 0, series_sort_key = 0, sort_direction = 1;
};

core::date_time date_of(int y, int m, int d)
{
    core::date_time t;
    t.set_date(y, m, d);
    return t;
}

// Builds the registry and the view type, a request_host with the source node and a fake page, and
// today fixed on a Wednesday. It then runs on_init and clears the filters, so every test starts
// from cleared filters.
struct fixture
{
    std::shared_ptr<view_application> app = std::make_shared<view_application>();
    std::shared_ptr<ostudies_series_icons_view_type> type;
    std::shared_ptr<request_host> w;
    std::shared_ptr<source_node> src;

    fixture()
    {
        app->registry = create_database_view_type_manager(app, L"");
        type = std::make_shared<ostudies_series_icons_view_type>(app, type_id, L"Studies/Series/Icons",
                                                                 [] { return 1.0; });
        app->registry->set(type, 1);
        w = std::make_shared<request_host>(type);
        src = std::make_shared<source_node>(app);
        w->src = src;
        w->page = std::make_shared<fake_page>();
        w->fixed_today = date_of(2024, 3, 13); // a Wednesday
        w->on_init();
        w->clear_filters();
    }
    // The scripted connection's threads are joined before on_destroy, so none still runs a script
    // or posts while the window is torn down.
    ~fixture()
    {
        if (auto c = std::dynamic_pointer_cast<threaded_connection>(src->conn))
            c->join();
        w->on_destroy();
    }
    // The new connection replaces any earlier one on the node. The returned reference stays valid
    // while src->conn holds it, that is for the test's life unless connect is called again.
    threaded_connection& connect(threaded_connection::script_type script)
    {
        auto c = std::make_shared<threaded_connection>(app, std::move(script));
        src->conn = c;
        return *c;
    }
    // Waits until the connection's threads are done, then delivers the posts.
    void settle()
    {
        // Joining and delivering alternate until a pass delivers nothing, since handling a post
        // can send new requests whose replies post again.
        const auto c = std::dynamic_pointer_cast<threaded_connection>(src->conn);
        do {
            if (c)
                c->join();
        } while (w->deliver() > 0);
    }
};

// One study child whose UID is "1.2." plus the id. Both headers take `seq` as their value, which
// the sequence column sorts on.
std::shared_ptr<db::patient_base> patient_row(const std::wstring& id, std::int64_t seq = 1)
{
    auto p = db::patient_base::create();
    p->header().id = id;
    p->header().value = seq;
    auto s = db::study_base::create();
    s->header().id = L"1.2." + id;
    s->header().value = seq;
    s->set_parent(p);
    return p;
}

// Null when the first child is not a study; a patient with no children must not reach here.
std::shared_ptr<db::study_base> study_of(const std::shared_ptr<db::patient_base>& p)
{
    return std::dynamic_pointer_cast<db::study_base>(p->children().front());
}

// ---- sorting ----

std::vector<std::wstring> ids_in(const std::vector<std::shared_ptr<db::patient_base>>& rows,
                                 const std::vector<int>& order)
{
    // Turns an order of row indices into the rows' patient ids, so an order can be compared with a
    // list of ids.
    std::vector<std::wstring> out;
    for (int i : order)
        out.push_back(rows[std::size_t(i)]->header().id);
    return out;
}

// Digit runs compare as numbers, so P2 precedes P10. Case is folded, and equal keys keep their
// input order, so abc stays before ABC.
TEST(view_sorting, study_columns_follow_their_comparators)
{
    struct row_case
    {
        const char* what;
        int column;
        int ascending;
        std::vector<std::wstring> ids;
        std::vector<std::wstring> expected;
    };
    const std::vector<row_case> cases = {
        {"natural ids ascending", STUDY_COL_PID, 1, {L"P2", L"P10", L"P1"}, {L"P1", L"P2", L"P10"}},
        {"natural ids descending", STUDY_COL_PID, 0, {L"P2", L"P10", L"P1"}, {L"P10", L"P2", L"P1"}},
        {"natural folds case", STUDY_COL_PID, 1, {L"abc", L"ABC"}, {L"abc", L"ABC"}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<db::patient_base>> rows;
        for (const auto& id : c.ids)
            rows.push_back(patient_row(id));
        EXPECT_EQ(ids_in(rows, study_row_order(rows, c.column, c.ascending, nullptr, {})), c.expected) << c.what;
    }
}

TEST(view_sorting, values_dates_and_texts)
{
    std::vector<std::shared_ptr<db::patient_base>> rows = {patient_row(L"a", 5), patient_row(L"b", 7),
                                                           patient_row(L"c", 6)};
    // 64-bit sequences: ascending puts the larger first.
    EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_SEQ, 1, nullptr, {})),
              (std::vector<std::wstring>{L"b", L"c", L"a"}));
    // 32-bit counts: ascending puts the smaller first.
    study_of(rows[0])->series_count = 3;
    study_of(rows[1])->series_count = 1;
    study_of(rows[2])->series_count = 2;
    EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_SRCNT, 1, nullptr, {})),
              (std::vector<std::wstring>{L"b", L"c", L"a"}));
    // Dates: unset last ascending, first descending.
    study_of(rows[0])->study_date = date_of(2020, 1, 1);
    study_of(rows[2])->study_date = date_of(2019, 1, 1);
    // Row b has no date. Ascending gives c (2019), a (2020), then the unset b; descending puts the
    // unset b first.
    EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_DATE, 1, nullptr, {})),
              (std::vector<std::wstring>{L"c", L"a", L"b"}));
    EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_DATE, 0, nullptr, {})),
              (std::vector<std::wstring>{L"b", L"a", L"c"}));
    // Ordinal texts: ABC before abc ascending.
    study_of(rows[0])->header().id = L"abc";
    study_of(rows[1])->header().id = L"ABC";
    study_of(rows[2])->header().id = L"b";
    // The UIDs are abc on row a, ABC on row b and b on row c. Ordinal order puts uppercase first,
    // ABC, abc, b, which gives the ids b, a, c.
    EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_UID, 1, nullptr, {})),
              (std::vector<std::wstring>{L"b", L"a", L"c"}));
    // Accession numbers: empty first both ways; 12A before 12 both ways.
    study_of(rows[0])->accession_number = L"12";
    study_of(rows[1])->accession_number = L"12A";
    study_of(rows[2])->accession_number = L"";
    for (int ascending : {0, 1})
        EXPECT_EQ(ids_in(rows, study_row_order(rows, STUDY_COL_ACCNUM, ascending, nullptr, {})),
                  (std::vector<std::wstring>{L"c", L"b", L"a"}));
    // A column without comparator keeps the order.
    EXPECT_EQ(study_row_order(rows, 99, 1, nullptr, {}), (std::vector<int>{0, 1, 2}));
}

// Texts drawn (with a fixed seed) from digits, letters of both cases,
// punctuation, Japanese and code units outside Unicode's range, up to 14
// long: many alike over their first characters, so that every step of an
// order built from text keys is met.
std::vector<std::wstring> drawn_texts(std::size_t count)
{
    const wchar_t alphabet[] = {L'0', L'1', L'9', L'a', L'A', L'z', L'.', L'山', wchar_t(-3), wchar_t(0x110000),
                                wchar_t(0x10FFFF)};
    // A fixed seed draws the same texts on every run, so a failure repeats.
    std::mt19937 draw(20261216);
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < count; ++i) {
        // One draw in four picks any of the eleven characters; otherwise one of the first four
        // ('0', '1', '9', 'a') is taken, which makes shared prefixes common.
        std::wstring text(draw() % 15, L' ');
        for (wchar_t& c : text)
            c = alphabet[draw() % 4 == 0 ? draw() % std::size(alphabet) : draw() % 4];
        texts.push_back(text);
    }
    return texts;
}

// The natural-order columns give the order a stable sort by the text
// comparison itself gives, both ways, over texts with accents, Japanese,
// digit runs, leading zeros, case, empty values and equal keys.
TEST(view_sorting, natural_columns_keep_the_order_of_the_text_comparison)
{
    std::vector<std::wstring> texts = {
        L"P10", L"P2", L"", L"p2", L"P02", L"P1", L"Müller^Zoë", L"müller^zoë", L"山田10", L"山田9", L"佐藤",
        L"", L"12A", L"12", L"12a", L"00012", L"99999999999999999999", L"100000000000000000000", L"P10",
        L"1.2.10", L"1.2.9", L"Éloïse", L"eloise", L"_x", L"Zed", L"P2", L"a1b2", L"a01b2",
        // Alike over more than the first characters, runs ending or going on.
        L"P123456789", L"P123456788", L"P1234567890", L"P12345678a", L"ACC2024000123", L"ACC2024000122",
        L"acc2024000123x", L"x", L"x5", L"xy", L"x5y", L"x05y", L"-1", L"~1", L"0", L"000", L"0a",
        // Code units outside Unicode's range, below and above it.
        std::wstring(L"a") + wchar_t(-7), std::wstring(L"a") + wchar_t(-7) + L"z", std::wstring(L"a") + wchar_t(-9),
        std::wstring(L"a") + wchar_t(0x110000), std::wstring(L"a") + wchar_t(0x7FFFFFFF) + L"1",
        std::wstring(L"a") + wchar_t(0x10FFFF),
    };
    for (const std::wstring& text : drawn_texts(600))
        texts.push_back(text);
    // Descending is asked of compare_natural through its flag instead of reversing the result, so
    // equal keys keep their input order both ways.
    const auto expected = [&](bool descending_tokens) {
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return compare_natural(texts[std::size_t(a)], texts[std::size_t(b)], descending_tokens) < 0;
        });
        return order;
    };
    std::vector<std::shared_ptr<db::patient_base>> patients;
    std::vector<std::shared_ptr<db::series_base>> series;
    // Each text becomes a patient id, an accession number and a series number, so one expected
    // order checks three columns.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        patients.push_back(patient_row(texts[i]));
        study_of(patients.back())->accession_number = texts[i];
        series.push_back(db::series_base::create());
        series.back()->series_number = texts[i];
    }
    for (int ascending : {1, 0}) {
        // ascending 0 passes true for descending tokens.
        const std::vector<int> want = expected(ascending == 0);
        EXPECT_EQ(study_row_order(patients, STUDY_COL_PID, ascending, nullptr, {}), want) << "ids " << ascending;
        EXPECT_EQ(study_row_order(patients, STUDY_COL_ACCNUM, ascending, nullptr, {}), want)
            << "accession numbers " << ascending;
        EXPECT_EQ(series_row_order(series, SERIES_COL_NUM, ascending), want) << "series numbers " << ascending;
    }
}

// The ordinal text columns (and Name, by its shown text) give the order a
// stable sort by the texts' own comparison gives, both ways, over texts
// alike over many characters, prefixes of one another, empty ones, equal
// ones, a NUL inside, and code units outside Unicode's range.
TEST(view_sorting, text_columns_keep_the_order_of_the_text_comparison)
{
    std::vector<std::wstring> texts = {
        L"1.2.840.10008.5.1.4.1.1.2", L"1.2.840.10008.5.1.4.1.1.20", L"1.2.840.10008.5.1.4.1.1.1", L"1.2.840",
        L"", L"b", L"abc", L"ABC", L"abcdefghi", L"abcdefgh", L"abcdefghij", L"abcdefghi", L"Müller^Zoë",
        L"Müller^Zoe", L"山田^太郎", L"佐藤", L"Éloïse", L"", std::wstring(L"ab\0c", 4), L"ab",
        std::wstring(L"ab") + wchar_t(-1), std::wstring(L"ab") + wchar_t(-1) + L"z", std::wstring(L"ab") + wchar_t(-2),
        std::wstring(L"ab") + wchar_t(0x110000), std::wstring(L"ab") + wchar_t(0x110000) + L"a",
        std::wstring(L"ab") + wchar_t(0x7FFFFFFF), std::wstring(L"ab") + wchar_t(0x10FFFF), L"abcdefghi\U0010FFFF",
    };
    for (const std::wstring& text : drawn_texts(600))
        texts.push_back(text);
    std::vector<std::shared_ptr<db::patient_base>> patients;
    std::vector<std::shared_ptr<db::series_base>> series;
    std::vector<std::wstring> names;
    // Each text is also the study UID, the alphabetic name group and the series description.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        patients.push_back(patient_row(texts[i]));
        study_of(patients.back())->header().id = texts[i];
        patients.back()->name_alphabetic = texts[i];
        // Groups of carets alone: four or fewer show nothing, a fifth is
        // shown (the last component keeps the rest).
        static const wchar_t* const others[] = {L"", L"^^", L"^^^^", L"^^^^^", L"^a^", L"^^^^^b^c"};
        // Every third row takes the text at the mirrored index as its ideographic group; the
        // others take a caret pattern, so the shown name differs from the alphabetic text.
        patients.back()->name_ideographic = i % 3 == 0 ? texts[texts.size() - 1 - i] : others[i % 6];
        // The phonetic group steps through the same patterns, changing every six rows.
        patients.back()->name_phonetic = others[(i / 6) % 6];
        // The Name column is expected to sort by this display text, so the same formatter computes
        // the expected keys.
        names.push_back(format_person_name_groups_for_display(patients.back()->name_alphabetic,
                                                              patients.back()->name_ideographic,
                                                              patients.back()->name_phonetic));
        series.push_back(db::series_base::create());
        series.back()->description = texts[i];
    }
    // std::wstring's operator< compares code units. Descending swaps the operands instead of
    // reversing the sort, so equal texts keep their input order both ways.
    const auto expected = [](const std::vector<std::wstring>& keys, bool ascending) {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ascending ? keys[std::size_t(a)] < keys[std::size_t(b)] : keys[std::size_t(b)] < keys[std::size_t(a)];
        });
        return order;
    };
    for (int ascending : {1, 0}) {
        EXPECT_EQ(study_row_order(patients, STUDY_COL_UID, ascending, nullptr, {}), expected(texts, ascending))
            << "study UIDs " << ascending;
        EXPECT_EQ(series_row_order(series, SERIES_COL_DESC, ascending), expected(texts, ascending))
            << "series descriptions " << ascending;
        EXPECT_EQ(study_row_order(patients, STUDY_COL_NAME, ascending, nullptr, {}), expected(names, ascending))
            << "names " << ascending;
    }
}

// The study of each row, as the rows' first children give it, for rows of
// every shape; more rows than one fetch distance, so that every row is also
// fetched ahead of its reading.
TEST(view_sorting, studies_of_rows_are_the_first_child_studies)
{
    struct shape
    {
        const char* what;
        bool has_patient;
        int children; // 0 none, 1 a study, 2 a series, 3 a study then a series
    };
    constexpr shape shapes[] = {
        {"a patient with its study", true, 1},      {"no record", false, 0},
        {"a patient without children", true, 0},   {"a series first", true, 2},
        {"a study, then a series", true, 3},
    };
    std::vector<std::shared_ptr<db::patient_base>> rows;
    std::vector<const db::study_base*> expected;
    std::vector<const char*> what;
    // Four fetch distances of rows, cycling through the five shapes.
    for (std::size_t i = 0; i < 4 * fetch_distance; ++i) {
        const shape& s = shapes[i % std::size(shapes)];
        what.push_back(s.what);
        if (!s.has_patient) {
            rows.push_back(nullptr);
            expected.push_back(nullptr);
            continue;
        }
        auto p = db::patient_base::create();
        const db::study_base* study = nullptr;
        // Only shapes 1 and 3 get a study. In shape 3 the study is added before the series, so it
        // is the first child.
        if (s.children == 1 || s.children == 3) {
            auto st = db::study_base::create();
            st->set_parent(p);
            study = st.get();
        }
        // Shape 2 has a series as its only child, so its row's expected study is null even though
        // the row has children.
        if (s.children >= 2) {
            auto se = db::series_base::create();
            se->set_parent(p);
        }
        rows.push_back(p);
        expected.push_back(study);
    }
    // The result must have one entry per row, in row order, null rows included.
    const std::vector<const db::study_base*> studies = studies_of_rows(rows);
    ASSERT_EQ(studies.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(studies[i], expected[i]) << "row " << i << ": " << what[i];
}

// Rows follow an order that names each of them once; any other order
// leaves them as they are (no row lost or doubled).
// Numbers come in the order a comparison sort by number, then index, gives:
// both directions, negative and extreme numbers, ties, numbers differing
// only in high or low bits, and lists of every small length.
TEST(view_sorting, numbers_order_as_a_sort_by_number_then_index)
{
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    std::vector<std::vector<std::int64_t>> lists = {
        {}, {5}, {2, 1}, {1, 1, 1}, {0, -1, 1, bottom, top, -1, 0, top},
        {std::int64_t(1) << 40, 1, (std::int64_t(1) << 40) + 1, 1, std::int64_t(1) << 62},
    };
    std::vector<std::int64_t> many(5000);
    std::uint64_t state = 12345;
    // A 64-bit linear congruential step. One number in seven is the int64 maximum; the rest fall
    // in a window 400000 wide, so equal values occur.
    for (std::int64_t& n : many) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Dates to the second, some unset, some equal.
        n = state % 7 == 0 ? top : std::int64_t(63000000000 + (state >> 20) % 400000);
    }
    lists.push_back(many);
    for (const auto& numbers : lists)
        for (bool smaller_first : {true, false}) {
            std::vector<int> expected(numbers.size());
            std::iota(expected.begin(), expected.end(), 0);
            // Breaking ties by index makes the expected order unique, so order_of_numbers must
            // match it exactly, however it sorts.
            std::sort(expected.begin(), expected.end(), [&](int a, int b) {
                const std::int64_t x = numbers[std::size_t(a)], y = numbers[std::size_t(b)];
                if (x != y)
                    return smaller_first ? x < y : x > y;
                return a < b;
            });
            EXPECT_EQ(order_of_numbers(numbers, smaller_first), expected) << numbers.size() << smaller_first;
        }
}

TEST(view_sorting, rows_follow_only_an_order_naming_each_row_once)
{
    struct order_case
    {
        const char* what;
        std::vector<int> order;
        std::vector<std::wstring> expected;
    };
    const std::vector<std::wstring> as_shown = {L"P1", L"P2", L"P3"};
    // {2, 0, 1} means shown row 0 is old row 2, which gives P3, P1, P2.
    const order_case cases[] = {
        {"a permutation", {2, 0, 1}, {L"P3", L"P1", L"P2"}},
        {"the identity", {0, 1, 2}, as_shown},
        {"a row twice", {0, 0, 2}, as_shown},
        {"a row missing", {2, 0}, as_shown},
        {"an index past the end", {0, 1, 3}, as_shown},
        {"a negative index", {-1, 1, 2}, as_shown},
    };
    // A fresh fixture for each case, so one case's reorder cannot leak into the next.
    for (const auto& c : cases) {
        fixture f;
        f.w->show_patients({patient_row(L"P1"), patient_row(L"P2"), patient_row(L"P3")});
        f.w->reorder_study_rows(c.order);
        std::vector<std::wstring> ids;
        for (int row = 0; row < f.w->get_study_row_count(); ++row)
            ids.push_back(f.w->get_study_row(row)->header().id);
        EXPECT_EQ(ids, c.expected) << c.what;
    }
}

// Without a window to tick, the emptied rows' records go at once.
TEST(view_requests, a_window_without_a_timer_releases_the_emptied_rows_at_once)
{
    fixture f;
    std::vector<std::weak_ptr<db::patient_base>> records;
    {
        // The rows vector dies at the end of this block, leaving the window's references as the
        // only ones. The weak pointers then show whether clear_level let go of the records.
        std::vector<std::shared_ptr<db::patient_base>> rows = {patient_row(L"P1"), patient_row(L"P2")};
        records.assign(rows.begin(), rows.end());
        f.w->show_patients(rows);
    }
    f.w->clear_level(1);
    EXPECT_EQ(f.w->get_study_row_count(), 0);
    EXPECT_EQ(f.w->get_rows_to_release(), 0u);
    for (const auto& r : records)
        EXPECT_TRUE(r.expired());
}

// After the ascending sort by patient id, P10 moves from row 1 to row 2, and the reported selected
// row index follows it to 2.
TEST(view_sorting, window_keeps_selection_and_writes_series_order)
{
    fixture f;
    std::vector<std::shared_ptr<db::patient_base>> rows = {patient_row(L"P2"), patient_row(L"P10"),
                                                           patient_row(L"P1")};
    f.w->show_patients(rows);
    // The selection is given through `studies`, here P10's study.
    f.w->studies = {study_of(rows[1])};
    f.w->sort_study_rows(f.w->get_study_column_key(STUDY_COL_PID), 1);
    EXPECT_EQ(f.w->get_study_row(2), rows[1]);
    std::vector<int> selected;
    f.w->get_selected_study_rows(selected);
    EXPECT_EQ(selected, (std::vector<int>{2}));
    // Series sorted by number: the study's child list takes the new order.
    const auto study = study_of(rows[1]);
    // Added as 10, 2, 1, so a sort that changed nothing would fail the check below.
    for (const wchar_t* number : {L"10", L"2", L"1"}) {
        auto s = db::series_base::create();
        s->series_number = number;
        s->set_parent(study);
    }
    f.w->sort_series_rows(f.w->get_series_column_key(SERIES_COL_NUM), 1);
    std::vector<std::wstring> numbers;
    for (const auto& c : study->children())
        numbers.push_back(std::dynamic_pointer_cast<db::series_base>(c)->series_number);
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"1", L"2", L"10"}));
    EXPECT_EQ(f.w->get_series_row_count(), 3);
}

// ---- aggregates ----

std::shared_ptr<db::series_base> add_series(const std::shared_ptr<db::study_base>& study, const wchar_t* modality,
                                            std::int64_t online, int images)
{
    // A series with the given modality, online state and image count, attached under `study`.
    auto s = db::series_base::create();
    s->modality = modality;
    s->online_state = online;
    s->image_count = images;
    s->set_parent(study);
    return s;
}

// Only the three series in state 0 count. Modalities are distinct and in first-seen order, "CT,
// MR"; there are 3 series and 12 + 3 + 1 = 16 images.
TEST(view_aggregates, counts_and_texts_from_series)
{
    auto p = patient_row(L"P");
    auto study = study_of(p);
    add_series(study, L"CT", 0, 12);
    add_series(study, L"MR", 0, 3);
    add_series(study, L"CT", 0, 1);
    add_series(study, L"US", 1, 5);  // deleted: nothing
    add_series(study, L"XA", -1, 5); // in conflict in an online study: nothing
    EXPECT_TRUE(update_study_aggregates(study));
    EXPECT_EQ(study->modalities, L"CT, MR");
    EXPECT_EQ(study->series_count, 3);
    EXPECT_EQ(study->image_count, 16);
    // A second update with nothing changed returns false.
    EXPECT_FALSE(update_study_aggregates(study));
    // With the study itself at -1, the XA series in conflict counts too, making four series; the
    // deleted US series still does not.
    study->online_state = -1;
    EXPECT_TRUE(update_study_aggregates(study));
    EXPECT_EQ(study->series_count, 4);
    // Loaded and empty: zeros.
    study->remove_children();
    study->set_children_loaded(1);
    EXPECT_TRUE(update_study_aggregates(study));
    EXPECT_EQ(study->series_count, 0);
    EXPECT_EQ(study->modalities, L"");
}

// The series claims 5 images but has 3 children. Its count becomes 3 and the difference, -2, goes
// up: the study from 4 to 2, the patient from 7 to 5.
TEST(view_aggregates, series_image_count_passes_the_difference_up)
{
    auto p = patient_row(L"P");
    auto study = study_of(p);
    auto s = add_series(study, L"CT", 0, 5);
    study->image_count = 4;
    p->image_count = 7;
    for (int i = 0; i < 3; ++i)
        db::image_base::create()->set_parent(s);
    EXPECT_TRUE(update_series_image_count(s));
    EXPECT_EQ(s->image_count, 3);
    EXPECT_EQ(study->image_count, 2);
    EXPECT_EQ(p->image_count, 5);
    s->remove_children();
    s->set_children_loaded(1);
    // Now the series has no images, a difference of -3, and the study holds only 1, so its count
    // would go below zero.
    study->image_count = 1;
    EXPECT_TRUE(update_series_image_count(s));
    EXPECT_EQ(study->image_count, 0); // clamped
}

TEST(view_aggregates, contains_patterns)
{
    // A term already starred at both ends is kept, and a lone star stays as it is. Otherwise the
    // missing stars are added, so "Smith*" gains only the leading one.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"Smith", L"*Smith*"}, {L"*Smith*", L"*Smith*"}, {L"Smith*", L"*Smith*"}, {L"*", L"*"},
        {L"山田", L"*山田*"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(contains_pattern(in), out);
}

// ---- filters ----

TEST(view_filters, birth_dates_under_three_date_orders)
{
    // Eight digits read in the host's date order; a letter-prefixed dotted form also reads and
    // reports era 1. The dashed form sets era 1 but fails; seven digits, day 30 of February and
    // empty text fail with era 0.
    fixture f;
    struct birth_case
    {
        int order;
        std::wstring text;
        int ok, era, y, m, d;
    };
    const std::vector<birth_case> cases = {
        {0, L"02011975", 1, 0, 1975, 1, 2}, {1, L"19750102", 1, 0, 1975, 1, 2}, {2, L"01021975", 1, 0, 1975, 1, 2},
        {0, L"S50.01.02", 1, 1, 1975, 1, 2}, {0, L"h1-1-8", 0, 1, 0, 0, 0},    {0, L"0201197", 0, 0, 0, 0, 0},
        {1, L"19750230", 0, 0, 0, 0, 0},    {0, L"", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        f.w->order = c.order;
        core::date_time d;
        // era starts at -1 so each case proves read_birth_date writes it, even when reading fails.
        int era = -1;
        EXPECT_EQ(f.w->read_birth_date(c.text, d, era), c.ok) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(era, c.era);
        if (c.ok) {
            EXPECT_EQ(d.year(), c.y);
            EXPECT_EQ(d.month(), c.m);
            EXPECT_EQ(d.day(), c.d);
        }
    }
}

TEST(view_filters, checks_of_values)
{
    fixture f;
    std::wstring age = L"045Y";
    int no = -1;
    // A valid age comes back as its bare number, 045Y as 45. The bare number 45, a letter among
    // the digits and empty text are refused.
    EXPECT_EQ(f.w->check_text_filter(STUDY_COL_AGE, age, no), 1);
    EXPECT_EQ(age, L"45");
    for (std::wstring bad : {L"45", L"0A5Y", L""}) {
        EXPECT_EQ(f.w->check_text_filter(STUDY_COL_AGE, bad, no), 0);
    }
    std::wstring display;
    // The state filter accepts 0 and -1, each with its display text, and refuses 2.
    EXPECT_EQ(f.w->check_number_filter(STUDY_COL_DISPO, 0, display, no), 1);
    EXPECT_EQ(display, L"Online");
    EXPECT_EQ(f.w->check_number_filter(STUDY_COL_DISPO, 2, display, no), 0);
    EXPECT_EQ(f.w->check_number_filter(STUDY_COL_DISPO, -1, display, no), 1);
    EXPECT_EQ(display, L"In conflict");
    // Dates are displayed in the host's order 0. A range joins both ends with " -> ", a one-day
    // range shows a single date, and mode 0 with empty ends is refused.
    EXPECT_EQ(f.w->check_date_filter(STUDY_COL_DATE, 9, L"20240101", L"20240131", display, no), 1);
    EXPECT_EQ(display, L"01/01/2024 -> 31/01/2024");
    EXPECT_EQ(f.w->check_date_filter(STUDY_COL_DATE, 9, L"20240101", L"20240101", display, no), 1);
    EXPECT_EQ(display, L"01/01/2024");
    EXPECT_EQ(f.w->check_date_filter(STUDY_COL_DATE, 0, L"", L"", display, no), 0);
    // The birth date accepts only a single day, not a range.
    EXPECT_EQ(f.w->check_date_filter(STUDY_COL_BDATE, 9, L"19750102", L"19750102", display, no), 1);
    EXPECT_EQ(f.w->check_date_filter(STUDY_COL_BDATE, 9, L"19750102", L"19750103", display, no), 0);
    // Mode 2 leaves a hidden column alone; mode 0 stores while hidden.
    f.w->show_column(0, STUDY_COL_PID, 0, 0);
    f.w->set_text_filter(STUDY_COL_PID, L"pid", L"P1", 2);
    int error = 0;
    EXPECT_EQ(f.w->get_filters().get_string(L"pid", error), L"");
    f.w->set_text_filter(STUDY_COL_PID, L"pid", L"P1", 0);
    EXPECT_EQ(f.w->get_filters().get_string(L"pid", error), L"P1");
    EXPECT_EQ(f.w->is_column_visible(0, STUDY_COL_PID), 0);
}

// The error flag is ignored; tests compare only the text.
std::wstring text_of(const property_map_base<wchar_t>& p, const wchar_t* key)
{
    int error = 0;
    return p.get_string(key, error);
}

// Preset 3 spans the Sunday-to-Saturday week that holds today, even when today is that Sunday;
// preset 4 is the week before. Preset 6 is the previous month, into the previous year in January
// and to the 29th in a leap February. Preset 8 is the whole year and preset 2 the day before.
TEST(view_filters, date_presets)
{
    struct preset_case
    {
        core::date_time today;
        int preset;
        const wchar_t* from;
        const wchar_t* to;
    };
    const std::vector<preset_case> cases = {
        {date_of(2024, 3, 13), 3, L"20240310", L"20240316"}, // Wednesday
        {date_of(2024, 3, 10), 3, L"20240310", L"20240316"}, // Sunday
        {date_of(2024, 3, 13), 4, L"20240303", L"20240309"},
        {date_of(2024, 3, 13), 7, L"20240101", L"20240331"}, // March
        {date_of(2024, 3, 13), 6, L"20240201", L"20240229"},
        {date_of(2024, 1, 13), 6, L"20231201", L"20231231"},
        {date_of(2024, 3, 13), 8, L"20240101", L"20241231"},
        {date_of(2024, 3, 13), 2, L"20240312", L"20240312"},
        {date_of(2024, 3, 13), 13, L"20240212", L"20240313"},
    };
    for (const auto& c : cases) {
        fixture f;
        f.w->fixed_today = c.today;
        // The preset is written straight into the window's filter map through the reference
        // get_filters gives.
        auto& filters = const_cast<property_map_base<wchar_t>&>(f.w->get_filters());
        filters.set_int(L"date", c.preset);
        // compute_date_range returns the preset it found and writes both ends as eight-digit
        // texts.
        EXPECT_EQ(f.w->compute_date_range(L"date", L"date from", L"date to"), c.preset);
        EXPECT_EQ(text_of(filters, L"date from"), c.from) << c.preset;
        EXPECT_EQ(text_of(filters, L"date to"), c.to) << c.preset;
    }
}

TEST(view_filters, request_fields_and_limit)
{
    fixture f;
    auto& filters = const_cast<property_map_base<wchar_t>&>(f.w->get_filters());
    auto params = property_map_base<wchar_t>::create(L"", true, -1, 0);
    // Only online and report status: sent, not restricting.
    EXPECT_EQ(f.w->copy_filters_to_request(*params), 0);
    EXPECT_TRUE(params->get_property(L"online"));
    EXPECT_TRUE(params->get_property(L"report status"));
    EXPECT_FALSE(params->get_property(L"sex"));
    EXPECT_FALSE(params->get_property(L"date from"));
    const std::wstring long_name(3000, L'é');
    // A 3000-character accented name is sent whole, wrapped in stars, so no length cut applies.
    filters.set_string(L"name", long_name);
    filters.set_string(L"pid", L"*P1*");
    filters.set_int(L"sex", 2);
    params = property_map_base<wchar_t>::create(L"", true, -1, 0);
    // Any restricting field makes the return 1; an unset description is not sent.
    EXPECT_EQ(f.w->copy_filters_to_request(*params), 1);
    EXPECT_EQ(text_of(*params, L"name"), L"*" + long_name + L"*");
    EXPECT_EQ(text_of(*params, L"pid"), L"*P1*");
    EXPECT_TRUE(params->get_property(L"sex"));
    EXPECT_FALSE(params->get_property(L"desc"));
    // The limit.
    EXPECT_EQ(f.w->get_study_limit(), 500);
    auto general = property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0);
    general->set_int(L"LIMIT", -5);
    f.app->defaults->find_property_set(L"PS_DB_VIEWTYPES")->add_group(general);
    EXPECT_EQ(f.w->get_study_limit(), 0);
}

TEST(view_filters, edits_write_then_search)
{
    fixture f;
    int calls = 0;
    auto& c = f.connect([&](const connection_request_base&, int) {
        ++calls;
        return reply_list{};
    });
    std::wstring age = L"45";
    // Typing 45 stores 045Y in the filter and sends one search whose age parameter is the contains
    // pattern *045Y*.
    EXPECT_EQ(f.w->on_text_filter(f.w->get_study_column_key(STUDY_COL_AGE), age), 1);
    EXPECT_EQ(text_of(f.w->get_filters(), L"age"), L"045Y");
    c.join();
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_EQ(text_of(c.requests[0]->parameters(), L"age"), L"*045Y*");
    // The same value again sends nothing.
    EXPECT_EQ(f.w->on_text_filter(f.w->get_study_column_key(STUDY_COL_AGE), age), 1);
    c.join();
    EXPECT_EQ(c.requests.size(), 1u);
    // A birth date that is no date is refused.
    std::wstring bad = L"abc";
    EXPECT_EQ(f.w->on_text_filter(f.w->get_study_column_key(STUDY_COL_BDATE), bad), 0);
    // Two modality codes separated by a space.
    static_cast<fake_page&>(*f.w->page).modalities = {L"CT MR"};
    std::wstring shown;
    EXPECT_EQ(f.w->on_choice_filter(f.w->get_study_column_key(STUDY_COL_MODALITIES), 1, shown), 1);
    // The space-separated codes are stored joined by "|".
    EXPECT_EQ(text_of(f.w->get_filters(), L"modalities"), L"CT|MR");
}

// ---- requests ----

std::shared_ptr<connection_response_base> reply(int status, int code = 0)
{
    // Every reply names SRC1 as its source, the name the status line quotes.
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    r->error_code = code;
    r->parameters().set_string(L"source", L"SRC1");
    return r;
}

std::shared_ptr<connection_response_base> study_reply(const std::wstring& id, int status = 5)
{
    // The default status 5 carries a patient and its study as custom values, the shape of a study
    // item. The scripts close their lists with reply(0).
    auto r = reply(status);
    auto p = patient_row(id);
    r->parameters().set_custom_value(L"patient", p);
    r->parameters().set_custom_value(L"study", study_of(p));
    return r;
}

// Two study items and a closing reply give two rows. Counts below two are singular, so the status
// reads "0 image, 0 report".
TEST(view_requests, a_search_fills_the_rows_and_the_status_line)
{
    fixture f;
    f.connect([&](const connection_request_base&, int) {
        return reply_list{study_reply(L"P1"), study_reply(L"P2"), reply(0)};
    });
    f.w->search_studies(1);
    f.settle();
    EXPECT_EQ(f.w->get_study_row_count(), 2);
    EXPECT_EQ(f.w->status, L"2 studies, 0 series, 0 image, 0 report");
    EXPECT_TRUE(f.w->get_requests().empty()); // done records are dropped
}

// With capability_9 at 0, an unfiltered search first asks through show_message. Answer 2 makes the
// window send nothing, while the status line still reads as searching.
TEST(view_requests, unfiltered_search_asks_unless_capability_9)
{
    fixture f;
    f.src->capability_9 = 0;
    auto& c = f.connect([&](const connection_request_base&, int) { return reply_list{reply(0)}; });
    f.w->answer = 2;
    f.w->search_studies(1);
    EXPECT_EQ(f.w->messages.size(), 1u);
    c.join();
    EXPECT_TRUE(c.requests.empty());
    EXPECT_EQ(f.w->status, L"Searching studies...");
}

// The second item holds a series where a study is expected. Decoding stops there: the first row
// stays, and the status line appends the source and error 101 with the alert flag set.
TEST(view_requests, a_wrong_item_keeps_the_rows_decoded_before_it)
{
    fixture f;
    f.connect([&](const connection_request_base&, int) {
        auto wrong = reply(0);
        wrong->parameters().set_custom_value(L"study", db::series_base::create());
        wrong->parameters().set_custom_value(L"patient", db::patient_base::create());
        return reply_list{study_reply(L"P1"), wrong};
    });
    f.w->search_studies(1);
    f.settle();
    EXPECT_EQ(f.w->get_study_row_count(), 1);
    EXPECT_EQ(f.w->status, L"1 study, 0 series, 0 image, 0 report / SRC1 -> Error 101: Failed to decode the study.");
    EXPECT_EQ(f.w->status_alert, 1);
}

// LIMIT 2 with exactly two studies still appends the warning, so reaching the limit warns, not
// only passing it.
TEST(view_requests, limit_reached_warns)
{
    fixture f;
    auto general = property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0);
    general->set_int(L"LIMIT", 2);
    f.app->defaults->find_property_set(L"PS_DB_VIEWTYPES")->add_group(general);
    f.connect([&](const connection_request_base&, int) {
        return reply_list{study_reply(L"P1"), study_reply(L"P2"), reply(0)};
    });
    f.w->search_studies(1);
    f.settle();
    EXPECT_EQ(f.w->status, L"2 studies, 0 series, 0 image, 0 report / SRC1 -> Only the first 2 studies are displayed");
}

TEST(view_requests, a_second_search_drops_the_first_ones_late_replies)
{
    fixture f;
    // The first search's script sends a -1 reply between its study and its closing reply.
    auto& c = f.connect([&](const connection_request_base&, int call) {
        if (call == 1)
            return reply_list{study_reply(L"OLD"), reply(-1), reply(0)};
        return reply_list{study_reply(L"NEW"), reply(0)};
    });
    f.w->search_studies(1);
    f.w->search_studies(1);
    c.cancel_request(0, 0); // lets the first one's last reply come
    f.settle();
    ASSERT_EQ(c.requests.size(), 2u);
    // Only NEW remains: replies to the replaced search are dropped even when they arrive late.
    ASSERT_EQ(f.w->get_study_row_count(), 1);
    EXPECT_EQ(f.w->get_study_row(0)->header().id, L"NEW");
}

TEST(view_requests, series_requests_cancel_each_other_not_the_search)
{
    fixture f;
    auto& c = f.connect([&](const connection_request_base&, int) { return reply_list{reply(-1), reply(0)}; });
    f.w->search_studies(1);
    // With both sequences at -1, the series request carries neither pseq nor study seq.
    auto p = patient_row(L"P1", -1);
    study_of(p)->header().value = -1;
    f.w->request_series(study_of(p));
    f.w->request_series(study_of(p));
    const auto requests = f.w->get_requests();
    ASSERT_EQ(requests.size(), 2u); // the search and the second series request
    EXPECT_EQ(requests[0]->request->command, L"get study");
    EXPECT_EQ(requests[1]->request->command, L"get series");
    // The connection saw three sends, the search and both series requests. The first series
    // request is gone only from the window's list.
    ASSERT_EQ(c.requests.size(), 3u);
    const auto& params = c.requests[1]->parameters();
    EXPECT_FALSE(params.get_property(L"pseq"));
    EXPECT_FALSE(params.get_property(L"study seq"));
    EXPECT_TRUE(params.get_property(L"online")); // the cleared filter: online only
    // Requests carry the session the node holds, S1 before any renewal.
    EXPECT_EQ(c.requests[1]->session_id, L"S1");
    // Everything is cancelled and the held reply released, so the fixture's join can finish.
    f.w->cancel_all_requests();
    c.cancel_request(0, 0);
    f.settle();
}

// A request the connection refuses at once (without ever calling back) ends
// with the refusal on the status line instead of counting as running: the
// queue goes on, and the next search fills the rows.
TEST(view_requests, a_refused_request_ends_and_the_queue_goes_on)
{
    fixture f;
    auto& c = f.connect([&](const connection_request_base&, int) {
        return reply_list{study_reply(L"P1"), reply(0)};
    });
    c.refuse = L"get study";
    // Seven refused searches in a row must all end, leaving no record in the window's request
    // list.
    for (int i = 0; i < 7; ++i)
        f.w->search_studies(1);
    f.settle();
    EXPECT_TRUE(c.requests.empty());
    EXPECT_TRUE(f.w->get_requests().empty()) << "a refused request stays counted as running";
    EXPECT_EQ(f.w->status_alert, 1) << f.w->status;
    c.refuse.clear();
    f.w->search_studies(1);
    f.settle();
    EXPECT_EQ(f.w->get_study_row_count(), 1);
    // A successful search clears the alert that the refusal set.
    EXPECT_EQ(f.w->status_alert, 0) << f.w->status;
}

// Error 502 on the first reply makes the node sign in once. The same search goes again with the
// renewed session S2, and its study fills a row.
TEST(view_requests, session_expiry_renews_and_sends_again)
{
    fixture f;
    auto& c = f.connect([&](const connection_request_base&, int call) {
        if (call == 1)
            return reply_list{reply(1, 502)};
        return reply_list{study_reply(L"P1"), reply(0)};
    });
    f.w->search_studies(1);
    f.settle();
    EXPECT_EQ(f.src->sign_ins, 1);
    ASSERT_EQ(c.requests.size(), 2u);
    EXPECT_EQ(c.requests[1]->session_id, L"S2");
    EXPECT_EQ(f.w->get_study_row_count(), 1);
}

TEST(view_requests, a_selected_study_gets_its_series)
{
    fixture f;
    auto p = patient_row(L"P1");
    f.connect([&](const connection_request_base& r, int) {
        if (r.command != L"get series")
            return reply_list{reply(0)};
        reply_list out;
        for (const wchar_t* n : {L"10", L"2"}) {
            auto s = db::series_base::create();
            s->series_number = n;
            s->modality = L"CT";
            s->image_count = 4;
            auto item = reply(5);
            item->parameters().set_custom_value(L"series", s);
            out.push_back(item);
        }
        out.push_back(reply(0));
        return out;
    });
    f.w->show_patients({p});
    f.w->studies = {study_of(p)};
    // The series sort key is set to the number column before the selection changes, so arriving
    // series are shown sorted.
    f.w->series_sort_key = f.w->get_series_column_key(SERIES_COL_NUM);
    f.w->on_study_selection_changed();
    f.settle();
    const auto study = study_of(p);
    EXPECT_EQ(study->children_loaded(), 1);
    ASSERT_EQ(f.w->get_series_row_count(), 2);
    EXPECT_EQ(f.w->get_series_row(0)->series_number, L"2");
    EXPECT_EQ(study->series_count, 2);
    EXPECT_EQ(study->image_count, 8);
    // Two studies selected: no series.
    f.w->studies = {study, study_of(patient_row(L"P2"))};
    // With two studies selected the series pane is emptied.
    f.w->on_study_selection_changed();
    EXPECT_EQ(f.w->get_series_row_count(), 0);
}

// 0 and 1 take the singular, 2 and 3 the plural; "series" reads the same either way.
TEST(view_requests, status_counts_singular_below_two)
{
    fixture f;
    EXPECT_EQ(f.w->format_counts(), L"0 study, 0 series, 0 image, 0 report");
    auto p = patient_row(L"P1");
    study_of(p)->series_count = 2;
    study_of(p)->image_count = 1;
    study_of(p)->report_count = 3;
    f.w->show_patients({p});
    EXPECT_EQ(f.w->format_counts(), L"1 study, 2 series, 1 image, 3 reports");
}

// ---- thumbnails ----

TEST(view_icons_requests, one_get_icon_at_a_time_and_stale_replies_dropped)
{
    fixture f;
    std::atomic<int> running{0}, most{0};
    // Replies to anything but get icon only close the request. An icon reply carries three bytes
    // that are not an image.
    auto& c = f.connect([&](const connection_request_base& r, int) {
        if (r.command != L"get icon")
            return reply_list{reply(0)};
        most = std::max(most.load(), ++running);
        auto answer = reply(0);
        auto bytes = std::make_shared<binary_property_value>();
        bytes->bytes() = {1, 2, 3}; // no image: the icon gets no thumbnail
        answer->parameters().set_binary_value(L"icon", bytes);
        --running;
        return reply_list{answer};
    });
    auto p = patient_row(L"P1");
    // Thirty series under one study stand for the icons, and the first twenty are visible.
    for (int i = 0; i < 30; ++i) {
        auto s = db::series_base::create();
        s->set_parent(study_of(p));
        f.w->icon_entities.push_back(s);
    }
    f.w->done.assign(30, 0);
    f.w->with_picture.assign(30, 0);
    f.w->visible_icons = 20;
    f.w->request_next_icon(1);
    int steps = 0;
    // Each pass joins the threads and delivers what came, which lets the window send its next icon
    // request. It stops when nothing is delivered, or after 50 passes.
    while (steps < 50) {
        c.join();
        // One outstanding at a time: every request but the last has its icon.
        EXPECT_LE(int(c.requests.size()), int(std::count(f.w->done.begin(), f.w->done.end(), 1)) + 1);
        if (f.w->deliver() == 0)
            break;
        ++steps;
    }
    // Exactly the twenty visible icons were asked for, and every one is marked done without a
    // picture.
    EXPECT_EQ(c.requests.size(), 20u);
    EXPECT_EQ(std::count(f.w->done.begin(), f.w->done.begin() + 20, 1), 20);
    EXPECT_EQ(std::count(f.w->done.begin() + 20, f.w->done.end(), 1), 0) << "hidden icons wait";
    EXPECT_EQ(std::count(f.w->with_picture.begin(), f.w->with_picture.end(), 1), 0);
    const auto& params = c.requests[0]->parameters();
    EXPECT_TRUE(params.get_property(L"series uid"));
    EXPECT_EQ(c.requests[0]->session_id, L"S1");
    // A reply of a request made before the pane was emptied is dropped.
    f.w->done.assign(30, 0);
    f.w->request_next_icon(1);
    c.join();
    f.w->reset_icons();
    f.w->deliver();
    EXPECT_EQ(std::count(f.w->done.begin(), f.w->done.end(), 1), 0);
}

// ---- deletions ----

TEST(view_events, deleted_study_is_marked_1_or_removed_by_the_online_filter)
{
    fixture f;
    auto p = patient_row(L"P1", 0);
    study_of(p)->header().value = 0; // a sequence of 0 must not read as online
    f.w->show_patients({p, patient_row(L"P2")});
    // A separate patient and study with copied headers stand for the deleted records, so the
    // window must match them by header, not by pointer.
    auto gone = db::patient_base::create();
    gone->header() = p->header();
    auto gone_study = db::study_base::create();
    gone_study->header() = study_of(p)->header();
    gone_study->set_parent(gone);
    std::list<std::shared_ptr<db::item_base<wchar_t>>> deleted{gone};
    auto& filters = const_cast<property_map_base<wchar_t>&>(f.w->get_filters());
    // With the online filter at 100, the deleted study stays as a row with state 1, shown as
    // Deleted.
    filters.set_int64(L"online", 100);
    f.app->broadcast(2632, reinterpret_cast<std::intptr_t>(&deleted), 0);
    ASSERT_EQ(f.w->get_study_row_count(), 2);
    EXPECT_EQ(study_of(p)->online_state, 1);
    EXPECT_EQ(f.w->online_text(study_of(p)->online_state), L"Deleted");
    // With the filter at 0 and the state reset, the same deletion removes P1's row and leaves P2.
    filters.set_int64(L"online", 0);
    study_of(p)->online_state = 0;
    f.app->broadcast(2632, reinterpret_cast<std::intptr_t>(&deleted), 0);
    ASSERT_EQ(f.w->get_study_row_count(), 1);
    EXPECT_EQ(f.w->get_study_row(0)->header().id, L"P2");
}

// ---- menus ----

std::vector<std::wstring> ids_with_separators(const std::shared_ptr<menu>& m)
{
    // Separators show as "-" so a menu's layout compares as one vector.
    std::vector<std::wstring> out;
    for (int i = 0; i < m->get_item_count(); ++i)
        out.push_back(m->get_item(i)->is_separator() ? L"-" : m->get_item(i)->get_id());
    return out;
}

// Kind 1 adds MODIFY PATIENT. Kind 4 drops MODIFY and ATTACH but keeps the separators on both
// sides of them, giving two in a row.
TEST(view_menus, rows_per_kind)
{
    fixture f;
    const std::vector<std::pair<int, std::vector<std::wstring>>> cases = {
        {1, {L"OPEN", L"HP", L"-", L"EXPORT", L"CREATE_CD", L"-", L"MODIFY PATIENT", L"MODIFY", L"ATTACH", L"-", L"DELETE"}},
        {2, {L"OPEN", L"HP", L"-", L"EXPORT", L"CREATE_CD", L"-", L"MODIFY", L"ATTACH", L"-", L"DELETE"}},
        {3, {L"OPEN", L"HP", L"-", L"EXPORT", L"CREATE_CD", L"-", L"MODIFY", L"ATTACH", L"-", L"DELETE"}},
        {4, {L"OPEN", L"HP", L"-", L"EXPORT", L"CREATE_CD", L"-", L"-", L"DELETE"}},
    };
    for (const auto& [kind, ids] : cases) {
        const auto m = f.w->build_context_menu(kind);
        ASSERT_TRUE(m);
        EXPECT_EQ(ids_with_separators(m), ids) << kind;
        EXPECT_EQ(f.w->get_menu_kind(), kind);
    }
    // ATTACH's text depends on the menu's kind.
    const auto series = f.w->build_context_menu(2);
    EXPECT_EQ(series->find_item(L"ATTACH")->get_text(), L"Attach to a Different Study...");
    const auto images = f.w->build_context_menu(3);
    EXPECT_EQ(images->find_item(L"ATTACH")->get_text(), L"Attach to a Different Series...");
}

// Each execute of GLOBAL_FILTERS flips the registry flag, but its check mark changes only after
// update. RESET_FILTERS clears the name and sends one search without a name parameter.
TEST(view_menus, filter_menu_toggles_global_filters_and_resets)
{
    fixture f;
    auto& c = f.connect([&](const connection_request_base&, int) { return reply_list{reply(0)}; });
    auto m = f.w->build_filter_context_menu();
    ASSERT_TRUE(m);
    EXPECT_EQ(ids_with_separators(m), (std::vector<std::wstring>{L"RESET_FILTERS", L"-", L"GLOBAL_FILTERS"}));
    auto global = m->find_item(L"GLOBAL_FILTERS");
    EXPECT_EQ(global->get_check(), 0);
    global->execute();
    EXPECT_EQ(f.app->registry->get_global_filters(), 1);
    global->update();
    EXPECT_EQ(global->get_check(), 1);
    global->execute();
    EXPECT_EQ(f.app->registry->get_global_filters(), 0);
    auto& filters = const_cast<property_map_base<wchar_t>&>(f.w->get_filters());
    filters.set_string(L"name", L"Smith");
    m->find_item(L"RESET_FILTERS")->execute();
    f.settle();
    EXPECT_EQ(text_of(f.w->get_filters(), L"name"), L"");
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_FALSE(c.requests[0]->parameters().get_property(L"name"));
}

// ---- navigation ----

TEST(view_navigation, patients_and_studies)
{
    // Ids A, A, B, B, C. On level 0, 0x26 moves from row 1 to row 2, where the id changes, and
    // 0x46 from row 3 to row 1; 0x46 is refused from row 1.
    fixture f;
    std::vector<std::shared_ptr<db::patient_base>> rows;
    for (const wchar_t* id : {L"A", L"A", L"B", L"B", L"C"})
        rows.push_back(patient_row(id));
    f.w->show_patients(rows);
    f.w->studies = {study_of(rows[1])};
    EXPECT_EQ(f.w->navigate(0, 0x26), 1);
    EXPECT_EQ(f.w->studies.front(), study_of(rows[2]));
    f.w->studies = {study_of(rows[1])};
    EXPECT_EQ(f.w->can_navigate(0, 0x46), 0);
    f.w->studies = {study_of(rows[3])};
    EXPECT_EQ(f.w->navigate(0, 0x46), 1);
    EXPECT_EQ(f.w->studies.front(), study_of(rows[1]));
    f.w->studies = {study_of(rows[4])};
    // Level 1 refuses 0x26 from the last row and 0x46 with nothing selected. With rows 1 and 3
    // selected, 0x26 moves to row 4.
    EXPECT_EQ(f.w->can_navigate(1, 0x26), 0);
    f.w->studies = {};
    EXPECT_EQ(f.w->can_navigate(1, 0x46), 0);
    f.w->studies = {study_of(rows[1]), study_of(rows[3])};
    EXPECT_EQ(f.w->navigate(1, 0x26), 1);
    EXPECT_EQ(f.w->studies.front(), study_of(rows[4]));
}

// online_text gives empty text for -2 and Deleted for 3. parse_age reads only a Y age, with flag
// 0; any other unit, or empty text, gives 0 with flag 1.
TEST(view_navigation, texts)
{
    fixture f;
    EXPECT_EQ(f.w->online_text(-2), L"");
    EXPECT_EQ(f.w->online_text(3), L"Deleted");
    int flag = -1;
    EXPECT_EQ(ostudies_series_icons_view_type_wnd::parse_age(L"045Y", flag), 45);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ostudies_series_icons_view_type_wnd::parse_age(L"045M", flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ostudies_series_icons_view_type_wnd::parse_age(L"", flag), 0);
    EXPECT_EQ(flag, 1);
}

// ---- refresh ----

TEST(view_refresh, merges_in_place_and_appends_new_rows)
{
    // The refresh reply changes P1's description and adds P9.
    fixture f;
    int calls = 0;
    auto& c = f.connect([&](const connection_request_base& r, int) {
        ++calls;
        if (r.command != L"get study")
            return reply_list{reply(0)};
        auto changed = study_reply(L"P1");
        int error = 0;
        std::dynamic_pointer_cast<db::study_base>(changed->parameters().get_custom_value(L"study", error))
            ->description = L"changed";
        return reply_list{changed, study_reply(L"P9"), reply(0)};
    });
    auto p1 = patient_row(L"P1");
    auto p2 = patient_row(L"P2");
    f.w->show_patients({p2, p1});
    f.w->refresh(nullptr);
    f.w->refresh(nullptr); // one at a time
    f.settle();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(f.w->get_study_row_count(), 3);
    // P1's record is updated in place and keeps row 1, while the new P9 is appended at the end.
    EXPECT_EQ(f.w->get_study_row(1), p1);
    EXPECT_EQ(study_of(p1)->description, L"changed");
    EXPECT_EQ(f.w->get_study_row(2)->header().id, L"P9");
    (void)c;
}

} // namespace
} // namespace vemi::test
