/*
 * Tests the hanging-protocol viewport of the 2D view type. It checks how the viewport picks a
 * study of the patient and series of that study from selection codes and criteria, how it sizes
 * the tile matrix, and what `apply` and `synchronize` ask of a container and its controller.
 * `sets_application` supplies local and site preference sets. `recording_container` logs each call
 * as a string so whole call sequences can be compared, and `log_added`, registered as the
 * controller's series-added callback, writes into the same log. `patient_world` builds one patient
 * whose three studies are added out of date order. The table tests loop over rows under
 * `SCOPED_TRACE`, and the last test drives a real 2D view.
 */
#include "hp_viewport_test_support.h"
#include "view2d_test_support.h"

#include "db/items/records.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/load_criterion.h"
#include "platform/dc.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"
#include "viewer/view2d/view_type_2D_hp_viewport_apply.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace vemi;
using view2d_testing::one_container_view;
using view2d_testing::series_controller;
using viewport = view_type_2D_hp_viewport;
using preference_set = db::preference_set_base<wchar_t>;

// An application with a local and a site preference set and, when asked,
// the DICOM dictionary.
class sets_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    // Writes the site set only when the caller passes a pointer for it, so a caller passing null
    // sees the local set alone.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* out_site) const override
    {
        if (out_site)
            *out_site = site;
        return local;
    }
    localisation_table table;
    std::shared_ptr<preference_set> local = preference_set::create();
    std::shared_ptr<preference_set> site = preference_set::create();
    // Stays null until a test creates a manager; `load_context_and_presets` needs one so image
    // tags get their value representations.
    std::shared_ptr<dicom_manager> dicom;
};

// A container that records what apply and synchronize ask of it, in order.
class recording_container final : public graphics::container_wnd
{
public:
    recording_container(std::shared_ptr<application> app, double width, double height)
        : container_wnd(std::move(app)), width(width), height(height)
    {
    }
    // The reported size feeds adaptive tiling: the default 400 x 300 is wider than tall, so five
    // images tile as 2 rows by 3 columns.
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0;
        w = width;
        h = height;
        return 1;
    }
    // No device context, so nothing is drawn during these tests.
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 0; }
    // Hands out whatever the field holds; tests reset `controller` to simulate a container without
    // one.
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = synchro; }
    void set_matrix(int r, int c, int notify) override
    {
        rows = r;
        columns = c;
        log(L"matrix " + std::to_wstring(r) + L"x" + std::to_wstring(c) + L" " + std::to_wstring(notify));
    }
    // Redraw and notify are appended without a space, so "annotations 1 00" reads as shown 1,
    // redraw 0, notify 0; the same holds for rulers and overlays.
    void set_dicom_annotations_shown(int shown, const std::shared_ptr<db::annotation_set_base<wchar_t>>& set,
                                     int redraw, int notify) override
    {
        annotation_set = set;
        log(L"annotations " + std::to_wstring(shown) + L" " + std::to_wstring(redraw) + std::to_wstring(notify));
    }
    void set_rulers_shown(int shown, int redraw, int notify) override
    {
        log(L"rulers " + std::to_wstring(shown) + L" " + std::to_wstring(redraw) + std::to_wstring(notify));
    }
    void set_overlays_shown(int shown, int redraw, int notify) override
    {
        log(L"overlays " + std::to_wstring(shown) + L" " + std::to_wstring(redraw) + std::to_wstring(notify));
    }
    // Tests preset `page` to 3 and then expect "page 3" in the log after the series are added,
    // showing the position read before loading is set again.
    int get_position() override { return page; }
    void set_position(int position) override
    {
        page = position;
        log(L"page " + std::to_wstring(position));
    }
    void log(const std::wstring& call) { calls.push_back(call); }

    double width, height;
    int rows = 0, columns = 0, page = 0;
    std::shared_ptr<db::annotation_set_base<wchar_t>> annotation_set;
    std::shared_ptr<graphics::container_controller> controller;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    std::vector<std::wstring> calls;
};

// The series a controller is handed are logged into the calls of the
// container given as target, with the load context as it was then.
void log_added(graphics::container_controller& c, const std::shared_ptr<opened_series>& s,
               const std::shared_ptr<object>& target)
{
    // Targets that are not recording containers are ignored, so the callback can stay registered
    // on any controller.
    auto recorder = std::dynamic_pointer_cast<recording_container>(target);
    if (!recorder)
        return;
    // The context is read at the moment of each add, so the logged mode shows what `apply` set
    // before it handed the series over.
    const auto& context = c.get_load_context();
    recorder->log(L"add " + s->get_record()->description + L" mode " + std::to_wstring(context.initial_image_mode));
}

// The series date is deliberately independent of its study's date, so series can be ordered by
// their own dates inside one study.
std::shared_ptr<opened_series> make_series(const std::wstring& description, const std::wstring& number, int year,
                                           std::int32_t images = 1, const std::wstring& modality = L"CT")
{
    auto record = db::series_base::create();
    record->description = description;
    record->series_number = number;
    record->modality = modality;
    record->body_part = L"CHEST";
    record->image_count = images;
    record->series_date.set_date(year, 1, 1);
    auto series = opened_series::create();
    series->set_record(record);
    return series;
}

struct study_fields
{
    int year;
    std::wstring modalities;
    std::wstring accession;
    std::vector<std::shared_ptr<opened_series>> series;
};

// The study ID becomes "ID" plus the year and the description "Study " plus the year; criteria
// rows in the table match on these derived values.
std::shared_ptr<opened_study> make_study(const study_fields& fields)
{
    auto record = db::study_base::create();
    record->study_date.set_date(fields.year, 6, 1);
    record->modalities = fields.modalities;
    record->accession_number = fields.accession;
    record->body_parts = L"CHEST";
    record->study_id = L"ID" + std::to_wstring(fields.year);
    record->description = L"Study " + std::to_wstring(fields.year);
    auto study = opened_study::create();
    study->set_record(record);
    for (const auto& s : fields.series)
        study->add_series(s);
    return study;
}

// One patient: 2019 CT (series 1 "AX 5MM", 2 "COR", 3 "AX BONE", 10 "SAG"),
// 2021 CT and PT (two series), 2022 MR; added out of date order.
struct patient_world
{
    // The 2019 series dates run 2019, 2017, 2018, 2016, so by date the order is SAG, COR, AX BONE,
    // AX 5MM, oldest first. Their numbers 1, 2, 3, 10 sort 10 last when digit runs compare as
    // numbers. The accessions A10, A9, A100 likewise order as 2021, 2019, 2022, lowest first.
    // Studies are added as 2021, 2022, 2019, so insertion order matches neither order.
    patient_world()
    {
        s2019 = make_study({2019,
                            L"CT",
                            L"A10",
                            {make_series(L"AX 5MM", L"1", 2019, 6), make_series(L"COR", L"2", 2017, 3),
                             make_series(L"AX BONE", L"3", 2018, 4), make_series(L"SAG", L"10", 2016, 2)}});
        s2021 = make_study({2021,
                            L"CT, PT",
                            L"A9",
                            {make_series(L"CT BODY", L"1", 2021, 6),
                             make_series(L"PT BODY", L"2", 2021, 6, L"PT")}});
        s2022 = make_study({2022, L"MR", L"A100", {make_series(L"T1", L"1", 2022, 5, L"MR")}});
        patient = opened_patient::create();
        patient->add_study(s2021);
        patient->add_study(s2022);
        patient->add_study(s2019);
    }
    std::shared_ptr<opened_patient> patient;
    std::shared_ptr<opened_study> s2019, s2021, s2022;
};

// Maps a null result to "none" so table rows can expect "no match" as text.
std::wstring year_of(const std::shared_ptr<opened_study>& s)
{
    return s ? std::to_wstring(s->get_record()->study_date.year()) : L"none";
}

struct study_case
{
    const char* name;
    int selection;
    // Passed as the last argument of `choose_hp_study`; the rows show the primary-study cut
    // happens only when this and `use_primary` are both 1.
    int limit;
    int use_primary;
    std::vector<std::pair<std::wstring, std::wstring>> criteria;
    const wchar_t* expected;
};

// The rows read the selection codes as follows: 2 to 10 count from the newest, 11 upward from the
// oldest, 51 upward from the highest accession and 61 upward from the lowest. Code 1 takes the
// first candidate, which here is the 2019 study; 0, 20 and 70 yield nothing. With the cut, only
// the selected 2021 study and those before it in ascending order remain. Code 51 with the cut
// therefore gives 2021, whose A9 is the lowest accession. Criteria are applied before the cut:
// under MR the selected study is gone, and 2022 survives.
TEST(view_type_2D_hp_viewport_apply, study_choice_table)
{
    patient_world w;
    const study_case cases[] = {
        {"newest", 2, 0, 1, {}, L"2022"},
        {"second newest", 3, 0, 1, {}, L"2021"},
        {"third newest", 4, 0, 1, {}, L"2019"},
        {"ninth newest of three", 10, 0, 1, {}, L"none"},
        {"oldest", 11, 0, 1, {}, L"2019"},
        {"third oldest", 13, 0, 1, {}, L"2022"},
        {"fourth oldest of three", 14, 0, 1, {}, L"none"},
        {"primary study cut", 2, 1, 1, {}, L"2021"},
        {"cut needs the caller's flag", 2, 0, 1, {}, L"2022"},
        {"cut needs use_primary_study", 2, 1, 0, {}, L"2022"},
        {"cut keeps the older ones", 3, 1, 1, {}, L"2019"},
        {"criteria: the first candidate", 1, 0, 1, {{L"MODALITY", L"CT"}}, L"2019"},
        {"modality inside a list", 1, 0, 1, {{L"MODALITY", L"PT"}}, L"2021"},
        {"case counts", 1, 0, 1, {{L"MODALITY", L"pt"}}, L"none"},
        {"empty value passes", 1, 0, 1, {{L"MODALITY", L""}}, L"2019"},
        {"unknown name fails", 1, 0, 1, {{L"PATIENTNAME", L""}}, L"none"},
        {"accession substring", 2, 0, 1, {{L"ACCNUM", L"A1"}}, L"2022"},
        {"study id", 2, 0, 1, {{L"STUDYID", L"ID2019"}}, L"2019"},
        {"description", 2, 0, 1, {{L"STUDYDESC", L"2021"}}, L"2021"},
        {"body part", 2, 0, 1, {{L"BODYPART", L"CHEST"}}, L"2022"},
        {"series description over opened series", 2, 0, 1, {{L"SERIESDESC", L"AX"}}, L"2019"},
        {"series number over opened series", 2, 0, 1, {{L"SERIESNUM", L"10"}}, L"2019"},
        {"every criterion must hold", 2, 0, 1, {{L"MODALITY", L"CT"}, {L"SERIESDESC", L"PT"}}, L"2021"},
        {"criteria then cut", 2, 1, 1, {{L"MODALITY", L"MR"}}, L"2022"},
        {"highest accession", 51, 0, 1, {}, L"2022"},
        {"second highest accession", 52, 0, 1, {}, L"2019"},
        {"lowest accession", 61, 0, 1, {}, L"2021"},
        {"third lowest accession", 63, 0, 1, {}, L"2022"},
        {"lowest accession, cut after the selected", 51, 1, 1, {}, L"2021"},
        {"blank", 0, 0, 1, {}, L"none"},
        {"outside the table", 20, 0, 1, {}, L"none"},
        {"outside the table above", 70, 0, 1, {}, L"none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewport v(L"VIEWTYPE_2D");
        v.study_selection = c.selection;
        v.use_primary_study = c.use_primary;
        for (const auto& [name, value] : c.criteria)
            v.add_study_criterion(name, value);
        // The selected study is always `s2021`, so the cut rows are measured against 2021.
        EXPECT_EQ(year_of(choose_hp_study(nullptr, v, w.s2021, c.limit)), c.expected);
    }
}

TEST(view_type_2D_hp_viewport_apply, no_patient_or_no_record)
{
    patient_world w;
    viewport v(L"V");
    // Both failures come before any selection: there is no study, or a study with no patient to
    // draw candidates from.
    EXPECT_FALSE(choose_hp_study(nullptr, v, nullptr, 1)) << "no selected study";
    auto lone = opened_study::create();
    EXPECT_FALSE(choose_hp_study(nullptr, v, lone, 1)) << "a study without patient";

    // A study without record fails any criterion but is a candidate without.
    auto bare = opened_study::create();
    w.patient->add_study(bare);
    v.study_selection = 11;
    // Selection 11 is the oldest, and a study without record sorts ahead of all dated ones.
    EXPECT_EQ(choose_hp_study(nullptr, v, w.s2021, 0), bare) << "no record sorts first";
    v.add_study_criterion(L"MODALITY", L"");
    // Even an empty criterion value, which passes every recorded study, rejects the study that has
    // no record.
    EXPECT_EQ(year_of(choose_hp_study(nullptr, v, w.s2021, 0)), L"2019");
    v.study_criteria.clear();
    v.study_selection = 61;
    // In accession order the record-less study also comes first, so the lowest-accession code
    // picks it.
    EXPECT_EQ(choose_hp_study(nullptr, v, w.s2021, 0), bare);
}

// Accessions compare by letters and by digit runs as numbers, giving A9 < A10 < A100 < B1.
// `pick_hp_study` then counts on the lowest-first list: 51 is the last element, 61 the first and
// 64 the fourth. Codes 65 and 55 ask past four entries.
TEST(view_type_2D_hp_viewport_apply, accession_numbers_order_lowest_first_by_digit_runs)
{
    hp_study_list studies;
    for (const auto* accession : {L"A100", L"A9", L"B1", L"A10"})
        studies.push_back(make_study({2000, L"CT", accession, {}}));
    sort_studies_lowest_accession_first(studies);
    std::vector<std::wstring> order;
    for (const auto& s : studies)
        order.push_back(s->get_record()->accession_number);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"A9", L"A10", L"A100", L"B1"}));
    EXPECT_EQ(pick_hp_study(51, studies)->get_record()->accession_number, L"B1");
    EXPECT_EQ(pick_hp_study(52, studies)->get_record()->accession_number, L"A100");
    EXPECT_EQ(pick_hp_study(61, studies)->get_record()->accession_number, L"A9");
    EXPECT_EQ(pick_hp_study(64, studies)->get_record()->accession_number, L"B1");
    EXPECT_FALSE(pick_hp_study(65, studies));
    EXPECT_FALSE(pick_hp_study(55, studies));
}

std::vector<std::wstring> descriptions(const hp_series_list& l)
{
    std::vector<std::wstring> out;
    for (const auto& s : l)
        out.push_back(s->get_record()->description);
    return out;
}

struct series_case
{
    const char* name;
    int selection;
    std::vector<std::pair<std::wstring, std::wstring>> criteria;
    std::vector<std::wstring> expected;
};

// All rows run on the 2019 study. Code 110 returns every match in series-number order, 2 to 10
// count from the newest series date, and 11 upward from the oldest. 81 upward count from the
// highest number and 91 upward from the lowest, with digit runs, so "10" ranks highest. Code 1
// gives the first by date, oldest first: AX BONE (2018) before AX 5MM (2019). Codes 0, 50, 100 and
// 111 return nothing.
TEST(view_type_2D_hp_viewport_apply, series_choice_table)
{
    patient_world w;
    const series_case cases[] = {
        {"all with AX, by series number", 110, {{L"SERIESDESC", L"AX"}}, {L"AX 5MM", L"AX BONE"}},
        {"all", 110, {}, {L"AX 5MM", L"COR", L"AX BONE", L"SAG"}},
        {"newest", 2, {}, {L"AX 5MM"}},
        {"second newest", 3, {}, {L"AX BONE"}},
        {"oldest", 11, {}, {L"SAG"}},
        {"criteria: the first by date", 1, {{L"SERIESDESC", L"AX"}}, {L"AX BONE"}},
        {"highest number (digit runs)", 81, {}, {L"SAG"}},
        {"second highest number", 82, {}, {L"AX BONE"}},
        {"lowest number", 91, {}, {L"AX 5MM"}},
        {"second lowest number", 92, {}, {L"COR"}},
        {"fifth lowest of four", 95, {}, {}},
        {"series number criterion", 91, {{L"SERIESNUM", L"2"}}, {L"COR"}},
        {"modality criterion", 110, {{L"MODALITY", L"MR"}}, {}},
        {"body part criterion", 91, {{L"BODYPART", L"CHEST"}}, {L"AX 5MM"}},
        {"a study criterion name fails for series", 110, {{L"ACCNUM", L""}}, {}},
        {"blank", 0, {}, {}},
        {"outside the tables", 100, {}, {}},
        {"111", 111, {}, {}},
        {"50", 50, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewport v(L"VIEWTYPE_2D");
        v.series_selection = c.selection;
        for (const auto& [name, value] : c.criteria)
            v.add_series_criterion(name, value);
        hp_series_list out;
        choose_hp_series(v, w.s2019, out);
        EXPECT_EQ(descriptions(out), c.expected);
    }
    viewport v(L"V");
    hp_series_list out;
    // Without a study there are no series to choose from.
    choose_hp_series(v, nullptr, out);
    EXPECT_TRUE(out.empty());
    auto bare = opened_series::create();
    w.s2022->add_series(bare);
    v.add_series_criterion(L"MODALITY", L"");
    v.series_selection = 110;
    choose_hp_series(v, w.s2022, out);
    // The record-less series is added to the 2022 study but fails the criterion, leaving T1.
    EXPECT_EQ(descriptions(out), std::vector<std::wstring>{L"T1"}) << "a series without record fails";
}

struct tiling_case
{
    std::int64_t images;
    double width, height;
    int max_rows, max_columns;
    int rows, columns;
};

// The matrix grows to fit the image count and follows the window's shape. Five images give 2 x 3
// in 400 x 300 but 3 x 2 in 300 x 400, and 3 in a square window give 2 x 2. Counts of 0 or 1 give
// 1 x 1. Maximums of 0 still give at least 1 x 1, and maximums above 10 act as 10, so 200 images
// give 10 x 10. The count is 64-bit, so three billion images stay positive and fill a 2 x 2
// maximum.
TEST(view_type_2D_hp_viewport_apply, adaptive_tiling_table)
{
    const tiling_case cases[] = {
        {5, 400, 300, 10, 10, 2, 3},   {5, 300, 400, 10, 10, 3, 2},  {5, 400, 300, 1, 2, 1, 2},
        {0, 400, 300, 2, 2, 1, 1},     {1, 400, 300, 2, 2, 1, 1},    {4, 400, 300, 10, 10, 2, 2},
        {2, 400, 300, 10, 10, 1, 2},   {2, 300, 400, 10, 10, 2, 1},  {3, 300, 300, 10, 10, 2, 2},
        {7, 400, 300, 10, 10, 3, 3},   {6, 400, 300, 10, 10, 2, 3},  {6, 300, 400, 10, 10, 3, 2},
        {10, 400, 300, 2, 2, 2, 2},    {5, 400, 300, 0, 0, 1, 1},    {5, 400, 300, 255, 255, 2, 3},
        {5, 400, 300, 300, 300, 2, 3}, {200, 400, 300, 255, 255, 10, 10},
        {3000000000LL, 400, 300, 2, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.images) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                     " max " + std::to_string(c.max_rows) + "x" + std::to_string(c.max_columns));
        int rows = -1, columns = -1;
        adaptive_hp_tiling(c.images, c.width, c.height, c.max_rows, c.max_columns, rows, columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
    }
}

// A recording view over a series controller.
struct apply_world
{
    apply_world()
    {
        // Default-constructs an empty "AS" group in the local set, so the group exists with no
        // annotation set in it.
        app->local->groups[L"AS"];
        container = std::make_shared<recording_container>(app, 400, 300);
        controller = std::make_shared<series_controller>(app);
        // Every series the controller is handed is logged into this container's calls, interleaved
        // with the container's own calls.
        controller->set_series_added_callback(&log_added, container);
        container->controller = controller;
        view = std::make_shared<one_container_view>(app);
        view->container = container;
    }
    std::shared_ptr<sets_application> app = std::make_shared<sets_application>();
    std::shared_ptr<recording_container> container;
    std::shared_ptr<series_controller> controller;
    std::shared_ptr<one_container_view> view;
    patient_world patient;
};

// Tiling mode 3 uses the viewport's rows and columns, so the matrix is set first, before the
// display flags. Each series is added with image mode 8, and the saved page 3 is set last. The two
// series are those whose description contains AX, taken in number order.
TEST(view_type_2D_hp_viewport_apply, call_order_on_the_container_and_controller)
{
    apply_world w;
    auto old = make_series(L"OLD", L"9", 2000);
    // A series held from before the apply, expected to be gone afterwards.
    w.controller->held.push_back(old);
    viewport v(L"VIEWTYPE_2D");
    v.study_selection = 11;
    v.series_selection = 110;
    v.add_series_criterion(L"SERIESDESC", L"AX");
    v.tiling_mode = 3;
    v.tile_rows = 1;
    v.tile_columns = 2;
    v.show_rulers = 0;
    w.container->page = 3;
    v.apply(w.app, w.patient.s2021, 1, *w.view);
    EXPECT_EQ(w.container->calls,
              (std::vector<std::wstring>{L"matrix 1x2 0", L"annotations 1 00", L"rulers 0 00", L"overlays 1 00",
                                         L"add AX 5MM mode 8", L"add AX BONE mode 8", L"page 3"}));
    EXPECT_EQ(descriptions(w.controller->held), (std::vector<std::wstring>{L"AX 5MM", L"AX BONE"}))
        << "the series held before are let go";

    // Applying again starts from an emptied controller.
    w.container->calls.clear();
    // Code 92 is the second lowest series number: COR, numbered 2.
    v.series_selection = 92;
    v.series_criteria.clear();
    // In adaptive mode the matrix depends on the image counts of the added series, so it is set
    // last, after the page.
    v.tiling_mode = 7;
    v.apply(w.app, w.patient.s2021, 1, *w.view);
    EXPECT_EQ(descriptions(w.controller->held), std::vector<std::wstring>{L"COR"});
    EXPECT_EQ(w.container->calls,
              (std::vector<std::wstring>{L"annotations 1 00", L"rulers 0 00", L"overlays 1 00", L"add COR mode 8",
                                         L"page 3", L"matrix 1x2 0"}))
        << "3 images in a wider window: 2 x 2, within at most 1 x 2";
}

// Without a controller only the matrix and the display flags are set. Rows 0 and columns 255 reach
// the container as 1 and 10, while the viewport's own fields keep their values.
TEST(view_type_2D_hp_viewport_apply, no_controller_keeps_only_the_container_settings)
{
    apply_world w;
    w.container->controller.reset();
    viewport v(L"V");
    v.tiling_mode = 3;
    v.tile_rows = 0;
    v.tile_columns = 255;
    v.show_overlays = 0;
    v.apply(w.app, w.patient.s2021, 1, *w.view);
    EXPECT_EQ(w.container->calls, (std::vector<std::wstring>{L"matrix 1x10 0", L"annotations 1 00", L"rulers 1 00",
                                                             L"overlays 0 00"}))
        << "rows and columns within 1..10";
    EXPECT_EQ(v.tile_rows, 0) << "the field keeps its value";
    EXPECT_EQ(v.tile_columns, 255);
}

// With no study the controller is still emptied. The default tiling sets the matrix last, as
// adaptive mode does, and with no images it comes out 1 x 1.
TEST(view_type_2D_hp_viewport_apply, no_study_still_tiles_adaptively)
{
    apply_world w;
    w.controller->held.push_back(make_series(L"OLD", L"9", 2000, 30));
    viewport v(L"V");
    v.apply(w.app, nullptr, 1, *w.view);
    EXPECT_TRUE(w.controller->held.empty());
    EXPECT_EQ(w.container->calls,
              (std::vector<std::wstring>{L"annotations 1 00", L"rulers 1 00", L"overlays 1 00", L"matrix 1x1 0"}));
    EXPECT_EQ(w.controller->context.initial_image_mode, 0) << "no series: the context is left alone";
}

// Two series of the largest int32 count make the total near 4.29 billion, and adaptive tiling
// gives 2 x 2. A 32-bit total would overflow.
TEST(view_type_2D_hp_viewport_apply, image_counts_are_summed_past_int32)
{
    apply_world w;
    auto big = make_study({2023,
                           L"CT",
                           L"A1",
                           {make_series(L"HUGE 1", L"1", 2023, std::numeric_limits<std::int32_t>::max()),
                            make_series(L"HUGE 2", L"2", 2023, std::numeric_limits<std::int32_t>::max()),
                            make_series(L"NEGATIVE", L"3", 2023, -5)}});
    w.patient.patient->add_study(big);
    viewport v(L"V");
    v.series_selection = 110;
    // Passes 0 for the caller's flag, so no primary-study cut applies to the added study.
    v.apply(w.app, big, 0, *w.view);
    ASSERT_EQ(w.controller->held.size(), 3u);
    EXPECT_EQ(w.container->rows, 2);
    EXPECT_EQ(w.container->columns, 2) << "an int32 sum would wrap to a negative total and give 1 x 1";
}

// An item of `kind` with `id`, appended to `set`.
std::shared_ptr<db::preference_item_base<wchar_t>> add_item(const std::shared_ptr<preference_set>& set,
                                                             const std::wstring& kind, const std::wstring& id)
{
    // Made through the factory by kind and version string; the expectation names the kind if the
    // factory yields nothing.
    auto item = db::create_preference_item<wchar_t>(kind, L"1.0.0.0");
    EXPECT_TRUE(item) << std::string(kind.begin(), kind.end());
    item->header().id = id;
    set->groups[kind].push_back(item);
    return item;
}

// Selection 12 is the second oldest study, 2021, and code 110 takes all its series. Presets are
// found by kind and id in both sets. For window level a site match replaces the local one, and the
// annotation set prefers the local one. A mode of 0 loads no preset even when the name matches.
// Zoom mode 6 turns pixel-to-pixel on and mode 5 turns it off.
TEST(view_type_2D_hp_viewport_apply, load_context_and_presets)
{
    apply_world w;
    // The dicom manager lets the image tags be given their value representations: IS for the
    // instance number, CS for modality.
    w.app->dicom = create_dicom_manager(w.app);
    const auto local_wl = add_item(w.app->local, L"WL", L"LUNG");
    const auto site_wl = add_item(w.app->site, L"WL", L"LUNG");
    const auto local_cl = add_item(w.app->local, L"CL", L"HOT");
    add_item(w.app->site, L"CL", L"OTHER");
    const auto site_ot = add_item(w.app->site, L"OT", L"OPAQUE");
    add_item(w.app->local, L"CF", L"SHARP");
    const auto local_as = add_item(w.app->local, L"AS", L"CT SET");
    add_item(w.app->site, L"AS", L"CT SET");

    viewport v(L"V");
    v.study_selection = 12;
    v.series_selection = 110;
    v.image_mode = 9;
    v.image_page = 4;
    // Each image tag becomes a load criterion with its tag, value representation and value; these
    // are expected under image mode 9.
    v.add_image_tag(0x00200013, L"[0020:0013] ", L"InstanceNumber", L"3");
    v.add_image_tag(0x00080060, L"[0008:0060] ", L"Modality", L"PT");
    v.flip_horizontal = 4;
    v.flip_vertical = 1;
    v.rotation_mode = 3;
    v.rotation_angle = 270.0;
    v.zoom_mode = 6;
    v.wl_mode = 2;
    v.wl_name = L"LUNG";
    v.cl_mode = 2;
    v.cl_name = L"HOT";
    v.ot_mode = 2;
    v.ot_name = L"OPAQUE";
    v.cf_mode = 0;
    v.cf_name = L"SHARP";
    v.annotation_set_name = L"CT SET";
    // A preset index that mode 9 must leave untouched; only mode 8 writes `image_page` into it.
    w.controller->context.initial_image_index = 7;
    v.apply(w.app, w.patient.s2021, 1, *w.view);

    const auto& context = w.controller->context;
    EXPECT_EQ(context.initial_image_mode, 9);
    EXPECT_EQ(context.initial_image_index, 7) << "the page only in mode 8";
    ASSERT_EQ(context.image_conditions.size(), 2u);
    const auto* first = dynamic_cast<const graphics::load_criterion*>(context.image_conditions.front().get());
    const auto* second = dynamic_cast<const graphics::load_criterion*>(context.image_conditions.back().get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tag, 0x00200013u);
    EXPECT_EQ(first->vr, L"IS");
    EXPECT_EQ(first->value, L"3");
    EXPECT_EQ(second->tag, 0x00080060u);
    EXPECT_EQ(second->vr, L"CS");
    EXPECT_EQ(context.flip_horizontal, 1);
    EXPECT_EQ(context.flip_vertical, 0) << "only 4 flips";
    EXPECT_EQ(context.rotation_angle, 270.0);
    EXPECT_EQ(context.pixel_to_pixel, 1);
    EXPECT_EQ(context.window_level_preset.lock(), site_wl) << "a site match replaces the local one";
    EXPECT_EQ(context.color_lut_preset.lock(), local_cl);
    EXPECT_EQ(context.opacity_table_preset.lock(), site_ot);
    EXPECT_FALSE(context.convolution_filter_preset.lock()) << "mode 0";
    EXPECT_EQ(w.container->annotation_set, local_as) << "the local annotation set comes first";

    // Page mode, other rotation modes, a non-finite angle, unknown ids.
    v.image_mode = 8;
    v.rotation_angle = std::numeric_limits<double>::infinity();
    // Lowercase "lung" finds nothing, because preset ids compare with case.
    v.wl_name = L"lung";
    v.annotation_set_name = L"NONE";
    v.zoom_mode = 5;
    v.apply(w.app, w.patient.s2021, 1, *w.view);
    EXPECT_EQ(context.initial_image_mode, 8);
    EXPECT_EQ(context.initial_image_index, 4);
    EXPECT_TRUE(context.image_conditions.empty());
    EXPECT_EQ(context.rotation_angle, 0.0) << "a non-finite angle applies as 0";
    EXPECT_EQ(context.pixel_to_pixel, 0);
    EXPECT_FALSE(context.window_level_preset.lock()) << "ids compare with case";
    EXPECT_FALSE(w.container->annotation_set);
    // Rotation mode 0 applies an angle of 0 whatever the angle field holds.
    v.rotation_mode = 0;
    v.rotation_angle = 90.0;
    v.apply(w.app, w.patient.s2021, 1, *w.view);
    EXPECT_EQ(context.rotation_angle, 0.0);
}

struct sync_case
{
    int mode;
    int pass;
    int is_reference;
    bool joins;
    int reference_requested;
};

TEST(view_type_2D_hp_viewport_apply, synchronize_table)
{
    // Pass -1 joins without reference, pass 0 only the reference, other
    // passes only the views with an offset; image mode 10 only.
    const sync_case cases[] = {
        {10, -1, 1, true, 0}, {10, -1, 0, true, 0}, {10, 0, 1, true, 1}, {10, 0, 0, false, 0},
        {10, 1, 1, false, 0}, {10, 1, 0, true, 0},  {10, 7, 0, true, 0}, {8, -1, 1, false, 0},
        {9, 0, 1, false, 0},  {8, 1, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " pass " + std::to_string(c.pass) + " reference " +
                     std::to_string(c.is_reference));
        // Each row gets a fresh world and a fresh group, so one row's membership cannot leak into
        // the next.
        apply_world w;
        w.container->synchro = std::make_shared<graphics::container_synchro_item>(w.app, L"VIEWTYPE_2D");
        // A group limited to one study keeps only containers showing one.
        hp_series_list shown;
        w.patient.s2019->get_series_list(shown, -1, true);
        // The controller holds one 2019 series, so the container shows exactly one study.
        w.controller->held.push_back(shown.front());
        viewport v(L"V");
        v.image_mode = c.mode;
        v.sync_offset_is_reference = c.is_reference;
        // A NaN offset; any entry that joins must carry a finite offset, here 0.
        v.sync_offset = std::numeric_limits<double>::quiet_NaN();
        v.synchronize(w.app, *w.view, c.pass);
        const auto entry = w.container->synchro->find_entry(w.container);
        ASSERT_EQ(bool(entry), c.joins);
        if (!entry)
            continue;
        EXPECT_EQ(entry->reference_requested, c.reference_requested);
        EXPECT_TRUE(std::isfinite(entry->offset)) << "a non-finite offset joins as 0";
    }
    // Without a group or a container nothing happens.
    apply_world w;
    viewport v(L"V");
    v.image_mode = 10;
    v.synchronize(w.app, *w.view, -1);
    w.view->container.reset();
    v.synchronize(w.app, *w.view, -1);
    v.apply(w.app, w.patient.s2021, 1, *w.view);
}

TEST(view_type_2D_hp_viewport_apply, a_real_2D_view_loads_the_chosen_series)
{
    view2d_testing::view_world world;
    const auto view = world.make_view(L"HP");
    ASSERT_TRUE(view);
    const auto controller = world.controller_of(view);
    ASSERT_TRUE(controller);

    auto ax = view2d_testing::make_series(4);
    auto cor = view2d_testing::make_series(3);
    auto ax_bone = view2d_testing::make_series(5);
    int number = 1;
    // Numbers follow this loop's order, AX 5MM 1, COR 2, AX BONE 3, while the study lists the
    // series as COR, AX BONE, AX. Choosing by number must therefore reorder them.
    for (const auto& [series, description] :
         {std::pair{ax, L"AX 5MM"}, std::pair{cor, L"COR"}, std::pair{ax_bone, L"AX BONE"}}) {
        auto record = db::series_base::create();
        record->description = description;
        record->series_number = std::to_wstring(number++);
        record->image_count = series->get_image_count();
        series->set_record(record);
    }
    auto study = make_study({2019, L"CT", L"A1", {cor, ax_bone, ax}});
    auto patient = opened_patient::create();
    patient->add_study(study);

    std::shared_ptr<db::hp_viewport_base<wchar_t>> made;
    world.type->create_hp_viewport(made);
    auto v = std::dynamic_pointer_cast<viewport>(made);
    ASSERT_TRUE(v);
    v->series_selection = 110;
    v->add_series_criterion(L"SERIESDESC", L"AX");
    v->tiling_mode = 3;
    v->tile_rows = 1;
    v->tile_columns = 2;
    // Called through the base, as the viewer page does.
    made->apply(world.app, study, 1, *view);
    EXPECT_EQ(controller->held, (graphics::container_controller::series_list{ax, ax_bone}));
    // Nine renderers are the 4 images of AX 5MM plus the 5 of AX BONE, one per image held.
    EXPECT_EQ(controller->renderers.size(), 9u);
    int rows = 0, columns = 0;
    view->get_active_container()->get_matrix(rows, columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);

    v->tiling_mode = 7;
    v->tile_rows = 10;
    v->tile_columns = 10;
    // Selection 0 picks no series, so the controller ends empty and adaptive tiling leaves a
    // single cell.
    v->series_selection = 0;
    made->apply(world.app, study, 1, *view);
    EXPECT_TRUE(controller->held.empty());
    view->get_active_container()->get_matrix(rows, columns);
    EXPECT_EQ(rows * columns, 1);
}

} // namespace
