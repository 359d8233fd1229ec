/*
 * Tests how DICOMDIR records become file paths. It checks list_referenced_files on a real
 * directory file and on directories built in memory, and resolve_referenced_file_id on single IDs
 * against a scratch folder. For the real directory, pydicom is run through run() as an oracle for
 * the expected list. make_directory builds directories with chosen IDs directly through DCMTK. An
 * ID that leaves the folder fails the whole listing and leaves the output list unchanged, while
 * valid IDs are appended after any entries already there.
 */
#include "test_file_support.h"

#include "core/text/text_utils.h"
#include "dicom/data/dicom_dir_ref.h"

#include <dcmtk/dcmdata/dcitem.h>

#include <sstream>
#include <vector>

namespace vemi::test {
namespace {

using dicom_dir_ref_test = file_test;

// Written to (0002,0002) so list_referenced_files treats the in-memory file as a directory. Files
// without it are refused, as the CT case shows.
constexpr const char* directory_storage = "1.2.840.10008.1.3.10";

// A DICOMDIR in memory whose records refer to `ids` (each a (0004,1500)
// value, components separated by "\").
std::shared_ptr<dicom_file> make_directory(dicom_manager& manager, const std::vector<std::string>& ids)
{
    auto file = manager.create_file();
    file->set_raw_string(0x00020002, "UI", directory_storage, 1);
    auto* dataset = static_cast<DcmFileFormat*>(file->get_toolkit_dataset())->getDataset();
    for (const std::string& id : ids) {
        DcmItem* record = nullptr;
        // Position -2 makes DCMTK append a new item on every call, so records keep the order of
        // `ids`.
        dataset->findOrCreateSequenceItem(DCM_DirectoryRecordSequence, record, -2);
        record->putAndInsertString(DCM_DirectoryRecordType, "IMAGE");
        // Stored as a string array, so backslashes split the ID into several values.
        record->putAndInsertOFStringArray(DCM_ReferencedFileID, id.c_str());
    }
    return file;
}

TEST_F(dicom_dir_ref_test, real_directory_lists_its_records_in_order)
{
    const std::string folder = pydicom_file("dicomdirtests");
    const std::string path = folder + "/DICOMDIR";
    // pydicom reads the same references, one line each, components joined by "/".
    std::istringstream oracle(run("/usr/bin/python3 -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                                  "[print('/'.join(r.value) if r.VM > 1 else r.value) "
                                  "for r in (x['ReferencedFileID'] for x in d.DirectoryRecordSequence "
                                  "if 'ReferencedFileID' in x)]\" '" +
                                  path + "'"));
    // pydicom joins the components with "/", and the test prefixes the folder to match the paths
    // list_referenced_files returns.
    std::vector<std::wstring> expected;
    for (std::string line; std::getline(oracle, line);)
        expected.push_back(wide(folder + "/" + line));
    ASSERT_FALSE(expected.empty());

    auto file = load(path);
    // The pre-filled "kept" entry shows the listing appends to the list rather than replacing it.
    std::list<std::wstring> paths{L"kept"};
    ASSERT_TRUE(file->list_referenced_files(wide(folder), paths));
    ASSERT_EQ(paths.size(), expected.size() + 1);
    EXPECT_EQ(paths.front(), L"kept");
    paths.pop_front();
    EXPECT_EQ(std::vector<std::wstring>(paths.begin(), paths.end()), expected);
    for (const std::wstring& p : paths)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(p))) << to_utf8(p);
}

TEST_F(dicom_dir_ref_test, other_files_are_no_directory)
{
    auto file = load(pydicom_file("CT_small.dcm"));
    std::list<std::wstring> paths{L"kept"};
    // A file that is not a directory makes the call fail without touching the list.
    EXPECT_FALSE(file->list_referenced_files(L"/media/cd", paths));
    EXPECT_EQ(paths, std::list<std::wstring>{L"kept"});
}

TEST_F(dicom_dir_ref_test, a_directory_pointing_outside_its_folder_is_refused)
{
    // In the first case one bad ID sits after a good one, yet the whole call fails. The last case
    // shows forward slashes count as separators too.
    const std::vector<std::vector<std::string>> cases = {
        {"IMAGES\\IM1", "..\\..\\ETC\\PASSWD"},
        {"IMAGES\\..\\..\\IM2"},
        {"\\ETC\\PASSWD"},
        {"IMAGES/../../IM3"},
    };
    for (const auto& ids : cases) {
        SCOPED_TRACE(ids.back());
        auto file = make_directory(*m_app->m_manager, ids);
        std::list<std::wstring> paths{L"kept"};
        EXPECT_FALSE(file->list_referenced_files(m_scratch.root().wstring(), paths));
        EXPECT_EQ(paths, std::list<std::wstring>{L"kept"});
    }
    auto fine = make_directory(*m_app->m_manager, {"IMAGES\\IM1", "IMAGES\\IM2"});
    std::list<std::wstring> paths;
    ASSERT_TRUE(fine->list_referenced_files(m_scratch.root().wstring(), paths));
    EXPECT_EQ(paths, (std::list<std::wstring>{m_scratch.wide("IMAGES/IM1"), m_scratch.wide("IMAGES/IM2")}));
}

TEST_F(dicom_dir_ref_test, file_ids_are_checked_and_matched_without_letter_case)
{
    std::filesystem::create_directories(m_scratch.path("Study/Series"));
    std::ofstream(m_scratch.path("Study/Series/Im1.dcm")) << "x";
    std::ofstream(m_scratch.path("Study/Series/IM2")) << "x";
    struct row
    {
        const char* id;
        bool ok;
        const char* path; // below the folder
    };
    // An existing file is found without regard to letter case and returned with its on-disk case.
    // Missing files are kept as written, and "/" works like "\\". Refused IDs are those with "."
    // or ".." components, empty components, a leading or trailing separator, a drive prefix, or an
    // empty ID; on refusal `out` is left untouched.
    const row rows[] = {
        {"STUDY\\SERIES\\IM1.DCM", true, "Study/Series/Im1.dcm"}, // case resolved
        {"study\\series\\IM2", true, "Study/Series/IM2"},
        {"STUDY\\SERIES\\IM3", true, "Study/Series/IM3"},         // missing: kept as written
        {"NEW\\IM4", true, "NEW/IM4"},
        {"STUDY/SERIES/IM2", true, "Study/Series/IM2"},
        {"..\\IM1", false, nullptr},
        {"STUDY\\..\\..\\IM1", false, nullptr},
        {".\\IM1", false, nullptr},
        {"STUDY\\\\IM1", false, nullptr},
        {"\\IM1", false, nullptr},
        {"/IM1", false, nullptr},
        {"C:\\IM1", false, nullptr},
        {"STUDY\\", false, nullptr},
        {"", false, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        std::wstring out = L"untouched";
        EXPECT_EQ(resolve_referenced_file_id(m_scratch.root().wstring(), r.id, out), r.ok);
        EXPECT_EQ(out, r.ok ? m_scratch.wide(r.path) : L"untouched");
    }
    std::wstring out = L"untouched";
    // An ID with an embedded NUL byte is refused.
    EXPECT_FALSE(resolve_referenced_file_id(m_scratch.root().wstring(), std::string("IM\0X", 4), out));
}

} // namespace
} // namespace vemi::test
