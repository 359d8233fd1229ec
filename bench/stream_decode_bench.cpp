// A streamed 2048 x 2048 16-bit image (12 bits stored; opj_compress -n 3 -p
// RLCP -r 20,5,1 -SOP) cut at each stage and decoded whole by
// decode_streamed_image (container, code stream assembly, decoding, DICOM
// file saved and read back) against OpenJPEG alone decoding the same code
// stream bytes with the same reduce factor and layer count, in the same run,
// the side going first changing every iteration.  Timed in the process's CPU
// time, which holds the decoding wherever the library runs it and the work
// of ours' file reads and writes, but not the waits a busy neighbour's
// writing puts on ours' 8 MB file or the time the neighbours hold the core
// (wall time followed the neighbours: the same code measured 1.2 and 1.5 at
// one cut in two runs).  Counters: ours_ms, openjpeg_ms and their ratio; each
// cut's ratio judged against its limit (see ratio_limit) beside OpenJPEG's
// time, and each cut's picture size checked to be OpenJPEG's.  Needs
// opj_compress.  Answers as bench/verdict.h says.

#include "bench/openjpeg_input.h"
#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"
#include "core/application.h"
#include "core/runtime/file.h"
#include "core/text/localisation_table.h"
#include "dicom/codec/j2k_memory_stream.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/dicom_stream_file.h"
#include "graphics/streamed_image.h"

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int side = 2048;
constexpr int resolutions = 3;
constexpr int layers = 3;
// Ours does OpenJPEG's decoding and more: the container read from the
// parts' files, the code stream assembled, the DICOM file saved and read
// back.  That may cost half again the decoding.  Measured over the six
// cuts (process CPU time, medians of 15 rounds, load 13 to 17 on 8 cores):
// 1.06 to 1.25, the full-size picture of cut 3 the highest.
constexpr double ratio_limit = 1.5;

fs::path scratch()
{
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("vemi_stream_bench_" + std::to_string(::getpid()));
        fs::create_directories(made / "temporary");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(fs::temp_directory_path() / ("vemi_stream_bench_" + std::to_string(::getpid())), error);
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

void spill(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class bench_application : public vemi::application
{
public:
    bench_application() : m_table(vemi::localisation_table::map_type{}) {}
    const vemi::localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<vemi::dicom_manager> get_dicom_manager() const override { return m_manager; }
    std::wstring get_temporary_folder() const override { return (scratch() / "temporary").wstring(); }
    std::shared_ptr<vemi::file> open_temporary_file() override
    {
        for (int tries = 0; tries < 100; ++tries)
            if (auto made = vemi::file::create_exclusive(make_temporary_path()))
                return made;
        return nullptr;
    }
    std::wstring make_temporary_path() override
    {
        return (scratch() / "temporary" / ("VEMI" + std::to_string(++m_counter) + ".tmp")).wstring();
    }
    std::shared_ptr<vemi::dicom_manager> m_manager;

private:
    vemi::localisation_table m_table;
    std::atomic<int> m_counter{0};
};

void put_le32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The code stream, its stage table and the container fields before it.
struct streamed
{
    std::string code;
    std::vector<std::int32_t> table;
    std::string container; // up to the code stream
};

const streamed& image()
{
    static const streamed made = [] {
        streamed s;
        // A body with texture and noise, 12 bits.
        std::string pgm = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n4095\n";
        std::uint32_t noise = 7;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const double dx = (x - side / 2) / 800.0, dy = (y - side / 2) / 640.0;
                int v = dx * dx + dy * dy < 1.0 ? 1200 + ((x * 3 + y * 5) % 400) : 40;
                v = std::clamp(v + static_cast<int>((noise >> 22) % 64), 0, 4095);
                pgm.push_back(static_cast<char>(v >> 8));
                pgm.push_back(static_cast<char>(v & 0xFF));
            }
        spill(scratch() / "picture.pgm", pgm);
        const std::string command = "opj_compress -quiet -n 3 -p RLCP -r 20,5,1 -SOP -i '" +
                                    (scratch() / "picture.pgm").string() + "' -o '" +
                                    (scratch() / "picture.j2k").string() + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("opj_compress failed");
        s.code = slurp(scratch() / "picture.j2k");
        std::vector<std::size_t> sops;
        for (std::size_t i = 0; i + 5 < s.code.size(); ++i)
            if (static_cast<unsigned char>(s.code[i]) == 0xFF && static_cast<unsigned char>(s.code[i + 1]) == 0x91 &&
                s.code[i + 2] == 0 && s.code[i + 3] == 4)
                sops.push_back(i);
        for (std::size_t k = 1; k <= static_cast<std::size_t>(resolutions * layers); ++k)
            s.table.push_back(static_cast<std::int32_t>(k < sops.size() ? sops[k] : s.code.size()));

        DcmFileFormat format;
        DcmDataset* ds = format.getDataset();
        ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.99");
        ds->putAndInsertUint16(DCM_Rows, side);
        ds->putAndInsertUint16(DCM_Columns, side);
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 12);
        ds->putAndInsertUint16(DCM_HighBit, 11);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        format.saveFile((scratch() / "header.dcm").string().c_str(), EXS_LittleEndianExplicit);
        const std::string header = slurp(scratch() / "header.dcm");
        const float version = 1.0f;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &version, 4);
        put_le32(s.container, bits);
        put_le32(s.container, static_cast<std::uint32_t>(header.size()));
        s.container += header;
        s.container.push_back('\0');
        put_le32(s.container, resolutions);
        put_le32(s.container, layers);
        s.container.append(resolutions * 8, '\0');
        for (std::int32_t entry : s.table)
            put_le32(s.container, static_cast<std::uint32_t>(entry));
        return s;
    }();
    return made;
}

std::shared_ptr<bench_application> bench_app()
{
    static const std::shared_ptr<bench_application> app = [] {
        auto made = std::make_shared<bench_application>();
        made->m_manager = vemi::create_dicom_manager(made);
        return made;
    }();
    return app;
}

// OpenJPEG alone: header, reduce, decode; the picture's width (0 without
// one).
int decode_alone(const std::string& bytes, int reduce, int max_layers)
{
    vemi::j2k_memory_stream memory(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    opj_stream_t* stream = vemi::bench::open_j2k_input(memory);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.cp_layer = static_cast<OPJ_UINT32>(max_layers);
    opj_setup_decoder(codec, &parameters);
    opj_decoder_set_strict_mode(codec, OPJ_FALSE);
    opj_image_t* picture = nullptr;
    bool ok = opj_read_header(stream, codec, &picture) &&
              opj_set_decoded_resolution_factor(codec, static_cast<OPJ_UINT32>(reduce)) &&
              opj_decode(codec, stream, picture) && opj_end_decompress(codec, stream);
    const int width = ok && picture && picture->numcomps > 0 ? int(picture->comps[0].w) : 0;
    opj_image_destroy(picture);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return width;
}

// Cut 0: inside stage 0; 1 to 3: after stages 0 to 2; 4: halfway; 5: whole.
std::size_t cut_bytes(int cut)
{
    const streamed& s = image();
    switch (cut) {
    case 0: return static_cast<std::size_t>(s.table[0]) - 500;
    case 1: return static_cast<std::size_t>(s.table[0]);
    case 2: return static_cast<std::size_t>(s.table[1]);
    case 3: return static_cast<std::size_t>(s.table[2]);
    case 4: return s.code.size() / 2;
    default: return s.code.size();
    }
}

void stream_decode(benchmark::State& state)
{
    const streamed& s = image();
    const std::size_t received = cut_bytes(static_cast<int>(state.range(0)));
    int stage = -1;
    for (int k = 0; k < static_cast<int>(s.table.size()); ++k)
        if (static_cast<std::size_t>(s.table[static_cast<std::size_t>(k)]) <= received)
            stage = k;
    const int reduce = std::clamp(resolutions - stage - 1, 0, resolutions - 1);
    const std::string cut = s.code.substr(0, received);

    // The parts: the container with 16 KiB of code stream, then 64 KiB pieces.
    std::list<std::shared_ptr<vemi::dicom_stream_file>> parts;
    int n = 0;
    auto add_part = [&](const std::string& bytes) {
        const fs::path path = scratch() / ("part" + std::to_string(++n) + ".ost");
        spill(path, bytes);
        auto part = std::make_shared<vemi::dicom_stream_file>(std::wstring());
        part->set_file(path.wstring(), L"ost");
        parts.push_back(part);
    };
    const std::size_t first = std::min<std::size_t>(16384, received);
    add_part(s.container + cut.substr(0, first));
    for (std::size_t at = first; at < received; at += 65536)
        add_part(cut.substr(at, 65536));

    double ours = 0, alone = 0;
    int width = 0, alone_width = 0;
    std::vector<double> ratios;
    bool first_ours = true;
    for (auto _ : state) {
        double o = 0, a = 0;
        std::shared_ptr<vemi::dicom_file> result;
        int size[2] = {0, 0};
        for (int side_index = 0; side_index < 2; ++side_index) {
            const auto t0 = vemi::bench::process_cpu_clock::now();
            if ((side_index == 0) == first_ours)
                vemi::graphics::decode_streamed_image(bench_app(), result, parts, size);
            else
                alone_width = decode_alone(cut, reduce, layers - 1);
            const double ms = std::chrono::duration<double, std::milli>(vemi::bench::process_cpu_clock::now() - t0).count();
            ((side_index == 0) == first_ours ? o : a) = ms;
        }
        first_ours = !first_ours;
        if (!result || alone_width <= 0) {
            state.SkipWithError("decoding failed");
            break;
        }
        width = size[0];
        result.reset();
        ours += o;
        alone += a;
        ratios.push_back(o / a);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["received_kib"] = static_cast<double>(received) / 1024.0;
    state.counters["width"] = width;
    state.counters["ours_ms"] = ours / runs;
    state.counters["openjpeg_ms"] = alone / runs;
    state.counters["ratio"] = alone > 0 ? ours / alone : 0;
    const std::string name = "cut " + std::to_string(state.range(0));
    vemi::bench::judged().check(name + ": ours the size OpenJPEG decodes", width == alone_width && width > 0,
                                vemi::bench::format("ours %d, OpenJPEG %d pixels wide", width, alone_width));
    vemi::bench::judged().at_most(name + ": ours / OpenJPEG (median of rounds)", vemi::bench::median_of(ratios),
                                  ratio_limit,
                                  vemi::bench::format("OpenJPEG %.1f ms, ours %.1f ms (%.0f KiB received)", alone / runs,
                                                      ours / runs, static_cast<double>(received) / 1024.0));
}

BENCHMARK(stream_decode)->DenseRange(0, 5)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vemi::bench::run_and_judge_benchmarks(argc, argv, 6);
}
