// Opening and closing the same study again and again gives its memory back.
// The whole program is brought up as `vemi` brings it up (main frame, start-up
// steps, the folder source over the media folder beside the program's), a
// 120-slice CT of 512 x 512 is opened as the database page opens it and shown
// by the viewer page, then closed as File > Close All closes it, twenty times.
// Every opened entity must be gone after each close, and the process's
// resident memory may not grow by more than one study's pixel bytes.

#include "app_test_support.h"

#include "app/main_frame.h"
#include "app/process_lifecycle.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/menu/menu.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "db/items/records.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "sources/folder/folder_session_info.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int slices = 120;
constexpr int side = 512;
constexpr long long pixel_bytes = 1LL * slices * side * side * 2;

// 120 slices of 512 x 512, 16 bits, with rescale, spacing and geometry.
constexpr const char* ct_script = R"(
import sys, pydicom
from pydicom.uid import generate_uid
base = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')
study, series = generate_uid(), generate_uid()
row = bytes(range(256)) * 4
for index in range(120):
    ds = base.copy()
    sop = generate_uid()
    ds.SOPInstanceUID = sop
    ds.file_meta.MediaStorageSOPInstanceUID = sop
    ds.file_meta.TransferSyntaxUID = pydicom.uid.ExplicitVRLittleEndian
    ds.PatientName = 'Memory^Test'
    ds.PatientID = 'MEM-1'
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.SeriesNumber = 1
    ds.InstanceNumber = index + 1
    ds.Rows = ds.Columns = 512
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.RescaleSlope = 1
    ds.RescaleIntercept = -1024
    ds.WindowCenter = 40
    ds.WindowWidth = 400
    ds.PixelSpacing = [0.7, 0.7]
    ds.SliceThickness = 2
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.ImagePositionPatient = [0, 0, index * 2]
    ds.PixelData = row * 512
    ds.save_as('%s/ct_%03d.dcm' % (sys.argv[1], index), write_like_original=False)
)";

bool pydicom_writes_the_ct()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0 &&
           fs::exists("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm");
}

// The process's resident bytes as the system counts them.  Nothing is
// trimmed here: the program's closing must give freed memory back itself
// (glibc keeps freed blocks in its arenas otherwise).
long long resident_bytes()
{
    long long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// What the database page hands over for the study: the patient with its
// study and series records, copied from the folder source's session.
std::shared_ptr<db::patient_base> study_to_open(const std::shared_ptr<node>& n)
{
    const auto session = std::dynamic_pointer_cast<folder_session_info>(n->get_session());
    if (!session || session->patients().size() != 1)
        return nullptr;
    auto patient = std::dynamic_pointer_cast<db::patient_base>(session->patients().front()->clone_tree(false, true));
    if (patient)
        for (const auto& study : patient->children())
            for (const auto& series : study->children())
                series->remove_children();
    return patient;
}

struct weak_entities
{
    std::vector<std::weak_ptr<void>> all;
    int images = 0;
    bool loading = false; // a series still waits or arrives

    void gather(const std::list<std::shared_ptr<opened_patient>>& patients)
    {
        for (const auto& p : patients) {
            all.push_back(p);
            std::list<std::shared_ptr<opened_study>> studies;
            p->get_studies(studies, -1, true);
            for (const auto& s : studies) {
                all.push_back(s);
                std::list<std::shared_ptr<opened_series>> series;
                s->get_series_list(series, -1, true);
                for (const auto& r : series) {
                    all.push_back(r);
                    const int state = r->get_status().state;
                    loading = loading || state == 5 || state == 8;
                    int n = 0;
                    const auto* list = r->get_images(&n);
                    for (int i = 0; i < n; ++i)
                        if (list[i]) {
                            all.push_back(list[i]);
                            ++images;
                        }
                }
            }
        }
    }
    int alive() const
    {
        int n = 0;
        for (const auto& w : all)
            n += w.expired() ? 0 : 1;
        return n;
    }
};

TEST(close_all, twenty_opens_and_closes_of_a_study_give_its_memory_back)
{
    if (!pydicom_writes_the_ct())
        GTEST_SKIP() << "the system Python has no pydicom";
    temp_folder root;
    const fs::path bin = root / "bin", media = root / "DICOMIMG";
    fs::create_directories(bin / "tmp");
    fs::create_directories(media);
    const fs::path script = root / "write_ct.py";
    std::ofstream(script) << ct_script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + media.string() + "'").c_str()), 0);
    write_settings(bin, "<key>Folders</key><dict><key>Temporary</key><string>" + (bin / "tmp").string() +
                            "</string></dict>");

    // The program as `vemi` starts it.
    process_state state;
    state.options.executable_folder = bin.wstring();
    state.options.locale = locale_of("en_GB.UTF-8");
    main_frame::hooks hooks;
    hooks.app = [&state] { return state.app; };
    hooks.shutdown = [&state] { return shutdown_application(state); };
    hooks.quit = [](int) {};
    auto frame = std::make_unique<main_frame>(std::move(hooks));
    ASSERT_TRUE(frame->create_frame({0, 0, 1280, 900}));
    hand_frame_to_start_up(state, *frame);
    start_application(state);
    state.application_made = nullptr;
    ASSERT_TRUE(state.app);
    frame->start_image_loading_timer();
    frame->show(platform::sw_show);
    const std::shared_ptr<oapplication> app = state.app;

    // The folder source lists the study once its scan ends.
    const auto conn = app->get_connection_manager()->find_connection(media.wstring());
    ASSERT_TRUE(conn);
    const std::shared_ptr<node> source = conn->get_node();
    ASSERT_TRUE(source);
    std::shared_ptr<db::patient_base> record;
    ASSERT_TRUE(pump_until([&] { return (record = study_to_open(source)) != nullptr; }, 60s));
    ASSERT_EQ(record->children().size(), 1u);

    const long long before = resident_bytes();
    std::cerr << "before the first open: " << before / 1048576 << " MB\n";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        entities_to_open what;
        what.source = source;
        what.patients.push_back(study_to_open(source));
        what.show_patient = what.patients.front();
        what.show_study = std::dynamic_pointer_cast<db::study_base>(what.show_patient->children().front());
        app->open_entities(what);
        std::list<std::shared_ptr<opened_patient>> patients;
        app->get_opened_patients(patients);
        ASSERT_EQ(patients.size(), 1u);
        // Every slice arrives and the viewer shows the series.
        weak_entities opened;
        ASSERT_TRUE(pump_until(
            [&] {
                opened = {};
                opened.gather(patients);
                return opened.images == slices && !opened.loading;
            },
            60s));
        vemi::testing::pump_for(300ms);
        const long long open_bytes = resident_bytes();

        // File > Close All of the viewer page shown.
        patients.clear();
        const auto monitor = app->get_monitor_config()->get_current_monitor();
        ASSERT_TRUE(monitor && monitor->get_window());
        const std::shared_ptr<page> shown = monitor->get_window()->get_current_page();
        ASSERT_TRUE(shown && shown->get_type());
        ASSERT_EQ(shown->get_type()->get_id(), L"VIEWER");
        std::shared_ptr<menu> root_menu;
        shown->get_type()->get_page_menu(root_menu, shown);
        const auto close_all = root_menu ? root_menu->find_item(L"FILE|CLOSE_ALL") : nullptr;
        ASSERT_TRUE(close_all && close_all->get_execute_callback());
        close_all->get_execute_callback()(close_all, shown);
        app->get_opened_patients(patients);
        EXPECT_TRUE(patients.empty());
        pump_until([&] { return opened.alive() == 0; }, 10s);
        EXPECT_EQ(opened.alive(), 0) << "opened entities held after the close";
        const long long closed_bytes = resident_bytes();
        std::cerr << "round " << round << ": open " << open_bytes / 1048576 << " MB, closed "
                  << closed_bytes / 1048576 << " MB\n";
        EXPECT_LE(closed_bytes - before, pixel_bytes) << "resident " << before / 1048576 << " MB before the first open, "
                                                      << closed_bytes / 1048576 << " MB after File > Close All";
    }

    EXPECT_EQ(shutdown_application(state), 1);
    frame.reset();
}

} // namespace
} // namespace vemi::test
