// The layout that an export leaves on disk: folders, numbering, DICOMDIR,
// series properties files and a disc's fixed files.

#include "core/text/text_utils.h"
#include "database/page/export_media_layout.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/dicom_manager.h"
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace vemi {
namespace {

// mkdtemp makes a fresh folder per object; the destructor removes it with all its contents.
struct temp_folder
{
    fs::path path;
    temp_folder()
    {
        char pattern[] = "/tmp/vemi_export_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~temp_folder() { fs::remove_all(path); }
};

// Exit status 0 means the import worked; tests that need real DICOM images skip without it.
bool have_pydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

// Writes the images described as "<name>:<patient>:<study>:<series>[:<frames>]".
void write_images(const fs::path& folder, const std::vector<std::string>& specs)
{
    // Each spec is passed single-quoted to a helper script in the source tree, which writes the
    // images into `folder`. A nonzero exit fails with the command shown.
    std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR "/tests/database/page/write_export_images.py\" \"" +
                          folder.string() + "\"";
    for (const auto& s : specs)
        command += " '" + s + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Collects the command's standard output in 4096-byte chunks. Callers append 2>&1 so that errors
// land in the text too, and a failed popen gives an empty string.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Every path below `root`, relative, sorted, folders ending in "/".
std::string listing(const fs::path& root)
{
    // Sorting makes the listing independent of the order in which the filesystem returns entries.
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& n : names)
        text += n + "\n";
    return text;
}

std::string read_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// frame_count -1 is a file without frames; in the naming tests it gives a name with no frame
// suffix.
export_received_file received(const fs::path& p, int frame_count = -1, int frame_index = 0)
{
    export_received_file f;
    f.path = p.wstring();
    f.format = L"dcm";
    f.frame_count = frame_count;
    f.frame_index = frame_index;
    return f;
}

// Format 0 with dicom_dir 1 builds a DICOMDIR; the naming tests set format 1 themselves.
export_options dicom_options(const fs::path& output, int dicom_dir)
{
    export_options o;
    o.format = 0;
    o.dicom_dir = dicom_dir;
    o.output_directory = output.wstring();
    return o;
}

// Two entries at level 1 each get a series folder numbered from SR0000. Images are numbered from
// IMG0001 inside each folder and, with a DICOMDIR, carry no extension.
TEST(export_media_layout, two_studies_with_a_dicomdir_give_the_listed_tree_and_records)
{
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, out;
    write_images(in.path, {"a1:P1:1.2.3.1:1.2.3.1.1", "a2:P1:1.2.3.1:1.2.3.1.1", "a3:P1:1.2.3.1:1.2.3.1.1",
                           "b1:P2:1.2.3.2:1.2.3.2.1", "b2:P2:1.2.3.2:1.2.3.2.1"});
    auto app = page_testing::make_application();
    auto manager = create_dicom_manager(app);
    export_media_layout layout(manager, dicom_options(out.path, 1), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.building_dicom_dir());
    ASSERT_TRUE(layout.begin_entry(1));
    for (const char* n : {"a1", "a2", "a3"})
        EXPECT_EQ(layout.write_file(received(in.path / n)), export_media_layout::write_result::written);
    ASSERT_TRUE(layout.begin_entry(1));
    for (const char* n : {"b1", "b2"})
        EXPECT_EQ(layout.write_file(received(in.path / n)), export_media_layout::write_result::written);
    ASSERT_TRUE(layout.write_dicom_dir());

    EXPECT_EQ(listing(out.path), "DICOMDIR\n"
                                 "DICOMIMG/\n"
                                 "DICOMIMG/SR0000/\n"
                                 "DICOMIMG/SR0000/IMG0001\n"
                                 "DICOMIMG/SR0000/IMG0002\n"
                                 "DICOMIMG/SR0000/IMG0003\n"
                                 "DICOMIMG/SR0001/\n"
                                 "DICOMIMG/SR0001/IMG0001\n"
                                 "DICOMIMG/SR0001/IMG0002\n");
    // 0004,1500 is the Referenced File ID, printed with backslashes; every written file must
    // appear in it.
    const std::string dump = run("dcmdump +P 0004,1500 \"" + (out.path / "DICOMDIR").string() + "\" 2>&1");
    for (const char* id : {"[DICOMIMG\\SR0000\\IMG0001]", "[DICOMIMG\\SR0000\\IMG0002]",
                           "[DICOMIMG\\SR0000\\IMG0003]", "[DICOMIMG\\SR0001\\IMG0001]",
                           "[DICOMIMG\\SR0001\\IMG0002]"})
        EXPECT_NE(dump.find(id), std::string::npos) << id << " missing in\n" << dump;
    // 0004,1430 is the Directory Record Type; both PATIENT and STUDY records are expected.
    const std::string patients = run("dcmdump +P 0004,1430 \"" + (out.path / "DICOMDIR").string() + "\" 2>&1");
    EXPECT_EQ(std::count(patients.begin(), patients.end(), '\n') >= 2, true) << patients;
    EXPECT_NE(patients.find("PATIENT"), std::string::npos);
    EXPECT_NE(patients.find("STUDY"), std::string::npos);
}

// With format 1 and frame information, each frame gets the image number plus its frame index. A
// two-frame image fills IMG0001_0000 and _0001, and the next single image takes IMG0002 with no
// suffix.
TEST(export_media_layout, names_follow_the_frames_and_the_format)
{
    temp_folder in, out;
    std::ofstream(in.path / "f") << "x";
    struct step
    {
        int frame_count;
        int frame_index;
        const char* name;
    };
    // A two-frame image then a single-frame one, as a general image export.
    const step steps[] = {{2, 0, "IMG0001_0000.bmp"}, {2, 1, "IMG0001_0001.bmp"}, {-1, 0, "IMG0002.bmp"}};
    export_options o = dicom_options(out.path, 0);
    o.format = 1;
    export_media_layout layout(nullptr, o, {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    for (const auto& s : steps)
    {
        export_received_file f = received(in.path / "f", s.frame_count, s.frame_index);
        f.format = L"bmp";
        std::wstring written;
        EXPECT_EQ(layout.write_file(f, &written), export_media_layout::write_result::written);
        EXPECT_EQ(fs::path(written).filename().string(), s.name);
    }
    EXPECT_EQ(listing(out.path), "IMG0001_0000.bmp\nIMG0001_0001.bmp\nIMG0002.bmp\n");
}

// The extension is the format text after a dot, and an empty format falls back to .dcm. One layout
// serves every case, so numbering advances while only the extension is checked.
TEST(export_media_layout, extensions_follow_the_format_text_without_a_dicomdir)
{
    temp_folder in, out;
    std::ofstream(in.path / "f") << "x";
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"dcm", ".dcm"}, {L"bmp", ".bmp"}, {L"jpg", ".jpg"}, {L"png", ".png"},
        {L"mpg", ".mpg"}, {L"mp4", ".mp4"}, {L"tif", ".tif"}, {L"", ".dcm"}};
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    for (const auto& [format, extension] : cases)
    {
        export_received_file f = received(in.path / "f");
        f.format = format;
        std::wstring written;
        layout.write_file(f, &written);
        EXPECT_EQ(fs::path(written).extension().string(), extension);
    }
}

// SR0000 and SR0001 exist already, so the first entry takes SR0002 and the next SR0003. Taken
// numbers are skipped, and the count goes on across entries of level 0 and 2 alike.
TEST(export_media_layout, series_folders_take_the_first_free_number)
{
    temp_folder in, out;
    std::ofstream(in.path / "f") << "x";
    fs::create_directories(out.path / "DICOMIMG" / "SR0000");
    fs::create_directories(out.path / "DICOMIMG" / "SR0001");
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(0));
    EXPECT_EQ(fs::path(layout.series_folder()).filename(), "SR0002");
    ASSERT_TRUE(layout.begin_entry(2));
    EXPECT_EQ(fs::path(layout.series_folder()).filename(), "SR0003");
}

// A level 3 entry writes straight into DICOMIMG. IMG0001.dcm exists, so the new image takes
// IMG0002.dcm and the old file keeps its bytes; the next level 3 entry goes on to IMG0003.
TEST(export_media_layout, single_images_never_overwrite_an_earlier_export)
{
    temp_folder in, out;
    std::ofstream(in.path / "f") << "new";
    fs::create_directories(out.path / "DICOMIMG");
    std::ofstream(out.path / "DICOMIMG" / "IMG0001.dcm") << "old";
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(3));
    std::wstring written;
    ASSERT_EQ(layout.write_file(received(in.path / "f"), &written), export_media_layout::write_result::written);
    EXPECT_EQ(fs::path(written).filename(), "IMG0002.dcm");
    EXPECT_EQ(read_bytes(out.path / "DICOMIMG" / "IMG0001.dcm"), "old");
    // The next single image of another entry follows on.
    ASSERT_TRUE(layout.begin_entry(3));
    layout.write_file(received(in.path / "f"), &written);
    EXPECT_EQ(fs::path(written).filename(), "IMG0003.dcm");
}

// A multi-frame reply numbers its frames under one new image number, also
// when its first frame index is not 0; a frame that does not follow the
// previous one starts the next image.
TEST(export_media_layout, frames_of_a_reply_share_a_new_image_number)
{
    // Trace of the steps: index 1 of 3 opens IMG0001 and index 2 follows it. Index 0 does not
    // follow 2 and opens IMG0002. Index 1 follows 0 although the count changed to 2. Index 1 of 4
    // does not follow 1 and opens IMG0003. A single image takes IMG0004, and index 1 of 2 then
    // opens IMG0005.
    temp_folder in, out;
    std::ofstream(in.path / "f") << "x";
    struct step
    {
        int frame_count;
        int frame_index;
        const char* name;
    };
    const step steps[] = {{3, 1, "IMG0001_0001.bmp"}, {3, 2, "IMG0001_0002.bmp"}, {3, 0, "IMG0002_0000.bmp"},
                          {2, 1, "IMG0002_0001.bmp"}, {4, 1, "IMG0003_0001.bmp"}, {-1, 0, "IMG0004.bmp"},
                          {2, 1, "IMG0005_0001.bmp"}};
    export_options o = dicom_options(out.path, 0);
    o.format = 1;
    export_media_layout layout(nullptr, o, {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    for (const auto& s : steps)
    {
        export_received_file f = received(in.path / "f", s.frame_count, s.frame_index);
        f.format = L"bmp";
        std::wstring written;
        EXPECT_EQ(layout.write_file(f, &written), export_media_layout::write_result::written);
        EXPECT_EQ(fs::path(written).filename().string(), s.name);
    }
}

// Each image file is created exclusively: a name that the check misses (a
// link to a file elsewhere, made by someone else) is never written through,
// and with every number taken nothing is overwritten: the folder is full.
TEST(export_media_layout, targets_are_created_exclusively_until_the_folder_is_full)
{
    // IMG0001.dcm is a dangling link into another temp folder. The write must move on to
    // IMG0002.dcm, and the link's target must not come into being.
    temp_folder in, out, elsewhere;
    std::ofstream(in.path / "f") << "new";
    fs::create_directories(out.path / "DICOMIMG");
    fs::create_symlink(elsewhere.path / "victim.dcm", out.path / "DICOMIMG" / "IMG0001.dcm");
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(3));
    std::wstring written;
    ASSERT_EQ(layout.write_file(received(in.path / "f"), &written), export_media_layout::write_result::written);
    EXPECT_EQ(fs::path(written).filename(), "IMG0002.dcm");
    EXPECT_FALSE(fs::exists(elsewhere.path / "victim.dcm")) << "written through the link";
    EXPECT_TRUE(fs::is_symlink(out.path / "DICOMIMG" / "IMG0001.dcm"));

    // Fills every remaining number up to max_image_number, so with IMG0001 and IMG0002 taken no
    // free name is left. The expected result is folder_full, an empty written path and no existing
    // file changed.
    for (int n = 3; n <= export_media_layout::max_image_number; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "IMG%04d.dcm", n);
        std::ofstream(out.path / "DICOMIMG" / name) << "old";
    }
    EXPECT_EQ(layout.write_file(received(in.path / "f"), &written), export_media_layout::write_result::folder_full);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(read_bytes(out.path / "DICOMIMG" / "IMG9999.dcm"), "old");
    EXPECT_EQ(read_bytes(out.path / "DICOMIMG" / "IMG0002.dcm"), "new");
}

// Files made for the export (owner-only temporary files) and copied ones
// get the same mode: the user's default.
TEST(export_media_layout, exported_files_take_the_users_default_mode)
{
    // With umask 022 the expected mode is 0644 for both files, although made.tmp starts at 0600;
    // the result follows the umask, not the source's mode. The old umask is put back at the end.
    temp_folder in, out;
    std::ofstream(in.path / "made.tmp") << "transcoded";
    std::ofstream(in.path / "stored.dcm") << "copied";
    fs::permissions(in.path / "made.tmp", fs::perms::owner_read | fs::perms::owner_write);
    const mode_t previous = ::umask(022);
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    for (const char* name : {"made.tmp", "stored.dcm"})
    {
        std::wstring written;
        ASSERT_EQ(layout.write_file(received(in.path / name), &written), export_media_layout::write_result::written);
        EXPECT_EQ(fs::status(fs::path(written)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
            << name;
    }
    ::umask(previous);
}

// A second export with a DICOMDIR into a folder that holds one goes into a
// new folder of its own: the first DICOMDIR stays as it was and still lists
// every file it listed.
TEST(export_media_layout, a_repeated_export_keeps_the_earlier_dicomdir)
{
    // The first export uses the folder itself. The second finds a DICOMDIR there and goes into
    // "Export", and the third goes into "Export0000". The first DICOMDIR stays byte-identical, and
    // "Export" lists patient P2.
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, out;
    write_images(in.path, {"a1:P1:1.2.3.1:1.2.3.1.1", "b1:P2:1.2.3.2:1.2.3.2.1"});
    auto app = page_testing::make_application();
    auto manager = create_dicom_manager(app);
    // An ASSERT inside the lambda only returns from the lambda, so the test goes on to the next
    // export.
    const auto export_one = [&](const char* name, const fs::path& expected_folder) {
        export_media_layout layout(manager, dicom_options(out.path, 1), {});
        ASSERT_TRUE(layout.begin());
        EXPECT_EQ(fs::path(layout.output_folder()), expected_folder);
        ASSERT_TRUE(layout.building_dicom_dir());
        ASSERT_TRUE(layout.begin_entry(1));
        EXPECT_EQ(layout.write_file(received(in.path / name)), export_media_layout::write_result::written);
        ASSERT_TRUE(layout.write_dicom_dir());
    };
    export_one("a1", out.path);
    const std::string first = read_bytes(out.path / "DICOMDIR");
    export_one("b1", out.path / "Export");
    export_one("a1", out.path / "Export0000");
    EXPECT_EQ(read_bytes(out.path / "DICOMDIR"), first);
    EXPECT_EQ(listing(out.path), "DICOMDIR\n"
                                 "DICOMIMG/\n"
                                 "DICOMIMG/SR0000/\n"
                                 "DICOMIMG/SR0000/IMG0001\n"
                                 "Export/\n"
                                 "Export/DICOMDIR\n"
                                 "Export/DICOMIMG/\n"
                                 "Export/DICOMIMG/SR0000/\n"
                                 "Export/DICOMIMG/SR0000/IMG0001\n"
                                 "Export0000/\n"
                                 "Export0000/DICOMDIR\n"
                                 "Export0000/DICOMIMG/\n"
                                 "Export0000/DICOMIMG/SR0000/\n"
                                 "Export0000/DICOMIMG/SR0000/IMG0001\n");
    const std::string patients = run("dcmdump +P 0010,0020 \"" + (out.path / "Export" / "DICOMDIR").string() + "\" 2>&1");
    EXPECT_NE(patients.find("P2"), std::string::npos) << patients;
}

// Two exports into one folder at the same time: the first to start takes
// the folder's DICOMDIR, the second goes into a new folder; each DICOMDIR
// lists its own files and nothing is replaced.
TEST(export_media_layout, two_exports_started_together_keep_apart)
{
    // Both exports begin before either writes, and the first to begin keeps the folder while the
    // second gets "Export". Writes and DICOMDIRs are then done in the reverse order, yet each
    // DICOMDIR names its own patient and its own IMG0001.
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, out;
    write_images(in.path, {"a1:P1:1.2.3.1:1.2.3.1.1", "b1:P2:1.2.3.2:1.2.3.2.1"});
    auto app = page_testing::make_application();
    auto manager = create_dicom_manager(app);
    export_media_layout first(manager, dicom_options(out.path, 1), {});
    export_media_layout second(manager, dicom_options(out.path, 1), {});
    ASSERT_TRUE(first.begin());
    ASSERT_TRUE(second.begin());
    EXPECT_EQ(fs::path(first.output_folder()), out.path);
    EXPECT_EQ(fs::path(second.output_folder()), out.path / "Export");
    ASSERT_TRUE(first.begin_entry(1));
    ASSERT_TRUE(second.begin_entry(1));
    EXPECT_EQ(second.write_file(received(in.path / "b1")), export_media_layout::write_result::written);
    EXPECT_EQ(first.write_file(received(in.path / "a1")), export_media_layout::write_result::written);
    ASSERT_TRUE(second.write_dicom_dir());
    ASSERT_TRUE(first.write_dicom_dir());
    for (const auto& [dicomdir, patient] : {std::pair{out.path / "DICOMDIR", "P1"},
                                            std::pair{out.path / "Export" / "DICOMDIR", "P2"}}) {
        const std::string dump = run("dcmdump +P 0010,0020 +P 0004,1500 \"" + dicomdir.string() + "\" 2>&1");
        EXPECT_NE(dump.find(std::string("[") + patient + "]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("[DICOMIMG\\SR0000\\IMG0001]"), std::string::npos) << dump;
    }
}

// Files that share an SOP Instance UID (copies of one image): the DICOMDIR
// lists the first; every other is written, answered as not listed, and its
// reason names the instance and the file that lists it.
TEST(export_media_layout, a_second_file_of_one_instance_is_named_as_not_listed)
{
    // a1 is written as IMG0001 and a2 as IMG0002, with no refusal. a1 a second time is written as
    // IMG0003 but answered dicom_dir_failed, and its refusal names IMG0001 as the file that lists
    // it. The DICOMDIR then lists only IMG0001 and IMG0002.
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, out;
    write_images(in.path, {"a1:P1:1.2.3.1:1.2.3.1.1", "a2:P1:1.2.3.1:1.2.3.1.1"});
    auto app = page_testing::make_application();
    auto manager = create_dicom_manager(app);
    export_media_layout layout(manager, dicom_options(out.path, 1), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(1));
    std::wstring written;
    EXPECT_EQ(layout.write_file(received(in.path / "a1"), &written), export_media_layout::write_result::written);
    EXPECT_TRUE(layout.dicom_dir_refusal().empty());
    EXPECT_EQ(layout.write_file(received(in.path / "a2"), &written), export_media_layout::write_result::written);
    EXPECT_EQ(layout.write_file(received(in.path / "a1"), &written),
              export_media_layout::write_result::dicom_dir_failed);
    EXPECT_TRUE(fs::exists(written)) << "the file stays written";
    const std::wstring why = layout.dicom_dir_refusal();
    EXPECT_NE(why.find(L"is listed already for DICOMIMG/SR0000/IMG0001"), std::wstring::npos) << to_utf8(why);
    ASSERT_TRUE(layout.write_dicom_dir());
    const std::string dump = run("dcmdump +P 0004,1500 \"" + (out.path / "DICOMDIR").string() + "\" 2>&1");
    EXPECT_NE(dump.find("[DICOMIMG\\SR0000\\IMG0001]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[DICOMIMG\\SR0000\\IMG0002]"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("IMG0003"), std::string::npos) << dump;
}

// A received path that does not exist yields file_write_failed.
TEST(export_media_layout, a_missing_received_file_is_a_write_failure)
{
    temp_folder out;
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    EXPECT_EQ(layout.write_file(received(out.path / "absent")),
              export_media_layout::write_result::file_write_failed);
}

// The properties file is copied as "<series uid>.spr" into the series folder only when the uid
// passes is_safe_uid. "../../evil" fails it, so its image still lands in SR0001 but no .spr is
// written anywhere.
TEST(export_media_layout, properties_files_are_named_by_a_safe_series_uid_only)
{
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is not installed";
    temp_folder in, out;
    write_images(in.path, {"good:P:1.2.3:1.2.3.4", "bad:P:1.2.3:../../evil"});
    std::ofstream(in.path / "props") << "properties";
    auto app = page_testing::make_application();
    auto manager = create_dicom_manager(app);
    export_media_layout layout(manager, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    for (const char* name : {"good", "bad"})
    {
        ASSERT_TRUE(layout.begin_entry(2));
        export_received_file f = received(in.path / name);
        f.properties_path = (in.path / "props").wstring();
        EXPECT_EQ(layout.write_file(f), export_media_layout::write_result::written);
    }
    EXPECT_EQ(read_bytes(out.path / "DICOMIMG" / "SR0000" / "1.2.3.4.spr"), "properties");
    EXPECT_EQ(listing(out.path / "DICOMIMG" / "SR0001"), "IMG0001.dcm\n");
    EXPECT_FALSE(fs::exists(out.path / "evil.spr"));
    EXPECT_FALSE(fs::exists(out.path / "DICOMIMG" / "evil.spr"));

    // The table expects digits and dots only, from 1 to 64 characters. 64 sevens pass and 65
    // characters fail; "", "1.2/3" and "1.2.a" fail, and ".." passes.
    const std::string sixty_four(64, '7');
    const std::pair<std::string, bool> uids[] = {{"1.2.840.1", true}, {"", false},         {"1.2/3", false},
                                                 {"..", true},        {"1.2.a", false},    {sixty_four, true},
                                                 {sixty_four + "1", false}};
    for (const auto& [uid, safe] : uids)
        EXPECT_EQ(export_media_layout::is_safe_uid(uid), safe) << uid;
}

// With temporary set, the received file is removed only when it lies in the layout's temporary
// folder: VEMI1.tmp there goes and VEMI2.tmp elsewhere stays. kept.dcm stays although it lies in
// that folder, so its place alone does not decide.
TEST(export_media_layout, received_files_are_removed_only_inside_the_temporary_folder)
{
    temp_folder temp, other, out;
    std::ofstream(temp.path / "VEMI1.tmp") << "x";
    std::ofstream(other.path / "VEMI2.tmp") << "x";
    std::ofstream(temp.path / "kept.dcm") << "x";
    export_media_layout layout(nullptr, dicom_options(out.path, 0), temp.path.wstring());
    ASSERT_TRUE(layout.begin());
    ASSERT_TRUE(layout.begin_entry(2));
    for (const fs::path& p : {temp.path / "VEMI1.tmp", other.path / "VEMI2.tmp", temp.path / "kept.dcm"})
    {
        export_received_file f = received(p);
        f.temporary = true;
        EXPECT_EQ(layout.write_file(f), export_media_layout::write_result::written);
    }
    EXPECT_FALSE(fs::exists(temp.path / "VEMI1.tmp"));
    EXPECT_TRUE(fs::exists(other.path / "VEMI2.tmp"));
    EXPECT_TRUE(fs::exists(temp.path / "kept.dcm"));
}

// The fixed files of a disc, byte for byte.
const char golden_readme[] =
    "=============================================================================\r\n"
    "                            VEMI CD/DVD OVERVIEW                             \r\n"
    "=============================================================================\r\n"
    "\r\n"
    "\r\n"
    "This CD/DVD was created by VEMI 3.0 viewer\r\n"
    "https://example.org/vemi\r\n"
    "\r\n"
    "\r\n"
    "This file contains a summary of what you will find in each of the folders that\r\n"
    "make up your DICOM CD/DVD.\r\n"
    "\r\n"
    "\r\n"
    "ROOT\r\n"
    "     - DICOMDIR: the DICOM File which contains the Media Storage\r\n"
    "                 Directory SOP Class.\r\n"
    "     - autorun.inf: instruction file that tells the operating system\r\n"
    "                    to launch VEMI preview when the CD/DVD is inserted.\r\n"
    "\r\n"
    "\r\n"
    "DICOM\r\n"
    "     This folder contains all the DICOM images.\r\n"
    "     All images are classified series by series.\r\n"
    "\r\n"
    "SOFTWARES\r\n"
    "     This folder contains the preview version of VEMI 3.0.\r\n"
    "     Just double click on vemi_preview.exe to visualize all the\r\n"
    "     DICOM images that are contained on this CD/DVD.\r\n"
    "\r\n";

// Runs only when product_url matches the address written in the golden text. burn and add_preview
// are set and autorun must be written; cmp exiting 0 shows that both files equal the golden bytes,
// CRLF line ends included.
TEST(export_media_layout, a_disc_gets_autorun_and_readme_byte_for_byte)
{
    if (export_media_layout::product_url() != "https://example.org/vemi")
        GTEST_SKIP() << "the build names its own product address";
    temp_folder out, golden;
    export_options o = dicom_options(out.path, 1);
    o.burn = 1;
    o.add_preview = 1;
    export_media_layout layout(nullptr, o, {});
    ASSERT_TRUE(layout.begin());
    const bool autorun = layout.write_autorun();
    ASSERT_TRUE(autorun);
    ASSERT_TRUE(layout.write_readme(L"VEMI 3.0", autorun));
    std::ofstream(golden.path / "readme.txt", std::ios::binary) << golden_readme;
    std::ofstream(golden.path / "autorun.inf", std::ios::binary) << "[autorun]\r\nopen=.\\SOFTWARES\\vemi_preview.exe";
    for (const char* name : {"readme.txt", "autorun.inf"})
    {
        const std::string command =
            "cmp \"" + (golden.path / name).string() + "\" \"" + (out.path / name).string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}

// With all three flags false, readme_bytes leaves out the ROOT and SOFTWARES sections. With the
// first and third true but the second false, it lists DICOMDIR but not autorun.inf. A folder
// export without burn writes neither file, though write_readme still reports success.
TEST(export_media_layout, the_readme_leaves_out_what_was_not_written)
{
    const std::string text = export_media_layout::readme_bytes(L"VEMI 3.0", false, false, false);
    EXPECT_EQ(text.find("ROOT"), std::string::npos);
    EXPECT_EQ(text.find("SOFTWARES"), std::string::npos);
    const std::string no_autorun = export_media_layout::readme_bytes(L"VEMI 3.0", true, false, true);
    EXPECT_NE(no_autorun.find("DICOMDIR:"), std::string::npos);
    EXPECT_EQ(no_autorun.find("autorun.inf"), std::string::npos);
    // A folder export writes neither file.
    temp_folder out;
    export_media_layout layout(nullptr, dicom_options(out.path, 0), {});
    ASSERT_TRUE(layout.begin());
    EXPECT_FALSE(layout.write_autorun());
    EXPECT_TRUE(layout.write_readme(L"VEMI 3.0", false));
    EXPECT_FALSE(fs::exists(out.path / "readme.txt"));
}

// copy_viewer fails with a non-empty failed text for an empty data path, and names
// vemi_preview.exe when the folder lacks the files. Once every file of viewer_files exists under
// bin/preview, all of them are copied into SOFTWARES.
TEST(export_media_layout, the_viewer_copy_fails_visibly_without_the_installation)
{
    temp_folder data, out;
    export_options o = dicom_options(out.path, 0);
    o.add_preview = 1;
    export_media_layout layout(nullptr, o, {});
    ASSERT_TRUE(layout.begin());
    std::wstring failed;
    EXPECT_FALSE(layout.copy_viewer(L"", failed));
    EXPECT_FALSE(failed.empty());
    EXPECT_FALSE(layout.copy_viewer(data.path.wstring(), failed));
    EXPECT_NE(failed.find(L"vemi_preview.exe"), std::wstring::npos);

    // With the installation's files present all of them are copied in order.
    fs::create_directories(data.path / "bin" / "preview");
    std::size_t count = 0;
    // viewer_files returns the array and stores its length in count.
    const std::wstring* files = export_media_layout::viewer_files(count);
    for (std::size_t i = 0; i < count; ++i)
        std::ofstream(data.path / "bin" / "preview" / files[i]) << i;
    EXPECT_TRUE(layout.copy_viewer(data.path.wstring(), failed));
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(fs::exists(out.path / "SOFTWARES" / files[i]));
}

// With copy_preferences, the local set passed in replaces the installed
// local_user_preferences.cfg. The written bytes start with 1 and differ from the installed text.
// With a null site set, no site file is written.
TEST(export_media_layout, copied_preferences_replace_the_installation_file)
{
    temp_folder data, out;
    fs::create_directories(data.path / "bin" / "preview");
    std::size_t count = 0;
    const std::wstring* files = export_media_layout::viewer_files(count);
    for (std::size_t i = 0; i < count; ++i)
        std::ofstream(data.path / "bin" / "preview" / files[i]) << "installed";
    export_options o = dicom_options(out.path, 0);
    o.add_preview = 1;
    o.copy_preferences = 1;
    export_media_layout layout(nullptr, o, {});
    ASSERT_TRUE(layout.begin());
    std::wstring failed;
    auto local = db::preference_set_base<wchar_t>::create();
    ASSERT_TRUE(layout.copy_viewer(data.path.wstring(), failed, local, nullptr)) << fs::path(failed).string();
    const std::string bytes = read_bytes(out.path / "SOFTWARES" / "local_user_preferences.cfg");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_NE(bytes, "installed");
    EXPECT_FALSE(fs::exists(out.path / "SOFTWARES" / "site_user_preferences.cfg")) << "no site set, no file";
    EXPECT_TRUE(fs::exists(out.path / "SOFTWARES" / "vemi_preview.exe"));
}

} // namespace
} // namespace vemi

namespace vemi {
namespace {

// What the SOFTWARES folder and the temporary folder hold already is never
// replaced or removed: a file of another content in SOFTWARES ends the step
// named as the failure and keeps its bytes; a folder of the scratch folder's
// old name, and everything else in the temporary folder, stays; a repeated
// export finds its own identical copies and succeeds.
TEST(export_media_layout, the_viewer_copy_keeps_what_was_there)
{
    // Each case exports into its own folder named after the case, with a file holding "mine"
    // placed in SOFTWARES first. copy_viewer must report exactly that path as failed, and the
    // temporary folder's listing is compared with the one taken before any export.
    temp_folder data, out, temporary;
    fs::create_directories(data.path / "bin" / "preview");
    std::size_t count = 0;
    const std::wstring* files = export_media_layout::viewer_files(count);
    for (std::size_t i = 0; i < count; ++i)
        std::ofstream(data.path / "bin" / "preview" / files[i]) << "installed " << i;
    // The scratch name uses this process's id, so a folder of that name is present before the
    // export begins.
    const fs::path old_scratch = temporary.path / ("vemi_preferences_" + std::to_string(::getpid()));
    fs::create_directories(old_scratch);
    std::ofstream(old_scratch / "local_user_preferences.cfg") << "the user's own";
    std::ofstream(temporary.path / "other.tmp") << "another file";
    const std::string temporary_before = listing(temporary.path);
    struct kept_case
    {
        const char* what;
        const char* existing; // a file in SOFTWARES before the export, or ""
        bool copy_preferences;
    };
    const kept_case cases[] = {
        {"the user's viewer", "vemi_preview.exe", false},
        {"the user's local preferences", "local_user_preferences.cfg", true},
        {"the user's site preferences", "site_user_preferences.cfg", true},
        {"the installation's preferences", "local_user_preferences.cfg", false},
    };
    auto local = db::preference_set_base<wchar_t>::create();
    auto site = db::preference_set_base<wchar_t>::create();
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path output = out.path / c.what;
        const fs::path existing = output / "SOFTWARES" / c.existing;
        fs::create_directories(existing.parent_path());
        std::ofstream(existing) << "mine";
        export_options o = dicom_options(output, 0);
        o.add_preview = 1;
        o.copy_preferences = c.copy_preferences;
        export_media_layout layout(nullptr, o, temporary.path.wstring());
        ASSERT_TRUE(layout.begin());
        std::wstring failed;
        EXPECT_FALSE(layout.copy_viewer(data.path.wstring(), failed, local, site));
        EXPECT_EQ(fs::path(failed), existing);
        EXPECT_EQ(read_bytes(existing), "mine");
        EXPECT_EQ(listing(temporary.path), temporary_before);

        // Without the file in the way the step succeeds, and a second export
        // into the same folder finds the same copies and succeeds too.
        fs::remove(existing);
        // Two runs in a row must both succeed: the second meets the copies made by the first.
        for (int run = 0; run < 2; ++run) {
            EXPECT_TRUE(layout.copy_viewer(data.path.wstring(), failed, local, site)) << fs::path(failed);
            EXPECT_EQ(listing(temporary.path), temporary_before);
        }
        // Files are written as "installed <i>", so this check also shows that vemi_preview.exe is
        // the first entry of viewer_files.
        EXPECT_EQ(read_bytes(output / "SOFTWARES" / "vemi_preview.exe"), "installed 0");
    }
    EXPECT_EQ(read_bytes(old_scratch / "local_user_preferences.cfg"), "the user's own");
}

} // namespace
} // namespace vemi
