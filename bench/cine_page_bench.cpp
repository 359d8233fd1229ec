// A page of four multi-frame loops played at once, as a 2 x 2 page of image
// boxes plays them: each loop opened into a 2D renderer of its own, its first
// frame shown, then all four played together, their passes taken in turn
// until every frame of every loop is buffered.  Prints the most threads the
// process ran meanwhile (read from /proc/self/status every millisecond by a
// watcher, itself one of them), its peak resident memory (VmHWM) before and
// after the play, and the time the buffering took.
//
//   vemi_bench_cine_page_bench [native|j2k] [frames] [side]
//
// native: 8-bit loops held uncompressed (default 60 frames of 640 x 480);
// j2k: the same loops written as JPEG 2000 lossless.

#include "bench/offscreen_process.h"
#include "core/runtime/thread.h"
#include "dicom/codec/dicom_codecs.h"
#include "tests/tools/render_session.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A field of /proc/self/status, in its own unit (kB for memory); -1 when
// it is missing.
long status_field(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

// An 8-bit grey loop of `frames` frames whose stripes move a stripe a frame.
bool write_loop(const fs::path& path, int frames, int columns, int rows, int seed, bool j2k)
{
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    char uid[100];
    d.putAndInsertString(DCM_SOPClassUID, UID_UltrasoundMultiframeImageStorage);
    d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    d.putAndInsertString(DCM_Modality, "US");
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertUint16(DCM_Columns, Uint16(columns));
    d.putAndInsertUint16(DCM_Rows, Uint16(rows));
    d.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    d.putAndInsertString(DCM_RecommendedDisplayFrameRate, "30");
    d.putAndInsertUint16(DCM_BitsAllocated, 8);
    d.putAndInsertUint16(DCM_BitsStored, 8);
    d.putAndInsertUint16(DCM_HighBit, 7);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint8> pixels(std::size_t(columns) * rows * frames);
    std::size_t i = 0;
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                pixels[i++] = Uint8(((x / 16 + f + seed) % 8) * 30 + (x * 7 + y * 3) % 13);
    d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    if (j2k) {
        const DJ_RPLossless parameter(6, 0);
        if (d.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).bad())
            return false;
        syntax = EXS_JPEG2000LosslessOnly;
    }
    return file.saveFile(path.c_str(), syntax).good();
}

} // namespace

int main(int argc, char** argv)
{
    const bool j2k = argc > 1 && std::string(argv[1]) == "j2k";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    const int side = argc > 3 ? std::atoi(argv[3]) : 0;
    const int columns = side > 0 ? side : 640, rows = side > 0 ? side : 480;
    const vemi::bench::offscreen_process process(argv[0]);
    const fs::path folder = fs::temp_directory_path() / ("vemi_cine_page_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    constexpr int boxes = 4;
    for (int b = 0; b < boxes; ++b)
        if (!write_loop(folder / ("loop" + std::to_string(b) + ".dcm"), frames, columns, rows, b, j2k)) {
            std::fprintf(stderr, "could not write the loops\n");
            return 1;
        }

    std::atomic<bool> watching{true};
    std::atomic<long> most_threads{0};
    std::thread watcher([&] {
        while (watching) {
            most_threads = std::max(most_threads.load(), status_field("Threads"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    int status = 0;
    {
        std::vector<vemi::render_tool::session> sessions(boxes);
        std::vector<vemi::graphics::render_request> requests(boxes);
        std::vector<std::shared_ptr<vemi::graphics::driver_context>> contexts(boxes);
        for (int b = 0; b < boxes; ++b) {
            auto& s = sessions[std::size_t(b)];
            if (!s.open(folder / ("loop" + std::to_string(b) + ".dcm"))) {
                std::fprintf(stderr, "could not open loop %d: %s\n", b, s.error.c_str());
                return 1;
            }
            const auto d = s.app->manager->find_driver(L"GDIPLUS")->create_instance();
            vemi::graphics::render_target target;
            target.bitmap = std::make_shared<vemi::platform::bitmap>(256, 256,
                                                                     vemi::platform::pixel_format::bgra32_premultiplied);
            contexts[std::size_t(b)] = d->create_context(target);
            auto& request = requests[std::size_t(b)];
            request.context = contexts[std::size_t(b)];
            request.renderer = s.renderer;
            request.width = request.height = 256;
            request.cursor_x = request.cursor_y = std::numeric_limits<double>::max();
            s.renderer->prepare(request); // the first frame shown
        }
        const long threads_before = status_field("Threads");
        const long peak_before = status_field("VmHWM");
        const auto start = std::chrono::steady_clock::now();
        for (auto& s : sessions)
            s.renderer->play(1);
        bool buffering = true;
        for (int pass = 0; buffering && pass < 4 * frames; ++pass) {
            buffering = false;
            for (int b = 0; b < boxes; ++b) {
                auto& s = sessions[std::size_t(b)];
                if (s.renderer->get_buffering_state(nullptr)) {
                    s.renderer->prepare(requests[std::size_t(b)]);
                    buffering = true;
                }
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int missing = 0;
        for (auto& s : sessions)
            for (int f = 0; f < frames; ++f) {
                std::shared_ptr<vemi::dicom_image> data;
                s.picture->get_frame_data(f, data, nullptr);
                missing += data ? 0 : 1;
            }
        watching = false;
        watcher.join();
        std::printf("loops: 4 x %d frames of %d x %d, %s\n", frames, columns, rows,
                    j2k ? "JPEG 2000 lossless" : "uncompressed");
        std::printf("cores the process may use: %d\n", vemi::core::usable_cores());
        std::printf("threads before the play: %ld (with the watcher)\n", threads_before);
        std::printf("most threads while buffering: %ld (with the watcher)\n", most_threads.load());
        std::printf("peak resident memory: %ld kB before the play, %ld kB after\n", peak_before,
                    status_field("VmHWM"));
        std::printf("buffering time: %.3f s; frames missing: %d\n", seconds, missing);
        status = missing == 0 ? 0 : 1;
    }
    fs::remove_all(folder);
    vemi::unregister_dicom_codecs();
    return status;
}
