// load_header: the file read up to its top-level Pixel Data.

#include "test_file_support.h"


#include <string>

namespace vemi::test {
namespace {

using file_header_test = file_test;

// A picture with one private element after its Pixel Data.
void write_with_trailer(const std::string& path, E_TransferSyntax syntax)
{
    DcmFileFormat file_format;
    DcmDataset* dataset = file_format.getDataset();
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.7");
    dataset->putAndInsertString(DCM_PatientName, "Header^Only");
    // The pixel bytes run 0, 1, … 255 and repeat; the private group 7FE1 sorts after Pixel Data
    // (7FE0,0010), so its elements lie behind the pixels in the file.
    std::vector<std::uint8_t> pixels(64 * 64);
    for (std::size_t n = 0; n < pixels.size(); ++n)
        pixels[n] = static_cast<std::uint8_t>(n & 0xFF);
    put_frame(*dataset, 64, 64, pixels);
    // (7FE1,0010) is the private creator that reserves the 10xx block used by (7FE1,1001).
    dataset->putAndInsertString(DcmTag(0x7FE1, 0x0010, EVR_LO), "TRAILER");
    dataset->putAndInsertString(DcmTag(0x7FE1, 0x1001, EVR_LO), "after the pixels");
    // A failed save throws, so the test stops instead of reading a stale file.
    if (file_format.saveFile(path.c_str(), syntax).bad())
        throw std::runtime_error("cannot write " + path);
}

TEST_F(file_header_test, reads_everything_before_the_pixel_data_and_nothing_after)
{
    for (E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit}) {
        // The enumerator's number goes into the name so each syntax writes its own file.
        const std::string path = m_scratch.narrow("trailer" + std::to_string(int(syntax)) + ".dcm");
        write_with_trailer(path, syntax);

        auto full = new_file();
        // A full load of the same file is the reference: it reads the trailer.
        ASSERT_TRUE(full->load(wide(path), 0, 0));
        auto header = new_file();
        ASSERT_TRUE(header->load_header(wide(path))) << syntax;
        EXPECT_TRUE(header->is_loaded());
        EXPECT_EQ(header->get_path(), wide(path));
        EXPECT_TRUE(header->has_pixel_element());
        EXPECT_TRUE(header->has_pixel_data());

        std::string name, trailer;
        EXPECT_TRUE(header->get_element_string(name, 0x00100010, "PN"));
        EXPECT_EQ(name, "Header^Only");
        std::uint16_t rows = 0;
        // Elements before the pixels, such as Patient Name and Rows, are there after the header
        // load.
        EXPECT_TRUE(header->get_uint16(0x00280010, rows));
        EXPECT_EQ(rows, 64);
        EXPECT_TRUE(full->get_element_string(trailer, 0x7FE11001, "LO")) << "the full load reads the trailer";
        EXPECT_FALSE(header->get_element_string(trailer, 0x7FE11001, "LO")) << "the header load stops before it";
    }
}

TEST_F(file_header_test, refuses_what_load_refuses)
{
    const std::string garbage = m_scratch.narrow("garbage.dcm");
    // Plain text, not DICOM: load_header fails and the file stays unloaded.
    std::ofstream(garbage) << "not a DICOM file at all";
    auto file = new_file();
    EXPECT_FALSE(file->load_header(wide(garbage)));
    EXPECT_FALSE(file->is_loaded());
    EXPECT_FALSE(file->load_header(m_scratch.wide("missing.dcm")));

    // A header cut short inside the data set.
    const std::string whole = m_scratch.narrow("whole.dcm");
    write_with_trailer(whole, EXS_LittleEndianExplicit);
    const std::string bytes = read_bytes(whole);
    const std::string cut = m_scratch.narrow("cut.dcm");
    // The first 200 bytes of a valid file end inside the data set; load_header must give the same
    // answer as a full load, whichever it is.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 200);
    EXPECT_EQ(file->load_header(wide(cut)), file->load(wide(cut), 0, 0));
}

TEST_F(file_header_test, a_file_without_pixel_data_loads_without_it)
{
    DcmFileFormat file_format;
    file_format.getDataset()->putAndInsertString(DCM_SOPClassUID, UID_BasicTextSRStorage);
    file_format.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.8");
    file_format.getDataset()->putAndInsertString(DcmTag(0x7FE1, 0x0010, EVR_LO), "TRAILER");
    const std::string path = m_scratch.narrow("report.dcm");
    ASSERT_TRUE(file_format.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    auto file = new_file();
    // With no Pixel Data at all, the header load still succeeds and the data set's elements can be
    // read.
    ASSERT_TRUE(file->load_header(wide(path)));
    EXPECT_FALSE(file->has_pixel_data());
    std::string value;
    EXPECT_TRUE(file->get_element_string(value, 0x00080018, "UI"));
}

} // namespace
} // namespace vemi::test
