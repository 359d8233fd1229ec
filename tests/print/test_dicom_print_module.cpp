// The DICOM print module against DCMTK's print SCP: films, image boxes,
// the responses, the cancel flag and the ways a job fails.

#include "print_scp.h"
#include "print_test_support.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include "core/text/text_utils.h"
#include "db/items/dicom_printer_base.h"
#include "print/odicom_print_module.h"
#include "print/ogprint_manager.h"
#include "sources/connection_response_base.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vemi;
using print_testing::print_application;
using print_testing::print_scp;
using vemi::test::run_command;
using vemi::test::temp_folder;

// An 8-bit MONOCHROME2 image of `columns` x `rows` with a ramp of grey.
void write_grey_image(const std::filesystem::path& path, int columns, int rows, const char* requested_size)
{
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    char uid[100];
    d.putAndInsertString(DCM_SOPClassUID, UID_BasicGrayscaleImageBoxSOPClass);
    d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
    d.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid));
    d.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid));
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_Rows, Uint16(rows));
    d.putAndInsertUint16(DCM_Columns, Uint16(columns));
    d.putAndInsertUint16(DCM_BitsAllocated, 8);
    d.putAndInsertUint16(DCM_BitsStored, 8);
    d.putAndInsertUint16(DCM_HighBit, 7);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (requested_size)
        d.putAndInsertString(DCM_RequestedImageSize, requested_size);
    std::vector<Uint8> pixels(std::size_t(columns) * rows);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint8((i % columns) * 255 / (columns - 1));
    d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
    ASSERT_TRUE(file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).good());
}

struct seen_response
{
    int status;
    int error;
    std::wstring info1;
    std::wstring info2;
};

// A job of `images` temporary files on a grid, with every callback recorded.
struct job_world
{
    explicit job_world(int images, int rows = 2, int columns = 2) : rows(rows), columns(columns)
    {
        app->printing = create_print_manager(app);
        printer->header().id = L"P";
        printer->name = L"Test";
        printer->called_ae_title = L"VEMIPRINT";
        printer->host = L"127.0.0.1";
        printer->film_size_id = L"14INX17IN";
        printer->use_min_density = 0; // the SCP's minimum is 20
        for (int i = 0; i < images; ++i) {
            const auto path = folder.path("cell" + std::to_string(i) + ".dcm");
            write_grey_image(path, 64 + 8 * i, 80, i == 0 ? "120" : nullptr);
            files.push_back(path);
        }
        module = std::make_shared<odicom_print_module>(app, printer);
        module->page_count_callback = [this](const dicom_print_module::module_ptr&) {
            const int cells = this->rows * this->columns;
            return cells ? int((files.size() + cells - 1) / cells) : 0;
        };
        module->page_layout_callback = [this](const dicom_print_module::module_ptr&, int, int& r, int& c) {
            r = this->rows;
            c = this->columns;
        };
        module->image_file_callback = [this](const dicom_print_module::module_ptr&, int page, int box, int,
                                             int& delete_after, int, const print_box_size& size) {
            sizes.push_back(size);
            const std::size_t n = std::size_t(page * this->rows * this->columns + box);
            if (n >= files.size())
                return std::wstring();
            delete_after = 1;
            return files[n].wstring();
        };
        module->status_callback = [this](const dicom_print_module::module_ptr& m,
                                         const std::shared_ptr<connection_response_base>& r) {
            int error = 0;
            seen.push_back({r->status, r->error_code, r->parameters().get_string(L"info1", error),
                            r->parameters().get_string(L"info2", error)});
            if (on_status)
                on_status(*m, seen.back());
        };
    }
    ~job_world() { app->printing.reset(); }

    temp_folder folder;
    std::shared_ptr<print_application> app = std::make_shared<print_application>();
    std::shared_ptr<db::dicom_printer_base> printer = db::dicom_printer_base::create();
    std::vector<std::filesystem::path> files;
    std::shared_ptr<odicom_print_module> module;
    std::vector<print_box_size> sizes;
    std::vector<seen_response> seen;
    std::function<void(dicom_print_module&, const seen_response&)> on_status;
    int rows;
    int columns;
};

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(dicom_print_module, five_images_print_on_two_films)
{
    job_world w(5);
    print_scp scp(w.folder.path("scp"));
    ASSERT_TRUE(scp.start());
    w.printer->port = std::uint16_t(scp.port());
    EXPECT_EQ(w.module->print(2, 12, 0), 1);
    scp.stop();
    const std::string log = scp.log();

    // Two film boxes created, printed and deleted, in one session released.
    EXPECT_EQ(count_of(log, "N-CREATE RQ"), 3u) << log;
    EXPECT_EQ(count_of(log, "Association Release"), 1u) << log;
    EXPECT_EQ(count_of(log, "N-ACTION RQ"), 2u) << log;
    EXPECT_EQ(count_of(log, "N-SET RQ"), 5u) << log;
    EXPECT_EQ(count_of(log, "N-DELETE RQ"), 3u) << log;
    // The stored prints hold the grid, the film size and the image positions.
    const auto prints = scp.stored("SP_");
    ASSERT_EQ(prints.size(), 2u) << log;
    std::string positions;
    for (const auto& p : prints) {
        const std::string dump = run_command("dcmdump +P 2010,0010 +P 2010,0050 +P 2020,0010 +P 2010,0040 " +
                                             p.string());
        EXPECT_NE(dump.find("[STANDARD\\2,2]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("[14INX17IN]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("[PORTRAIT]"), std::string::npos) << dump;
        positions += run_command("dcmdump +P 2020,0010 " + p.string() + " | awk '{print $3}' | tr '\\n' ' '") + "|";
    }
    EXPECT_TRUE(positions == "1 2 3 4 |1 |" || positions == "1 |1 2 3 4 |") << positions;
    // Five hard-copy images that render.
    const auto images = scp.stored("HG_");
    ASSERT_EQ(images.size(), 5u);
    for (const auto& image : images) {
        const auto png = w.folder.path(image.filename().string() + ".png");
        run_command("dcm2pnm --write-png " + image.string() + " " + png.string());
        EXPECT_TRUE(std::filesystem::exists(png)) << image;
    }
    // The responses, in order, each film with its steps.
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 0);
    std::vector<std::wstring> texts;
    for (const seen_response& r : w.seen) {
        EXPECT_EQ(r.error, 0) << to_utf8(r.info1);
        texts.push_back(r.info1 + L"|" + r.info2);
    }
    const std::vector<std::wstring> expected = {
        L"Connecting to the printer...|",
        L"Create Film Session...|",
        L"Processing page 1/2|",
        L"Processing page 1/2|Creating Film Box...",
        L"Processing page 1/2|Sending images to printer 1/4",
        L"Processing page 1/2|Sending images to printer 2/4",
        L"Processing page 1/2|Sending images to printer 3/4",
        L"Processing page 1/2|Sending images to printer 4/4",
        L"Processing page 1/2|Printing page...",
        L"Processing page 2/2|",
        L"Processing page 2/2|Creating Film Box...",
        L"Processing page 2/2|Sending images to printer 1/4",
        L"Processing page 2/2|Sending images to printer 2/4",
        L"Processing page 2/2|Sending images to printer 3/4",
        L"Processing page 2/2|Sending images to printer 4/4",
        L"Processing page 2/2|Printing page...",
        L"|",
    };
    EXPECT_EQ(texts, expected);
    // Every temporary file was deleted after its film.
    for (const auto& f : w.files)
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
    // 14 x 17 inch portrait in 2 x 2.
    ASSERT_EQ(w.sizes.size(), 8u);
    EXPECT_DOUBLE_EQ(w.sizes[0].width, 35.56 / 2);
    EXPECT_DOUBLE_EQ(w.sizes[0].height, 43.18 / 2);
}

TEST(dicom_print_module, cancel_while_sending_ends_with_4_and_cleans_up)
{
    job_world w(5);
    print_scp scp(w.folder.path("scp"));
    ASSERT_TRUE(scp.start());
    w.printer->port = std::uint16_t(scp.port());
    w.on_status = [](dicom_print_module& m, const seen_response& r) {
        if (r.info2.find(L"2/4") != std::wstring::npos)
            m.set_cancelled(1);
    };
    EXPECT_EQ(w.module->print(1, 12, 0), 1);
    scp.stop();
    const std::string log = scp.log();
    EXPECT_EQ(w.seen.back().status, 4);
    EXPECT_EQ(w.seen.back().error, 0);
    EXPECT_EQ(count_of(log, "N-ACTION RQ"), 0u) << log;
    // Nothing more is asked after a cancel, the box whose progress came
    // with it included: the association is aborted at once, which ends the
    // film box and the session on the printer.
    EXPECT_EQ(count_of(log, "N-SET RQ"), 1u) << log;
    EXPECT_EQ(count_of(log, "N-DELETE RQ"), 0u) << log;
    EXPECT_EQ(count_of(log, "Association Release"), 0u) << log;
    for (const auto& f : w.files) {
        if (f.filename() != "cell4.dcm") { // the second film was never asked for
            EXPECT_FALSE(std::filesystem::exists(f)) << f;
        }
    }
}

// A printer that stops answering an image box: Cancel shuts the waiting
// request down and the job ends cancelled, long before the 30 s time-out
// of a request (the bound below is only there to say which happened).
TEST(dicom_print_module, cancel_ends_a_job_whose_printer_stopped_answering)
{
    job_world w(4);
    print_testing::hostile_print_scp scp(w.folder.path(""), "hang:set");
    ASSERT_TRUE(scp.start()) << scp.log();
    w.printer->port = std::uint16_t(scp.port());
    int result = -1;
    std::atomic<bool> ended{false};
    std::thread job([&] {
        result = w.module->print(1, 12, 0);
        ended = true;
    });
    const bool hanging = scp.wait_for_log("hanging on set", 120);
    const auto cancelled_at = std::chrono::steady_clock::now();
    w.module->set_cancelled(1);
    job.join();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - cancelled_at).count();
    ASSERT_TRUE(hanging) << scp.log();
    EXPECT_LT(seconds, 20) << "the request waited for its time-out";
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 4);
    EXPECT_EQ(w.seen.back().error, 0);
    for (const seen_response& r : w.seen)
        EXPECT_EQ(r.error, 0) << to_utf8(r.info1) << " " << to_utf8(r.info2);
}

// A printer that stops answering at any step, without a Cancel: the step
// waits the time-out (shortened to 2 s through the module's setting), then
// the association is aborted without waiting for the printer to close its
// side, and the job ends with the step's message within a few seconds of
// the time-out.  A hang once the films are printed (their clean-up, the
// release) still ends the job done.  The bound only tells the time-out
// from the toolkit's own 30 s wait for the printer after the abort.
TEST(dicom_print_module, a_printer_that_stops_answering_ends_the_job_soon_after_the_time_out)
{
    struct row
    {
        const char* mode;
        int final_status;
        const char* error_key; // the message of the step, or none
    };
    const row rows[] = {
        {"hang:assoc", 1, "DICOM_PRINT_MODULE_ERR_CONN"},
        {"hang:session", 1, "DICOM_PRINT_MODULE_ERR_SESSION"},
        {"hang:get", 1, "DICOM_PRINT_MODULE_ERR_FILMBOX"},
        {"hang:filmbox", 1, "DICOM_PRINT_MODULE_ERR_FILMBOX"},
        {"hang:set", 1, "DICOM_PRINT_MODULE_ERR_IMG_SEND"},
        {"hang:action", 1, "DICOM_PRINT_MODULE_ERR_PAGE_PRINT"},
        {"hang:delete", 0, nullptr},
        {"hang:release", 0, nullptr},
    };
    constexpr int time_out = 2;
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        job_world w(1, 1, 1);
        w.module->time_out_seconds = time_out;
        print_testing::hostile_print_scp scp(w.folder.path(""), r.mode);
        ASSERT_TRUE(scp.start()) << scp.log();
        w.printer->port = std::uint16_t(scp.port());
        const auto started = std::chrono::steady_clock::now();
        const int result = w.module->print(1, 12, 0);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() /
            1000.0;
        EXPECT_TRUE(scp.wait_for_log("hanging on", 10)) << scp.log();
        EXPECT_LT(seconds, time_out + 10) << "the job waited for the printer after its time-out";
        EXPECT_EQ(result, r.final_status == 0 ? 1 : 0);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.back().status, r.final_status);
        std::vector<std::wstring> errors;
        for (const seen_response& seen : w.seen)
            if (seen.status == 5 && seen.error != 0)
                errors.push_back(seen.info1);
        if (r.error_key)
            EXPECT_EQ(errors, std::vector<std::wstring>{w.app->table[r.error_key]});
        else
            EXPECT_TRUE(errors.empty()) << to_utf8(errors.front());
    }
}

// A printer over a slow link: a film of 1024 x 1024 grey pixels read at
// 160 KiB a second takes several times the time-out to send, and prints,
// since bytes keep moving; the time-out bounds only a wait without any.
TEST(dicom_print_module, a_large_film_over_a_slow_link_prints)
{
    constexpr int time_out = 2;
    job_world w(1, 1, 1);
    write_grey_image(w.files[0], 1024, 1024, nullptr);
    w.module->time_out_seconds = time_out;
    print_testing::hostile_print_scp scp(w.folder.path(""), "slowread:163840");
    ASSERT_TRUE(scp.start()) << scp.log();
    w.printer->port = std::uint16_t(scp.port());
    const auto started = std::chrono::steady_clock::now();
    const int result = w.module->print(1, 12, 0);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The link was slower than the time-out, or the case shows nothing.
    EXPECT_GT(seconds, 2.0 * time_out) << scp.log();
    EXPECT_EQ(result, 1) << scp.log();
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 0);
    for (const seen_response& r : w.seen)
        EXPECT_EQ(r.error, 0) << to_utf8(r.info1) << " " << to_utf8(r.info2);
    EXPECT_TRUE(scp.wait_for_log("request set -> status 0x0000 (data 10", 10)) << scp.log();
    EXPECT_TRUE(scp.wait_for_log("request action -> status 0x0000", 10)) << scp.log();
}

// A Cancel once the printer accepted the film's print action (here while
// the film box's clean-up waits for a printer gone silent): the film is
// printed, and the job says so, not "cancelled", so the user does not
// print it twice.  A Cancel before the print action still cancels.
TEST(dicom_print_module, a_cancel_after_the_film_printed_reports_it_printed)
{
    struct row
    {
        const char* mode;
        const char* cancel_on; // the printer's log line that the Cancel waits for
        int final_status;
    };
    const row rows[] = {
        {"hang:delete", "hanging on delete", 0},
        {"hang:action", "hanging on action", 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        job_world w(1, 1, 1);
        print_testing::hostile_print_scp scp(w.folder.path(""), r.mode);
        ASSERT_TRUE(scp.start()) << scp.log();
        w.printer->port = std::uint16_t(scp.port());
        int result = -1;
        std::thread job([&] { result = w.module->print(1, 12, 0); });
        const bool waiting = scp.wait_for_log(r.cancel_on, 120);
        w.module->set_cancelled(1);
        job.join();
        ASSERT_TRUE(waiting) << scp.log();
        EXPECT_EQ(result, 1);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.back().status, r.final_status);
        for (const seen_response& seen : w.seen)
            EXPECT_EQ(seen.error, 0) << to_utf8(seen.info1) << " " << to_utf8(seen.info2);
    }
}

// A Cancel pressed as the job starts, before the module's job runs: the job
// ends cancelled and the printer is asked nothing; the flag is cleared with
// the job's end, so the next job prints.
TEST(dicom_print_module, a_cancel_before_the_job_starts_is_kept)
{
    job_world w(1, 1, 1);
    print_testing::hostile_print_scp scp(w.folder.path(""), "normal");
    ASSERT_TRUE(scp.start()) << scp.log();
    w.printer->port = std::uint16_t(scp.port());
    w.module->set_cancelled(1);
    EXPECT_EQ(w.module->print(1, 12, 0), 1);
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 4);
    for (const seen_response& r : w.seen)
        EXPECT_EQ(r.error, 0) << to_utf8(r.info1);
    EXPECT_EQ(w.module->is_cancelled(), 0);
    EXPECT_EQ(scp.log().find("associate-rq"), std::string::npos) << scp.log();
    w.seen.clear();
    EXPECT_EQ(w.module->print(1, 12, 0), 1);
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 0);
    EXPECT_TRUE(scp.wait_for_log("request action", 30)) << scp.log();
}

// The film box answer's image boxes: as many as the layout asks are used,
// more are ignored, fewer fail the first box without one.
TEST(dicom_print_module, image_boxes_of_the_film_box_answer)
{
    struct row
    {
        const char* mode;
        int final_status;
        std::size_t sets; // image box N-SETs the printer saw
    };
    const row rows[] = {
        {"seqitems:1", 1, 1},
        {"seqitems:4", 0, 4},
        {"seqitems:2000", 0, 4},
        {"noitems", 1, 0},
        {"nosequence", 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        job_world w(4);
        print_testing::hostile_print_scp scp(w.folder.path(""), r.mode);
        ASSERT_TRUE(scp.start()) << scp.log();
        w.printer->port = std::uint16_t(scp.port());
        w.module->print(1, 12, 0);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.back().status, r.final_status);
        scp.wait_for_log("done", 60);
        EXPECT_EQ(count_of(scp.log(), "request set"), r.sets) << scp.log();
    }
}

TEST(dicom_print_module, jobs_that_cannot_associate_end_with_one_final_1)
{
    struct row
    {
        const char* name;
        const wchar_t* client_ae;
        bool listener; // a socket that accepts and never answers
    };
    const row rows[] = {
        {"closed port", L"DIVAVEDAV", false},
        {"empty calling AE", L"", false},
        {"calling AE of 17 characters", L"ABCDEFGHIJKLMNOPQ", false},
        {"silent listener", L"DIVAVEDAV", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        job_world w(1);
        w.app->printing->set_client_ae(r.client_ae);
        int listener = -1;
        int port = print_testing::free_port();
        if (r.listener) {
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(std::uint16_t(port));
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(listener, 4), 0);
        }
        w.printer->port = std::uint16_t(port);
        EXPECT_EQ(w.module->print(1, 12, 0), 0);
        if (listener >= 0)
            ::close(listener);
        ASSERT_EQ(w.seen.size(), 3u);
        EXPECT_EQ(w.seen[0].info1, L"Connecting to the printer...");
        EXPECT_EQ(w.seen[1].status, 5);
        EXPECT_EQ(w.seen[1].error, 101);
        EXPECT_EQ(w.seen[1].info1, L"Failed to connect to the printer");
        EXPECT_EQ(w.seen[2].status, 1);
        EXPECT_EQ(w.seen[2].error, 101);
        EXPECT_TRUE(w.sizes.empty());
    }
}

// A job with nothing to print (no print container, so no page) opens no
// film session and ends as a failure with its message, never as a success.
TEST(dicom_print_module, a_job_without_pages_fails_and_opens_no_session)
{
    job_world w(0);
    print_scp scp(w.folder.path("scp"));
    ASSERT_TRUE(scp.start());
    w.printer->port = std::uint16_t(scp.port());
    EXPECT_EQ(w.module->print(1, 12, 0), 0);
    scp.stop();
    const std::string log = scp.log();
    EXPECT_EQ(count_of(log, "N-CREATE RQ"), 0u) << log;
    ASSERT_EQ(w.seen.size(), 3u);
    EXPECT_EQ(w.seen[1].status, 5);
    EXPECT_EQ(w.seen[1].error, 101);
    EXPECT_EQ(w.seen[1].info1, L"An error has occurred during the printing of the page.");
    EXPECT_EQ(w.seen[2].status, 1);
    EXPECT_EQ(w.seen[2].error, 101);
}

// A cell whose drawing throws ends the job as a failure, and the cell files
// the film had made so far are removed all the same.
TEST(dicom_print_module, cell_files_go_when_a_cell_throws)
{
    job_world w(4);
    auto make_file = w.module->image_file_callback;
    w.module->image_file_callback = [&](const dicom_print_module::module_ptr& m, int page, int box, int font,
                                        int& delete_after, int original, const print_box_size& size) {
        if (box == 2)
            throw std::runtime_error("drawing failed");
        return make_file(m, page, box, font, delete_after, original, size);
    };
    print_scp scp(w.folder.path("scp"));
    ASSERT_TRUE(scp.start());
    w.printer->port = std::uint16_t(scp.port());
    EXPECT_EQ(w.module->print(1, 12, 0), 0);
    scp.stop();
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.back().status, 1);
    EXPECT_FALSE(std::filesystem::exists(w.files[0]));
    EXPECT_FALSE(std::filesystem::exists(w.files[1]));
    EXPECT_TRUE(std::filesystem::exists(w.files[3])) << "never handed out, so not the job's to remove";
}

TEST(dicom_print_module, box_sizes_follow_the_orientation_that_is_sent)
{
    struct row
    {
        const wchar_t* film;
        const wchar_t* orientation;
        double width;
        double height;
    };
    const row rows[] = {
        {L"24CMX30CM", L"PORTRAIT", 12.0, 15.0}, {L"24CMX30CM", L"LANDSCAPE", 15.0, 12.0},
        {L"24CMX30CM", L"", 15.0, 12.0},         {L"24CMX30CM", L"portrait", 15.0, 12.0},
        {L"A4", L"PORTRAIT", 10.5, 14.85},       {L"35CMX43CM", L"PORTRAIT", 0.0, 0.0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(to_utf8(std::wstring(r.film) + L" " + r.orientation));
        const print_box_size s = box_size_of(r.film, r.orientation, 2, 2);
        EXPECT_DOUBLE_EQ(s.width, r.width);
        EXPECT_DOUBLE_EQ(s.height, r.height);
    }
}

} // namespace
