/*
 * Tests the sorting of opened entities: compare_natural over a table of text pairs in both token
 * directions, sort_studies and sort_series over labelled lists, the sorting getters of opened
 * patients and studies, and gather_patient_studies across the application's opened patients. Each
 * entity is paired with a text label in a map keyed by its address, so a sorted list can be read
 * back as labels and compared as strings. Lookups use at(), so an entity without a label throws
 * and fails the test instead of yielding an empty label.
 */
#include "entities_test_support.h"

#include "core/managers/node_base.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vemi::test {
namespace {

// One row of the table: the expected sign of compare_natural(a, b) with the token flag false and
// with it true.
struct natural_case
{
    const wchar_t* a;
    const wchar_t* b;
    int ascending_tokens;  // series numbers
    int descending_tokens; // accession numbers
};

TEST(entity_sorting, natural_comparison_table)
{
    // From the rows: digit runs compare by value, so leading zeros don't count ("007" equals "7")
    // and runs beyond 64 bits still order correctly; letters compare without case; the flag
    // reverses every ordering except two cases, where empty text comes first and a text that still
    // has tokens after a shared prefix comes first in both columns.
    const natural_case cases[] = {
        {L"", L"", 0, 0},
        {L"", L"1", -1, -1},
        {L"1", L"", 1, 1},
        {L"9", L"10", -1, 1},
        {L"2a", L"9", -1, 1},
        {L"12a", L"12", -1, -1}, // tokens left sort first, whatever the direction
        {L"12", L"12a", 1, 1},
        {L"A10", L"A9", 1, -1},
        {L"abc", L"ABC", 0, 0},
        {L"abc", L"abd", -1, 1},
        {L"007", L"7", 0, 0},
        {L"a", L"1", 1, -1}, // "a" is not a digit run: compared as text, '1' < 'a'
        {L"99999999999999999999", L"100000000000000000000", -1, 1},
        {L"x18446744073709551616", L"x18446744073709551615", 1, -1},
        {L"1.2.10", L"1.2.9", 1, -1},
    };
    for (const auto& c : cases) {
        // Only the sign of compare_natural is expected, not its size, so each result is reduced to
        // -1, 0 or 1 before comparing.
        const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(compare_natural(c.a, c.b, false)), c.ascending_tokens)
            << narrow(c.a) << " vs " << narrow(c.b);
        EXPECT_EQ(sign(compare_natural(c.a, c.b, true)), c.descending_tokens)
            << narrow(c.a) << " vs " << narrow(c.b);
    }
}

// The list owns the studies, so the raw addresses used as map keys stay valid for as long as the
// labels are read.
struct labelled_studies
{
    std::list<std::shared_ptr<opened_study>> list;
    std::map<const opened_study*, std::string> labels;

    // `record` may be null; a_study_without_record_comes_first relies on that.
    void add(const std::string& label, std::shared_ptr<db::study_base> record)
    {
        auto study = opened_study::create();
        study->set_record(record);
        labels[study.get()] = label;
        list.push_back(study);
    }
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(labels.at(s.get()));
        return out;
    }
};

// Same as labelled_studies, for opened series.
struct labelled_series
{
    std::list<std::shared_ptr<opened_series>> list;
    std::map<const opened_series*, std::string> labels;

    void add(const std::string& label, std::shared_ptr<db::series_base> record)
    {
        auto series = opened_series::create();
        series->set_record(record);
        labels[series.get()] = label;
        list.push_back(series);
    }
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(labels.at(s.get()));
        return out;
    }
};

using strings = std::vector<std::string>;

// Ascending puts the undated study last; with ascending false the expected order is the exact
// reverse, which puts it first.
TEST(entity_sorting, studies_by_date_set_before_unset)
{
    for (bool ascending : {true, false}) {
        labelled_studies studies;
        studies.add("2019-05-01", study_record(L"", 2019, 5, 1));
        studies.add("unset", study_record(L""));
        studies.add("2018-01-02", study_record(L"", 2018, 1, 2));
        sort_studies(studies.list, sort_by_date, ascending);
        if (ascending)
            EXPECT_EQ(studies.order(), (strings{"2018-01-02", "2019-05-01", "unset"}));
        else
            EXPECT_EQ(studies.order(), (strings{"unset", "2019-05-01", "2018-01-02"}));
    }
}

// Both dates fall on the same day and the times differ by one second; "late" is added first, so a
// sort that kept insertion order would fail.
TEST(entity_sorting, study_times_break_date_ties)
{
    labelled_studies studies;
    auto late = study_record(L"");
    late->study_date.set_date_and_time(2020, 3, 4, 10, 0, 1);
    auto early = study_record(L"");
    early->study_date.set_date_and_time(2020, 3, 4, 10, 0, 0);
    studies.add("late", late);
    studies.add("early", early);
    sort_studies(studies.list, sort_by_date, true);
    EXPECT_EQ(studies.order(), (strings{"early", "late"}));
}

// Only the first place is checked: a study with no record leads in both the date and the
// accession-number modes.
TEST(entity_sorting, a_study_without_record_comes_first)
{
    for (int mode : {sort_by_date, sort_by_accession_number}) {
        labelled_studies studies;
        studies.add("dated", study_record(L"A1", 2001, 1, 1));
        studies.add("none", nullptr);
        studies.add("undated", study_record(L"A2"));
        sort_studies(studies.list, mode, true);
        EXPECT_EQ(studies.order().front(), "none") << "mode " << mode;
    }
}

// With ascending true, accession numbers still follow the reversed token order of
// compare_natural's true column: "B1" before the "A" numbers and "A10" before "A9", while the
// empty number stays first.
TEST(entity_sorting, accession_numbers_order_tokens_descending)
{
    labelled_studies studies;
    studies.add("A9", study_record(L"A9"));
    studies.add("A10", study_record(L"A10"));
    studies.add("empty", study_record(L""));
    studies.add("B1", study_record(L"B1"));
    sort_studies(studies.list, sort_by_accession_number, true);
    EXPECT_EQ(studies.order(), (strings{"empty", "B1", "A10", "A9"}));
}

// "2a" sorts before "9" because its digit run 2 is smaller, and the 30-digit number sorts last;
// descending gives the exact reverse, empty last.
TEST(entity_sorting, series_numbers_order_naturally)
{
    labelled_series series;
    series.add("10", series_record(L"10"));
    series.add("9", series_record(L"9"));
    series.add("2a", series_record(L"2a"));
    series.add("empty", series_record(L""));
    series.add("huge", series_record(L"123456789012345678901234567890"));
    sort_series(series.list, sort_by_series_number, true);
    EXPECT_EQ(series.order(), (strings{"empty", "2a", "9", "10", "huge"}));
    sort_series(series.list, sort_by_series_number, false);
    EXPECT_EQ(series.order(), (strings{"huge", "10", "9", "2a", "empty"}));
}

// Series dates follow the same rule as study dates: set dates ascend and the unset one comes last.
TEST(entity_sorting, series_by_date)
{
    labelled_series series;
    auto dated = [](int year) {
        auto r = series_record(L"");
        r->series_date.set_date(year, 6, 1);
        return r;
    };
    series.add("2010", dated(2010));
    series.add("unset", series_record(L""));
    series.add("2000", dated(2000));
    sort_series(series.list, sort_by_date, true);
    EXPECT_EQ(series.order(), (strings{"2000", "2010", "unset"}));
}

// A series-number mode given to sort_studies leaves the input order in both directions, while an
// unknown mode 3 given to sort_series keeps the order ascending and reverses it otherwise.
TEST(entity_sorting, unknown_modes_keep_or_reverse_as_specified)
{
    for (bool ascending : {true, false}) {
        labelled_studies studies;
        studies.add("b", study_record(L"2"));
        studies.add("a", study_record(L"1"));
        studies.add("c", study_record(L"3"));
        sort_studies(studies.list, sort_by_series_number, ascending);
        EXPECT_EQ(studies.order(), (strings{"b", "a", "c"})) << "studies, ascending " << ascending;

        labelled_series series;
        series.add("b", series_record(L"2"));
        series.add("a", series_record(L"1"));
        series.add("c", series_record(L"3"));
        sort_series(series.list, 3, ascending);
        if (ascending)
            EXPECT_EQ(series.order(), (strings{"b", "a", "c"}));
        else
            EXPECT_EQ(series.order(), (strings{"c", "a", "b"}));
    }
}

// The modes from -1 to 3 cover the unknown modes as well; ASSERT_EQ ends the whole test on a wrong
// size, so the front is only compared on a one-entry list.
TEST(entity_sorting, a_single_entry_is_left_alone)
{
    for (int mode : {-1, 0, 1, 2, 3}) {
        for (bool ascending : {true, false}) {
            labelled_series series;
            series.add("only", series_record(L"1"));
            auto before = series.list.front();
            sort_series(series.list, mode, ascending);
            ASSERT_EQ(series.list.size(), 1u);
            EXPECT_EQ(series.list.front(), before);
        }
    }
}

// Mode 5 is expected to add the patient's studies in the order they were added; the second call
// shows that entries already in the caller's list are kept and sorted together with the patient's.
TEST(entity_sorting, get_studies_sorts_the_whole_caller_list)
{
    auto patient = opened_patient::create();
    std::map<const opened_study*, std::string> labels;
    auto add = [&](const std::string& label, int year) {
        auto study = opened_study::create();
        study->set_record(study_record(L"", year, 1, 1));
        labels[study.get()] = label;
        return study;
    };
    auto s2005 = add("2005", 2005);
    auto s1999 = add("1999", 1999);
    auto s2012 = add("2012", 2012);
    patient->add_study(s2005);
    patient->add_study(s1999);
    auto order = [&](const std::list<std::shared_ptr<opened_study>>& l) {
        strings out;
        for (const auto& s : l)
            out.push_back(labels.at(s.get()));
        return out;
    };

    std::list<std::shared_ptr<opened_study>> out;
    patient->get_studies(out, 5, true);
    EXPECT_EQ(order(out), (strings{"2005", "1999"}));

    // s2012 belongs to no patient, yet it must appear first once the three studies are sorted by
    // date descending.
    out = {s2012};
    patient->get_studies(out, sort_by_date, false);
    EXPECT_EQ(order(out), (strings{"2012", "2005", "1999"}));
}

// The series are added as 3, 1, 2, so the ascending result proves sorting happened.
TEST(entity_sorting, get_series_list_sorts_by_number)
{
    auto study = opened_study::create();
    std::map<const opened_series*, std::string> labels;
    for (const wchar_t* number : {L"3", L"1", L"2"}) {
        auto series = opened_series::create();
        series->set_record(series_record(number));
        labels[series.get()] = narrow(number);
        study->add_series(series);
    }
    std::list<std::shared_ptr<opened_series>> out;
    study->get_series_list(out, sort_by_series_number, true);
    strings order;
    for (const auto& s : out)
        order.push_back(labels.at(s.get()));
    EXPECT_EQ(order, (strings{"1", "2", "3"}));
}

// A node whose get_flag_a returns the value given at construction; every other constructor
// argument is empty or null.
class flagged_node : public node_base
{
public:
    flagged_node(int flag)
        : node_base(nullptr, std::weak_ptr<node_type>(), L"", L"node", L"S", std::weak_ptr<connection>()),
          m_flag(flag)
    {
    }
    int get_flag_a() override { return m_flag; }

private:
    int m_flag;
};

// With flag 1 the source node's patients sharing the id "P" are joined and sorted by date, 2001
// before 2010, while patient "Q" and the "P" from another node are left out; with flag 0 only the
// given patient's studies are returned.
TEST(entity_sorting, gather_patient_studies_joins_same_patient_of_same_node)
{
    for (int flag : {1, 0}) {
        auto app = std::make_shared<entities_test_application>();
        auto source = std::make_shared<flagged_node>(flag);
        auto other_node = std::make_shared<flagged_node>(1);
        std::map<const opened_study*, std::string> labels;
        auto patient = [&](const std::wstring& id, const std::shared_ptr<node>& from, const std::string& label,
                           int year) {
            auto p = opened_patient::create();
            auto r = db::patient_base::create();
            r->header().id = id;
            p->set_record(r);
            p->set_source_node(from);
            auto study = opened_study::create();
            study->set_record(study_record(L"", year, 1, 1));
            labels[study.get()] = label;
            p->add_study(study);
            app->m_patients.push_back(p);
            return p;
        };
        auto first = patient(L"P", source, "own", 2010);
        patient(L"P", source, "same patient", 2001);
        patient(L"Q", source, "other patient", 2002);
        patient(L"P", other_node, "other node", 2003);

        // The list starts with a null entry; had it survived, labels.at(nullptr) would throw, so
        // the call must replace what the list held.
        std::list<std::shared_ptr<opened_study>> out = {nullptr};
        gather_patient_studies(app, first, out, sort_by_date);
        strings order;
        for (const auto& s : out)
            order.push_back(labels.at(s.get()));
        if (flag)
            EXPECT_EQ(order, (strings{"same patient", "own"}));
        else
            EXPECT_EQ(order, strings{"own"});

        // A null patient leaves the list empty, even though it held studies from the previous
        // call.
        gather_patient_studies(app, nullptr, out, sort_by_date);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
} // namespace vemi::test
