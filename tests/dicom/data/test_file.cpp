#include "test_file_support.h"

#include "dicom/codec/dicom_codecs.h"
#include "platform/bitmap.h"

#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmjpls/djencode.h>

#include <chrono>
#include <fstream>

namespace vemi::test {
namespace {

// The toolkit's own codecs only, for the save tests: the program's JPEG 2000
// codecs, which other cases of this process may have registered, are taken
// out first, so that no codec here decodes a JPEG 2000 source.  The toolkit
// registers each family once.
void register_codecs()
{
    unregister_dicom_codecs();
    DJDecoderRegistration::registerCodecs();
    DJEncoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DJLSEncoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    DcmRLEEncoderRegistration::registerCodecs();
}

// The decoded pixel bytes of a file, through the toolkit.
std::string decoded_pixels(const std::string& path)
{
    register_codecs();
    DcmFileFormat file_format;
    if (file_format.loadFile(path.c_str()).bad())
        return "load failed";
    if (file_format.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return "decode failed";
    const Uint8* bytes = nullptr;
    unsigned long count = 0;
    if (file_format.getDataset()->findAndGetUint8Array(DCM_PixelData, bytes, &count).bad())
        return "no pixel data";
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

using file_load_test = file_test;

TEST_F(file_load_test, real_files_load_and_route_the_meta_header)
{
    // With and without meta header, every encoding; the toolkit (and
    // dcmdump) make the meta header of a bare data set.
    const char* names[] = {"CT_small.dcm",     "MR_small_bigendian.dcm",   "MR_small_implicit.dcm",
                           "image_dfl.dcm",    "JPEG2000.dcm",             "MR_small_RLE.dcm",
                           "rtplan.dcm",       "no_meta_group_length.dcm", "ExplVR_BigEndNoMeta.dcm"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = pydicom_file(name);
        auto file = load(path);
        EXPECT_TRUE(file->is_loaded());
        EXPECT_EQ(file->get_path(), wide(path));
        for (const auto& [tag, text] : {std::pair{0x00020010u, "0002,0010"}, std::pair{0x00080016u, "0008,0016"},
                                        std::pair{0x00020002u, "0002,0002"}}) {
            std::string value;
            const std::string expected = dcmdump_value(path, text);
            EXPECT_EQ(file->get_raw_string(value, tag, "UI"), !expected.empty()) << text;
            EXPECT_EQ(value, expected) << text;
        }
        EXPECT_EQ(file->has_pixel_data(), !run("dcmdump -q -M +P 7fe0,0010 '" + path + "'").empty());
    }
}

// has_pixel_element sees only the top level, has_pixel_data any depth;
// get_element_string gives the narrow value of the meta header or data set.
TEST_F(file_load_test, pixel_element_and_element_strings)
{
    struct pixel_case
    {
        const char* name;
        bool top_level, in_icon;
    };
    constexpr pixel_case cases[] = {
        {"top level", true, false},
        {"only in an icon item", false, true},
        {"both", true, true},
        {"none", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds.putAndInsertString(DCM_NumberOfFrames, "3");
        const Uint8 pixels[4] = {1, 2, 3, 4};
        if (c.top_level)
            ds.putAndInsertUint8Array(DCM_PixelData, pixels, 4);
        if (c.in_icon) {
            DcmItem* icon = nullptr;
            ASSERT_TRUE(ds.findOrCreateSequenceItem(DCM_IconImageSequence, icon).good());
            icon->putAndInsertUint8Array(DCM_PixelData, pixels, 4);
        }
        const std::string path = m_scratch.narrow("pixels" + std::to_string(n++) + ".dcm");
        ASSERT_TRUE(format.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
        auto file = load(path);
        EXPECT_EQ(file->has_pixel_element(), c.top_level);
        EXPECT_EQ(file->has_pixel_data(), c.top_level || c.in_icon);

        std::string text = "stale";
        EXPECT_TRUE(file->get_element_string(text, 0x00020010, "UI"));
        EXPECT_EQ(text, "1.2.840.10008.1.2.1");
        EXPECT_TRUE(file->get_element_string(text, 0x00280008, "IS"));
        EXPECT_EQ(text, "3");
        EXPECT_FALSE(file->get_element_string(text, 0x00280010, "US"));
        EXPECT_EQ(text, "");
    }
}

TEST_F(file_load_test, a_failed_load_leaves_nothing_loaded)
{
    const std::string good = pydicom_file("CT_small.dcm");
    const std::string garbage = m_scratch.narrow("garbage.dcm");
    std::ofstream(garbage, std::ios::binary) << "this is no DICOM file";
    const std::string missing = m_scratch.narrow("missing.dcm");
    for (const std::string& bad : {missing, garbage}) {
        SCOPED_TRACE(bad);
        auto file = load(good);
        ASSERT_TRUE(file->has_pixel_data());
        EXPECT_FALSE(file->load(wide(bad), 0, 0));
        EXPECT_FALSE(file->is_loaded());
        EXPECT_EQ(file->get_path(), wide(good)); // the former path stays
        EXPECT_FALSE(file->has_pixel_data());
        std::string value;
        EXPECT_FALSE(file->get_raw_string(value, 0x00080016, "UI"));
        EXPECT_FALSE(file->get_raw_string(value, 0x00020010, "UI"));
    }
}

TEST_F(file_load_test, retries_until_the_wait_time_has_passed)
{
    auto file = new_file();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file->load(m_scratch.wide("never.dcm"), 50, 300));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 300);
    // It gives up: well after the wait time only on a machine too busy to
    // run it (a bound, not a measure of speed).
    EXPECT_LT(elapsed, 10000);
    EXPECT_FALSE(file->is_loaded());
}

// The save cases register the toolkit's codecs with its defaults; each case
// leaves no codec registered (the program's taken out as well, so that its
// record of them stays true), and later cases of the process register the
// program's own codecs with the program's settings.
class file_save_test : public file_test
{
protected:
    void TearDown() override
    {
        unregister_dicom_codecs();
        DJDecoderRegistration::cleanup();
        DJEncoderRegistration::cleanup();
        DJLSDecoderRegistration::cleanup();
        DJLSEncoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
        DcmRLEEncoderRegistration::cleanup();
        file_test::TearDown();
    }
};

TEST_F(file_save_test, saves_in_each_syntax_class_with_the_same_pixels)
{
    register_codecs();
    const std::string source = m_scratch.narrow("ramp.dcm");
    write_grey8_file(source, 16, 8);
    const std::string original = decoded_pixels(source);
    struct row
    {
        const wchar_t* uid;
        const char* dcmdump_name; // what dcmdump reports for the written data set
    };
    const row rows[] = {
        {L"", "Little Endian Explicit"},
        {L"1.2.840.10008.1.2", "Little Endian Implicit"},
        {L"1.2.840.10008.1.2.2", "Big Endian Explicit"},
        {L"1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian"},
        {L"1.2.840.10008.1.2.5", "RLE Lossless"},
        {L"1.2.840.10008.1.2.4.70", "JPEG Lossless, Non-hierarchical, 1st Order Prediction"},
        {L"1.2.840.10008.1.2.4.57", "JPEG Lossless, Non-hierarchical, Process 14"},
        {L"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless"},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.dcmdump_name);
        auto file = load(source);
        const std::string target = m_scratch.narrow("out" + std::to_string(n++) + ".dcm");
        ASSERT_TRUE(file->save(wide(target), r.uid, 90, 0));
        EXPECT_EQ(dcmdump_syntax(target), r.dcmdump_name);
        EXPECT_EQ(decoded_pixels(target), original);
        EXPECT_EQ(file->get_path(), wide(source));
    }
}

// A content given up to the save is encoded as it stands, not in a copy:
// the same bytes as a save, over real 16-bit signed and 8-bit sources.
TEST_F(file_save_test, a_save_in_place_writes_what_a_save_writes)
{
    register_codecs();
    const std::string ramp = m_scratch.narrow("ramp.dcm");
    write_grey8_file(ramp, 16, 8);
    const std::string sources[] = {pydicom_file("CT_small.dcm"), ramp};
    const wchar_t* syntaxes[] = {L"", L"1.2.840.10008.1.2.1", L"1.2.840.10008.1.2.5", L"1.2.840.10008.1.2.4.70",
                                 L"1.2.840.10008.1.2.4.57", L"1.2.840.10008.1.2.4.80"};
    int n = 0;
    for (const std::string& source : sources) {
        for (const wchar_t* syntax : syntaxes) {
            SCOPED_TRACE(source + " " + std::filesystem::path(syntax).string());
            const std::string copied = m_scratch.narrow("copied" + std::to_string(n) + ".dcm");
            const std::string in_place = m_scratch.narrow("in_place" + std::to_string(n++) + ".dcm");
            ASSERT_TRUE(load(source)->save(wide(copied), syntax, 90, 0));
            auto file = load(source);
            ASSERT_TRUE(file->save_in_place(wide(in_place), syntax, 90));
            EXPECT_EQ(read_bytes(in_place), read_bytes(copied));
            EXPECT_EQ(decoded_pixels(in_place), decoded_pixels(source));
            // Never adopted.
            EXPECT_EQ(file->get_path(), wide(source));
        }
    }
    // A syntax it cannot write: refused, nothing written.
    const std::string refused = m_scratch.narrow("refused_in_place.dcm");
    EXPECT_FALSE(load(ramp)->save_in_place(wide(refused), L"1.2.840.10008.1.2.4.101", 90));
    EXPECT_FALSE(std::filesystem::exists(refused));
}

// A save over a file already there leaves exactly what a save to a new
// name writes: over an empty file (a name the export took by creating it,
// written into) and over longer and shorter content (truncated first).
TEST_F(file_save_test, a_save_over_a_file_already_there_writes_only_the_new_file)
{
    register_codecs();
    const std::string source = m_scratch.narrow("ramp.dcm");
    write_grey8_file(source, 64, 64);
    const std::string fresh = m_scratch.narrow("fresh.dcm");
    ASSERT_TRUE(load(source)->save_in_place(wide(fresh), L"1.2.840.10008.1.2.1", 90));
    const std::string expected = read_bytes(fresh);
    ASSERT_GT(expected.size(), 4096u);
    struct row
    {
        const char* what;
        std::size_t bytes_there; // of 'x', before the save
    };
    const row rows[] = {{"empty", 0}, {"longer", expected.size() * 3}, {"shorter", 100}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string target = m_scratch.narrow(std::string("over_") + r.what + ".dcm");
        std::ofstream(target, std::ios::binary) << std::string(r.bytes_there, 'x');
        ASSERT_TRUE(load(source)->save_in_place(wide(target), L"1.2.840.10008.1.2.1", 90));
        EXPECT_EQ(read_bytes(target), expected);
        EXPECT_EQ(decoded_pixels(target), decoded_pixels(source));
    }
}

TEST_F(file_save_test, refused_syntaxes_write_nothing)
{
    register_codecs();
    const struct
    {
        const char* source;
        const wchar_t* uid;
    } rows[] = {
        {"CT_small.dcm", L"1.2.840.10008.1.2.4.101"}, // not in the table
        {"JPEG2000.dcm", L"1.2.840.10008.1.2.4.50"},  // no codec here decodes the source
        {"CT_small.dcm", L"1.2.840.10008.1.2 "},      // no trimming
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.source);
        auto file = load(pydicom_file(r.source));
        const std::string target = m_scratch.narrow("refused.dcm");
        EXPECT_FALSE(file->save(wide(target), r.uid, 90, 1));
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(file->get_path(), wide(pydicom_file(r.source)));
    }
}

TEST_F(file_save_test, a_lossy_save_leaves_the_content_unchanged)
{
    register_codecs();
    const std::string source = m_scratch.narrow("ramp.dcm");
    write_grey8_file(source, 16, 16);
    const std::string original = decoded_pixels(source);
    auto file = load(source);
    std::string instance_before;
    ASSERT_TRUE(file->get_raw_string(instance_before, 0x00080018, "UI"));

    const std::string lossy = m_scratch.narrow("lossy.dcm");
    ASSERT_TRUE(file->save(wide(lossy), L"1.2.840.10008.1.2.4.50", 20, 0));
    EXPECT_EQ(dcmdump_syntax(lossy), "JPEG Baseline");
    EXPECT_EQ(dcmdump_value(lossy, "0028,2110"), "01"); // the written file says lossy

    // In memory: no lossy marks, same identity, the native pixels only.
    std::string value;
    EXPECT_FALSE(file->get_raw_string(value, 0x00282110, "CS"));
    ASSERT_TRUE(file->get_raw_string(value, 0x00080018, "UI"));
    EXPECT_EQ(value, instance_before);
    auto* file_format = static_cast<DcmFileFormat*>(file->get_toolkit_dataset());
    DcmElement* element = nullptr;
    ASSERT_TRUE(file_format->getDataset()->findAndGetElement(DCM_PixelData, element).good());
    auto* pixel_data = static_cast<DcmPixelData*>(element);
    E_TransferSyntax current = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixel_data->getCurrentRepresentationKey(current, parameter);
    EXPECT_FALSE(DcmXfer(current).isEncapsulated());

    // A later save in the file's own encoding writes the original pixels.
    const std::string again = m_scratch.narrow("again.dcm");
    ASSERT_TRUE(file->save(wide(again), L"", 90, 0));
    EXPECT_EQ(dcmdump_syntax(again), "Little Endian Explicit");
    EXPECT_EQ(decoded_pixels(again), original);
    EXPECT_NE(decoded_pixels(lossy), original); // quality 20 did lose something
}

TEST_F(file_save_test, adopting_saves_take_the_path_and_clear_the_temporary_flag)
{
    const std::string source = m_scratch.narrow("ramp.dcm");
    write_grey8_file(source, 4, 4);
    const std::string kept = m_scratch.narrow("kept.dcm");
    const std::string adopted = m_scratch.narrow("adopted.dcm");
    {
        auto file = load(source);
        file->set_temporary(1);
        ASSERT_TRUE(file->save(wide(kept), L"", 90, 0));
        EXPECT_EQ(file->get_path(), wide(source));
        EXPECT_EQ(file->is_temporary(), 1);
        ASSERT_TRUE(file->change_transfer_syntax(wide(adopted), L"1.2.840.10008.1.2", 1));
        EXPECT_EQ(file->get_path(), wide(adopted));
        EXPECT_EQ(file->is_temporary(), 0);
        EXPECT_TRUE(file->is_loaded());
    }
    EXPECT_TRUE(std::filesystem::exists(adopted));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(dcmdump_syntax(adopted), "Little Endian Implicit");
}

TEST_F(file_save_test, saving_over_the_loaded_file_keeps_its_long_values)
{
    const std::string source = m_scratch.narrow("big.dcm");
    write_grey8_file(source, 128, 128); // pixel data above the 4096-byte read limit
    const std::string original = decoded_pixels(source);
    auto file = load(source);
    ASSERT_TRUE(file->save(wide(source), L"", 90, 1));
    EXPECT_EQ(decoded_pixels(source), original);
}

// The implementation identity a file holds is written as it stands; one it
// lacks is the toolkit's.  Both in the file's own encoding and through a
// change of syntax (which saves an encoded copy).
TEST_F(file_save_test, saving_keeps_a_held_implementation_identity)
{
    const std::string source = m_scratch.narrow("ramp.dcm");
    write_grey8_file(source, 4, 4);
    struct identity_case
    {
        const char* name;
        const char* class_uid;    // held before the save; nullptr: none
        const char* version_name; // likewise
        const char* expected_class_uid;
        const char* expected_version_name;
    };
    constexpr identity_case cases[] = {
        {"none held", nullptr, nullptr, OFFIS_IMPLEMENTATION_CLASS_UID, OFFIS_DTK_IMPLEMENTATION_VERSION_NAME},
        {"empty name", nullptr, "", OFFIS_IMPLEMENTATION_CLASS_UID, OFFIS_DTK_IMPLEMENTATION_VERSION_NAME},
        {"name only", nullptr, "VEMI30", OFFIS_IMPLEMENTATION_CLASS_UID, "VEMI30"},
        {"both", "1.2.826.0.1.3680043.2.1143.99", "LONGER_NAME_16B", "1.2.826.0.1.3680043.2.1143.99",
         "LONGER_NAME_16B"},
    };
    constexpr const wchar_t* syntaxes[] = {L"", L"1.2.840.10008.1.2"};
    int n = 0;
    for (const identity_case& c : cases) {
        for (const wchar_t* syntax : syntaxes) {
            SCOPED_TRACE(std::string(c.name) + (*syntax ? " implicit" : " own syntax"));
            auto file = load(source);
            // The toolkit's writer put its own identity in the source file.
            ASSERT_TRUE(file->delete_element(0x00020012));
            ASSERT_TRUE(file->delete_element(0x00020013));
            if (c.class_uid) {
                ASSERT_TRUE(file->set_raw_string(0x00020012, "UI", c.class_uid, 1));
            }
            if (c.version_name) {
                ASSERT_TRUE(file->set_raw_string(0x00020013, "SH", c.version_name, 1));
            }
            const std::string saved = m_scratch.narrow("saved" + std::to_string(n++) + ".dcm");
            ASSERT_TRUE(file->save(wide(saved), syntax, 90, 0));
            EXPECT_EQ(dcmdump_value(saved, "0002,0012"), c.expected_class_uid);
            EXPECT_EQ(dcmdump_value(saved, "0002,0013"), c.expected_version_name);
            // The meta header's group length still matches: the data set reads back.
            EXPECT_EQ(dcmdump_value(saved, "0010,0010"), "Ramp^Eight");
        }
    }
}

using file_state_test = file_test;

// A file flagged temporary is deleted by reset and by the destructor only
// when it is a regular file inside the application's temporary folder; a
// path elsewhere, or a link in that folder to a file elsewhere, survives.
TEST_F(file_state_test, only_temporary_files_in_the_temporary_folder_are_deleted)
{
    enum class place { temporary_folder, below_it, elsewhere, link_to_elsewhere };
    struct deletion_case
    {
        const char* name;
        place where;
        int flag;
        bool deleted;
    };
    constexpr deletion_case cases[] = {
        {"flagged, in the temporary folder", place::temporary_folder, 1, true},
        {"flagged, in a folder below it", place::below_it, 1, true},
        {"not flagged, in the temporary folder", place::temporary_folder, 0, false},
        {"flagged, elsewhere", place::elsewhere, 1, false},
        {"flagged, a link to a file elsewhere", place::link_to_elsewhere, 1, false},
    };
    int n = 0;
    for (const bool by_reset : {true, false}) {
        for (const deletion_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (by_reset ? ", reset" : ", destroyed"));
            const std::string name = "t" + std::to_string(n++) + ".dcm";
            const std::string target = m_scratch.narrow(name);
            std::string path;
            switch (c.where) {
            case place::temporary_folder: path = m_temporary.narrow(name); break;
            case place::below_it:
                std::filesystem::create_directories(m_temporary.root() / "sub");
                path = (m_temporary.root() / "sub" / name).string();
                break;
            case place::elsewhere: path = target; break;
            case place::link_to_elsewhere: path = m_temporary.narrow(name); break;
            }
            write_grey8_file(c.where == place::link_to_elsewhere ? target : path, 2, 2);
            if (c.where == place::link_to_elsewhere)
                std::filesystem::create_symlink(target, path);
            {
                auto file = load(path);
                EXPECT_EQ(file->set_temporary(c.flag), c.flag);
                if (by_reset) {
                    file->reset();
                    EXPECT_EQ(file->get_path(), L"");
                    EXPECT_EQ(file->is_temporary(), c.flag);
                    EXPECT_TRUE(file->is_loaded());
                    EXPECT_FALSE(file->has_pixel_data());
                }
            }
            EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(path)), c.deleted);
            if (c.where == place::link_to_elsewhere) {
                EXPECT_TRUE(std::filesystem::exists(target));
            }
        }
    }
}

TEST_F(file_state_test, video_picture_copies_and_flag)
{
    auto file = new_file();
    EXPECT_EQ(file->has_video_picture(), 0);
    EXPECT_FALSE(file->get_video_picture());

    EXPECT_FALSE(file->set_video_picture(nullptr, 0));
    EXPECT_EQ(file->has_video_picture(), 1);
    EXPECT_FALSE(file->get_video_picture());

    auto picture = std::make_shared<platform::bitmap>(3, 2, platform::pixel_format::bgr24);
    ASSERT_TRUE(picture->lock());
    picture->bits()[0] = 200;
    picture->unlock();
    file->set_video_picture(picture, 0);
    auto first = file->get_video_picture();
    auto second = file->get_video_picture();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first.get(), picture.get());
    ASSERT_TRUE(first->lock() && second->lock());
    EXPECT_EQ(first->bits()[0], 200);
    EXPECT_EQ(second->bits()[0], 200);
    first->unlock();
    second->unlock();

    EXPECT_EQ(file->set_video_picture(picture, 1).get() != picture.get(), true); // returns the copy held before
    EXPECT_EQ(file->peek_video_picture(), picture);

    // A load clears the flag; the picture stays for image creation.
    const std::string path = m_scratch.narrow("any.dcm");
    write_grey8_file(path, 2, 2);
    ASSERT_TRUE(file->load(wide(path), 0, 0));
    EXPECT_EQ(file->has_video_picture(), 0);
    EXPECT_FALSE(file->get_video_picture());
    EXPECT_EQ(file->peek_video_picture(), picture);
}

TEST_F(file_state_test, lock_is_held_across_threads_until_unlock)
{
    auto file = load(pydicom_file("CT_small.dcm"));
    file->lock();
    file->lock();
    std::atomic<bool> done{false};
    std::thread other([&] {
        std::string value;
        file->get_raw_string(value, 0x00100010, "PN");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    file->unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    file->unlock();
    other.join();
    EXPECT_TRUE(done);
}

} // namespace
} // namespace vemi::test
