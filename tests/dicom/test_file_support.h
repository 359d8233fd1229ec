#pragma once

#include "support/temp_folder.h"

// Helpers of the DICOM file tests: an application with a temporary folder,
// the real files of the pydicom package, the DCMTK command-line tools as
// oracles, and tiny fixtures made with the toolkit.

#include "command_output.h"
#include "dicom_test_support.h"
#include "frame_fixture.h"
#include "dicom/data/dicom_file.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemi::test {

inline std::string pydicom_file(const std::string& name)
{
    return "/usr/lib/python3/dist-packages/pydicom/data/test_files/" + name;
}

inline std::wstring wide(const std::string& text)
{
    return std::filesystem::path(text).wstring();
}

// The first value text dcmdump prints between brackets for a tag (UIDs as
// numbers); empty when the file lacks it.
inline std::string dcmdump_value(const std::string& path, const char* tag)
{
    std::string line = run("dcmdump -q -Un -s +P " + std::string(tag) + " '" + path + "' | head -1");
    const std::size_t open = line.find('[');
    const std::size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return line.substr(open + 1, close - open - 1);
}

// The transfer syntax dcmdump reports for the data set of a file.
inline std::string dcmdump_syntax(const std::string& path)
{
    const std::string text = run("dcmdump -q -M '" + path + "' | grep 'Used TransferSyntax' | tail -1");
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos)
        return {};
    std::string name = text.substr(colon + 2);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    return name;
}

inline std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using scratch_folder = vemi::test::temp_folder;

class file_test_application : public dicom_test_application
{
public:
    using dicom_test_application::dicom_test_application;
    std::wstring get_temporary_folder() const override { return m_temporary_folder; }
    std::wstring m_temporary_folder;
};

// A test with an application whose temporary folder is a scratch folder.
class file_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        localisation_table::map_type texts{{"DICOM_CHARSET_DEFAULT", L"Default"},
                                           {"DICOM_CHARSET_LATIN1", L"Latin Alphabet No. 1"}};
        m_app = std::make_shared<file_test_application>(localisation_table(std::move(texts)));
        m_app->m_manager = create_dicom_manager(m_app);
        m_app->m_temporary_folder = m_temporary.root().wstring();
    }
    void TearDown() override { m_app->m_manager.reset(); }

    std::shared_ptr<dicom_file> new_file() { return m_app->m_manager->create_file(); }
    std::shared_ptr<dicom_file> load(const std::string& path)
    {
        auto file = new_file();
        EXPECT_TRUE(file->load(wide(path), 0, 0)) << path;
        return file;
    }

    std::shared_ptr<file_test_application> m_app;
    scratch_folder m_temporary; // the application's temporary folder
    scratch_folder m_scratch;   // everything else the test writes
};

// An 8-bit MONOCHROME2 picture of `columns` x `rows` whose pixel n is
// (n * 7) mod 256, as a Part 10 file in explicit little endian.
inline void write_grey8_file(const std::string& path, unsigned columns, unsigned rows)
{
    DcmFileFormat file_format;
    DcmDataset* dataset = file_format.getDataset();
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.1");
    dataset->putAndInsertString(DCM_PatientName, "Ramp^Eight");
    std::vector<std::uint8_t> pixels(columns * rows);
    for (std::size_t n = 0; n < pixels.size(); ++n)
        pixels[n] = static_cast<std::uint8_t>((n * 7) & 0xFF);
    put_frame(*dataset, static_cast<int>(columns), static_cast<int>(rows), pixels);
    if (file_format.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write " + path);
}

} // namespace vemi::test
