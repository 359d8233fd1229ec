/*
 * Tests the patient, study, series and image tree. It covers how children link to parents, how
 * duplicate and foreign children are handled, and how each level stores a private copy of its
 * record. It also covers what clear keeps and the order in which the tree is released. Probe
 * records and states from release_probes.h write their names to a shared log when released. This
 * lets the tests compare release order and lifetime against an exact list.
 */
#include "release_probes.h"

#include "core/managers/node_base.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Adding the same study twice keeps one entry, and the study points back to the patient.
TEST(opened_tree, a_study_added_twice_is_listed_once)
{
    auto patient = opened_patient::create();
    auto study = opened_study::create();
    patient->add_study(study);
    patient->add_study(study);
    std::list<std::shared_ptr<opened_study>> studies;
    patient->get_studies(studies, -1, true);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(study->get_patient(), patient);
}

TEST(opened_tree, removing_an_absent_study_changes_nothing)
{
    auto patient = opened_patient::create();
    auto held = opened_study::create();
    auto stranger = opened_study::create();
    auto other_patient = opened_patient::create();
    patient->add_study(held);
    other_patient->add_study(stranger);

    // Removing a study this patient does not hold changes neither this patient's list nor the
    // other patient's link.
    patient->remove_study(stranger.get());
    std::list<std::shared_ptr<opened_study>> studies;
    patient->get_studies(studies, -1, true);
    EXPECT_EQ(studies.size(), 1u);
    EXPECT_EQ(stranger->get_patient(), other_patient);

    // Removing a held study empties the list and clears the study's link to its patient.
    patient->remove_study(held.get());
    studies.clear();
    patient->get_studies(studies, -1, true);
    EXPECT_TRUE(studies.empty());
    EXPECT_EQ(held->get_patient(), nullptr);
}

TEST(opened_tree, series_link_to_their_study_until_removed)
{
    auto study = opened_study::create();
    auto series = opened_series::create();
    // A second add of the same series is ignored, as with studies.
    study->add_series(series);
    study->add_series(series);
    std::list<std::shared_ptr<opened_series>> list;
    study->get_series_list(list, -1, true);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(series->get_study(), study);
    study->remove_series(series.get());
    EXPECT_EQ(series->get_study(), nullptr);
}

TEST(opened_tree, set_record_keeps_a_private_clone)
{
    auto patient = opened_patient::create();
    auto record = db::patient_base::create();
    record->header().id = L"P1";

    // set_record stores a copy, so later edits to the caller's record do not reach the patient.
    patient->set_record(record);
    const auto stored = patient->get_record();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, record);
    EXPECT_EQ(stored->header().id, L"P1");

    record->header().id = L"changed";
    EXPECT_EQ(patient->get_record()->header().id, L"P1");

    // A null record is ignored, and the earlier copy stays.
    patient->set_record(nullptr);
    EXPECT_EQ(patient->get_record(), stored);

    // The very object already stored is not cloned again.
    patient->set_record(stored);
    EXPECT_EQ(patient->get_record(), stored);
}

// Study, series and image also each store a copy with the same field values, not the caller's
// object.
TEST(opened_tree, set_record_clones_at_every_level)
{
    auto study = opened_study::create();
    auto series = opened_series::create();
    auto image = opened_image::create();
    auto study_r = study_record(L"A1");
    auto series_r = series_record(L"3");
    auto image_r = db::image_base::create();
    image_r->instance_number = 12;
    study->set_record(study_r);
    series->set_record(series_r);
    image->set_record(image_r);
    EXPECT_NE(study->get_record(), study_r);
    EXPECT_EQ(study->get_record()->accession_number, L"A1");
    EXPECT_NE(series->get_record(), series_r);
    EXPECT_EQ(series->get_record()->series_number, L"3");
    EXPECT_NE(image->get_record(), image_r);
    EXPECT_EQ(image->get_record()->instance_number, 12);
}

TEST(opened_tree, clear_drops_studies_and_record_but_keeps_the_source_node)
{
    // A source node for the patient, held only by the test.
    auto source = std::make_shared<node_base>(nullptr, std::weak_ptr<node_type>(), L"N1", L"Folder", L"F1",
                                              std::weak_ptr<connection>());
    auto patient = opened_patient::create();
    patient->set_source_node(source);
    patient->set_record(db::patient_base::create());
    auto study = opened_study::create();
    patient->add_study(study);

    // clear drops the record and the studies but keeps the source node.
    patient->clear();
    EXPECT_EQ(patient->get_record(), nullptr);
    std::list<std::shared_ptr<opened_study>> studies;
    patient->get_studies(studies, -1, true);
    EXPECT_TRUE(studies.empty());
    EXPECT_EQ(patient->get_source_node(), source);

    // The link is weak: a node that went is reported empty.
    source.reset();
    EXPECT_EQ(patient->get_source_node(), nullptr);
}

// A study holds its patient weakly. When the patient's last owner goes, the study lives on with no
// patient.
TEST(opened_tree, a_study_kept_by_a_view_outlives_its_patient)
{
    std::shared_ptr<opened_study> kept = opened_study::create();
    {
        auto patient = opened_patient::create();
        patient->add_study(kept);
        EXPECT_EQ(kept->get_patient(), patient);
    }
    EXPECT_EQ(kept->get_patient(), nullptr);
}

// Dropping the last reference to a patient releases the tree depth first:
// each level's children (and their own children) go before the level's own
// members.
TEST(opened_tree, release_goes_depth_first)
{
    // Each probe appends its name to this log when released, so the entries give the order of
    // release.
    auto log = std::make_shared<release_log>();
    {
        auto patient = opened_patient::create();
        patient->set_record(probe_record<db::patient_base>::original(log, "patient record"));
        for (int s = 1; s <= 2; ++s) {
            auto study = opened_study::create();
            study->set_record(probe_record<db::study_base>::original(log, "study record " + std::to_string(s)));
            patient->add_study(study);
            auto series = opened_series::create();
            series->set_record(probe_record<db::series_base>::original(log, "series record " + std::to_string(s)));
            study->add_series(series);
            series->add_state(std::make_shared<probe_series_state>(L"view", series, log,
                                                                   "series state " + std::to_string(s)),
                              0);
            auto image = opened_image::create();
            image->set_record(probe_record<db::image_base>::original(log, "image record " + std::to_string(s)));
            image->add_state(std::make_shared<probe_image_state>(L"view", image, log,
                                                                 "image state " + std::to_string(s)),
                             0);
            // The image goes into slot 0 of the series, the only link holding it.
            series->set_image(image, 0, -1);
        }
        // Nothing may be released while the patient is still owned.
        EXPECT_TRUE(log->entries().empty());
    }
    // Each study's branch is fully released before the next study. Within a branch, the series
    // state comes first, then the image's state and record, then the series record, then the study
    // record. The patient record comes last, after both branches.
    const std::vector<std::string> expected = {
        "series state 1", "image state 1", "image record 1", "series record 1", "study record 1",
        "series state 2", "image state 2", "image record 2", "series record 2", "study record 2",
        "patient record",
    };
    EXPECT_EQ(log->entries(), expected);
}

// The series is also owned by the test, so releasing the study logs only the study record.
TEST(opened_tree, a_child_held_elsewhere_survives_its_parents_release)
{
    auto log = std::make_shared<release_log>();
    std::shared_ptr<opened_series> kept;
    {
        auto study = opened_study::create();
        study->set_record(probe_record<db::study_base>::original(log, "study record"));
        kept = opened_series::create();
        kept->set_record(probe_record<db::series_base>::original(log, "series record"));
        study->add_series(kept);
    }
    EXPECT_EQ(log->entries(), std::vector<std::string>{"study record"});
    // The series has lost its study link but keeps its own record until its last owner drops it.
    EXPECT_EQ(kept->get_study(), nullptr);
    EXPECT_NE(kept->get_record(), nullptr);
    kept.reset();
    EXPECT_EQ(log->entries(), (std::vector<std::string>{"study record", "series record"}));
}

} // namespace
} // namespace vemi::test
