// The DICOMDIR writer over generated files, read back with dcmdump.

#include "command_output.h"
#include "folder_test_support.h"
#include "frame_fixture.h"
#include "core/text/text_utils.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/media/dicom_dir_writer.h"
#include "dicom/media/export_dicom_dir.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <barrier>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

class dicom_dir_writer_test : public dicom_folder_test
{
protected:
    // A small secondary-capture image; empty texts leave the element out.
    void write_image(const std::string& name, const char* patient_id, const char* study_id, const char* series_number,
                     const char* sop_class = UID_SecondaryCaptureImageStorage,
                     E_TransferSyntax syntax = EXS_LittleEndianExplicit, const char* patient_name = "Test^Patient")
    {
        DcmFileFormat file;
        DcmDataset& d = *file.getDataset();
        char uid[100];
        d.putAndInsertString(DCM_SOPClassUID, sop_class);
        d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        d.putAndInsertString(DCM_StudyInstanceUID, m_study_uid.c_str());
        d.putAndInsertString(DCM_SeriesInstanceUID, m_series_uid.c_str());
        d.putAndInsertString(DCM_PatientName, patient_name);
        if (*patient_id)
            d.putAndInsertString(DCM_PatientID, patient_id);
        if (*study_id)
            d.putAndInsertString(DCM_StudyID, study_id);
        if (*series_number)
            d.putAndInsertString(DCM_SeriesNumber, series_number);
        d.putAndInsertString(DCM_StudyDate, "20240102");
        d.putAndInsertString(DCM_StudyTime, "101010");
        d.putAndInsertString(DCM_Modality, "OT");
        d.putAndInsertString(DCM_InstanceNumber, "1");
        put_frame<std::uint8_t>(d, 2, 2, {0, 64, 128, 255});
        if (syntax != EXS_LittleEndianExplicit) {
            ASSERT_TRUE(d.chooseRepresentation(syntax, nullptr).good());
        }
        ASSERT_TRUE(file.saveFile((m_folder / name).c_str(), syntax).good());
    }

    std::string m_study_uid = "1.2.826.0.1.3680043.2.1143.1";
    std::string m_series_uid = "1.2.826.0.1.3680043.2.1143.1.1";
};

TEST_F(dicom_dir_writer_test, writes_a_dicomdir_that_dcmdump_reads)
{
    write_image("IMG1", "P1", "S1", "1");
    write_image("IMG2", "P1", "S1", "1");
    // Record keys the file lacks are invented instead of written empty.
    write_image("IMG3", "", "", "");
    // Outside the profile's transfer syntaxes, and a patient name that
    // contradicts the record of P1: both added all the same.
    register_dicom_codecs();
    write_image("IMG4", "P1", "S1", "1", UID_SecondaryCaptureImageStorage, EXS_RLELossless);
    write_image("IMG5", "P1", "S1", "1", UID_SecondaryCaptureImageStorage, EXS_LittleEndianExplicit, "Other^Name");
    const fs::path path = m_folder / "DICOMDIR";
    auto dir = manager().create_dir();
    ASSERT_TRUE(dir);
    ASSERT_TRUE(dir->create(path.wstring()));
    EXPECT_EQ(dir->get_path(), path.wstring());
    EXPECT_EQ(dir->get_folder(), m_folder.wstring());
    for (const wchar_t* name : {L"IMG1", L"IMG2", L"IMG3", L"IMG4", L"IMG5"})
        EXPECT_TRUE(dir->add_file(name)) << fs::path(name).string();
    ASSERT_TRUE(dir->write());

    const std::string dump = run("dcmdump -q +L " + path.string() + " 2>&1");
    EXPECT_NE(dump.find("(0004,1130) CS [VEMI]"), std::string::npos) << dump;
    for (const char* name : {"[IMG1]", "[IMG2]", "[IMG3]", "[IMG4]", "[IMG5]"})
        EXPECT_NE(dump.find(std::string("(0004,1500) CS ") + name), std::string::npos) << name << "\n" << dump;
    EXPECT_NE(dump.find("(0004,1430) CS [PATIENT"), std::string::npos);
    EXPECT_NE(dump.find("(0004,1430) CS [STUDY"), std::string::npos);
    EXPECT_NE(dump.find("(0004,1430) CS [SERIES"), std::string::npos);
    EXPECT_NE(dump.find("(0004,1430) CS [IMAGE"), std::string::npos);
    // No empty Type 1 key: every Patient ID, Study ID and Series Number has a value.
    EXPECT_EQ(dump.find("(0010,0020) LO (no value available)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(0020,0010) SH (no value available)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(0020,0011) IS (no value available)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("DCMTK_MEDIA_DEMO"), std::string::npos);
    // dcmdump accepts the file without complaint.
    EXPECT_EQ(dump.find("E: "), std::string::npos) << dump;
}

TEST_F(dicom_dir_writer_test, files_that_cannot_be_added_are_reported)
{
    write_image("GOOD", "P1", "S1", "1");
    // A SOP class no media profile holds (storage commitment).
    write_image("NOSTORE", "P1", "S1", "1", "1.2.840.10008.1.20.1");
    std::ofstream(m_folder / "TEXT") << "not a DICOM file";
    // The same SOP instance under a second name.
    fs::copy_file(m_folder / "GOOD", m_folder / "COPY");
    auto dir = manager().create_dir();
    ASSERT_TRUE(dir->create((m_folder / "DICOMDIR").wstring()));
    struct file_case
    {
        const wchar_t* name;
        bool added;
        const wchar_t* refusal; // a part of the reason given
    };
    constexpr file_case cases[] = {{L"GOOD", true, L""},
                                   {L"NOSTORE", false, L"not a DICOM file the DICOMDIR can list"},
                                   {L"TEXT", false, L"not a DICOM file the DICOMDIR can list"},
                                   {L"MISSING", false, L"not a DICOM file the DICOMDIR can list"},
                                   {L"COPY", false, L"is listed already for GOOD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(dir->add_file(c.name), c.added) << fs::path(c.name).string();
        const std::wstring why = dir->get_refusal();
        EXPECT_NE(why.find(c.refusal), std::wstring::npos) << fs::path(c.name).string() << ": " << to_utf8(why);
        EXPECT_EQ(why.empty(), c.added) << fs::path(c.name).string();
    }
    EXPECT_TRUE(dir->write());
}

// A file its writer names with its SOP Instance UID is listed without its
// header being read again; the instances so listed and those read from the
// files are one list, so a second file of one instance is refused either way.
TEST_F(dicom_dir_writer_test, a_written_file_named_with_its_instance_shares_the_listed_instances)
{
    write_image("FIRST", "P1", "S1", "1");
    write_image("SECOND", "P1", "S1", "1");
    fs::copy_file(m_folder / "FIRST", m_folder / "COPY1");
    fs::copy_file(m_folder / "SECOND", m_folder / "COPY2");
    const auto instance_of = [this](const char* name) {
        DcmFileFormat file;
        OFString uid;
        EXPECT_TRUE(file.loadFile((m_folder / name).c_str()).good()) << name;
        file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid);
        return std::string(uid.c_str());
    };
    auto dir = manager().create_dir();
    ASSERT_TRUE(dir->create((m_folder / "DICOMDIR").wstring()));
    struct written_case
    {
        const wchar_t* name;
        const char* instance_of; // the file whose UID the caller names; null: none named
        bool added;
        const wchar_t* refusal;
    };
    const written_case cases[] = {{L"FIRST", "FIRST", true, L""},
                                  {L"COPY1", nullptr, false, L"is listed already for FIRST"},
                                  {L"SECOND", nullptr, true, L""},
                                  {L"COPY2", "SECOND", false, L"is listed already for SECOND"}};
    for (const auto& c : cases) {
        const std::string uid = c.instance_of ? instance_of(c.instance_of) : std::string();
        EXPECT_EQ(dir->add_written_file(c.name, uid), c.added) << fs::path(c.name).string();
        const std::wstring why = dir->get_refusal();
        EXPECT_NE(why.find(c.refusal), std::wstring::npos) << fs::path(c.name).string() << ": " << to_utf8(why);
        EXPECT_EQ(why.empty(), c.added) << fs::path(c.name).string();
    }
    ASSERT_TRUE(dir->write());
    const std::string dump = run("dcmdump -q +L " + (m_folder / "DICOMDIR").string() + " 2>&1");
    for (const char* name : {"[FIRST]", "[SECOND]"})
        EXPECT_NE(dump.find(std::string("(0004,1500) CS ") + name), std::string::npos) << name << "\n" << dump;
    for (const char* name : {"[COPY1]", "[COPY2]"})
        EXPECT_EQ(dump.find(std::string("(0004,1500) CS ") + name), std::string::npos) << name << "\n" << dump;
    for (const char* name : {"FIRST", "SECOND"})
        EXPECT_NE(dump.find(instance_of(name)), std::string::npos) << name;
}

// A write that fails leaves nothing half-written: no "DICOMDIR.tmp", no
// DICOMDIR short of its records; what was there and is not the writer's
// stays.  Once the cause is gone, the same writer writes it whole.
TEST_F(dicom_dir_writer_test, a_failed_write_leaves_nothing_half_written)
{
    const fs::path folder = m_folder / "export";
    fs::create_directories(folder);
    const auto read_text = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct failure_case
    {
        const char* name;
        std::function<void()> break_it; // after the files are added
        std::function<void()> check;    // what must remain
        std::function<void()> mend;
    };
    const fs::path dicomdir = folder / "DICOMDIR";
    const fs::path temporary = folder / "DICOMDIR.tmp";
    const failure_case cases[] = {
        // The rename over the DICOMDIR fails.
        {"a folder where the DICOMDIR goes", [&] { fs::create_directories(dicomdir / "kept"); },
         [&] { EXPECT_TRUE(fs::is_directory(dicomdir / "kept")); }, [&] { fs::remove_all(dicomdir); }},
        // Every byte written is lost while the toolkit sees no error.
        {"a full disk", [&] { fs::create_symlink("/dev/full", temporary); },
         [&] { EXPECT_FALSE(fs::exists(fs::symlink_status(dicomdir))); }, [] {}},
        // The folder is gone, a file in its place: nothing can be written.
        {"a file where the folder was",
         [&] {
             fs::rename(folder, m_folder / "moved");
             std::ofstream(folder) << "not a folder";
         },
         [&] { EXPECT_EQ(read_text(folder), "not a folder"); },
         [&] {
             fs::remove(folder);
             fs::rename(m_folder / "moved", folder);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path kept = m_folder / "IMG1";
        std::error_code ignored;
        fs::remove(kept, ignored);
        write_image("IMG1", "P1", "S1", "1");
        fs::rename(kept, folder / "IMG1");
        auto dir = manager().create_dir();
        ASSERT_TRUE(dir->create(dicomdir.wstring()));
        ASSERT_TRUE(dir->add_file(L"IMG1"));
        c.break_it();
        EXPECT_FALSE(dir->write());
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        c.check();
        c.mend();
        ASSERT_TRUE(dir->write());
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        const std::string dump = run("dcmdump -q " + dicomdir.string() + " 2>&1");
        EXPECT_NE(dump.find("(0004,1500) CS [IMG1]"), std::string::npos) << dump;
    }
}

// Two exports with a DICOMDIR started into one folder at one instant (two
// threads released by one barrier), many rounds; a random wait of up to a
// few hundred microseconds before each writer is made stands for a busy
// machine.  Each export gets a DICOMDIR of its own in a folder of its own,
// and it lists the export's file.
TEST_F(dicom_dir_writer_test, exports_started_at_one_instant_never_share_a_dicomdir)
{
    write_image("IMGA", "PA", "S1", "1");
    write_image("IMGB", "PB", "S1", "1");
    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path folder = m_folder / std::to_string(round);
        fs::create_directories(folder);
        struct one_export
        {
            const char* image = "";
            const char* patient = "";
            std::shared_ptr<dicom_dir> dir;
            std::wstring used;
        };
        one_export exports[2];
        exports[0].image = "IMGA";
        exports[0].patient = "PA";
        exports[1].image = "IMGB";
        exports[1].patient = "PB";
        std::barrier start(2);
        const auto run_one = [&](one_export& e, unsigned seed) {
            std::minstd_rand random(seed);
            const auto make_dir = [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
                return manager().create_dir();
            };
            start.arrive_and_wait();
            e.dir = start_export_dicom_dir(make_dir, folder.wstring(), e.used);
        };
        std::thread other(run_one, std::ref(exports[1]), unsigned(2 * round + 1));
        run_one(exports[0], unsigned(2 * round + 2));
        other.join();
        ASSERT_TRUE(exports[0].dir && exports[1].dir);
        EXPECT_NE(exports[0].used, exports[1].used) << "both exports in " << fs::path(exports[0].used);
        for (const one_export& e : exports) {
            fs::copy_file(m_folder / e.image, fs::path(e.used) / e.image);
            ASSERT_TRUE(e.dir->add_file(fs::path(e.image).wstring()));
        }
        // Written one after the other: the second would replace the
        // first's DICOMDIR if they shared one.
        for (const one_export& e : exports)
            ASSERT_TRUE(e.dir->write());
        for (const one_export& e : exports) {
            DcmFileFormat written;
            ASSERT_TRUE(written.loadFile((fs::path(e.used) / "DICOMDIR").c_str()).good());
            OFString listed;
            EXPECT_TRUE(written.getDataset()
                            ->findAndGetOFString(DCM_ReferencedFileID, listed, 0, OFTrue)
                            .good());
            EXPECT_EQ(std::string(listed.c_str()), e.image);
            OFString patient;
            EXPECT_TRUE(written.getDataset()->findAndGetOFString(DCM_PatientID, patient, 0, OFTrue).good());
            EXPECT_EQ(std::string(patient.c_str()), e.patient);
        }
    }
}

// An export's DICOMDIR whose write fails leaves nothing under the name the
// export took: not the empty file that held the name, nor a temporary file;
// what was there and is not the writer's stays.
TEST_F(dicom_dir_writer_test, a_failed_write_leaves_no_empty_dicomdir)
{
    write_image("IMG1", "P1", "S1", "1");
    struct failure_case
    {
        const char* name;
        std::function<void(const fs::path&)> break_it; // given the export's folder
        bool no_bytes;                                 // the file-size limit is 0 while writing
    };
    const failure_case cases[] = {
        // The toolkit cannot make its temporary file.
        {"a folder at the temporary name", [](const fs::path& folder) {
             fs::create_directories(folder / "DICOMDIR.tmp" / "kept");
         }, false},
        // Files can be made, but not one byte written into them.
        {"no byte can be written", [](const fs::path&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_folder / c.name;
        fs::create_directories(folder);
        fs::copy_file(m_folder / "IMG1", folder / "IMG1");
        std::wstring used;
        const auto dir = start_export_dicom_dir([this] { return manager().create_dir(); }, folder.wstring(), used);
        ASSERT_TRUE(dir);
        ASSERT_EQ(fs::path(used), folder);
        ASSERT_TRUE(fs::exists(folder / "DICOMDIR")) << "the name is taken";
        ASSERT_TRUE(dir->add_file(L"IMG1"));
        c.break_it(folder);
        struct rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
        if (c.no_bytes) {
            const struct rlimit none{0, limit.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        }
        const bool written = dir->write();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal_before);
        EXPECT_FALSE(written);
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "DICOMDIR")));
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(folder / "DICOMDIR.tmp")));
        EXPECT_TRUE(fs::exists(folder / "IMG1"));
    }
    EXPECT_TRUE(fs::exists(m_folder / "a folder at the temporary name" / "DICOMDIR.tmp" / "kept"));
}

TEST_F(dicom_dir_writer_test, life_cycle)
{
    auto dir = manager().create_dir();
    // Nothing before create.
    EXPECT_FALSE(dir->add_file(L"IMG1"));
    EXPECT_FALSE(dir->write());
    EXPECT_EQ(dir->get_path(), L"");
    EXPECT_EQ(dir->get_folder(), L"");
    // An existing DICOMDIR is replaced.
    std::ofstream(m_folder / "DICOMDIR") << "old";
    write_image("IMG1", "P1", "S1", "1");
    const fs::path path = m_folder / "DICOMDIR";
    ASSERT_TRUE(dir->create(path.wstring()));
    // A second create is refused and keeps the first.
    EXPECT_FALSE(dir->create((m_folder / "OTHER" / "DICOMDIR").wstring()));
    EXPECT_EQ(dir->get_path(), path.wstring());
    EXPECT_TRUE(dir->add_file(L"IMG1"));
    EXPECT_TRUE(dir->write());
    // Written again with the current state.
    EXPECT_TRUE(dir->write());
    const std::string dump = run("dcmdump -q " + path.string() + " 2>&1");
    EXPECT_NE(dump.find("(0004,1500) CS [IMG1]"), std::string::npos) << dump;
}

} // namespace
} // namespace vemi::test
