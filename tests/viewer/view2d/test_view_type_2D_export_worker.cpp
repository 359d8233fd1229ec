// The 2D export worker on its own thread over files written by pydicom; what
// it writes is read back by DCMTK's tools, ImageMagick and pydicom.  The
// exported trees stay in the build folder (export_worker/<test>).

#include "view2d_test_support.h"
#include "export_owner_wnd.h"

#include "core/text/text_utils.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/media/dicom_dir_writer.h"
#include "support/message_pump.h"
#include "support/run_command.h"
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"
#include "viewer/view2d/export/view_type_2D_export_capture.h"
#include "viewer/view2d/export/view_type_2D_export_names.h"
#include "viewer/view2d/export/view_type_2D_export_request.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vemi::view2d_testing {
namespace {

namespace fs = std::filesystem;

// True only when python3 exits with status 0 after importing pydicom; every test below that needs
// the fixture files or pydicom's reader skips itself otherwise.
bool export_worker_pydicom_available()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

// The source images, written once a run, in a folder of this process's own:
// the test program's shards run at once and would rewrite each other's.
fs::path export_worker_sources()
{
    // The lambda runs once per process, on the first call: the fixture script writes every source
    // file into the pid-named folder, and later calls reuse it. A failing script leaves an empty
    // path, which the tests that assert on it turn into a failure rather than opening files from a
    // folder that does not exist.
    static const fs::path folder = [] {
        const fs::path f =
            fs::path(VEMI_BINARY_DIR) / "export_worker" / ("sources-" + std::to_string(::getpid()));
        // Cleared first, so a pid reused from an earlier run never mixes old sources with new
        // ones.
        fs::remove_all(f);
        fs::create_directories(f);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/viewer/view2d/write_export_fixtures.py\" \"" +
                                    f.string() + "\"";
        return std::system(command.c_str()) == 0 ? f : fs::path();
    }();
    return folder;
}

// A fresh output folder named after the running test, kept after it.
fs::path export_worker_output()
{
    // The output takes the current test's name so each test's tree can be looked at in the build
    // folder afterwards; clearing it first gives every run an empty folder, which the tests that
    // count or list files depend on.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path f = fs::path(VEMI_BINARY_DIR) / "export_worker" / info->name();
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
}

// A 2D renderer showing `image` (frame 0), fitted to a 100 x 100 box.
std::shared_ptr<graphics::renderer> export_worker_renderer(view_world& w, const std::shared_ptr<opened_image>& image)
{
    // Returns null when no 2D renderer type is found or the created renderer is not a renderer_2d.
    const auto type = w.app->manager->find_renderer_type(L"2D RENDERER");
    auto r = std::dynamic_pointer_cast<graphics::renderer_2d>(type ? type->create_renderer() : nullptr);
    if (!r)
        return nullptr;
    // The picture is attached under the renderer's images group and set as both main and current
    // image before the view is fitted.
    auto picture = graphics::image::create(L"image");
    picture->set_application(w.app);
    picture->set_opened_image(image);
    picture->set_parent(r->get_images_group());
    r->set_main_image(picture);
    r->set_current_image(picture);
    r->fit_to_view(100, 100);
    // What a container hands its renderers before drawing.
    r->set_auto_hide(0);
    r->set_mode(0, 1.0);
    return r;
}

// One fixture file and the series number it joins; export_worker_run groups sources by that
// number.
struct export_source
{
    std::string file;
    int series; // images of one number share an opened series
};

// What a drive leaves for the assertions: the images and renderers are held here for as long as
// the run is inspected, and results holds the owner's replies in arrival order, one per renderer
// when every reply came.
struct export_run
{
    std::vector<std::shared_ptr<opened_image>> images;
    std::vector<std::shared_ptr<graphics::renderer>> renderers;
    std::vector<operation_result> results;
    // The worker's root folder, read after stop, e.g. target/Export0000 when a root folder is
    // made.
    std::wstring root_folder;
    // A test of a failing disk expects the DICOMDIR's write to fail too.
    bool dicomdir_may_fail = false;
    // Set only when the worker produced a DICOMDIR and its write() returned true.
    bool dicomdir_written = false;
};

// Exports the renderers of `run` one request at a time, as the progress
// window does, and keeps the replies.
void export_worker_drive(view_world& w, export_run& run, const std::shared_ptr<view_type_2D_export_info>& settings,
                         const fs::path& target)
{
    // A plain dialog window that records the worker's replies, created before the worker so the
    // worker has a live owner to post to.
    auto owner = std::make_shared<export_owner_wnd>(w.app);
    owner->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);
    // Settings and target folder are given before start(); the drive does not change them
    // afterwards.
    auto worker = create_view_type_2D_export_progress_thread(w.app, owner);
    worker->set_settings(settings);
    worker->set_target_folder(target.wstring());
    worker->start();
    // One request at a time: each is queued, announced with a message, and the loop waits until
    // the owner's reply count grows before queueing the next, so replies line up with renderers by
    // index.
    for (const auto& r : run.renderers) {
        worker->queue_request(make_view_type_2D_export_request(w.app, r, -1, -1));
        const std::size_t before = owner->replies.size();
        // Queued before the message because a message that finds no request gets no reply (see the
        // queued-requests test), which would leave the wait below to time out.
        worker->post_message(10, 1234, 0);
        // A timeout fails the expectation but the loop goes on, so results can end up shorter than
        // renderers; callers assert its size.
        EXPECT_TRUE(testing::pump_until([&] { return owner->replies.size() > before; }));
    }
    worker->stop();
    run.results = owner->replies;
    run.root_folder = worker->get_root_folder();
    // The DICOMDIR is not written by the worker here: the drive asks for it after stop() and
    // writes it on this thread, recording whether the write succeeded.
    if (const auto dir = worker->get_dicomdir()) {
        run.dicomdir_written = dir->write();
        // A failed write is an error unless the run was told to expect a failing disk.
        EXPECT_TRUE(run.dicomdir_written || run.dicomdir_may_fail);
    }
    // The owner window goes last, after every reply has been copied out.
    owner->destroy_window();
}

// Opens the sources into their series and exports them one request at a
// time, as the progress window does.
export_run export_worker_run(view_world& w, const std::vector<export_source>& sources,
                             const std::shared_ptr<view_type_2D_export_info>& settings, const fs::path& target,
                             bool dicomdir_may_fail = false)
{
    export_run run;
    run.dicomdir_may_fail = dicomdir_may_fail;
    // Two passes: the first counts each series' images so every set_image call gets the series'
    // final size, the second places images at increasing positions. For ct1 and ct2 both in series
    // 1, counts[1] is 2 and they land at positions 0 and 1.
    std::map<int, std::shared_ptr<opened_series>> series;
    std::map<int, int> counts;
    for (const auto& s : sources)
        ++counts[s.series];
    std::map<int, int> placed;
    for (const auto& s : sources) {
        auto image = w.open_image(export_worker_sources() / s.file);
        EXPECT_TRUE(image) << s.file;
        // A source that does not open ends the run before any export, so results stays empty and
        // the caller's size assertion reports it.
        if (!image)
            return run;
        // operator[] makes a null entry for a new series number, which is then filled with a fresh
        // series.
        auto& into = series[s.series];
        if (!into)
            into = opened_series::create();
        into->set_image(image, placed[s.series]++, counts[s.series]);
        run.images.push_back(image);
        run.renderers.push_back(export_worker_renderer(w, image));
    }
    export_worker_drive(w, run, settings, target);
    return run;
}

// One default template is always added, which the tests then tune through templates.front().
// Format 0 writes DICOM, 1 BMP, 2 JPEG and 3 PNG, as the extensions and readers in the tests below
// show.
std::shared_ptr<view_type_2D_export_info> export_worker_settings(int format)
{
    auto settings = create_view_type_2D_export_info();
    settings->format = format;
    settings->templates.push_back(create_view_type_2D_export_template());
    return settings;
}

// pydicom's reading of each file: "folder/name" -> key -> value.
std::map<std::string, std::map<std::string, std::string>> export_worker_read(const std::vector<fs::path>& files)
{
    // The reader script prints one line per file, "folder/name key=value|key=value...", keyed by
    // the file's parent folder name and file name, e.g. "SR0000/IMG0001".
    std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR "/tests/viewer/view2d/read_export_capture.py\"";
    for (const auto& f : files)
        command += " \"" + f.string() + "\"";
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream lines(test::run_command(command));
    std::string line;
    while (std::getline(lines, line)) {
        // Everything before the first space is the key; the rest splits at '|' into fields, each
        // split at its first '=' so a value may itself hold '='.
        const auto space = line.find(' ');
        auto& fields = out[line.substr(0, space)];
        std::istringstream parts(line.substr(space + 1));
        std::string part;
        while (std::getline(parts, part, '|')) {
            const auto equals = part.find('=');
            fields[part.substr(0, equals)] = part.substr(equals + 1);
        }
    }
    return out;
}

// Pixels that differ between two pictures ("0" when they are the same).
std::string export_worker_difference(const fs::path& a, const fs::path& b)
{
    // ImageMagick's AE metric counts differing pixels and prints the count on standard error,
    // hence 2>&1; null: throws the difference picture away.
    return test::run_command("compare -metric AE \"" + a.string() + "\" \"" + b.string() + "\" null: 2>&1");
}

bool export_worker_clean_in_dcmtk(const fs::path& file)
{
    // dcmftest's answer starts with "yes:" for a file it accepts as DICOM.
    const std::string test = test::run_command("dcmftest \"" + file.string() + "\"");
    // The redirections send dcmdump's standard error into the captured text and its dump to
    // /dev/null, so only warnings and errors are kept and a clean file gives an empty string.
    const std::string dump = test::run_command("dcmdump \"" + file.string() + "\" 2>&1 >/dev/null");
    EXPECT_EQ(test.rfind("yes:", 0), 0u) << test;
    EXPECT_EQ(dump, "") << file;
    // Both checks are also expectations, so callers that ignore the result still fail on a bad
    // file.
    return test.rfind("yes:", 0) == 0 && dump.empty();
}

TEST(view_type_2D_export_worker, copies_source_pixels_into_captures_that_independent_tools_accept)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    // An empty path means the fixture script failed.
    ASSERT_FALSE(export_worker_sources().empty());
    view_world w;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(0);
    // The DICOMDIR is written by export_worker_drive once the worker has stopped.
    settings->add_dicomdir = 1;
    const std::vector<export_source> sources = {
        {"ct1.dcm", 1},         {"ct2.dcm", 1},         {"grey8_signed.dcm", 2}, {"grey8_unsigned.dcm", 3},
        {"rgb_planar0.dcm", 4}, {"rgb_planar1.dcm", 5}, {"palette.dcm", 6},      {"frames3.dcm", 7},
        {"us.dcm", 8},          {"grey32.dcm", 9},
    };
    const export_run run = export_worker_run(w, sources, settings, target);
    ASSERT_EQ(run.results.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(run.results[i].status, 0) << sources[i].file << ": " << ::testing::PrintToString(run.results[i].message);

    // The worker made a root folder named Export0000 in the empty target.
    const fs::path root = target / "Export0000";
    EXPECT_EQ(fs::path(run.root_folder), root);
    // Series folders in the order the series first occur, files without
    // extension, numbered per folder.
    const std::vector<std::string> names = {"SR0000/IMG0001", "SR0000/IMG0002", "SR0001/IMG0001", "SR0002/IMG0001",
                                            "SR0003/IMG0001", "SR0004/IMG0001", "SR0005/IMG0001", "SR0006/IMG0001",
                                            "SR0007/IMG0001", "SR0008/IMG0001"};
    std::vector<fs::path> files;
    for (const auto& n : names) {
        files.push_back(root / n);
        EXPECT_TRUE(fs::is_regular_file(files.back())) << n;
        export_worker_clean_in_dcmtk(files.back());
    }
    // dcmdump +P prints only the DICOMDIR's Referenced File ID elements.
    const std::string listed = test::run_command("dcmdump +P 0004,1500 \"" + (root / "DICOMDIR").string() + "\"");
    for (const auto& n : names) {
        std::string stored = n;
        // DICOMDIR file IDs separate folders with a backslash: index 6 is the slash of "SR0000/",
        // so "SR0000/IMG0001" is looked for as "SR0000\IMG0001".
        stored[6] = '\\';
        EXPECT_NE(listed.find("[" + stored + "]"), std::string::npos) << stored << " in\n" << listed;
    }

    // The ct1 and ct2 references stay valid while the loop below looks up other keys, since
    // std::map never moves its elements.
    auto read = export_worker_read(files);
    const auto& ct1 = read["SR0000/IMG0001"];
    const auto& ct2 = read["SR0000/IMG0002"];
    std::set<std::string> sop_uids, series_uids;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // names and sources share an index: the i-th name is the capture of the i-th source.
        auto& f = read[names[i]];
        SCOPED_TRACE(sources[i].file);
        EXPECT_EQ(f["SOPClassUID"], "1.2.840.10008.5.1.4.1.1.7");
        EXPECT_EQ(f["TransferSyntax"], "1.2.840.10008.1.2.1");
        EXPECT_EQ(f["ConversionType"], "WSD");
        EXPECT_EQ(f["SecondaryCaptureDeviceID"], "VEMI30");
        EXPECT_EQ(f["SecondaryCaptureDeviceManufacturer"], "VEMI30");
        EXPECT_EQ(f["SecondaryCaptureDeviceManufacturerModelName"], "VEMI30");
        EXPECT_EQ(f["SecondaryCaptureDeviceSoftwareVersions"], "3.0.0.0");
        EXPECT_EQ(f["ImageType"], "DERIVED\\SECONDARY");
        // The copied module: patient, study and series description stay.
        EXPECT_EQ(f["StudyInstanceUID"], "1.2.826.0.1.3680043.2.1125.77.1");
        // Each source's Patient ID starts with "P-" and the capture keeps it.
        EXPECT_EQ(f["PatientID"].rfind("P-", 0), 0u);
        // The capture's series UID must not keep the source's prefix: the export gives each source
        // series a new one.
        EXPECT_NE(f["SeriesInstanceUID"].rfind("1.2.826.0.1.3680043.2.1125.77.2.", 0), 0u) << "a new series";
        sop_uids.insert(f["SOPInstanceUID"]);
        series_uids.insert(f["SeriesInstanceUID"]);
        // Only the capture of us.dcm carries Pixel Spacing.
        EXPECT_EQ(f.count("PixelSpacing"), sources[i].file == "us.dcm" ? 1u : 0u);
    }
    // Ten captures, ten distinct SOP Instance UIDs.
    EXPECT_EQ(sop_uids.size(), names.size());
    // ct1 and ct2 share source series 1, so ten captures give nine series UIDs.
    EXPECT_EQ(series_uids.size(), names.size() - 1) << "one new series a source series";
    EXPECT_EQ(ct1.at("SeriesInstanceUID"), ct2.at("SeriesInstanceUID"));

    // The CT keeps its window and geometry with three decimals; its values
    // are written in Hounsfield units with an identity rescale.
    EXPECT_EQ(ct1.at("WindowCenter"), "40.000");
    EXPECT_EQ(ct1.at("WindowWidth"), "400.000");
    EXPECT_EQ(ct1.at("ImageOrientationPatient"), "1.000\\0.000\\0.000\\0.000\\1.000\\0.000");
    EXPECT_EQ(ct1.at("ImagePositionPatient"), "-120.500\\-80.250\\10.000");
    EXPECT_EQ(ct2.at("ImagePositionPatient"), "-120.500\\-80.250\\20.000");
    EXPECT_EQ(ct1.at("BitsAllocated"), "16");
    EXPECT_EQ(ct1.at("PixelRepresentation"), "1");
    // 8-bit values widened to Bits Allocated 16, by their sign.
    EXPECT_EQ(read["SR0001/IMG0001"]["PixelBytes"], "ffff80ff7f000000");
    EXPECT_EQ(read["SR0002/IMG0001"]["PixelBytes"], "ff00000080000100");
    // RGB de-padded, in the source's planar configuration; palette as RGB.
    for (const char* rgb : {"SR0003/IMG0001", "SR0004/IMG0001", "SR0005/IMG0001"}) {
        EXPECT_EQ(read[rgb]["PhotometricInterpretation"], "RGB") << rgb;
        EXPECT_EQ(read[rgb]["SamplesPerPixel"], "3") << rgb;
        EXPECT_EQ(read[rgb]["BitsAllocated"], "8") << rgb;
    }
    EXPECT_EQ(read["SR0003/IMG0001"]["PixelLength"], "46") << "5 x 3 x 3 bytes, padded to even";
    EXPECT_EQ(read["SR0003/IMG0001"]["PlanarConfiguration"], "0");
    EXPECT_EQ(read["SR0004/IMG0001"]["PlanarConfiguration"], "1");
    EXPECT_EQ(read["SR0005/IMG0001"].count("RedPaletteColorLookupTableDescriptor"), 0u);
    // frames3.dcm has several frames; its copied capture holds one frame of 8 rows and 64 bytes of
    // pixels.
    EXPECT_EQ(read["SR0006/IMG0001"]["Rows"], "8") << "the first frame only";
    EXPECT_EQ(read["SR0006/IMG0001"]["PixelLength"], "64");
    EXPECT_EQ(read["SR0007/IMG0001"]["PixelSpacing"], "0.30000000\\0.20000000");
    EXPECT_EQ(read["SR0008/IMG0001"]["BitsAllocated"], "32");
    EXPECT_EQ(read["SR0008/IMG0001"]["PixelBytes"], "0000000001000000");

    // Every capture shows what its source shows at the same window.
    const fs::path pictures = target / "pictures";
    fs::create_directories(pictures);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path source = export_worker_sources() / sources[i].file;
        const fs::path a = pictures / (std::to_string(i) + "_source.png");
        const fs::path b = pictures / (std::to_string(i) + "_capture.png");
        // Only series 1 (the two CTs) is rendered at window 40/400, the window the capture stores;
        // other sources use dcm2pnm's default for both files.
        const std::string window = sources[i].series == 1 ? " +Ww 40 400" : "";
        test::run_command("dcm2pnm --write-png" + window + " \"" + source.string() + "\" \"" + a.string() + "\"");
        test::run_command("dcm2pnm --write-png" + window + " \"" + files[i].string() + "\" \"" + b.string() + "\"");
        // "0" means no pixel differs.
        EXPECT_EQ(export_worker_difference(a, b), "0") << sources[i].file;
    }
}

TEST(view_type_2D_export_worker, jpeg_lossless_captures_decode_to_the_source)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    // The codecs the program registers at start-up.
    struct codecs
    {
        // Registering in the constructor and unregistering in the destructor keeps the codecs
        // registered for this test alone, even when an assertion returns early.
        codecs() { register_dicom_codecs(); }
        ~codecs() { unregister_dicom_codecs(); }
    } registered;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(0);
    // compression 1 gives the JPEG lossless captures this test is about; the transfer syntax
    // checked below confirms it.
    settings->compression = 1;
    // Without series folders the captures go straight into Export0000, numbered across the whole
    // export: IMG0001, then IMG0002.
    settings->create_series_folders = 0;
    const export_run run = export_worker_run(w, {{"ct1.dcm", 1}, {"rgb_planar1.dcm", 2}}, settings, target);
    ASSERT_EQ(run.results.size(), 2u);
    for (const auto& r : run.results)
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.message);
    // Without a DICOMDIR the file names keep their .dcm extension.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"ct1.dcm", "IMG0001.dcm"},
                                                                   {"rgb_planar1.dcm", "IMG0002.dcm"}};
    for (const auto& [source, capture] : pairs) {
        const fs::path file = target / "Export0000" / capture;
        export_worker_clean_in_dcmtk(file);
        EXPECT_EQ(export_worker_read({file})["Export0000/" + capture]["TransferSyntax"], "1.2.840.10008.1.2.4.70");
        const fs::path a = target / (source + ".png"), b = target / (capture + ".png");
        const std::string window = source == "ct1.dcm" ? " +Ww 40 400" : "";
        test::run_command("dcm2pnm --write-png" + window + " \"" + (export_worker_sources() / source).string() +
                          "\" \"" + a.string() + "\"");
        // dcmj2pnm decodes the compressed capture; a lossless round trip gives zero differing
        // pixels.
        test::run_command("dcmj2pnm --write-png" + window + " \"" + file.string() + "\" \"" + b.string() + "\"");
        EXPECT_EQ(export_worker_difference(a, b), "0") << source;
    }
}

TEST(view_type_2D_export_worker, rendered_pictures_are_opaque_rgb_files_named_by_frame)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path output = export_worker_output();
    struct picture_case
    {
        int format;
        const char* extension;
    };
    // Each format exports into its own subfolder of the test's output, named after its extension.
    for (const picture_case c : {picture_case{3, ".png"}, picture_case{2, ".jpg"}, picture_case{1, ".bmp"}}) {
        SCOPED_TRACE(c.extension);
        const fs::path target = output / c.extension;
        fs::create_directories(target);
        auto settings = export_worker_settings(c.format);
        // all_frames exports each frame of a multi-frame image as a file of its own.
        settings->all_frames = 1;
        settings->create_series_folders = 0;
        // size_mode 2 takes the fixed width and height below, so every picture is 120 x 90
        // whatever its source.
        settings->templates.front()->size_mode = 2;
        settings->templates.front()->width = 120;
        settings->templates.front()->height = 90;
        const export_run run = export_worker_run(w, {{"frames3.dcm", 1}, {"ct1.dcm", 2}}, settings, target);
        for (const auto& r : run.results)
            EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.message);
        const fs::path root = target / "Export0000";
        // The three-frame source gives IMG0001_FRM0 to FRM2; the single-frame CT stays IMG0002
        // with no frame suffix.
        for (const std::string name : {"IMG0001_FRM0", "IMG0001_FRM1", "IMG0001_FRM2", "IMG0002"}) {
            const fs::path file = root / (name + c.extension);
            ASSERT_TRUE(fs::exists(file)) << file;
            // "srgb" and not "srgba": no alpha channel; %z is the bit depth per channel.
            EXPECT_EQ(test::run_command("identify -format '%w %h %[channels] %z' \"" + file.string() + "\""),
                      "120 90 srgb 8")
                << file;
        }
        EXPECT_FALSE(fs::exists(root / (std::string("IMG0002_FRM0") + c.extension)));
    }
}

TEST(view_type_2D_export_worker, rendered_captures_carry_the_output_geometry)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(0);
    settings->create_series_folders = 0;
    settings->templates.front()->size_mode = 2;
    // Twice each image's size.
    settings->templates.front()->width = 120;
    settings->templates.front()->height = 80;
    fs::create_directories(target / "us");
    fs::create_directories(target / "ct");
    // Each source gets its own target and run, because both captures are named IMG0001.dcm; the
    // template changes between runs since the CT takes another size.
    export_run run = export_worker_run(w, {{"us.dcm", 1}}, settings, target / "us");
    settings->templates.front()->width = 128;
    settings->templates.front()->height = 96;
    const export_run ct = export_worker_run(w, {{"ct1.dcm", 1}}, settings, target / "ct");
    // The CT's results are appended so one loop checks both runs.
    run.results.insert(run.results.end(), ct.results.begin(), ct.results.end());
    for (const auto& r : run.results)
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.message);
    const fs::path us_file = target / "us" / "Export0000" / "IMG0001.dcm";
    const fs::path ct_file = target / "ct" / "Export0000" / "IMG0001.dcm";
    export_worker_clean_in_dcmtk(us_file);
    export_worker_clean_in_dcmtk(ct_file);
    // Both files have the same short name: read them one at a time.
    auto us = export_worker_read({us_file})["Export0000/IMG0001.dcm"];
    auto c = export_worker_read({ct_file})["Export0000/IMG0001.dcm"];
    // 40 rows of 0.3 mm fill the 80 output rows: output pixels are square,
    // half the source's larger spacing.
    EXPECT_EQ(us["PixelSpacing"], "0.15000000\\0.15000000");
    EXPECT_EQ(us["Rows"], "80");
    EXPECT_EQ(us["Columns"], "120");
    EXPECT_EQ(c["Rows"], "96");
    EXPECT_EQ(c["Columns"], "128");
    // The CT capture is rendered into RGB, so no Pixel Spacing or window is written for it, unlike
    // the copied CT of the first test.
    EXPECT_EQ(c["PhotometricInterpretation"], "RGB");
    EXPECT_EQ(c["BitsAllocated"], "8");
    EXPECT_EQ(c["BitsStored"], "8");
    EXPECT_EQ(c["SamplesPerPixel"], "3");
    EXPECT_EQ(c["PlanarConfiguration"], "0");
    EXPECT_EQ(c.count("PixelSpacing"), 0u);
    EXPECT_EQ(c.count("WindowCenter"), 0u);
    EXPECT_EQ(c["ImageOrientationPatient"], "1.000\\0.000\\0.000\\0.000\\1.000\\0.000");
    // The first output pixel's centre lies a quarter source pixel (1 mm
    // each) before the first source pixel's centre.
    EXPECT_EQ(c["ImagePositionPatient"], "-120.750\\-80.500\\10.000");
}

// Burned In Annotation (0028,0301), read back with dcmdump: a capture with
// the image's texts drawn in says YES, one rendered without them NO, and one
// of copied pixels what its source said; a source whose own file says YES
// gives YES to every capture of its pixels, rendered (resized, with rulers)
// or copied.  The drawn texts are really in the pixels: the two rendered
// pictures differ.
TEST(view_type_2D_export_worker, burned_in_annotation_says_whether_texts_were_drawn)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    // One capture a row: texts draws the DICOM annotations, rulers draws rulers, size_mode 2
    // renders at 256 x 256 and 0 keeps the source size, source_burnt picks the source marked YES,
    // and value is the element text expected.
    struct row
    {
        const char* name;
        bool texts;
        bool rulers;
        int size_mode;
        bool source_burnt; // the source's own file says YES
        const char* value;
    };
    const row rows[] = {
        {"texts", true, false, 2, false, "YES"},
        {"rendered", false, false, 2, false, "NO"},
        {"copied", false, false, 0, false, "NO"},
        {"burnt_resized", false, false, 2, true, "YES"},
        {"burnt_rulers", false, true, 0, true, "YES"},
        {"burnt_copied", false, false, 0, true, "YES"},
    };
    view_world w;
    const fs::path target = export_worker_output();
    // ct1.dcm with (0028,0301) "YES".
    const fs::path burnt_source = target / "ct1_burnt.dcm";
    // A copy of ct1.dcm in the output folder; dcmodify -nb edits it in place without a backup,
    // inserts the element and prints nothing on success.
    fs::copy_file(export_worker_sources() / "ct1.dcm", burnt_source);
    ASSERT_EQ(test::run_command("dcmodify -nb -i '(0028,0301)=YES' \"" + burnt_source.string() + "\" 2>&1"), "");
    for (const row& r : rows) {
        auto settings = export_worker_settings(0);
        settings->create_series_folders = 0;
        settings->create_root_folder = 0;
        auto& t = *settings->templates.front();
        t.dicom_annotations = r.texts;
        t.rulers = r.rulers;
        // User annotations and overlays are off, so the only drawn text is the Patient's Name set
        // below.
        t.annotations = false;
        t.dicom_overlays = false;
        t.size_mode = r.size_mode;
        t.width = 256;
        t.height = 256;
        // No root or series folders: each row's capture is target/<row name>/IMG0001.dcm.
        fs::create_directories(target / r.name);
        export_run run;
        auto image = w.open_image(r.source_burnt ? burnt_source : export_worker_sources() / "ct1.dcm");
        ASSERT_TRUE(image);
        // The series stays in scope until the drive below has exported the image.
        auto series = opened_series::create();
        series->set_image(image, 0, 1);
        run.images.push_back(image);
        auto shown = export_worker_renderer(w, image);
        ASSERT_TRUE(shown);
        // The view shows the patient's name at its top left.
        auto set = db::oannotation_set_base_1_0_0_0<wchar_t>::create(L"AS", L"1.0.0.0", L"burnt", L"Burnt");
        set->reset_modalities();
        auto line = db::oannotation_item_base_1_0_0_0<wchar_t>::create();
        auto name = db::annotation_content_dicom_tag_item_base<wchar_t>::create();
        name->set_tag(0x00100010);
        name->set_description(L"Patient's Name");
        line->add_content(name);
        set->get_default_modality()->get_container(0)->add_item(line);
        shown->set_show_dicom_info(1, set);
        run.renderers.push_back(shown);
        export_worker_drive(w, run, settings, target / r.name);
        ASSERT_EQ(run.results.size(), 1u) << r.name;
        EXPECT_EQ(run.results[0].status, 0) << r.name << ": " << ::testing::PrintToString(run.results[0].message);
        const fs::path file = target / r.name / "IMG0001.dcm";
        // dcmdump +P prints just the Burned In Annotation element, as "CS [YES]" or "CS [NO]".
        const std::string dump = test::run_command("dcmdump +P 0028,0301 \"" + file.string() + "\"");
        EXPECT_NE(dump.find(std::string("CS [") + r.value + "]"), std::string::npos) << r.name << ": " << dump;
        // Each capture is also rendered to <row name>.png beside its folder for the comparison
        // after the loop.
        test::run_command("dcm2pnm --write-png \"" + file.string() + "\" \"" + (target / r.name).string() + ".png\"");
    }
    // The texts and rendered rows differ only in the drawn texts, so their pictures must differ.
    EXPECT_NE(export_worker_difference(target / "texts.png", target / "rendered.png"), "0");
}

// Two DICOM exports with a DICOMDIR into one folder, without a root folder:
// the second goes into a new folder, so the first DICOMDIR keeps listing the
// first export's file; each DICOMDIR lists its own, and nothing is replaced.
TEST(view_type_2D_export_worker, a_second_export_keeps_the_first_dicomdir)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(0);
    // Files go straight into the target: IMG0001 and DICOMDIR, without extension since a DICOMDIR
    // is made.
    settings->create_series_folders = 0;
    settings->create_root_folder = 0;
    settings->add_dicomdir = 1;
    const export_run first = export_worker_run(w, {{"ct1.dcm", 1}}, settings, target);
    // Checksums of the first export's file and DICOMDIR, to show below that the second run left
    // both as they were.
    const std::string first_file = test::run_command("cat \"" + (target / "IMG0001").string() + "\" | md5sum");
    const std::string first_dir = test::run_command("cat \"" + (target / "DICOMDIR").string() + "\" | md5sum");
    // The same settings into the same target again: the DICOMDIR name is taken, so this export
    // goes into target/Export, as the checks below show.
    const export_run second = export_worker_run(w, {{"ct2.dcm", 1}, {"us.dcm", 2}}, settings, target);
    for (const export_run* run : {&first, &second})
        for (const auto& r : run->results)
            EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.message);
    EXPECT_EQ(test::run_command("cat \"" + (target / "IMG0001").string() + "\" | md5sum"), first_file);
    EXPECT_EQ(test::run_command("cat \"" + (target / "DICOMDIR").string() + "\" | md5sum"), first_dir);
    const std::string listed = test::run_command("dcmdump +P 0004,1500 \"" + (target / "DICOMDIR").string() + "\"");
    EXPECT_NE(listed.find("[IMG0001]"), std::string::npos) << listed;
    const std::string listed_second =
        test::run_command("dcmdump +P 0004,1500 \"" + (target / "Export" / "DICOMDIR").string() + "\"");
    // The second DICOMDIR lists both of its own captures, numbered from 1 in the new folder.
    EXPECT_NE(listed_second.find("[IMG0001]"), std::string::npos) << listed_second;
    EXPECT_NE(listed_second.find("[IMG0002]"), std::string::npos) << listed_second;
    EXPECT_TRUE(fs::exists(target / "Export" / "IMG0002"));
}

// Without overwrite no file of an earlier export is replaced, a frame's as
// little as an image's first: a taken frame name gets "_DUP" and a number.
TEST(view_type_2D_export_worker, frames_never_replace_what_is_there)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(3);
    settings->all_frames = 1;
    settings->create_series_folders = 0;
    settings->create_root_folder = 0;
    // Overwrite off: the existing frame-1 file written below must survive.
    settings->overwrite = 0;
    settings->templates.front()->size_mode = 2;
    settings->templates.front()->width = 40;
    settings->templates.front()->height = 30;
    // A text file under the name frame 1 would take, so the export has to pick another.
    std::ofstream(target / "IMG0001_FRM1.png") << "kept";
    const export_run run = export_worker_run(w, {{"frames3.dcm", 1}}, settings, target);
    for (const auto& r : run.results)
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.message);
    EXPECT_EQ(test::run_command("cat \"" + (target / "IMG0001_FRM1.png").string() + "\""), "kept");
    // Frames 0 and 2 keep their names; frame 1 becomes _DUP0, the first free number.
    for (const char* name : {"IMG0001_FRM0.png", "IMG0001_FRM1_DUP0.png", "IMG0001_FRM2.png"})
        EXPECT_EQ(test::run_command("identify -format '%w %h' \"" + (target / name).string() + "\""), "40 30") << name;
}

// Names of the export folders and files, one export state a case.
TEST(view_type_2D_export_names, names_follow_the_settings_and_never_leave_or_replace)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path target = export_worker_output();
    struct image_row
    {
        const char* file;
        int series;
        int frame;
        const wchar_t* patient_id; // null: as in the file
    };
    struct naming_case
    {
        const char* what;
        int format;
        // Root folder, series folders, template naming, overwrite and DICOMDIR as 0 or 1, copied
        // into the settings.
        int root, series_folders, template_naming, overwrite, dicomdir;
        const wchar_t* naming_template;
        std::vector<image_row> images;
        // An empty string means no path is expected.
        std::vector<std::string> expected; // relative to the target folder
    };
    // In the path case separators and a leading dot become underscores, so "../../x" gives
    // "_._.._x" and ".hidden\x01" loses its control character as well; in the long case a
    // 70-character ID keeps its first 64 characters.
    const std::vector<naming_case> cases = {
        {"series folders in order of appearance", 3, 1, 1, 0, 0, 0, L"",
         {{"ct1.dcm", 1, -1, nullptr}, {"ct2.dcm", 1, -1, nullptr}, {"us.dcm", 2, -1, nullptr}},
         {"Export0000/SR0000/IMG0001.png", "Export0000/SR0000/IMG0002.png", "Export0000/SR0001/IMG0001.png"}},
        {"frames share their image's number", 3, 0, 0, 0, 0, 0, L"",
         {{"frames3.dcm", 1, 0, nullptr}, {"frames3.dcm", 1, 1, nullptr}, {"ct1.dcm", 2, 0, nullptr}},
         {"IMG0001_FRM0.png", "IMG0001_FRM1.png", "IMG0002_FRM0.png"}},
        {"DICOMDIR: no extension, no template naming", 0, 1, 0, 1, 0, 1, L"PID",
         {{"ct1.dcm", 1, -1, nullptr}, {"ct2.dcm", 1, -1, nullptr}},
         {"Export0000/IMG0001", "Export0000/IMG0002"}},
        {"empty values and unknown tokens are skipped", 2, 0, 0, 1, 0, 0, L"PID_MOD_FOO_STDATE",
         {{"ct1.dcm", 1, -1, L""}}, {"CT_20240131.jpg"}},
        {"duplicates without overwriting", 1, 0, 0, 1, 0, 0, L"MOD_SRNUM",
         {{"ct1.dcm", 1, -1, nullptr}, {"ct2.dcm", 1, -1, nullptr}, {"ct2.dcm", 1, -1, nullptr}},
         {"CT_1.bmp", "CT_1_DUP0.bmp", "CT_1_DUP1.bmp"}},
        {"overwriting keeps the name", 1, 0, 0, 1, 1, 0, L"MOD",
         {{"ct1.dcm", 1, -1, nullptr}, {"ct2.dcm", 1, -1, nullptr}}, {"CT.bmp", "CT.bmp"}},
        {"a path in the patient id stays a name", 3, 0, 0, 1, 0, 0, L"PID_MOD",
         {{"ct1.dcm", 1, -1, L"../../x"}, {"ct2.dcm", 1, -1, L"a\\b"}, {"us.dcm", 2, -1, L".hidden\x01"}},
         {"_._.._x_CT.png", "a_b_CT.png", "_hidden__US.png"}},
        {"long values are cut", 3, 0, 0, 1, 0, 0, L"PID",
         {{"ct1.dcm", 1, -1, L"0123456789012345678901234567890123456789012345678901234567890123456789"}},
         {"0123456789012345678901234567890123456789012345678901234567890123.png"}},
        {"no token at all gives no name", 3, 0, 0, 1, 0, 0, L"FOO_BAR", {{"ct1.dcm", 1, -1, nullptr}}, {""}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const naming_case& c = cases[k];
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered folder, so one case's files cannot collide with
        // another's.
        const fs::path folder = target / std::to_string(k);
        fs::create_directories(folder);
        auto settings = export_worker_settings(c.format);
        settings->create_root_folder = c.root;
        settings->create_series_folders = c.series_folders;
        settings->use_template_naming = c.template_naming;
        settings->overwrite = c.overwrite;
        settings->add_dicomdir = c.dicomdir;
        settings->naming_template = c.naming_template;
        // A fresh names object and folder per case; a case's images are named in order by the same
        // object.
        view_type_2D_export_names names;
        names.target_folder = folder.wstring();
        std::map<int, std::shared_ptr<opened_series>> series;
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            const image_row& wanted = c.images[i];
            auto image = w.open_image(export_worker_sources() / wanted.file);
            ASSERT_TRUE(image);
            // Overrides the Patient ID in the opened file so the template sees the case's value;
            // an empty string tests that empty values are skipped.
            if (wanted.patient_id)
                image->get_file()->set_string_w(0x00100020, L"LO", wanted.patient_id, L"", 0);
            auto& s = series[wanted.series];
            if (!s)
                s = opened_series::create();
            // Rows with frame -1 name a whole image; 0 and up name one frame.
            const std::wstring path = names.make_export_file_path(*w.app->dicom, *settings, s, *image, wanted.frame);
            const std::string expected = c.expected[i].empty() ? "" : (folder / c.expected[i]).string();
            EXPECT_EQ(vemi::to_utf8(path), expected) << i;
            // Each name is written to disk before the next is asked for, so the duplicate cases
            // find the earlier file and get _DUP0, then _DUP1.
            if (!path.empty())
                std::ofstream(fs::path(path)) << "written";
        }
    }
    // Outside template naming an existing file is kept: the image takes the
    // next free number.
    const fs::path kept = target / "kept";
    fs::create_directories(kept);
    // The occupied name IMG0001.png; the two exported images then take IMG0002 and IMG0003.
    std::ofstream(kept / "IMG0001.png") << "mine";
    auto settings = export_worker_settings(3);
    settings->create_root_folder = 0;
    settings->create_series_folders = 0;
    const export_run run = export_worker_run(w, {{"ct1.dcm", 1}, {"ct2.dcm", 1}}, settings, kept);
    for (const auto& r : run.results)
        EXPECT_EQ(r.status, 0);
    std::ifstream mine(kept / "IMG0001.png");
    std::string content;
    mine >> content;
    EXPECT_EQ(content, "mine");
    EXPECT_TRUE(fs::exists(kept / "IMG0002.png"));
    EXPECT_TRUE(fs::exists(kept / "IMG0003.png"));
}

// Each failure gives its row, and the export goes on with the next image.
TEST(view_type_2D_export_worker, failures_report_their_row_and_the_export_goes_on)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    // Only the error texts these cases expect are given, so each reply's message is compared as
    // written.
    w.app->table = localisation_table{localisation_table::map_type{
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_PARAM", L"Invalid parameters."},
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_IMGSIZE", L"Invalid image dimensions."},
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_SAVE", L"Failed to save the exported image."},
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_INTERNAL", L"Internal error."},
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_DCM_NOT_FOUND", L"Dicom file not found."},
    }};
    struct failure_case
    {
        const char* what;
        int format;
        int size_mode;
        int width;
        const wchar_t* naming_template; // template naming when not null
        const char* file;
        int code;
        const wchar_t* message;
    };
    // Each case makes its one image fail: a format out of range fails at save, a size mode out of
    // range and fixed widths of 0 or 8193 fail as dimensions, a template that yields no name fails
    // at save, and 12-bit allocation fails as an internal error.
    const std::vector<failure_case> cases = {
        {"format out of range", 9, 0, 256, nullptr, "ct1.dcm", 1, L"Failed to save the exported image."},
        {"size mode out of range", 3, 7, 256, nullptr, "ct1.dcm", 1, L"Invalid image dimensions."},
        {"fixed width 0", 3, 2, 0, nullptr, "ct1.dcm", 1, L"Invalid image dimensions."},
        {"fixed width 8193", 3, 2, 8193, nullptr, "ct1.dcm", 1, L"Invalid image dimensions."},
        {"no name from the template", 3, 0, 256, L"FOO", "ct1.dcm", 1, L"Failed to save the exported image."},
        {"Bits Allocated 12", 0, 0, 256, nullptr, "grey12.dcm", 101, L"Internal error."},
    };
    const fs::path output = export_worker_output();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const failure_case& c = cases[k];
        SCOPED_TRACE(c.what);
        const fs::path target = output / std::to_string(k);
        fs::create_directories(target);
        auto settings = export_worker_settings(c.format);
        settings->create_root_folder = 0;
        settings->create_series_folders = 0;
        // The casts match the template's field types; 7 and 8193 both fit.
        settings->templates.front()->size_mode = static_cast<std::uint8_t>(c.size_mode);
        settings->templates.front()->width = static_cast<std::uint16_t>(c.width);
        if (c.naming_template) {
            settings->use_template_naming = 1;
            settings->naming_template = c.naming_template;
        }
        const export_run run = export_worker_run(w, {{c.file, 1}}, settings, target);
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_EQ(run.results[0].state, 1);
        EXPECT_EQ(run.results[0].status, c.code);
        EXPECT_EQ(run.results[0].message, c.message);
        // The target holds nothing afterwards, so a failure leaves no file or folder behind.
        EXPECT_TRUE(fs::is_empty(target)) << "nothing written";
    }

    // No image in the renderer, and an image without a file, between good
    // images: each fails alone.
    const fs::path target = output / "mixed";
    fs::create_directories(target);
    auto settings = export_worker_settings(0);
    settings->create_series_folders = 0;
    auto good = w.open_image(export_worker_sources() / "ct1.dcm");
    auto series = opened_series::create();
    // An opened image with no file behind it, placed second of two in one series with the good
    // image.
    auto without_file = opened_image::create();
    series->set_image(good, 0, 2);
    series->set_image(without_file, 1, 2);
    const auto type = w.app->manager->find_renderer_type(L"2D RENDERER");
    // Renderers in order: the good image, a renderer with no image, the image without a file, the
    // good image again.
    const std::vector<std::shared_ptr<graphics::renderer>> renderers = {
        export_worker_renderer(w, good), type->create_renderer(), export_worker_renderer(w, without_file),
        export_worker_renderer(w, good)};
    export_run run;
    run.renderers = renderers;
    export_worker_drive(w, run, settings, target);
    ASSERT_EQ(run.results.size(), 4u);
    EXPECT_EQ(run.results[0].status, 0);
    EXPECT_EQ(run.results[1].message, L"Invalid parameters.");
    EXPECT_EQ(run.results[2].message, L"Dicom file not found.");
    EXPECT_EQ(run.results[3].status, 0);
    // Only the two successes take names, so the fourth renderer's capture is IMG0002.
    EXPECT_TRUE(fs::exists(target / "Export0000" / "IMG0001.dcm"));
    EXPECT_TRUE(fs::exists(target / "Export0000" / "IMG0002.dcm"));
    // A window that is gone gets no reply and nothing is written for it.
    auto gone = std::make_shared<export_owner_wnd>(w.app);
    auto orphan = create_view_type_2D_export_progress_thread(w.app, gone);
    gone.reset();
    orphan->set_settings(settings);
    orphan->set_target_folder((target / "orphan").wstring());
    orphan->queue_request(make_view_type_2D_export_request(w.app, renderers[0], -1, -1));
    orphan->start();
    orphan->post_message(10, 1234, 0);
    orphan->stop();
    // The target folder given to the orphan is never created.
    EXPECT_FALSE(fs::exists(target / "orphan"));
}

// A save that fails after the file's name was taken (every write refused:
// the file-size limit is 0, as on a full disk) removes the empty file it
// made: nothing stays under the name, whatever the format and whether the
// pixels were copied or rendered; nor under the DICOMDIR's name, whose write
// at the export's end fails too (here a folder lies where the toolkit makes
// its temporary file).
TEST(view_type_2D_export_worker, a_failed_save_leaves_no_empty_file)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    ASSERT_FALSE(export_worker_sources().empty());
    view_world w;
    w.app->table = localisation_table{localisation_table::map_type{
        {"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_SAVE", L"Failed to save the exported image."}}};
    struct failed_save
    {
        const char* what;
        int format;
        int size_mode;
        int add_dicomdir;
        const char* left; // what the target holds afterwards
    };
    // left lists the target's entries afterwards, one per line; only the DICOMDIR case keeps the
    // folder the test itself put in the way.
    constexpr failed_save cases[] = {{"DICOM, copied pixels", 0, 0, 0, ""},
                                     {"DICOM, rendered", 0, 2, 0, ""},
                                     {"DICOM with a DICOMDIR", 0, 0, 1, "DICOMDIR.tmp\n"},
                                     {"PNG", 3, 0, 0, ""},
                                     {"JPEG", 2, 2, 0, ""}};
    const fs::path output = export_worker_output();
    for (const failed_save& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = output / c.what;
        fs::create_directories(target);
        // A folder under the toolkit's temporary name makes the DICOMDIR write fail.
        if (c.add_dicomdir)
            fs::create_directories(target / "DICOMDIR.tmp");
        auto settings = export_worker_settings(c.format);
        settings->create_root_folder = 0;
        settings->create_series_folders = 0;
        settings->add_dicomdir = c.add_dicomdir;
        settings->templates.front()->size_mode = static_cast<std::uint8_t>(c.size_mode);
        settings->templates.front()->width = 64;
        settings->templates.front()->height = 64;
        // Files can still be made, but not one byte written into them.
        struct rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const struct rlimit none{0, limit.rlim_max};
        // With SIGXFSZ ignored a write past the limit fails with an error instead of ending the
        // process.
        const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        // dicomdir_may_fail is true: the DICOMDIR write is expected to fail here.
        const export_run run = export_worker_run(w, {{"ct1.dcm", 1}}, settings, target, true);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal_before);
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_EQ(run.results[0].message, L"Failed to save the exported image.");
        EXPECT_FALSE(run.dicomdir_written);
        std::string left;
        // Every entry under the target, relative and newline-terminated, so an empty string means
        // nothing was left.
        for (const auto& entry : fs::recursive_directory_iterator(target))
            left += entry.path().lexically_relative(target).string() + "\n";
        EXPECT_EQ(left, c.left);
    }
}

// Requests queued ahead of the image in hand are written in their order,
// one reply each, and a message that finds no request is not answered.  What
// the owner takes back: every queued request once the worker has begun one
// the owner waits for, else all but the oldest.
TEST(view_type_2D_export_worker, queued_requests_are_written_in_order_and_taken_back_ones_never)
{
    if (!export_worker_pydicom_available())
        GTEST_SKIP() << "no pydicom";
    view_world w;
    const fs::path target = export_worker_output();
    auto settings = export_worker_settings(0);
    settings->create_series_folders = 0;
    settings->create_root_folder = 0;
    // Each source's Patient ID tells its capture.
    const std::vector<std::string> files = {"ct1.dcm", "grey8_signed.dcm", "us.dcm", "grey8_unsigned.dcm", "ct2.dcm"};
    // The expected Patient ID of each capture, by index; ct1 and ct2 share one.
    const std::vector<std::string> patients = {"P-ct", "P-grey8s", "P-us", "P-grey8u", "P-ct"};
    std::vector<std::shared_ptr<opened_series>> series;
    std::vector<std::shared_ptr<graphics::renderer>> renderers;
    for (const std::string& f : files) {
        auto image = w.open_image(export_worker_sources() / f);
        ASSERT_TRUE(image) << f;
        series.push_back(opened_series::create());
        series.back()->set_image(image, 0, 1);
        renderers.push_back(export_worker_renderer(w, image));
    }
    auto owner = std::make_shared<export_owner_wnd>(w.app);
    // One owner window serves both the unstarted workers and the started one.
    owner->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);

    struct take_back_case
    {
        int queued, unanswered, taken;
    };
    // take_back_requests(unanswered) returns how many queued requests it removed. When unanswered
    // equals queued the worker has begun none and the oldest stays (3 and 3 give 2); one more
    // awaited than queued means one is begun and all come back (2 and 3 give 2); with none awaited
    // everything returns.
    const take_back_case cases[] = {
        {3, 3, 2}, // none begun: the oldest stays
        {2, 3, 2}, // one begun: every queued one comes back
        {3, 0, 3}, // none awaited
        {1, 1, 0},
        {0, 2, 0},
    };
    for (const take_back_case& c : cases) {
        // Not started: the queue stays as the test leaves it.
        auto idle = create_view_type_2D_export_progress_thread(w.app, owner);
        for (int i = 0; i < c.queued; ++i)
            idle->queue_request(make_view_type_2D_export_request(w.app, renderers[0], -1, -1));
        EXPECT_EQ(idle->take_back_requests(c.unanswered), c.taken) << c.queued << " queued, " << c.unanswered;
        // A second call with nothing awaited takes back whatever the first left, e.g. 1 after 3
        // queued and 2 taken.
        EXPECT_EQ(idle->take_back_requests(0), c.queued - c.taken) << "what stayed";
    }

    auto worker = create_view_type_2D_export_progress_thread(w.app, owner);
    worker->set_settings(settings);
    worker->set_target_folder(target.wstring());
    worker->start();
    for (const auto& r : renderers) {
        worker->queue_request(make_view_type_2D_export_request(w.app, r, -1, -1));
        // post_message returns 1 when the message was queued.
        EXPECT_EQ(worker->post_message(10, 1234, 0), 1);
    }
    // Five replies, in the order the requests were queued.
    ASSERT_TRUE(testing::pump_until([&] { return owner->replies.size() == files.size(); }));
    // A message without a request: nothing written, no reply.
    EXPECT_EQ(worker->post_message(10, 1234, 0), 1);
    worker->stop();
    // Waits up to 200 ms for a reply that must not come; the wait's result is ignored since timing
    // out is the expected outcome.
    testing::pump_until([&] { return owner->replies.size() > files.size() || owner->replies_without_result > 0; },
                        std::chrono::milliseconds(200));
    EXPECT_EQ(owner->replies.size(), files.size());
    EXPECT_EQ(owner->replies_without_result, 0);
    std::vector<fs::path> written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(owner->replies[i].status, 0) << files[i] << ": " << ::testing::PrintToString(owner->replies[i].message);
        char name[32];
        // i = 0 gives IMG0001.dcm: captures are numbered from 1 in request order.
        std::snprintf(name, sizeof name, "IMG%04zu.dcm", i + 1);
        written.push_back(target / name);
    }
    // The unanswered message wrote no sixth file.
    EXPECT_FALSE(fs::exists(target / "IMG0006.dcm"));
    const auto read = export_worker_read(written);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The reader keys by parent folder and file name, e.g. "<test name>/IMG0001.dcm".
        const std::string key = target.filename().string() + "/" + written[i].filename().string();
        ASSERT_TRUE(read.count(key)) << key;
        // The Patient ID shows each file came from the source queued at the same position.
        EXPECT_EQ(read.at(key).at("PatientID"), patients[i]) << key;
    }
    owner->destroy_window();
}

// DS texts: the C locale's point whatever the process's locale, at most 16
// characters.
TEST(view_type_2D_export_capture, decimal_strings_fit_their_element)
{
    struct decimal_case
    {
        double value;
        int decimals;
        const char* text;
    };
    // 1234567.125 with 8 decimals is exactly 16 characters; 12345678.5 with 8 would be 17, so a
    // decimal is dropped to fit; -1e20 cannot fit as a plain number and takes exponent form.
    constexpr decimal_case cases[] = {
        {40, 3, "40.000"},
        {-120.75, 3, "-120.750"},
        {0.15, 8, "0.15000000"},
        {1234567.125, 8, "1234567.12500000"},
        {12345678.5, 8, "12345678.5000000"},
        {-1e20, 3, "-1.000000000e+20"},
    };
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the string setlocale returns can be overwritten by the next setlocale call.
    const std::string kept = previous ? previous : "C";
    // A locale with a decimal comma when the system has one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const decimal_case& c : cases) {
        const std::string text = format_decimal_string(c.value, c.decimals);
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_LE(text.size(), 16u) << c.value;
    }
    // Sets the previous numeric locale back so later tests in the process see it unchanged.
    std::setlocale(LC_NUMERIC, kept.c_str());
}

} // namespace
} // namespace vemi::view2d_testing
