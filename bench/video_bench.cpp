// A 10-s 1080p30 H.264 High@4.1 clip (the ffmpeg tool encodes it, the toolkit
// wraps it in a DICOM file in fragments) decoded unpaced through the player's
// read, decode and BGR24 path (picture_pump: in place over the fragments, the
// packet queue, the decoder with 1 codec thread, the bilinear conversion),
// against the ffmpeg tool decoding the same stream to raw BGR24 with
// "-threads 1 ... -sws_flags bilinear", in the same run.  The whole process,
// and so the ffmpeg tool it starts, runs on one core.  Counters: pictures,
// pictures_per_second, ours_s, ffmpeg_s and their ratio (targets: at least 30
// pictures a second, ratio at most 1.25), the side going first changing
// every iteration (wall time: both sides run on the one core).  Checked:
// ours decoded the clip's 300 pictures.  Needs the ffmpeg tool.  Answers as
// bench/verdict.h says.

#include "bench/verdict.h"
#include "graphics/video/picture_pump.h"

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::size_t fragment_size = 1 << 20; // the stream cut into 1 MiB fragments
constexpr int clip_pictures = 300;              // 10 s at 30 a second

fs::path scratch()
{
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("vemi_video_bench_" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(fs::temp_directory_path() / ("vemi_video_bench_" + std::to_string(::getpid())), error);
        });
        return made;
    }();
    return folder;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// The clip, its DICOM file and where its fragments lie in it.
struct clip
{
    fs::path stream;
    fs::path dicom;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fragments;
};

const clip& the_clip()
{
    static const clip made = [] {
        clip c;
        c.stream = scratch() / "clip.ts";
        c.dicom = scratch() / "clip.dcm";
        run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1920x1080:r=30:d=10 -c:v libx264 "
            "-preset veryfast -profile:v high -level 4.1 -pix_fmt yuv420p -b:v 8M -maxrate 20M -bufsize 20M "
            "-f mpegts '" + c.stream.string() + "'");
        const std::string stream = slurp(c.stream);
        DcmFileFormat file_format;
        DcmDataset* dataset = file_format.getDataset();
        dataset->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.77.1.4.1");
        dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.2601");
        dataset->putAndInsertString(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
        dataset->putAndInsertUint16(DCM_Rows, 1080);
        dataset->putAndInsertUint16(DCM_Columns, 1920);
        auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
        sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
        for (std::size_t at = 0; at < stream.size(); at += fragment_size) {
            const std::size_t count = std::min(fragment_size, stream.size() - at);
            auto* item = new DcmPixelItem(DCM_PixelItemTag);
            item->putUint8Array(reinterpret_cast<const Uint8*>(stream.data() + at), static_cast<unsigned long>(count));
            sequence->insert(item);
        }
        auto* pixel_data = new DcmPixelData(DCM_PixelData);
        pixel_data->putOriginalRepresentation(EXS_MPEG4HighProfileLevel4_1, nullptr, sequence);
        dataset->insert(pixel_data);
        if (file_format.saveFile(c.dicom.c_str(), EXS_MPEG4HighProfileLevel4_1).bad())
            throw std::runtime_error("cannot write the clip");
        // Every fragment's value lies behind its 8-byte item header; find the
        // first by its bytes (the first 64 of the stream) and step from there.
        const std::string file = slurp(c.dicom);
        std::size_t at = file.find(stream.substr(0, 64));
        if (at == std::string::npos)
            throw std::runtime_error("the stream is not in the file");
        for (std::size_t done = 0; done < stream.size(); done += fragment_size) {
            const std::size_t count = std::min(fragment_size, stream.size() - done);
            const std::size_t padded = count + (count & 1);
            c.fragments.emplace_back(at, count);
            at += padded + 8;
        }
        return c;
    }();
    return made;
}

// Keeps this process, its threads and the tools it starts on one core.
void pin_to_one_core()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

void video_decode(benchmark::State& state)
{
    const clip& c = the_clip(); // encoded on every core
    pin_to_one_core();
    using steady = std::chrono::steady_clock;
    double ours = 0, anchor = 0, pictures = 0;
    bool ours_first = true;
    const auto run_ours = [&] {
        const auto t0 = steady::now();
        pictures = vemi::graphics::video::picture_pump::run(c.dicom.string(), c.fragments, 1, nullptr);
        return std::chrono::duration<double>(steady::now() - t0).count();
    };
    const auto run_ffmpeg = [&] {
        const auto t0 = steady::now();
        run("ffmpeg -nostdin -loglevel error -threads 1 -i '" + c.stream.string() +
            "' -f rawvideo -pix_fmt bgr24 -sws_flags bilinear -y /dev/null");
        return std::chrono::duration<double>(steady::now() - t0).count();
    };
    for (auto _ : state) {
        double o = 0, a = 0;
        if (ours_first) {
            o = run_ours();
            a = run_ffmpeg();
        } else {
            a = run_ffmpeg();
            o = run_ours();
        }
        ours_first = !ours_first;
        if (pictures <= 0) {
            state.SkipWithError("decoding failed");
            return;
        }
        ours += o;
        anchor += a;
        state.SetIterationTime(o);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pictures"] = pictures;
    state.counters["pictures_per_second"] = ours > 0 ? pictures * runs / ours : 0;
    state.counters["ours_s"] = ours / runs;
    state.counters["ffmpeg_s"] = anchor / runs;
    state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
    auto& v = vemi::bench::judged();
    v.check("ours decoded every picture of the clip", pictures == clip_pictures,
            vemi::bench::format("%.0f of %d", pictures, clip_pictures));
    v.at_least("pictures a second, ours", ours > 0 ? pictures * runs / ours : 0, 30,
               vemi::bench::format("ffmpeg %.1f a second", anchor > 0 ? clip_pictures * runs / anchor : 0.0));
    v.at_most("ours / ffmpeg", anchor > 0 ? ours / anchor : 0, 1.25,
              vemi::bench::format("ffmpeg %.2f s, ours %.2f s (means of %.0f, one core)", anchor / runs, ours / runs,
                                  runs));
}

} // namespace

BENCHMARK(video_decode)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vemi::bench::run_and_judge_benchmarks(argc, argv, 2);
}
