/*
 * Tests hanging protocol matching: count_matching_criteria over a table of criteria and study
 * fields, find_matching_hanging_protocols and its record variant, which fill separate user and
 * site lists from the application's two preference sets, and choose_hanging_protocol, which picks
 * one protocol for a study. Protocols come from make_protocol with an inactive first layout and a
 * second layout whose flag the caller sets, and are read back through header().id, which carries
 * the name given to make_protocol. Studies come from study_fields, with one series for each series
 * description. Each matching_test gets a fresh application whose sets stay null until the test
 * assigns them.
 */
#include "entities_test_support.h"

#include "db/preferences/hanging_protocol_base.h"
#include "entities/hanging_protocol_matching.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vemi::test {
namespace {

using criteria = std::vector<std::pair<std::wstring, std::wstring>>;
using protocol_impl = db::ohanging_protocol_base_1_0_0_0<wchar_t>;

// `mode` is the criteria mode: the tests show 1 needs every criterion to hold and 0 needs at least
// one; `active` is the protocol's flag and `selected_layout` the flag of the second layout.
std::shared_ptr<hanging_protocol> make_protocol(const std::wstring& name, const criteria& list, int mode = 1,
                                                int active = 1, int selected_layout = 1)
{
    auto p = protocol_impl::create(L"HP", L"1.0.0.0", name, name);
    for (const auto& [criterion, value] : list)
        p->add_criterion(db::hp_criteria_base<wchar_t>::create(criterion, value));
    p->set_criteria_mode(mode);
    p->active = active;
    auto unselected = p->create_layout(L"first");
    unselected->set_active(0);
    p->add_layout(unselected);
    auto layout = p->create_layout(L"second");
    layout->set_active(selected_layout);
    p->add_layout(layout);
    return p;
}

std::shared_ptr<application::preference_set> make_set(const std::vector<std::shared_ptr<hanging_protocol>>& protocols)
{
    auto set = application::preference_set::create();
    for (const auto& p : protocols)
        set->groups[L"HP"].push_back(p);
    return set;
}

// Every field but the modalities has a default, so a brace list such as {L"CT"} makes a study with
// only modalities.
struct study_fields
{
    study_fields(std::wstring modalities_, std::wstring body_parts_ = {}, std::wstring accession_ = {},
                 std::wstring study_id_ = {}, std::wstring description_ = {},
                 std::vector<std::wstring> series_descriptions_ = {})
        : modalities(std::move(modalities_)), body_parts(std::move(body_parts_)), accession(std::move(accession_)),
          study_id(std::move(study_id_)), description(std::move(description_)),
          series_descriptions(std::move(series_descriptions_))
    {
    }

    std::wstring modalities;
    std::wstring body_parts;
    std::wstring accession;
    std::wstring study_id;
    std::wstring description;
    std::vector<std::wstring> series_descriptions;
};

std::shared_ptr<db::study_base> make_study_record(const study_fields& f)
{
    auto r = db::study_base::create();
    r->modalities = f.modalities;
    r->body_parts = f.body_parts;
    r->accession_number = f.accession;
    r->study_id = f.study_id;
    r->description = f.description;
    return r;
}

// Studies get 1 January of `year`, so the years decide which studies are older.
std::shared_ptr<opened_study> make_study(const study_fields& f, int year = 2000)
{
    auto study = opened_study::create();
    auto record = make_study_record(f);
    record->study_date.set_date(year, 1, 1);
    study->set_record(record);
    for (const auto& description : f.series_descriptions) {
        auto series = opened_series::create();
        // All series share the number "1"; only their descriptions take part in matching.
        series->set_record(series_record(L"1", description));
        study->add_series(series);
    }
    return study;
}

struct count_case
{
    const char* name;
    criteria list;
    study_fields study;
    int expected;
};

// The table shows MODALITY and BODYPART hold when the value is a substring, with case counting
// ("XCT" holds for "CT", "ct" fails), ACCNUM, STUDYID and STUDYDESC need whole equal text,
// SERIESDESC needs one equal series description, and unknown or lower-case names never hold; the
// last row counts PT, S1 and COR, so 3.
TEST(hanging_protocol_matching, count_matching_criteria_table)
{
    const study_fields ct_pt{L"CT, PT", L"HEAD, NECK", L"ACC1", L"S1", L"Chest", {L"COR", L"AX T1"}};
    const count_case cases[] = {
        {"modality substring", {{L"MODALITY", L"CT"}}, ct_pt, 1},
        {"modality inside another code", {{L"MODALITY", L"CT"}}, {L"XCT"}, 1},
        {"modality absent", {{L"MODALITY", L"MR"}}, ct_pt, 0},
        {"modality case counts", {{L"MODALITY", L"ct"}}, ct_pt, 0},
        {"empty value is a substring of anything", {{L"MODALITY", L""}}, {L""}, 1},
        {"body part substring", {{L"BODYPART", L"NECK"}}, ct_pt, 1},
        {"accession equal", {{L"ACCNUM", L"ACC1"}}, ct_pt, 1},
        {"accession prefix is not equal", {{L"ACCNUM", L"ACC"}}, ct_pt, 0},
        {"study id equal", {{L"STUDYID", L"S1"}}, ct_pt, 1},
        {"description case counts", {{L"STUDYDESC", L"chest"}}, ct_pt, 0},
        {"description equal", {{L"STUDYDESC", L"Chest"}}, ct_pt, 1},
        {"one series description", {{L"SERIESDESC", L"AX T1"}}, ct_pt, 1},
        {"no series: series description never holds", {{L"SERIESDESC", L"AX T1"}}, {L"CT"}, 0},
        {"unknown name never holds", {{L"PROTOCOL", L""}}, ct_pt, 0},
        {"lower-case name never holds", {{L"modality", L"CT"}}, ct_pt, 0},
        {"counts every criterion",
         {{L"MODALITY", L"PT"}, {L"STUDYID", L"S1"}, {L"PROTOCOL", L"x"}, {L"SERIESDESC", L"COR"}},
         ct_pt,
         3},
    };
    for (const auto& c : cases) {
        auto protocol = make_protocol(L"p", c.list);
        // The series are passed on their own, built from the same descriptions as the study.
        std::list<std::shared_ptr<db::series_base>> series;
        for (const auto& d : c.study.series_descriptions)
            series.push_back(series_record(L"1", d));
        EXPECT_EQ(count_matching_criteria(protocol->get_criteria(), make_study_record(c.study), series), c.expected)
            << c.name;
    }
    auto protocol = make_protocol(L"p", {{L"MODALITY", L""}});
    // A null study record yields 0, although an empty modality value holds for any study.
    EXPECT_EQ(count_matching_criteria(protocol->get_criteria(), nullptr, {}), 0);
}

class matching_test : public ::testing::Test
{
protected:
    void SetUp() override { m_app = std::make_shared<entities_test_application>(); }

    std::vector<std::string> names(const hanging_protocol_list& list)
    {
        std::vector<std::string> out;
        for (const auto& p : list)
            out.push_back(narrow(p->header().id));
        return out;
    }

    std::shared_ptr<opened_patient> patient_with(const std::vector<std::shared_ptr<opened_study>>& studies)
    {
        auto p = opened_patient::create();
        p->set_record(db::patient_base::create());
        for (const auto& s : studies)
            p->add_study(s);
        return p;
    }

    std::shared_ptr<entities_test_application> m_app;
};

using strings = std::vector<std::string>;

// With neither patient nor study every protocol is listed, even the site one that is inactive and
// has an unknown criterion.
TEST_F(matching_test, without_a_patient_every_protocol_fits)
{
    m_app->m_user_set = make_set({make_protocol(L"u1", {{L"MODALITY", L"MR"}}), make_protocol(L"u2", {})});
    m_app->m_site_set = make_set({make_protocol(L"s1", {{L"PROTOCOL", L"x"}}, 1, 0)});
    hanging_protocol_list user, site;
    find_matching_hanging_protocols(m_app, nullptr, nullptr, user, site);
    EXPECT_EQ(names(user), (strings{"u1", "u2"}));
    EXPECT_EQ(names(site), strings{"s1"});
}

// The expected list keeps the set's order and includes "inactive", so the active flag does not
// filter here; mode 1 fails on any unknown name and mode 0 needs one criterion to hold.
TEST_F(matching_test, modes_decide_how_criteria_combine)
{
    m_app->m_user_set = make_set({
        make_protocol(L"all hold", {{L"MODALITY", L"CT"}, {L"BODYPART", L"HEAD"}}, 1),
        make_protocol(L"one fails in mode 1", {{L"MODALITY", L"CT"}, {L"BODYPART", L"FOOT"}}, 1),
        make_protocol(L"unknown name in mode 1", {{L"MODALITY", L"CT"}, {L"PROTOCOL", L"x"}}, 1),
        make_protocol(L"unknown name in mode 0", {{L"MODALITY", L"CT"}, {L"PROTOCOL", L"x"}}, 0),
        make_protocol(L"none hold in mode 0", {{L"MODALITY", L"MR"}, {L"PROTOCOL", L"x"}}, 0),
        make_protocol(L"no criteria", {}),
        make_protocol(L"inactive", {{L"MODALITY", L"CT"}}, 1, 0),
    });
    auto study = make_study({L"CT, PT", L"HEAD"});
    auto patient = patient_with({study});
    hanging_protocol_list user, site;
    find_matching_hanging_protocols(m_app, patient, study, user, site);
    EXPECT_EQ(names(user),
              (strings{"all hold", "unknown name in mode 0", "no criteria", "inactive"}));
    EXPECT_TRUE(site.empty());
}

TEST_F(matching_test, studies_of_the_patient_are_tried_and_each_protocol_listed_once)
{
    m_app->m_user_set = make_set({make_protocol(L"ct", {{L"MODALITY", L"CT"}}), make_protocol(L"mr", {{L"MODALITY", L"MR"}})});
    m_app->m_site_set = make_set({make_protocol(L"site ct", {{L"MODALITY", L"CT"}})});
    auto patient = patient_with({make_study({L"CT"}, 2003), make_study({L"MR"}, 2001), make_study({L"CT"}, 2002)});
    hanging_protocol_list user, site;
    // The studies are added as 2003, 2001 and 2002; the oldest, the MR study, puts "mr" first, and
    // the 2002 CT study then adds "ct".
    find_matching_hanging_protocols(m_app, patient, nullptr, user, site);
    // Studies are tried oldest first: the MR study of 2001 lists "mr" first.
    EXPECT_EQ(names(user), (strings{"mr", "ct"}));
    EXPECT_EQ(names(site), strings{"site ct"});

    // Protocols already in the caller's list are not added again.
    find_matching_hanging_protocols(m_app, patient, nullptr, user, site);
    EXPECT_EQ(names(user), (strings{"mr", "ct"}));
}

// With no study, a criterion that would hold for any study's modalities can't hold, so only the
// criteria-less protocol fits.
TEST_F(matching_test, a_patient_without_studies_fits_only_protocols_without_criteria)
{
    m_app->m_user_set = make_set({make_protocol(L"ct", {{L"MODALITY", L""}}), make_protocol(L"any", {})});
    hanging_protocol_list user, site;
    find_matching_hanging_protocols(m_app, patient_with({}), nullptr, user, site);
    EXPECT_EQ(names(user), strings{"any"});
}

// Both sets stay null here; choose_hanging_protocol also accepts a null application and returns
// null.
TEST_F(matching_test, missing_sets_are_skipped)
{
    hanging_protocol_list user, site;
    find_matching_hanging_protocols(m_app, nullptr, nullptr, user, site);
    EXPECT_TRUE(user.empty());
    EXPECT_TRUE(site.empty());
    EXPECT_EQ(choose_hanging_protocol(m_app, make_study({L"CT"})), nullptr);
    EXPECT_EQ(choose_hanging_protocol(nullptr, make_study({L"CT"})), nullptr);
}

// Without a study, every study under the patient record is tried, including the series of the
// first; naming `second` limits matching to that study, so the series protocol is dropped.
TEST_F(matching_test, records_are_matched_through_the_record_tree)
{
    m_app->m_user_set = make_set({make_protocol(L"series", {{L"SERIESDESC", L"AX T1"}}),
                                  make_protocol(L"mr", {{L"MODALITY", L"MR"}})});
    auto patient = db::patient_base::create();
    auto first = make_study_record({L"CT"});
    auto second = make_study_record({L"MR"});
    first->set_parent(patient);
    second->set_parent(patient);
    auto series = series_record(L"1", L"AX T1");
    series->set_parent(first);

    hanging_protocol_list user, site;
    find_matching_hanging_protocols_for_records(m_app, patient, nullptr, user, site);
    EXPECT_EQ(names(user), (strings{"series", "mr"}));

    user.clear();
    find_matching_hanging_protocols_for_records(m_app, patient, second, user, site);
    EXPECT_EQ(names(user), strings{"mr"});
}

// "three hold" scores 3; the two protocols that would score 4 are left out, one for its inactive
// flag and one because neither of its layouts is active, and "one of two" scores only 1.
TEST_F(matching_test, choose_prefers_the_highest_score)
{
    auto study = make_study({L"CT", L"HEAD", L"A1", L"S1", L"Brain"});
    m_app->m_user_set = make_set({
        make_protocol(L"no criteria", {}),
        make_protocol(L"one of two", {{L"MODALITY", L"CT"}, {L"MODALITY", L"MR"}}, 0),
        make_protocol(L"inactive", {{L"MODALITY", L"CT"}, {L"BODYPART", L"HEAD"}, {L"ACCNUM", L"A1"},
                                    {L"STUDYID", L"S1"}},
                      1, 0),
        make_protocol(L"no selected layout", {{L"MODALITY", L"CT"}, {L"BODYPART", L"HEAD"}, {L"ACCNUM", L"A1"},
                                              {L"STUDYID", L"S1"}},
                      1, 1, 0),
    });
    m_app->m_site_set = make_set({
        make_protocol(L"three hold", {{L"MODALITY", L"CT"}, {L"BODYPART", L"HEAD"}, {L"STUDYDESC", L"Brain"}}, 1),
    });
    auto chosen = choose_hanging_protocol(m_app, study);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(narrow(chosen->header().id), "three hold");
}

// "user ct" and "site ct" both score 1 and the user one wins; "no criteria" is listed first yet
// wins only when no protocol with criteria holds, as for the MR study or a null study.
TEST_F(matching_test, choose_takes_the_first_of_a_tie_and_criteria_less_only_as_fallback)
{
    auto study = make_study({L"CT"});
    m_app->m_user_set = make_set({make_protocol(L"no criteria", {}), make_protocol(L"user ct", {{L"MODALITY", L"CT"}}, 0)});
    m_app->m_site_set = make_set({make_protocol(L"site ct", {{L"MODALITY", L"CT"}}, 0)});
    EXPECT_EQ(narrow(choose_hanging_protocol(m_app, study)->header().id), "user ct");

    auto mr = make_study({L"MR"});
    EXPECT_EQ(narrow(choose_hanging_protocol(m_app, mr)->header().id), "no criteria");

    // Protocols with criteria need a study.
    EXPECT_EQ(narrow(choose_hanging_protocol(m_app, nullptr)->header().id), "no criteria");

    // An inactive protocol is not chosen even without criteria, and the null site set is skipped,
    // so no protocol is left.
    m_app->m_user_set = make_set({make_protocol(L"inactive", {}, 1, 0)});
    m_app->m_site_set = nullptr;
    EXPECT_EQ(choose_hanging_protocol(m_app, study), nullptr);
}

} // namespace
} // namespace vemi::test
