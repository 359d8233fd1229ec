#pragma once

// Helpers of the streamed-image tests: an application with a temporary
// folder and a DICOM manager, code streams made by opj_compress from
// pictures the test writes, the container around them, and opj_decompress
// as the oracle of what the received bytes decode to.

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/text/localisation_table.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/dicom_stream_file.h"
#include "dicom/command_output.h"
#include "support/temp_folder.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemi::test {

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spill(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The program's temporary-file rule over a scratch folder, added to a test
// application: VEMI<n>.tmp created exclusively.
template <typename Base>
class temporary_files_application : public Base
{
public:
    std::wstring get_temporary_folder() const override { return temporary_folder; }
    std::shared_ptr<file> open_temporary_file() override
    {
        for (int tries = 0; tries < 1000; ++tries)
            if (auto made = file::create_exclusive(make_temporary_path()))
                return made;
        return nullptr;
    }
    std::wstring make_temporary_path() override
    {
        return (std::filesystem::path(temporary_folder) / ("VEMI" + std::to_string(++m_counter) + ".tmp")).wstring();
    }

    std::wstring temporary_folder;

private:
    std::atomic<int> m_counter{0};
};

// An application with a DICOM manager and temporary files.
class dicom_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return m_manager; }

    std::shared_ptr<dicom_manager> m_manager;

private:
    localisation_table m_table{localisation_table::map_type{{"DICOM_CHARSET_DEFAULT", L"Default"}}};
};
using stream_test_application = temporary_files_application<dicom_application>;

// A picture the test writes: samples of `components` planes of `width` x
// `height`, a pattern with edges and texture so that every quality layer
// and resolution changes it.
struct test_picture
{
    int width = 0;
    int height = 0;
    int components = 1;
    int max_value = 255;
    std::vector<int> samples; // plane after plane

    static test_picture make(int width, int height, int components, int max_value)
    {
        test_picture p{width, height, components, max_value, {}};
        for (int c = 0; c < components; ++c)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int v = (x * (7 + 3 * c) + y * 5 + ((x * y + 13 * c) % 23) * 9 + ((x / 8 + y / 8) % 2) * 97);
                    p.samples.push_back(v % (max_value + 1));
                }
        return p;
    }

    // A PGM (one component) or PPM (three) file.
    std::string pnm() const
    {
        std::string out = (components == 3 ? "P6\n" : "P5\n") + std::to_string(width) + " " +
                          std::to_string(height) + "\n" + std::to_string(max_value) + "\n";
        const std::size_t plane = static_cast<std::size_t>(width) * height;
        for (std::size_t i = 0; i < plane; ++i)
            for (int c = 0; c < components; ++c) {
                const int v = samples[c * plane + i];
                if (max_value > 255)
                    out.push_back(static_cast<char>(v >> 8));
                out.push_back(static_cast<char>(v & 0xFF));
            }
        return out;
    }
};

// Code stream offsets where each packet starts (its SOP marker FF 91).
inline std::vector<std::size_t> sop_offsets(const std::string& code)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i + 5 < code.size(); ++i)
        if (static_cast<unsigned char>(code[i]) == 0xFF && static_cast<unsigned char>(code[i + 1]) == 0x91 &&
            code[i + 2] == 0 && code[i + 3] == 4)
            out.push_back(i);
    return out;
}

// The stage table of a code stream in resolution-layer order: stage k ends
// where the packets of its `components` end (the next stage's first SOP, or
// the end of the code stream for the last).
inline std::vector<std::int32_t> stage_table(const std::string& code, int stages, int components)
{
    const std::vector<std::size_t> sops = sop_offsets(code);
    std::vector<std::int32_t> table;
    for (int k = 0; k < stages; ++k) {
        const std::size_t next = static_cast<std::size_t>((k + 1) * components);
        table.push_back(static_cast<std::int32_t>(next < sops.size() ? sops[next] : code.size()));
    }
    return table;
}

// A DICOM header without pixel data, as a Part 10 file's bytes.
inline std::string dicom_header(int columns, int rows, int samples_per_pixel, int bits, const char* photometric,
                                const std::filesystem::path& scratch)
{
    DcmFileFormat file_format;
    DcmDataset* dataset = file_format.getDataset();
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.77");
    dataset->putAndInsertString(DCM_PatientName, "Streamed^Image");
    dataset->putAndInsertString(DCM_Modality, "OT");
    dataset->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
    dataset->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns));
    dataset->putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samples_per_pixel));
    dataset->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits > 8 ? 16 : 8));
    dataset->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits));
    dataset->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits - 1));
    dataset->putAndInsertUint16(DCM_PixelRepresentation, 0);
    dataset->putAndInsertString(DCM_PhotometricInterpretation, photometric);
    const std::filesystem::path path = scratch / "header.dcm";
    if (file_format.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write the header");
    return slurp(path);
}

inline void put_int32(std::string& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
}

inline void put_float32(std::string& out, float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    put_int32(out, bits);
}

// The fields of a streamed-image container, each one changeable by a test.
struct container_fields
{
    float version = 1.0f;
    std::string header;
    std::optional<std::int32_t> header_size; // none: the header's length
    std::string version_2_blocks;  // written as they are for version 2.0
    std::int32_t count_a = 3;
    std::int32_t count_b = 3;
    std::vector<std::int32_t> table_2;
    std::string code; // the code stream bytes in the first part

    std::string bytes() const
    {
        std::string out;
        put_float32(out, version);
        put_int32(out, header_size.value_or(static_cast<std::int32_t>(header.size())));
        out += header;
        if (version == 2.0f)
            out += version_2_blocks;
        out.push_back('\x5A');
        put_int32(out, count_a);
        put_int32(out, count_b);
        if (count_a > 0 && count_a <= 6)
            out.append(static_cast<std::size_t>(count_a) * 8, '\x11');
        for (std::int32_t entry : table_2)
            put_int32(out, entry);
        out += code;
        return out;
    }
};

// The test scaffolding: the application, the temporary folder, a scratch
// folder and the part files of one streamed image.
class stream_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = std::make_shared<stream_test_application>();
        m_app->temporary_folder = m_temporary.root().wstring();
        m_app->m_manager = create_dicom_manager(m_app);
    }
    void TearDown() override { m_app->m_manager.reset(); }

    // Encodes the picture with opj_compress (3 resolutions, resolution-layer
    // order, 3 layers at 20:1, 5:1 and lossless, a SOP marker per packet);
    // `extra` adds options.  Returns the code stream.
    std::string encode(const test_picture& picture, const std::string& extra = "")
    {
        const std::filesystem::path input = m_scratch / (picture.components == 3 ? "picture.ppm" : "picture.pgm");
        spill(input, picture.pnm());
        return compress(input, extra);
    }
    std::string compress(const std::filesystem::path& input, const std::string& extra = "")
    {
        const std::filesystem::path output = m_scratch / "picture.j2k";
        std::filesystem::remove(output);
        run("opj_compress -quiet -n 3 -p RLCP -r 20,5,1 -SOP " + extra + " -i '" + input.string() + "' -o '" +
              output.string() + "' > /dev/null 2>&1");
        std::string code = slurp(output);
        if (code.size() < 2)
            throw std::runtime_error("opj_compress made nothing");
        return code;
    }

    // What opj_decompress makes of `code` with reduce `r` and `l` layers:
    // planes one after another, 8-bit or 16-bit little-endian samples.
    std::string reference(const std::string& code, int r, int l)
    {
        const std::filesystem::path input = m_scratch / "cut.j2k";
        const std::filesystem::path output = m_scratch / "reference.rawl";
        std::filesystem::remove(output);
        spill(input, code);
        run("opj_decompress -quiet -allow-partial -r " + std::to_string(r) + " -l " + std::to_string(l) + " -i '" +
              input.string() + "' -o '" + output.string() + "' > /dev/null 2>&1");
        return slurp(output);
    }

    // Writes the part files: the container with the first `first_code`
    // code-stream bytes, then the rest of `code` up to `received` bytes in
    // pieces of `piece` bytes.
    std::list<std::shared_ptr<dicom_stream_file>> parts(container_fields fields, const std::string& code,
                                                       std::size_t first_code, std::size_t received,
                                                       std::size_t piece)
    {
        fields.code = code.substr(0, std::min(first_code, received));
        std::list<std::shared_ptr<dicom_stream_file>> out;
        out.push_back(part_file(fields.bytes()));
        for (std::size_t at = fields.code.size(); at < received; at += piece)
            out.push_back(part_file(code.substr(at, std::min(piece, received - at))));
        return out;
    }

    std::shared_ptr<dicom_stream_file> part_file(const std::string& bytes)
    {
        const std::filesystem::path path = m_scratch / ("part" + std::to_string(++m_parts) + ".ost");
        spill(path, bytes);
        auto part = std::make_shared<dicom_stream_file>(std::wstring());
        part->set_file(path.wstring(), L"ost");
        return part;
    }

    // The names in the temporary folder.
    std::vector<std::string> temporary_files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_temporary.root()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    temp_folder m_temporary;
    temp_folder m_scratch;
    std::shared_ptr<stream_test_application> m_app;
    int m_parts = 0;
};

} // namespace vemi::test
