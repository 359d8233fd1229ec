// Studies written by pydicom into a folder scanned by the folder source: one
// whose files carry no patient name, no patient ID and no dates, as real
// files from other programs often do, one with all of them, and one holding
// a single 40-frame image.  Selecting a study's row lists its series in the
// series grid as in the icons pane, a series without description named
// "Unnamed" in both; a series counts its images, so the multi-frame one
// shows "1 image".

#include "view_screen_support.h"

#include "core/text/text_utils.h"
#include "database/view/dial_studies_series_icons_info.h"
#include "database/view/dial_studies_series_icons_info_icons.h"
#include "database/view/dial_studies_series_icons_series.h"
#include "database/view/icon_list_view.h"
#include "dicom/dicom_manager.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "../../sources/folder/scanned_folder_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// Study "ANON" (series 1 of two images, series 2 of one, which has no
// number, description, modality or station either) without patient name, ID
// or any date; study "NAMED" (one series of one image) with them;
// study "MULTI" with one ultrasound image of 40 frames.
constexpr const char* anonymous_study_script = R"(
import copy, sys, pydicom
from pydicom.uid import generate_uid
folder = sys.argv[1]
base = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')
def write(name, study, series, number, description, anonymous):
    ds = copy.deepcopy(base)
    sop = generate_uid()
    ds.SOPInstanceUID = sop
    ds.file_meta.MediaStorageSOPInstanceUID = sop
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    if number is None:
        # Nothing to name the series by, as in some real files.
        for keyword in ('SeriesNumber', 'SeriesDescription', 'Modality', 'StationName', 'BodyPartExamined'):
            if keyword in ds:
                delattr(ds, keyword)
    else:
        ds.SeriesNumber = number
        ds.SeriesDescription = description
    if anonymous:
        for keyword in ('PatientName', 'PatientID', 'PatientBirthDate', 'StudyDate', 'StudyTime', 'SeriesDate',
                        'SeriesTime', 'AcquisitionDate', 'AcquisitionTime', 'ContentDate', 'ContentTime'):
            if keyword in ds:
                delattr(ds, keyword)
        ds.StudyDescription = 'ANON'
    else:
        ds.PatientName = 'Named^Patient'
        ds.PatientID = 'NAMED-1'
        ds.StudyDate = '20240105'
        ds.StudyDescription = 'NAMED'
    ds.save_as(folder + '/' + name)
anon, first, second = generate_uid(), generate_uid(), generate_uid()
write('anon_1a.dcm', anon, first, 1, 'first', True)
write('anon_1b.dcm', anon, first, 1, 'first', True)
write('anon_2.dcm', anon, second, None, None, True)
write('named.dcm', generate_uid(), generate_uid(), 1, 'only', False)
ds = copy.deepcopy(base)
ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.PatientID, ds.StudyDescription, ds.SeriesDescription, ds.Modality = 'MULTI-1', 'MULTI', 'cine', 'US'
ds.NumberOfFrames = 40
ds.PixelData = base.PixelData * 40
ds.save_as(folder + '/multi.dcm')
)";

bool pydicom_writes_studies()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0 &&
           fs::exists("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm");
}

struct study_without_patient : ::testing::Test
{
    void SetUp() override
    {
        if (!pydicom_writes_studies())
            GTEST_SKIP() << "the system Python has no pydicom";
        folder = fs::temp_directory_path() / ("vemi_view_anonymous_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path program = folder.string() + ".py";
        std::ofstream(program) << anonymous_study_script;
        const std::string command = "/usr/bin/python3 \"" + program.string() + "\" \"" + folder.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::remove(program);

        screen = std::make_unique<view_screen>(1.0, 1400, 700);
        auto& app = screen->app;
        app->manager = create_dicom_manager(app);
        ASSERT_TRUE(opened.open(app, app->nodes, app->manager, folder));
        ASSERT_EQ(opened.scan.found, 5);
        screen->area->source = opened.folder_node;
        screen->view->search_studies(1);
        ASSERT_TRUE(vemi::testing::pump_until([&] { return !screen->view->is_study_search_running(); }));
        vemi::testing::pump_for(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        opened.close();
        screen.reset();
        if (!folder.empty())
            fs::remove_all(folder);
    }

    fs::path folder;
    std::unique_ptr<view_screen> screen;
    scanned_folder_source opened;
};

TEST_F(study_without_patient, series_fill_the_series_grid_as_they_fill_the_icons)
{
    auto& view = *screen->view;
    ASSERT_EQ(view.get_study_row_count(), 3);
    auto* icons = screen->frame().icons_pane()->icons();
    ASSERT_TRUE(icons);
    auto& series_pane = *screen->frame().series_pane();
    struct expected
    {
        std::wstring study;
        std::set<std::wstring> captions; // of the icons
        std::set<std::wstring> rows;     // description and Images cell of the series grid
    };
    const expected table[] = {
        {L"ANON", {L"2 images\nfirst (CT)", L"1 image\nUnnamed"}, {L"first 2", L"Unnamed 1"}},
        {L"NAMED", {L"1 image\nonly (CT)"}, {L"only 1"}},
        {L"MULTI", {L"1 image\ncine (US)"}, {L"cine 1"}},
    };
    for (const expected& e : table) {
        SCOPED_TRACE(to_utf8(e.study));
        std::shared_ptr<db::item_base<wchar_t>> study;
        for (int row = 0; row < view.get_study_row_count(); ++row) {
            const auto s = ostudies_series_icons_view_type_wnd::study_of_row(view.get_study_row(row));
            if (std::dynamic_pointer_cast<db::study_base>(s)->description == e.study)
                study = s;
        }
        ASSERT_TRUE(study);
        view.select_studies({study});
        view.on_study_selection_changed();
        const auto wanted = int(e.rows.size());
        EXPECT_TRUE(vemi::testing::pump_until(
            [&] { return view.get_series_row_count() == wanted && view.count_icons() == wanted; }));
        vemi::testing::pump_for(std::chrono::milliseconds(50));
        ASSERT_EQ(series_pane.grid().body->item_count(), wanted);
        std::set<std::wstring> rows, captions;
        for (int row = 0; row < wanted; ++row) {
            std::wstring shown;
            for (int column : {SERIES_COL_DESC, SERIES_COL_IMCNT}) {
                datagrid_item_info cell(series_pane.grid().find_column(view.get_series_column_key(column)));
                series_pane.fill(row, cell);
                shown += (shown.empty() ? L"" : L" ") + cell.format();
            }
            rows.insert(shown);
            captions.insert(icons->list().get_text(row));
        }
        EXPECT_EQ(rows, e.rows);
        EXPECT_EQ(captions, e.captions);
    }
}

} // namespace
} // namespace vemi::test
