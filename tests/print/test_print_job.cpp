// A whole DICOM print job as the progress window runs it: five CT images in
// renderers, each drawn into its cell and sent to DCMTK's print SCP, which
// stores what it received.

#include "print_scp.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include "db/items/dicom_printer_base.h"
#include "print/ogprint_manager.h"
#include "print/oprint_process_thread.h"
#include "sources/connection_response_base.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

using namespace vemi;
using vemi::test::run_command;
using vemi::test::temp_folder;

// A 16-bit CT slice of 96 x 96 with a bright disc, 0.5 mm pixels.
void write_ct_slice(const std::filesystem::path& path, int index)
{
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    char uid[100];
    d.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
    d.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1125.77.1");
    d.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1125.77.2");
    d.putAndInsertString(DCM_Modality, "CT");
    d.putAndInsertString(DCM_PatientName, "Print^Patient");
    d.putAndInsertString(DCM_PatientID, "PRINT-1");
    d.putAndInsertString(DCM_PatientSex, "O");
    d.putAndInsertString(DCM_InstanceNumber, std::to_string(index + 1).c_str());
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_Rows, 96);
    d.putAndInsertUint16(DCM_Columns, 96);
    d.putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    d.putAndInsertUint16(DCM_BitsAllocated, 16);
    d.putAndInsertUint16(DCM_BitsStored, 12);
    d.putAndInsertUint16(DCM_HighBit, 11);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    d.putAndInsertString(DCM_RescaleIntercept, "-1024");
    d.putAndInsertString(DCM_RescaleSlope, "1");
    d.putAndInsertString(DCM_WindowCenter, "40");
    d.putAndInsertString(DCM_WindowWidth, "400");
    std::vector<Uint16> pixels(96 * 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const int dx = x - 48, dy = y - 48;
            pixels[y * 96 + x] = Uint16(dx * dx + dy * dy < (20 + 4 * index) * (20 + 4 * index) ? 1200 : 0);
        }
    d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size());
    ASSERT_TRUE(file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).good());
}

// The renderer tool's application with the print manager and the
// temporary files of the job.
class job_application final : public render_tool::render_application
{
public:
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    std::wstring make_temporary_path() override
    {
        return (folder / ("cell" + std::to_string(next++) + ".tmp")).wstring();
    }
    std::shared_ptr<print_manager> printing;
    std::filesystem::path folder;
    int next = 0;
};

class recording_sink final : public print_response_sink
{
public:
    void push_response(const std::shared_ptr<connection_response_base>& r) override
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses.push_back(r->status);
    }
    std::mutex lock;
    std::vector<int> statuses;
};

// The application of a job, its temporary files in `folder`/tmp.
std::shared_ptr<job_application> make_job_application(const temp_folder& folder)
{
    std::filesystem::create_directories(folder.path("tmp"));
    auto app = std::make_shared<job_application>();
    app->folder = folder.path("tmp");
    app->dicom = create_dicom_manager(app);
    app->manager = create_graphic_manager(app);
    graphics::register_graphics_drivers(app);
    graphics::register_renderer_types(app);
    app->user_set = db::preference_set_base<wchar_t>::create();
    app->printing = create_print_manager(app);
    return app;
}

// A job of `count` CT slices in renderers on a 2 x 2 grid, as a container
// holds them; `sessions` keeps the slices open.
void add_ct_slices(const temp_folder& folder, int count, print_job& job,
                   std::vector<std::unique_ptr<render_tool::session>>& sessions)
{
    job.rows = 2;
    job.columns = 2;
    for (int i = 0; i < count; ++i) {
        const auto path = folder.path("ct" + std::to_string(i) + ".dcm");
        write_ct_slice(path, i);
        auto s = std::make_unique<render_tool::session>();
        ASSERT_TRUE(s->open(path)) << s->error;
        s->renderer->fit_to_view(256, 256); // as the container's 256-pixel boxes show them
        job.renderers.push_back(s->renderer->clone());
        ASSERT_TRUE(job.renderers.back());
        sessions.push_back(std::move(s));
    }
}

// A job of `count` CT slices (see add_ct_slices) with the application that
// runs it; its renderers and slices go before the application's managers.
struct job_run
{
    temp_folder folder;
    std::shared_ptr<job_application> app = make_job_application(folder);
    std::vector<std::unique_ptr<render_tool::session>> sessions;
    print_job job;
    std::shared_ptr<recording_sink> sink = std::make_shared<recording_sink>();

    explicit job_run(int count) { add_ct_slices(folder, count, job, sessions); }
    ~job_run()
    {
        for (auto& r : job.renderers)
            r.reset();
        sessions.clear();
        app->printing.reset();
        app->manager.reset();
        app->dicom.reset();
    }

    // The job's printer: the print SCP "VEMIPRINT" at `port`.
    void print_to(int port)
    {
        job.printer = db::dicom_printer_base::create();
        job.printer->header().id = L"scp";
        job.printer->called_ae_title = L"VEMIPRINT";
        job.printer->port = std::uint16_t(port);
    }

    // Runs the job to its end (cancelled before it starts with
    // `cancel_first`), its statuses into `sink`.
    void run(bool cancel_first = false)
    {
        auto worker = std::make_shared<oprint_process_thread>(app, job, sink);
        if (cancel_first)
            worker->cancel();
        ASSERT_EQ(worker->start(), 1);
        worker->stop(); // the job runs in on_start: stop returns once it has ended
    }

    // Whether the job left temporary cell files.
    bool cell_files_left() const { return !std::filesystem::is_empty(folder.path("tmp")); }
};

TEST(print_job, five_ct_images_print_on_the_scp_and_render_back)
{
    job_run r(5);
    print_testing::print_scp scp(r.folder.path("scp"));
    ASSERT_TRUE(scp.start());
    r.print_to(scp.port());
    r.job.printer->use_min_density = 0;
    r.job.font_size = 10;
    ASSERT_NO_FATAL_FAILURE(r.run());
    scp.stop();

    ASSERT_FALSE(r.sink->statuses.empty());
    EXPECT_EQ(r.sink->statuses.back(), 0) << scp.log();
    const auto images = scp.stored("HG_");
    ASSERT_EQ(images.size(), 5u);
    for (const auto& image : images) {
        const auto png = r.folder.path(image.filename().string() + ".pgm");
        run_command("dcm2pnm " + image.string() + " " + png.string());
        EXPECT_TRUE(std::filesystem::exists(png)) << image;
        const std::string size = run_command("dcmdump +P 0028,0010 +P 0028,0011 " + image.string());
        EXPECT_NE(size.find("US 2486"), std::string::npos) << size; // 17.78 x 21.59 cm cells at 2048 wide
        EXPECT_NE(size.find("US 2048"), std::string::npos) << size;
    }
    // The first film's first cell as the printer received it, beside the
    // test output.
    const std::filesystem::path shots = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(shots);
    run_command("dcm2pnm --write-png " + images.front().string() + " " + (shots / "print_job_cell.png").string());
    EXPECT_FALSE(r.cell_files_left()) << "temporary cell files left";
}


// A Cancel pressed as the job starts, before its worker has made the print
// module: the cancel is kept, and the job ends cancelled without asking the
// printer anything.
TEST(print_job, a_cancel_pressed_as_the_job_starts_ends_it_cancelled)
{
    job_run r(1);
    print_testing::hostile_print_scp scp(r.folder.path(""), "normal");
    ASSERT_TRUE(scp.start()) << scp.log();
    r.print_to(scp.port());
    r.job.printer->host = L"127.0.0.1";
    ASSERT_NO_FATAL_FAILURE(r.run(true));
    ASSERT_FALSE(r.sink->statuses.empty());
    EXPECT_EQ(r.sink->statuses.back(), 4);
    EXPECT_EQ(scp.log().find("associate-rq"), std::string::npos) << scp.log();
    EXPECT_FALSE(r.cell_files_left()) << "temporary cell files left";
}

} // namespace
