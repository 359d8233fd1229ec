// JPEG 2000 decoding of signed 16-bit CT-like frames.
//  - A multi-frame image (24 frames of 512 x 512, JPEG 2000 lossless by
//    gdcmconv --j2k) decoded as the image container has it decoded: opened
//    into a 2D renderer, its first frame shown, then played, the renderer's
//    passes buffering the other frames until all are decoded (timed from the
//    play: the wait the user sees); against, in alternating rounds of the
//    same run, the anchor: OpenJPEG decoding each frame's code stream
//    directly, the frames after the first (timed) side by side on as many
//    threads as the process may use cores, one frame a thread.  Both run
//    with the process on 1 core, on 4 and on every core it may use (its
//    affinity set, sched_getaffinity: taskset or a container may give it
//    fewer than the machine has); every round's frames are compared pixel
//    for pixel.  Printed per core count: both sides' medians and their time
//    ratio; above one core each side's gain over one core and the ratio of
//    the anchor's gain to the container's beside its limit (see
//    gain_ratio_limit).  Answers as bench/verdict.h says (2 when the
//    process may use one core only: no gain can be measured).
//  - One frame of 512, 1024, 2048 and 4096 pixels a side, on the calling
//    thread and with OpenJPEG's own threads on every core: where the library's
//    threads start to pay (the decoder's automatic choice follows it).  Run
//    with --benchmark_filter=... ; not judged.
// Items per second are frames per second.

#include "bench/ct_phantom.h"
#include "bench/offscreen_process.h"
#include "bench/openjpeg_input.h"
#include "bench/verdict.h"
#include "core/runtime/thread.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/codec/j2k_engine.h"
#include "dicom/image/dicom_image.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "tests/tools/render_session.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <openjpeg.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {


struct encoded_frame
{
    std::vector<Uint8> bytes;
};

// A CT slice: air around a body of soft tissue with some bone and noise.
std::vector<Uint16> make_ct_frame(Uint16 side)
{
    std::vector<Uint16> pixels(std::size_t{side} * side);
    std::uint32_t noise = 1;
    const double scale = side / 512.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double dx = (x / scale - 256) / 200.0, dy = (y / scale - 256) / 160.0;
            const double r = dx * dx + dy * dy;
            double hu = r < 1.0 ? 40.0 + 30.0 * std::sin(x / scale * 0.05) * std::cos(y / scale * 0.04) : -1000.0;
            if (r < 0.1)
                hu = 700.0;
            hu += static_cast<double>((noise >> 20) % 21) - 10.0;
            pixels[std::size_t{side} * y + x] = static_cast<Uint16>(static_cast<std::int16_t>(hu));
        }
    }
    return pixels;
}

const DJCodecParameter& codec_parameter()
{
    static const DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    return parameter;
}

// The encoded frame of `side` pixels a side (kept for the process).
const encoded_frame& frame_for(int quality, Uint16 side)
{
    static std::map<std::pair<int, Uint16>, encoded_frame> frames;
    encoded_frame& frame = frames[{quality, side}];
    if (frame.bytes.empty()) {
        std::vector<Uint16> pixels = make_ct_frame(side);
        vemi::DJCompressIJG2kBit encoder(codec_parameter(), 5, static_cast<Uint8>(quality), 16, EXS_JPEG2000);
        Uint8* out = nullptr;
        Uint32 length = 0;
        if (encoder.encode(side, side, EPI_Monochrome2, 1, pixels.data(), out, length, 1, 0.0, 0.0).good())
            frame.bytes.assign(out, out + length);
        delete[] out;
    }
    return frame;
}

// Decodes `frame` into `output`; `threads` 0 lets the decoder choose.
bool decode_once(const encoded_frame& frame, Uint16 side, int threads, std::vector<Uint8>& output)
{
    vemi::DJDecompressIJG2kBit decoder(codec_parameter(), OFFalse);
    decoder.set_expected_frame(side, side, 1, 2);
    decoder.set_threads(threads);
    std::vector<Uint8> input = frame.bytes; // the decoder may write into its input
    return decoder
        .decode(input.data(), static_cast<Uint32>(input.size()), output.data(), static_cast<Uint32>(output.size()),
                OFTrue)
        .good();
}

// The cores this process may use (taskset limits them).
int all_cores()
{
    return std::max(1, vemi::core::usable_cores());
}

// One frame of `state.range(0)` pixels a side with `threads` library threads
// (0: the decoder's own choice).
void decode_frame(benchmark::State& state, int quality, int threads)
{
    const auto side = static_cast<Uint16>(state.range(0));
    const encoded_frame& frame = frame_for(quality, side);
    if (frame.bytes.empty()) {
        state.SkipWithError("encoding failed");
        return;
    }
    std::vector<Uint8> output(std::size_t{side} * side * 2);
    for (auto _ : state) {
        if (!decode_once(frame, side, threads, output)) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["compressed_bytes"] = static_cast<double>(frame.bytes.size());
    state.counters["threads"] = threads;
}

void BM_j2k_decode_lossless_single(benchmark::State& state) { decode_frame(state, 0, 1); }
void BM_j2k_decode_lossless_all_cores(benchmark::State& state) { decode_frame(state, 0, all_cores()); }
void BM_j2k_decode_lossless_automatic(benchmark::State& state) { decode_frame(state, 0, 0); }
void BM_j2k_decode_lossy_single(benchmark::State& state) { decode_frame(state, 2, 1); }
void BM_j2k_decode_lossy_all_cores(benchmark::State& state) { decode_frame(state, 2, all_cores()); }
void BM_j2k_decode_lossy_automatic(benchmark::State& state) { decode_frame(state, 2, 0); }
#define VEMI_J2K_SIZES Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_j2k_decode_lossless_single)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossless_all_cores)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossless_automatic)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_single)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_all_cores)->VEMI_J2K_SIZES;
BENCHMARK(BM_j2k_decode_lossy_automatic)->VEMI_J2K_SIZES;


// ---- a multi-frame image as the container decodes it, against OpenJPEG ----

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr Uint16 movie_side = 512;
constexpr int movie_frames = 24;
// The container's gain from cores (its time on one core over its time on n)
// against what decoding the frames side by side allows: the same gain of
// OpenJPEG alone decoding the same frames (all but the first) on n threads,
// one frame a thread.  Both split the same 23 frames over n threads, so
// their gains share the bound the frame count sets (23 / ceil(23 / n));
// what the container adds is its own: per frame the copy of the frame's
// fragments taken under the file's lock, the toolkit image made of the
// decoded samples, and the pass that hands the frame to the image on the
// GUI thread, woken once a frame.  Together a few per cent of a frame's
// work, they may cost the container a fifth of its gain at most: the
// anchor's gain over the container's is at most 1.25.  Measured on a
// shared 8-core machine (load 13 to 25): one frame a pass on the GUI
// thread, as the container decoded before, gained 0.8 to 1.2 where the
// anchor gained 1.9 to 3.4 (ratio 1.9 to 2.9); the frames side by side gain
// 2.0 to 3.7 (ratio 0.75 to 1.25).
constexpr double gain_ratio_limit = 1.25;

// The multi-frame image, uncompressed with the toolkit and then turned into
// JPEG 2000 lossless (one fragment per frame); empty when it cannot be made.
fs::path write_movie(const fs::path& folder)
{
    const fs::path raw = folder / "movie_raw.dcm", j2k = folder / "movie_j2k.dcm";
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_EnhancedCTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9.77.1");
    d->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1125.9.77");
    d->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1125.9.77.0");
    d->putAndInsertString(DCM_Modality, "CT");
    vemi::bench::put_signed_16_bit_grey(*d, movie_side, movie_side);
    d->putAndInsertString(DCM_NumberOfFrames, std::to_string(movie_frames).c_str());
    std::vector<Uint16> pixels;
    const std::vector<Uint16> frame = make_ct_frame(movie_side);
    for (int k = 0; k < movie_frames; ++k)
        for (std::size_t i = 0; i < frame.size(); ++i) // each frame its own: a shifted copy
            pixels.push_back(static_cast<Uint16>(frame[(i + std::size_t(k) * 37) % frame.size()]));
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (file.saveFile(raw.c_str(), EXS_LittleEndianExplicit).bad())
        return {};
    const std::string command = "gdcmconv --j2k '" + raw.string() + "' '" + j2k.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(j2k))
        return {};
    return j2k;
}

// Each frame's code stream (the fragments of the pixel data, one a frame).
std::vector<std::vector<Uint8>> code_streams(const fs::path& path)
{
    std::vector<std::vector<Uint8>> streams;
    DcmFileFormat file;
    DcmElement* element = nullptr;
    if (file.loadFile(path.c_str()).bad() || file.getDataset()->findAndGetElement(DCM_PixelData, element).bad())
        return streams;
    auto* data = static_cast<DcmPixelData*>(element);
    DcmPixelSequence* sequence = nullptr;
    if (data->getEncapsulatedRepresentation(file.getDataset()->getOriginalXfer(), nullptr, sequence).bad() ||
        !sequence)
        return streams;
    for (unsigned long i = 1; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* bytes = nullptr;
        if (sequence->getItem(item, i).bad() || item->getUint8Array(bytes).bad() || !bytes)
            return {};
        streams.emplace_back(bytes, bytes + item->getLength());
    }
    return streams;
}

// OpenJPEG alone: one code stream into signed 16-bit samples, with `threads`.
bool opj_decode_frame(const std::vector<Uint8>& bytes, int threads, std::vector<std::int16_t>& out)
{
    vemi::j2k_memory_stream memory(bytes);
    opj_stream_t* stream = vemi::bench::open_j2k_input(memory);
    const bool jp2 = bytes.size() > 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0;
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_codec_set_threads(codec, threads);
    opj_image_t* picture = nullptr;
    bool ok = opj_read_header(stream, codec, &picture) && opj_decode(codec, stream, picture) &&
              opj_end_decompress(codec, stream) && picture && picture->numcomps == 1;
    if (ok) {
        const opj_image_comp_t& c = picture->comps[0];
        out.resize(std::size_t(c.w) * c.h);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int16_t>(c.data[i]);
    }
    opj_image_destroy(picture);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return ok;
}

using frames_type = std::vector<std::vector<std::int16_t>>;

// The container's way: the image opened as a viewer opens it into a 2D
// renderer, its first frame shown by a first pass (prepare, as the
// container's paint calls it), then played as a cine loop: the renderer's
// passes buffer the other frames, each taking at least one, until every
// frame is decoded.  Times the play and the passes that buffer.
double container_decode(const fs::path& path, frames_type& frames)
{
    vemi::render_tool::session s;
    if (!s.open(path))
        return -1;
    const auto d = s.app->manager->find_driver(L"GDIPLUS")->create_instance();
    vemi::graphics::render_target target;
    target.bitmap = std::make_shared<vemi::platform::bitmap>(movie_side, movie_side,
                                                             vemi::platform::pixel_format::bgra32_premultiplied);
    const auto context = d->create_context(target);
    vemi::graphics::render_request request;
    request.context = context;
    request.renderer = s.renderer;
    request.width = request.height = movie_side;
    request.cursor_x = request.cursor_y = std::numeric_limits<double>::max();
    s.renderer->prepare(request); // frame 0 shown, as the container's first paint
    const auto start = clock_type::now();
    s.renderer->play(1); // answers 0 for a multi-frame image: it is buffered, not streamed
    if (!s.renderer->is_playing())
        return -1;
    for (int pass = 0; pass < 4 * movie_frames && s.renderer->get_buffering_state(nullptr); ++pass)
        s.renderer->prepare(request);
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    frames.assign(movie_frames, {});
    for (int k = 0; k < movie_frames; ++k) {
        std::shared_ptr<vemi::dicom_image> image;
        s.picture->get_frame_data(k, image, nullptr);
        std::uint32_t length = 0;
        std::int32_t is_signed = 0;
        const void* data = image ? image->get_pixel_data(&length) : nullptr;
        if (!data || image->get_pixel_format(is_signed) != 16)
            return -1;
        const auto* samples = static_cast<const std::int16_t*>(data);
        frames[std::size_t(k)].assign(samples, samples + length / 2);
    }
    return seconds;
}

// The anchor: OpenJPEG alone decoding the first frame, then, timed, the
// others side by side, one frame a thread at a time (the library's own
// threads off), on `threads` threads.
double anchor_decode(const std::vector<std::vector<Uint8>>& streams, int threads, frames_type& frames)
{
    frames.assign(streams.size(), {});
    if (streams.empty() || !opj_decode_frame(streams[0], 1, frames[0]))
        return -1;
    std::atomic<std::size_t> next{1};
    std::atomic<bool> failed{false};
    const auto start = clock_type::now();
    const auto decode = [&] {
        for (std::size_t k = next++; k < streams.size(); k = next++)
            if (!opj_decode_frame(streams[k], 1, frames[k]))
                failed = true;
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(decode);
    decode();
    for (std::thread& w : workers)
        w.join();
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    return failed ? -1 : seconds;
}

// The first frame and sample where two decodings differ; -1 when alike.
std::pair<int, long> first_difference(const frames_type& a, const frames_type& b)
{
    if (a.size() != b.size())
        return {0, -1L};
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size() || a[k].empty())
            return {int(k), -1L};
        for (std::size_t i = 0; i < a[k].size(); ++i)
            if (a[k][i] != b[k][i])
                return {int(k), long(i)};
    }
    return {-1, -1L};
}

bool use_cores(const std::vector<int>& all, int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count && i < int(all.size()); ++i)
        CPU_SET(all[std::size_t(i)], &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

using vemi::bench::median_of;

// The verdict's answer on the multi-frame figures.
int judge_multi_frame(int rounds)
{
    char pattern[] = "/tmp/vemi_j2k_bench_XXXXXX";
    vemi::bench::verdict v;
    if (!mkdtemp(pattern)) {
        v.not_measured("no scratch folder");
        return v.finish(1);
    }
    const fs::path folder = pattern;
    const fs::path path = write_movie(folder);
    const std::vector<std::vector<Uint8>> streams = path.empty() ? std::vector<std::vector<Uint8>>{} : code_streams(path);
    if (streams.size() != std::size_t(movie_frames)) {
        v.not_measured("multi-frame JPEG 2000: the image could not be made (needs gdcmconv)");
    }
    std::vector<int> all;
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                all.push_back(c);
    }
    double ours_one = 0, anchor_one = 0;
    const bool made = streams.size() == std::size_t(movie_frames);
    // One core, four, and every core the process may use (its affinity
    // set, whatever the machine has): each count a set of the cores it may
    // use.
    std::vector<int> counts{1};
    for (const int n : {std::min(4, int(all.size())), int(all.size())})
        if (n > counts.back())
            counts.push_back(n);
    for (const int cores : counts) {
        if (!made)
            break;
        if (!use_cores(all, cores)) {
            v.not_measured(vemi::bench::format("the process could not be put on %d cores", cores));
            continue;
        }
        std::vector<double> ours, anchor;
        bool same = true;
        for (int round = 0; round < rounds && same; ++round) {
            frames_type a, b;
            double o = 0, n = 0;
            if (round % 2 == 0) {
                o = container_decode(path, a);
                n = anchor_decode(streams, cores, b);
            } else {
                n = anchor_decode(streams, cores, b);
                o = container_decode(path, a);
            }
            const auto diff = first_difference(a, b);
            if (o < 0 || n < 0 || diff.first >= 0) {
                v.check(vemi::bench::format("%d cores: both sides' frames alike", cores), false,
                        o < 0 || n < 0 ? vemi::bench::format("round %d: a side did not decode every frame", round + 1)
                                       : vemi::bench::format("round %d: first difference frame %d, sample %ld",
                                                             round + 1, diff.first, diff.second));
                same = false;
                break;
            }
            ours.push_back(o);
            anchor.push_back(n);
        }
        if (!same)
            continue;
        v.check(vemi::bench::format("%d cores: both sides' frames alike", cores), true,
                vemi::bench::format("%d frames, every sample, %zu rounds", movie_frames, ours.size()));
        const double o = median_of(ours), n = median_of(anchor);
        std::printf("%d x %d, %d frames on %d core%s: container %.1f ms, OpenJPEG frames side by side %.1f ms "
                    "(medians of %d rounds, frames alike); time ratio %.2f",
                    movie_side, movie_side, movie_frames, cores, cores == 1 ? "" : "s", o * 1e3, n * 1e3,
                    int(ours.size()), o / n);
        if (cores == 1) {
            ours_one = o;
            anchor_one = n;
            std::printf("\n");
            continue;
        }
        const double ours_gain = ours_one / o, anchor_gain = anchor_one / n;
        std::printf("; gain over one core: container %.2f, OpenJPEG %.2f\n", ours_gain, anchor_gain);
        v.at_most(vemi::bench::format("%d cores: OpenJPEG's gain / the container's", cores), anchor_gain / ours_gain,
                  gain_ratio_limit,
                  vemi::bench::format("OpenJPEG %.1f ms (gain %.2f), container %.1f ms (gain %.2f)", n * 1e3,
                                      anchor_gain, o * 1e3, ours_gain));
    }
    if (counts.size() < 2)
        v.not_measured("no gain: the process may use one core only");
    use_cores(all, int(all.size()));
    std::error_code error;
    fs::remove_all(folder, error);
    return v.finish(counts.size() - 1);
}
} // namespace

int main(int argc, char** argv)
{
    const vemi::bench::offscreen_process process(argv[0]);
    int rounds = 5;
    bool frames_only = true; // the single frame benchmarks run when filtered for
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "rounds=", 7))
            rounds = std::max(1, std::atoi(argv[i] + 7));
        else if (!std::strncmp(argv[i], "--benchmark_filter=", 19))
            frames_only = false;
    }
    benchmark::Initialize(&argc, argv);
    const int status = judge_multi_frame(rounds);
    if (!frames_only)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vemi::unregister_dicom_codecs();
    return status;
}
