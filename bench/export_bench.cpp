// The 2D export as DICOM through the "Export Images" progress window and the
// real export worker: 300 slices of the 512 x 512 signed 16-bit CT phantom
// in three series of 100, each shown by a 2D renderer, exported (a)
// uncompressed and (b) as JPEG lossless with a DICOMDIR.  The window runs
// modally, offscreen, and closes itself at the end.
//
// Anchor, in the same run: the toolkit alone building the same captures
// (the source's patient, study and pixel attributes copied into a new
// Secondary Capture, new UIDs, saved; (b) chooseRepresentation to JPEG
// lossless and every file added by DicomDirInterface).
// Then (c) PNG, (d) JPEG and (e) BMP pictures of the first series' 100
// slices (over all 300 they took four fifths of a run, at the same ratios),
// against the toolkit rendering each slice at its own window (8-bit grey)
// and the platform's picture writer saving it as 24-bit RGB; both sides' pictures
// are decoded and counted, and the first slice's compared pixel by pixel.
// Targets: (a) at most 2.0 x the anchor, (b) at most 1.25 x, each picture
// format at most 1.5 x (VEMI_EXPORT_BENCH_TARGET sets another for every
// case); the first slice's pictures of the two sides differ by one grey
// level at most (four for JPEG) on at most a quarter of the pixels; a 10 ms
// GUI timer running during the export never waits more than 50 ms between
// two ticks.  Build in Release (-DVEMI_BUILD_BENCH=ON); run on a quiet machine.
// Every figure is judged: the benchmark answers 1 when one misses, when
// an output is wrong, when a process ends badly (no display to start on,
// a crash) and when a case asked for was not reported by every process.
// The process sets its heap up as the program does (hold_large_blocks_in_heap).
// Whether a picture export ran fast used to change from process to process
// and from round to round, so the benchmark runs itself as several processes
// one after another ("processes=N", default 3) and judges the median of
// every round's ratio of every process together against the target (the
// worst process's median, judged before, swung with the machine alone); the
// summary gives each process's median ratio and times beside it.
// The JPEG anchor encodes exactly as the export does: lossless process 14,
// selection value 6, point transform 0, with the codecs the application
// registers (optimised Huffman tables).
// Prints a warm-up pass of each side (not counted), then every round (wall
// time, and the process's CPU time, which other programs on a busy machine
// do not stretch; the rounds alternate which side goes first), and the pass
// line: the median of the rounds' ratios against its target, beside both
// sides' median times; answers 1 when a target is missed.  Both sides'
// outputs are checked after every round: 300 files each (100 pictures for
// (c)-(e); and a DICOMDIR each for (b)), every image file of both read back
// with 512 x 512 pixels.
// Arguments: "a" ... "e" run those cases alone; "rounds=N" runs N alternating
// rounds in each process (default 11 for (a), the cheapest, 7 for the
// others: a default run of three processes takes some four minutes); "processes=N" the number of processes (1: this one alone, judging
// its own median).  VEMI_BENCH_TIGHTEN=<factor> multiplies every target.
// The toolkit runs on the main thread and the window's worker on another:
// where the processors differ in speed (virtual ones whose hosts are busy
// can differ twofold, and change over minutes) the ratio measures where the
// threads landed.  Pinning the process to one processor (taskset -c N)
// compares both on the same one.

#include "bench/ct_phantom.h"

#include "app/oapplication.h"
#include "core/runtime/process_heap.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/dicom_manager.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/renderers/renderer_2d_type.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/toolkit_warnings.h"
#include "viewer/view2d/export/view_type_2D_export_progress_wnd_mfc.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include "platform/bitmap.h"

#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace vemi;
using clock_type = std::chrono::steady_clock;

constexpr int slice_count = 300;
// The picture cases export the first series alone: their rounds over every
// slice took four fifths of a run (PNG some 9 s a round), while their
// ratios keep well inside the target over a series.
constexpr int picture_slice_count = 100;

// One export the benchmark measures: the format's number in the export
// settings (0 DICOM, 1 BMP, 2 JPEG, 3 PNG) and, for DICOM, JPEG lossless with
// a DICOMDIR or uncompressed; `target` the most the median ratio may be;
// `rounds` how many rounds a process measures unless "rounds=N" says (the
// cheapest case more: its rounds are short and its ratios noisier).
struct export_case
{
    const char* letter;
    const char* name;
    int format;
    bool jpeg;
    double target;
    int rounds;
};
constexpr int series_count = 3;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// CPU time of every thread of this process, in seconds.
double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct run_time
{
    double wall = -1;
    double cpu = -1;
};

// A hidden window whose 10 ms timer notes the longest gap between ticks.
class ticking_wnd final : public wnd
{
public:
    using wnd::wnd;
    void on_timer(std::uint32_t) override
    {
        // An export that ended with failures keeps its window open for the
        // user to read them: the failures are printed and the window closed,
        // so that the round ends (and its output is found wrong).
        if (watched && !watched->is_running() && !watched->failures().empty()) {
            const auto& first = watched->failures().front();
            std::printf("  the export ended with %zu failures, first: %ls (code %d, %ls)\n",
                        watched->failures().size(), first.message.c_str(), first.code, first.details.c_str());
            const auto window = std::move(watched);
            window->end_modal(0);
        }
        const auto now = clock_type::now();
        if (m_last != clock_type::time_point())
            longest = std::max(longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
    }
    void restart()
    {
        longest = 0;
        m_last = {};
    }
    double longest = 0;
    std::shared_ptr<view_type_2D_export_progress_wnd> watched;

private:
    clock_type::time_point m_last;
};

struct shown_images
{
    std::vector<std::shared_ptr<opened_series>> series;
    std::vector<std::shared_ptr<opened_image>> images;
    std::list<std::shared_ptr<graphics::renderer>> renderers;
};

shown_images show(const std::shared_ptr<oapplication>& app, const std::vector<fs::path>& files)
{
    shown_images out;
    const auto type = app->get_graphic_manager()->find_renderer_type(L"2D RENDERER");
    const int per_series = slice_count / series_count;
    for (int s = 0; s < series_count; ++s)
        out.series.push_back(opened_series::create());
    for (int i = 0; i < int(files.size()); ++i) {
        auto file = app->get_dicom_manager()->create_file();
        if (!file || !file->load(files[std::size_t(i)].wstring(), 0, 0))
            continue;
        auto image = opened_image::create();
        image->set_file(file, 1, -1, -1, 0);
        image->set_status(operation_result{0, 0, {}});
        out.series[std::size_t(i / per_series)]->set_image(image, i % per_series, per_series);
        out.images.push_back(image);
        auto r = std::dynamic_pointer_cast<graphics::renderer_2d>(type->create_renderer());
        auto picture = graphics::image::create(L"image");
        picture->set_application(app);
        picture->set_opened_image(image);
        picture->set_parent(r->get_images_group());
        r->set_main_image(picture);
        r->set_current_image(picture);
        r->fit_to_view(512, 512);
        r->set_auto_hide(0);
        r->set_mode(0, 1.0);
        out.renderers.push_back(r);
    }
    return out;
}

struct export_figures
{
    run_time time;
    double longest_tick = 0;
    std::size_t files = 0;
};

std::size_t files_in(const fs::path& folder)
{
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

export_figures run_window(const std::shared_ptr<oapplication>& app, ticking_wnd& ticker, const shown_images& shown,
                          const export_case& c, const fs::path& target)
{
    fs::remove_all(target);
    fs::create_directories(target);
    auto settings = create_view_type_2D_export_info();
    const bool jpeg = c.format == 0 && c.jpeg;
    settings->format = c.format;
    settings->compression = jpeg ? 1 : 2;
    settings->add_dicomdir = jpeg ? 1 : 0;
    settings->templates.push_back(create_view_type_2D_export_template());
    const auto window = create_view_type_2D_export_progress_wnd(app);
    window->settings = settings;
    window->renderers = &shown.renderers;
    window->target_folder = target.wstring();
    window->close_when_done = 1;
    ticker.restart();
    ticker.watched = window;
    const double cpu_start = process_cpu_seconds();
    const auto start = clock_type::now();
    window->do_modal(nullptr);
    ticker.watched.reset();
    export_figures f;
    f.time = {seconds_since(start), process_cpu_seconds() - cpu_start};
    f.longest_tick = ticker.longest;
    f.files = files_in(target);
    return f;
}

// The toolkit alone: the same captures, by hand.
run_time run_anchor(const std::vector<fs::path>& files, bool jpeg, const fs::path& target)
{
    fs::remove_all(target);
    fs::create_directories(target);
    const double cpu_start = process_cpu_seconds();
    const auto start = clock_type::now();
    // The DICOMDIR as the export's writer makes it: the same profile and
    // file-set ID, missing keys invented.
    DicomDirInterface dicomdir;
    dicomdir.enableInventMode(OFTrue);
    dicomdir.enableInventPatientIDMode(OFTrue);
    if (jpeg)
        dicomdir.createNewDicomDir(DicomDirInterface::AP_GeneralPurposeDVDJPEG, (target / "DICOMDIR").c_str(),
                                   "VEMI");
    const int per_series = slice_count / series_count;
    char uid[100];
    std::string series_uid;
    for (int i = 0; i < int(files.size()); ++i) {
        if (i % per_series == 0) {
            series_uid = dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT);
            fs::create_directories(target / ("SR" + std::to_string(1000 + i / per_series).substr(1)));
        }
        DcmFileFormat source;
        if (source.loadFile(files[std::size_t(i)].c_str()).bad())
            continue;
        DcmDataset* in = source.getDataset();
        DcmFileFormat capture;
        DcmDataset* out = capture.getDataset();
        for (const DcmTagKey& key :
             {DCM_PatientName, DCM_PatientID, DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_StudyID,
              DCM_AccessionNumber, DCM_InstanceNumber, DCM_Rows, DCM_Columns, DCM_SamplesPerPixel,
              DCM_PhotometricInterpretation, DCM_BitsAllocated, DCM_BitsStored, DCM_HighBit,
              DCM_PixelRepresentation, DCM_RescaleIntercept, DCM_RescaleSlope, DCM_WindowCenter, DCM_WindowWidth,
              DCM_PixelSpacing, DCM_ImagePositionPatient, DCM_ImageOrientationPatient, DCM_PixelData})
            if (DcmElement* e = nullptr; in->findAndGetElement(key, e, false, true).good() && e)
                out->insert(e, true);
        out->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        out->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        out->putAndInsertString(DCM_SeriesInstanceUID, series_uid.c_str());
        out->putAndInsertString(DCM_Modality, "OT");
        out->putAndInsertString(DCM_ConversionType, "WSD");
        const std::string relative = "SR" + std::to_string(1000 + i / per_series).substr(1) + "/IMG" +
                                     std::to_string(10000 + i % per_series + 1).substr(1);
        E_TransferSyntax syntax = EXS_LittleEndianExplicit;
        if (jpeg) {
            const DJ_RPLossless lossless(6, 0);
            syntax = EXS_JPEGProcess14SV1;
            if (out->chooseRepresentation(syntax, &lossless).bad())
                return {};
        }
        if (capture.saveFile((target / relative).c_str(), syntax).bad())
            return {};
        if (jpeg)
            dicomdir.addDicomFile(relative.c_str(), target.c_str());
    }
    if (jpeg && dicomdir.writeDicomDir().bad())
        return {};
    return {seconds_since(start), process_cpu_seconds() - cpu_start};
}

// The toolkit alone rendering each slice at its own window (8-bit grey),
// written by the platform's picture writer as opaque 24-bit RGB, as the
// export writes its pictures.
run_time run_picture_anchor(const std::vector<fs::path>& files, int format, const fs::path& target)
{
    fs::remove_all(target);
    fs::create_directories(target);
    static constexpr platform::image_file_type types[] = {platform::image_file_type::bmp,
                                                          platform::image_file_type::jpeg,
                                                          platform::image_file_type::png};
    static constexpr const char* extensions[] = {".bmp", ".jpg", ".png"};
    const double cpu_start = process_cpu_seconds();
    const auto start = clock_type::now();
    platform::bitmap picture(512, 512, platform::pixel_format::bgr24);
    for (int i = 0; i < int(files.size()); ++i) {
        DicomImage image(files[std::size_t(i)].c_str());
        if (image.getStatus() != EIS_Normal || image.getWidth() != 512 || image.getHeight() != 512 ||
            !image.setWindow(0))
            return {};
        const auto* grey = static_cast<const Uint8*>(image.getOutputData(8));
        if (!grey || !picture.lock())
            return {};
        for (int y = 0; y < 512; ++y) {
            std::uint8_t* out = picture.bits() + std::ptrdiff_t(picture.stride()) * y;
            for (int x = 0; x < 512; ++x, out += 3)
                out[0] = out[1] = out[2] = grey[y * 512 + x];
        }
        picture.unlock();
        const fs::path path = target / ("IMG" + std::to_string(10000 + i + 1).substr(1) + extensions[format - 1]);
        if (!picture.save(path, types[format - 1], 100))
            return {};
    }
    return {seconds_since(start), process_cpu_seconds() - cpu_start};
}

// The pictures of an export's output, decoded: how many are 512 x 512 and how
// many are not (or not pictures), and the first of them by name.
struct picture_count
{
    std::size_t pictures = 0;
    std::size_t bad = 0;
    fs::path first;
};

picture_count check_pictures(const fs::path& folder)
{
    picture_count c;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const platform::bitmap picture = platform::bitmap::decode(bytes);
        const bool sound = picture.width() == 512 && picture.height() == 512;
        (sound ? c.pictures : c.bad) += 1;
        if (sound && (c.first.empty() || e.path() < c.first))
            c.first = e.path();
    }
    return c;
}

// Grey of every pixel of a decoded picture (its first colour byte), row by row.
std::vector<std::uint8_t> greys_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::bitmap picture = platform::bitmap::decode(bytes).converted(platform::pixel_format::bgr24);
    std::vector<std::uint8_t> out;
    if (picture.is_null() || !picture.lock())
        return out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out.push_back(picture.bits()[std::ptrdiff_t(picture.stride()) * y + 3 * x + 1]);
    picture.unlock();
    return out;
}

// How far the first slice's pictures of the two sides may differ: the two
// renderings round the window's output each its own way (one grey level
// apart at most, on about a sixth of the pixels), and the JPEG encoder adds
// a few levels on each side.  More is a picture rendered differently.
struct picture_limits
{
    int largest_difference;
    double share_differing; // of all pixels
};

picture_limits limits_for(int format)
{
    return format == 2 ? picture_limits{4, 0.25} : picture_limits{1, 0.25};
}

// Whether both sides wrote every slice as a 512 x 512 picture and the first
// slice's pictures differ within the format's limits; prints the difference
// beside its limits, and what is wrong.
bool pictures_sound(const fs::path& anchor, const fs::path& window, int format, std::size_t expected)
{
    const picture_count a = check_pictures(anchor), w = check_pictures(window);
    bool sound = true;
    for (const auto& [side, c] : {std::pair{"toolkit", a}, std::pair{"window", w}})
        if (c.pictures != expected || c.bad != 0) {
            std::printf("  the %s's output is wrong: %zu pictures of %zu, %zu unreadable files\n", side, c.pictures,
                        expected, c.bad);
            sound = false;
        }
    if (!sound)
        return false;
    const std::vector<std::uint8_t> ga = greys_of(a.first), gw = greys_of(w.first);
    int worst = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(ga.size(), gw.size()); ++i) {
        const int d = std::abs(int(ga[i]) - int(gw[i]));
        worst = std::max(worst, d);
        differing += d != 0;
    }
    const picture_limits limits = limits_for(format);
    const bool same_size = ga.size() == gw.size() && !ga.empty();
    const double share = same_size ? double(differing) / double(ga.size()) : 1.0;
    const bool within = same_size && worst <= limits.largest_difference && share <= limits.share_differing;
    std::printf("  first slice: %zu of %zu pixels differ between the sides (%.1f %%, limit %.0f %%), largest "
                "difference %d (limit %d): %s\n",
                differing, ga.size(), share * 100, limits.share_differing * 100, worst, limits.largest_difference,
                within ? "met" : "MISSED");
    return within;
}

// The files of an export's output: image files with 512 x 512 pixels and the
// DICOMDIR; `images` counts the former, `bad` the files the toolkit cannot
// read as either.
struct output_count
{
    std::size_t images = 0;
    std::size_t dicomdirs = 0;
    std::size_t bad = 0;
};

output_count check_output(const fs::path& folder)
{
    output_count c;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        if (e.path().filename() == "DICOMDIR") {
            DcmFileFormat dir;
            (dir.loadFile(e.path().c_str()).good() ? c.dicomdirs : c.bad) += 1;
            continue;
        }
        DcmFileFormat file;
        Uint16 rows = 0, columns = 0;
        const bool read = file.loadFile(e.path().c_str(), EXS_Unknown, EGL_noChange, 4096).good() &&
                          file.getDataset()->findAndGetUint16(DCM_Rows, rows).good() &&
                          file.getDataset()->findAndGetUint16(DCM_Columns, columns).good() && rows == 512 &&
                          columns == 512 && file.getDataset()->tagExists(DCM_PixelData);
        (read ? c.images : c.bad) += 1;
    }
    return c;
}

// Whether an output holds what was asked: every slice once, read back, and a
// DICOMDIR exactly when asked for.  Prints what is wrong.
bool output_sound(const char* side, const fs::path& folder, bool dicomdir)
{
    const output_count c = check_output(folder);
    const bool sound = c.images == std::size_t(slice_count) && c.bad == 0 && c.dicomdirs == (dicomdir ? 1u : 0u);
    if (!sound)
        std::printf("  the %s's output is wrong: %zu images of %d, %zu DICOMDIR, %zu unreadable files\n", side,
                    c.images, slice_count, c.dicomdirs, c.bad);
    return sound;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double median_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Measures one case over `rounds` rounds.  A process the benchmark started
// (`pooled`) prints every round's ratio for the parent to judge over all
// processes' rounds together, and answers 1 only for a wrong output or a
// long GUI tick gap; a process run alone judges its own median ratio too.
int measure(const std::shared_ptr<oapplication>& app, ticking_wnd& ticker, const shown_images& shown,
            const std::vector<fs::path>& files, const fs::path& folder, const export_case& c, int rounds,
            bool pooled)
{
    const char* name = c.name;
    const bool jpeg = c.jpeg;
    const double target_ratio = c.target;
    const auto run_anchor_side = [&](const fs::path& target) {
        return c.format == 0 ? run_anchor(files, jpeg, target) : run_picture_anchor(files, c.format, target);
    };
    bool sound = true;
    // One pass of each first, not counted: the first pass of a process pays
    // for its heap's first growth (three to five times the later ones).
    {
        const run_time a = run_anchor_side(folder / "anchor");
        const export_figures f = run_window(app, ticker, shown, c, folder / "window");
        std::printf("  %s warm-up (not counted): window %.3f s (cpu %.3f s), toolkit alone %.3f s (cpu %.3f s)\n",
                    name, f.time.wall, f.time.cpu, a.wall, a.cpu);
    }
    // Rounds that alternate which side goes first; each round's ratio counts.
    std::vector<double> anchor_wall, anchor_cpu, window_wall, window_cpu, ratios, cpu_ratios;
    double longest = 0;
    std::size_t files_written = 0;
    for (int round = 0; round < rounds; ++round) {
        run_time a;
        export_figures f;
        if (round % 2 == 0) {
            a = run_anchor_side(folder / "anchor");
            f = run_window(app, ticker, shown, c, folder / "window");
        } else {
            f = run_window(app, ticker, shown, c, folder / "window");
            a = run_anchor_side(folder / "anchor");
        }
        std::printf("  %s round %d (%s first): window %.3f s (cpu %.3f s), toolkit alone %.3f s (cpu %.3f s), "
                    "ratio %.2f (cpu %.2f)\n",
                    name, round + 1, round % 2 == 0 ? "toolkit" : "window", f.time.wall, f.time.cpu, a.wall, a.cpu,
                    f.time.wall / a.wall, f.time.cpu / a.cpu);
        if (c.format == 0) {
            sound = output_sound("toolkit", folder / "anchor", jpeg) && sound;
            sound = output_sound("window", folder / "window", jpeg) && sound;
        } else {
            sound = pictures_sound(folder / "anchor", folder / "window", c.format, files.size()) && sound;
        }
        if (a.wall <= 0)
            sound = false;
        ratios.push_back(f.time.wall / a.wall);
        if (pooled)
            std::printf("round result: %s %.4f\n", c.letter, ratios.back());
        cpu_ratios.push_back(f.time.cpu / a.cpu);
        anchor_wall.push_back(a.wall);
        anchor_cpu.push_back(a.cpu);
        window_wall.push_back(f.time.wall);
        window_cpu.push_back(f.time.cpu);
        longest = std::max(longest, f.longest_tick);
        files_written = f.files;
    }
    const double ratio = median_of(ratios);
    const bool held = sound && longest <= 0.050;
    const bool met = held && (pooled || ratio <= target_ratio);
    std::printf("%s: median of %d rounds' ratios %.2f (target %.2f%s), cpu %.2f (shown, not judged); window %.3f s "
                "(%zu files), toolkit alone %.3f s (medians; cpu %.3f s and %.3f s); longest GUI tick gap %.1f ms "
                "(target 50); outputs %s; load average %s; %s\n",
                name, rounds, ratio, target_ratio, pooled ? ", judged over every process's rounds" : "",
                median_of(cpu_ratios), median_of(window_wall), files_written, median_of(anchor_wall),
                median_of(window_cpu), median_of(anchor_cpu), longest * 1000, sound ? "checked" : "WRONG",
                load_average().c_str(), pooled ? (held ? "checks held" : "MISSED") : (met ? "met" : "MISSED"));
    // For the process that started this one (see run_processes): the last
    // figure says whether the outputs and the tick gap held.
    std::printf("process result: %s %.4f %.4f %.4f %d\n", c.letter, ratio, median_of(window_wall),
                median_of(anchor_wall), held ? 1 : 0);
    std::fflush(stdout);
    return met ? 0 : 1;
}

// Runs this program `processes` times, one after another, with the same
// arguments, echoing what each prints; then judges each case asked for over
// the processes: the median of every round's ratio of every process, pooled,
// against the target.  Where the threads landed changes from process to
// process (one process's median swung from 1.4 to 2.4 beside busy
// neighbours, with the same code), so a median per process judged at the
// worst measured the machine; the pooled median weighs every round alike.
// Each process's median is printed as before.  A process that failed (a
// wrong output, a long GUI tick gap, a crash, no display to start on) or a
// case some process never reported fails the run.
int run_processes(int argc, char** argv, const std::vector<export_case>& cases, const std::vector<bool>& asked,
                  int processes)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        std::printf("the benchmark cannot find its own program: MISSED\n");
        return 1;
    }
    std::string command = "'" + self.string() + "'";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "processes=", 10) != 0)
            command += std::string(" '") + argv[i] + "'";
    command += " processes=1 pooled 2>&1";
    struct case_runs
    {
        std::vector<double> ratios, window, anchor;
        std::vector<double> round_ratios; // every round of every process
        std::vector<int> missed_in;       // the processes whose checks failed
    };
    std::map<std::string, case_runs> runs;
    int failed = 0;
    const auto start = clock_type::now();
    for (int p = 1; p <= processes; ++p) {
        std::printf("process %d of %d\n", p, processes);
        std::fflush(stdout);
        FILE* child = ::popen(command.c_str(), "r");
        if (!child) {
            std::printf("process %d could not be started: MISSED\n", p);
            return 1;
        }
        char line[4096];
        while (std::fgets(line, sizeof line, child)) {
            std::fputs(line, stdout);
            std::fflush(stdout);
            std::istringstream in(line);
            std::string word1, word2, letter;
            double ratio = 0, window = 0, anchor = 0;
            int met = 0;
            if (std::strncmp(line, "round result: ", 14) == 0 && in >> word1 >> word2 >> letter >> ratio) {
                runs[letter].round_ratios.push_back(ratio);
                continue;
            }
            if (in >> word1 >> word2 >> letter >> ratio >> window >> anchor >> met && word1 == "process" &&
                word2 == "result:") {
                case_runs& r = runs[letter];
                r.ratios.push_back(ratio);
                r.window.push_back(window);
                r.anchor.push_back(anchor);
                if (met != 1)
                    r.missed_in.push_back(p);
            }
        }
        const int status = ::pclose(child);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (status != -1 && WIFSIGNALED(status))
                std::printf("process %d ended on signal %d: MISSED\n", p, WTERMSIG(status));
            else
                std::printf("process %d ended with status %d: MISSED\n", p,
                            status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            failed = 1;
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (!asked[k])
            continue;
        const export_case& c = cases[k];
        const auto found = runs.find(c.letter);
        if (found == runs.end()) {
            std::printf("%s over %d processes: no process reported it (target %.2f); MISSED\n", c.name, processes,
                        c.target);
            failed = 1;
            continue;
        }
        const case_runs& r = found->second;
        const double pooled = median_of(r.round_ratios);
        const bool reported = int(r.ratios.size()) == processes && !r.round_ratios.empty();
        const bool met = reported && r.missed_in.empty() && pooled <= c.target;
        std::printf("%s over %d processes (%zu reported): medians", c.name, processes, r.ratios.size());
        for (std::size_t i = 0; i < r.ratios.size(); ++i)
            std::printf(" %.2f (window %.3f s, toolkit alone %.3f s)", r.ratios[i], r.window[i], r.anchor[i]);
        std::printf("; median of all %zu rounds' ratios %.2f (target %.2f); load average %s; ",
                    r.round_ratios.size(), pooled, c.target, load_average().c_str());
        if (met) {
            std::printf("met\n");
        } else {
            std::printf("MISSED");
            if (!r.missed_in.empty()) {
                std::printf(" (checks failed in process");
                for (const int p : r.missed_in)
                    std::printf(" %d", p);
                std::printf(": see its line)");
            }
            std::printf("%s\n", reported ? "" : " (some process did not report it)");
        }
        failed |= met ? 0 : 1;
    }
    std::printf("the %d processes took %.0f s\n", processes, seconds_since(start));
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<export_case> cases = {
        {"a", "(a) uncompressed", 0, false, 2.0, 11}, {"b", "(b) JPEG lossless + DICOMDIR", 0, true, 1.25, 7},
        {"c", "(c) PNG", 3, false, 1.5, 7},           {"d", "(d) JPEG", 2, false, 1.5, 7},
        {"e", "(e) BMP", 1, false, 1.5, 7},
    };
    // Another target for every case (to see the benchmark fail, say), and
    // every target tightened by VEMI_BENCH_TIGHTEN as in the other benchmarks.
    if (const char* target = std::getenv("VEMI_EXPORT_BENCH_TARGET"); target && std::atof(target) > 0)
        for (export_case& c : cases)
            c.target = std::atof(target);
    if (const char* tighten = std::getenv("VEMI_BENCH_TIGHTEN"); tighten && std::atof(tighten) > 0)
        for (export_case& c : cases)
            c.target *= std::atof(tighten);
    bool chosen[5] = {false, false, false, false, false};
    bool any_chosen = false;
    int rounds = 0; // each case's own
    bool pooled = false;
    int processes = 3;
    for (int i = 1; i < argc; ++i) {
        for (int k = 0; k < 5; ++k)
            if (!std::strcmp(argv[i], cases[std::size_t(k)].letter))
                chosen[k] = any_chosen = true;
        if (!std::strncmp(argv[i], "rounds=", 7))
            rounds = std::max(1, std::atoi(argv[i] + 7));
        if (!std::strncmp(argv[i], "processes=", 10))
            processes = std::max(1, std::atoi(argv[i] + 10));
        pooled = pooled || !std::strcmp(argv[i], "pooled");
    }
    std::printf("load average: %s\n", load_average().c_str());
    if (processes > 1) {
        std::vector<bool> asked(cases.size());
        for (std::size_t k = 0; k < cases.size(); ++k)
            asked[k] = !any_chosen || chosen[k];
        return run_processes(argc, argv, cases, asked, processes);
    }
    // As the program sets its heap up, before any thread.
    core::hold_large_blocks_in_heap();
    const fs::path folder = fs::temp_directory_path() / "vemi_export_bench";
    const auto files = bench::ct_phantom_series(folder / "sources", slice_count);
    register_dicom_codecs();
    int failed = 0;
    {
        platform::application gui(argc, argv);
        // The display plugin without a screen says so whenever a window is
        // raised: filtered as in the tests, any other warning still shows.
        platform::watch_drawing_warnings({});
        oapplication_options options;
        options.executable_folder = (folder / "bin").wstring();
        fs::create_directories(folder / "bin");
        auto app = create_application(std::move(options));
        if (!app->get_graphic_manager()->find_driver(L"GDIPLUS"))
            graphics::register_graphics_drivers(app);
        if (!app->get_graphic_manager()->find_renderer_type(L"2D RENDERER"))
            graphics::register_renderer_types(app);
        const shown_images shown = show(app, files);
        shown_images first_series;
        first_series.renderers.assign(shown.renderers.begin(),
                                      std::next(shown.renderers.begin(), picture_slice_count));
        const std::vector<fs::path> first_files(files.begin(), files.begin() + picture_slice_count);
        auto ticker = std::make_shared<ticking_wnd>(app);
        ticker->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);
        ticker->set_timer(1, 10);
        for (int k = 0; k < 5; ++k) {
            const export_case& c = cases[std::size_t(k)];
            if (any_chosen && !chosen[k])
                continue;
            const int n = rounds > 0 ? rounds : c.rounds;
            failed |= c.format == 0 ? measure(app, *ticker, shown, files, folder, c, n, pooled)
                                    : measure(app, *ticker, first_series, first_files, folder, c, n, pooled);
        }
        ticker->kill_timer(1);
        ticker->destroy_window();
        app->shutdown();
    }
    unregister_dicom_codecs();
    std::error_code error;
    fs::remove_all(folder / "anchor", error);
    fs::remove_all(folder / "window", error);
    return failed;
}
