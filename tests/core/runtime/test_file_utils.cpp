/*
 * Exercises the path and folder helpers, the exclusive copy, the numbered temporary names and
 * files, the open modes of the file factory and the folder chooser hook. Each test works in a
 * temp_folder of its own, so no two tests share files. Most tests run a table of cases under
 * SCOPED_TRACE, so a failure names its case. The copy test changes the process umask and puts it
 * back, and the chooser test installs a process-wide chooser and removes it again at its end.
 */
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace vemi::test {
namespace {

// Separators of either kind match in the base. A base on another drive leaves the path whole, and
// so does a base that is not a whole folder of the path: /database/x against /data stays as it is,
// since /data is only a string prefix of it.
TEST(file_utils, make_relative_path)
{
    struct relative_case
    {
        const wchar_t* path;
        const wchar_t* base;
        const wchar_t* expected;
    };
    constexpr relative_case cases[] = {
        {L"C:\\data\\studies\\a.dcm", L"C:/data", L"studies\\a.dcm"},
        {L"C:\\data\\studies\\a.dcm", L"D:\\other", L"C:\\data\\studies\\a.dcm"},
        {L"/data/studies/a.dcm", L"/data", L"studies/a.dcm"},
        {L"/data/studies/a.dcm", L"/data/", L"studies/a.dcm"},
        {L"/database/x", L"/data", L"/database/x"}, // a prefix, not a folder of it
        {L"/data", L"/data", L""},
        {L"/data/x", L"/", L"data/x"},
        {L"/data/x", L"", L"/data/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << c.path << " base " << c.base);
        EXPECT_EQ(make_relative_path(c.path, c.base), c.expected);
    }
}

// append_path adds a separator only where the path lacks one at its end; split_path returns what
// lies before the last separator and hands back the last part through the pointer.
TEST(file_utils, path_composition)
{
    std::wstring path = L"/a/b";
    append_path(path, L"c.txt");
    EXPECT_EQ(path, L"/a/b/c.txt");
    path = L"/a/b/";
    append_path(path, L"c.txt");
    EXPECT_EQ(path, L"/a/b/c.txt");
    std::wstring name;
    EXPECT_EQ(split_path(L"/opt/vemi/vemi", &name), L"/opt/vemi");
    EXPECT_EQ(name, L"vemi");
}

TEST(file_utils, unique_folders)
{
    temp_folder tmp;
    tmp.make_file("FILE");
    struct unique_case
    {
        const wchar_t* name;
        bool numbered;
        const char* expected; // relative to the folder; "" for an empty result
    };
    // The cases run in order and build on each other: the second numbered IMG finds IMG0000 from
    // the first and gets IMG0001, and the second SERIES finds the folder the first one made.
    constexpr unique_case cases[] = {
        {L"IMG", true, "IMG0000"},
        {L"IMG", true, "IMG0001"},
        {L"SERIES", false, "SERIES"},
        {L"SERIES", false, "SERIES"}, // exists and is a folder: returned again
        {L"FILE", false, ""},         // exists and is no folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.numbered ? " numbered" : ""));
        const std::wstring got = create_unique_folder(tmp.wide(), c.name, c.numbered);
        if (*c.expected == '\0') {
            EXPECT_EQ(got, L"");
        } else {
            EXPECT_EQ(got, tmp.wide(c.expected));
            EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / c.expected));
        }
    }
    // A parent folder that does not exist gives an empty result and is not created.
    EXPECT_EQ(create_unique_folder(tmp.wide("missing"), L"IMG", true), L"");
}

TEST(file_utils, listing)
{
    temp_folder tmp;
    tmp.make_file("a.xml");
    tmp.make_file("b.XML");
    tmp.make_file("c.txt");
    tmp.make_folder("sub.xml");
    struct list_case
    {
        const wchar_t* extension;
        std::vector<std::wstring> expected; // sorted
    };
    // The extension is matched case-sensitively (.xml misses b.XML), .* takes every file, and the
    // folder sub.xml is never listed as a file; results are sorted before comparing, since the
    // listing order is not checked.
    const list_case cases[] = {
        {L".xml", {L"a.xml"}},
        {L".*", {L"a.xml", L"b.XML", L"c.txt"}},
        {L".dcm", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extension);
        std::list<std::wstring> out;
        ASSERT_TRUE(list_folder_files(tmp.wide(), c.extension, out));
        std::vector<std::wstring> got(out.begin(), out.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
    std::list<std::wstring> out;
    // Listing fails both for a missing folder and for a path that names a file.
    EXPECT_FALSE(list_folder_files(tmp.wide("missing"), L".*", out));
    EXPECT_FALSE(list_folder_files(tmp.wide("a.xml"), L".*", out));
    ASSERT_TRUE(list_folders(tmp.wide(), out));
    EXPECT_EQ(out, std::list<std::wstring>{L"sub.xml"});
    out.clear();
    ASSERT_TRUE(list_folders(L"", out));
    EXPECT_EQ(out, std::list<std::wstring>{L"/"});
}

TEST(file_utils, temporary_file_names)
{
    struct name_case
    {
        const wchar_t* path;
        bool expected;
    };
    // The .tmp suffix is matched in any case and needs at least one character before the dot.
    constexpr name_case cases[] = {
        {L"a.tmp", true}, {L"A.TMP", true}, {L"a.TmP", true},
        {L".tmp", false}, {L"a.tmpx", false}, {L"atmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_temporary_file_name(c.path), c.expected) << c.path;
}

TEST(file_utils, create_and_delete)
{
    temp_folder tmp;
    tmp.make_file("f.txt", "abc");
    tmp.make_folder("empty");
    tmp.make_folder("full/deeper");
    tmp.make_file("full/deeper/x");

    // folder_exists is true for any existing path, and create_folder accepts an existing path and
    // also makes missing parents, here new and new/a.
    EXPECT_TRUE(folder_exists(tmp.wide("f.txt"))) << "a file counts too";
    EXPECT_FALSE(path_exists(tmp.wide("nothing")));
    EXPECT_TRUE(create_folder(tmp.wide("f.txt"))) << "exists already";
    EXPECT_TRUE(create_folder(tmp.wide("new/a/b")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "new/a/b"));

    EXPECT_TRUE(copy_file_to(tmp.wide("f.txt"), tmp.wide("g.txt")));
    EXPECT_EQ(tmp.read("g.txt"), "abc");
    EXPECT_FALSE(copy_file_to(tmp.wide("nothing"), tmp.wide("h.txt")));

    EXPECT_FALSE(delete_folder(tmp.wide("nothing")));
    EXPECT_FALSE(delete_folder(L""));
    EXPECT_TRUE(delete_folder(tmp.wide("empty")));
    // Deleting a folder removes its contents too; full still holds deeper/x here.
    EXPECT_TRUE(delete_folder(tmp.wide("full")));
    EXPECT_FALSE(tmp.exists("full"));
    EXPECT_TRUE(delete_file(tmp.wide("g.txt")));
    EXPECT_FALSE(delete_file(tmp.wide("g.txt")));
    EXPECT_FALSE(delete_file(L""));
}

// The exclusive copy never replaces what is there (a file, a link, a
// folder) and gives the new file the user's default mode, whatever the
// source's mode: a private temporary file copies to 0644 under umask 022.
TEST(file_utils, copy_file_exclusive_creates_new_files_only)
{
    temp_folder tmp;
    tmp.make_file("private.tmp", "pixels");
    ASSERT_EQ(::chmod(tmp.narrow("private.tmp").c_str(), 0600), 0);
    tmp.make_file("kept.dcm", "earlier");
    tmp.make_folder("folder");
    std::filesystem::create_symlink(tmp.path() / "elsewhere", tmp.path() / "link.dcm");
    struct copy_case
    {
        const char* source;
        const char* target;
        exclusive_copy expected;
        const char* content; // of the target after the copy
    };
    const copy_case cases[] = {
        {"private.tmp", "new.dcm", exclusive_copy::copied, "pixels"},
        {"private.tmp", "kept.dcm", exclusive_copy::target_exists, "earlier"},
        {"private.tmp", "link.dcm", exclusive_copy::target_exists, nullptr},
        {"private.tmp", "folder", exclusive_copy::target_exists, nullptr},
        {"missing", "other.dcm", exclusive_copy::failed, nullptr},
        {"private.tmp", "no/such/folder.dcm", exclusive_copy::failed, nullptr},
    };
    // The umask is set so that the resulting modes are predictable, and it is restored at the end
    // so later tests in the process keep theirs.
    const mode_t previous = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(copy_file_exclusive(tmp.wide(c.source), tmp.wide(c.target)), c.expected);
        if (c.content) {
            EXPECT_EQ(tmp.read(c.target), c.content);
        }
    }
    EXPECT_FALSE(tmp.exists("other.dcm"));
    // The dangling link counts as an existing target, and the file it points to must not be
    // created.
    EXPECT_FALSE(tmp.exists("elsewhere")) << "the link is not followed";
    struct stat made = {};
    ASSERT_EQ(::stat(tmp.narrow("new.dcm").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0644u);
    ::umask(027);
    // Under umask 027 the same 0600 source yields 0640, so the new file's mode follows the umask
    // and not the source.
    EXPECT_EQ(copy_file_exclusive(tmp.wide("private.tmp"), tmp.wide("group.dcm")), exclusive_copy::copied);
    ASSERT_EQ(::stat(tmp.narrow("group.dcm").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0640u);
    ::umask(previous);
}

TEST(file_utils, create_temporary_file_is_exclusive_and_private)
{
    temp_folder tmp;
    tmp.make_file("vemi5.tmp");
    tmp.make_file("vemi6.tmp");
    // Numbering starts at the counter, so vemi5 and vemi6 are skipped as taken and vemi7 is made;
    // the counter then stands one past the number used, at 8. An empty prefix yields vemi.
    std::uint32_t counter = 5;
    std::recursive_mutex lock;
    auto f = create_temporary_file(tmp.wide(), L"", L"tmp", &counter, &lock);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->is_open());
    EXPECT_EQ(f->get_path(), tmp.wide("vemi7.tmp"));
    EXPECT_EQ(counter, 8u);
    struct stat st{};
    ASSERT_EQ(::stat((tmp.path() / "vemi7.tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // make_file left x in vemi5.tmp, so x still being there shows the existing file was not
    // truncated.
    EXPECT_EQ(tmp.read("vemi5.tmp"), "x") << "an existing file is never opened";

    // A name made by someone else between two calls is skipped, not opened.
    tmp.make_file("vemi8.tmp");
    // The counter stands at 8 and vemi8.tmp appeared after the last call, so vemi9 is the first
    // free name; a null lock is accepted.
    auto g = create_temporary_file(tmp.wide(), L"", L"tmp", &counter, nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->get_path(), tmp.wide("vemi9.tmp"));

    // A counter within 10000 of the largest 32-bit value makes creation fail; a missing folder
    // fails too, even with no counter.
    std::uint32_t near_end = 0xFFFFFFFFu - 9999u;
    EXPECT_FALSE(create_temporary_file(tmp.wide(), L"p", L"", &near_end, nullptr));
    EXPECT_FALSE(create_temporary_file(tmp.wide("missing"), L"p", L"", nullptr, nullptr));
}

TEST(file_utils, make_temporary_name)
{
    temp_folder tmp;
    std::uint32_t counter = 0;
    // With an empty prefix the name begins with OSTMP, unlike the vemi of create_temporary_file,
    // and the counter ends one past the number used.
    EXPECT_EQ(make_temporary_name(tmp.wide(), L"", L"dat", &counter, nullptr), L"OSTMP0.dat");
    EXPECT_EQ(counter, 1u);
    tmp.make_file("X1");
    // X1 is taken, so X moves on to 2 and the counter to 3; an empty extension adds no dot.
    EXPECT_EQ(make_temporary_name(tmp.wide(), L"X", L"", &counter, nullptr), L"X2");
    EXPECT_EQ(counter, 3u);
    std::uint32_t near_end = 0xFFFFFFFFu - 9999u;
    EXPECT_EQ(make_temporary_name(tmp.wide(), L"X", L"", &near_end, nullptr), L"");
}

TEST(file_factory, open_modes)
{
    temp_folder tmp;
    EXPECT_FALSE(file::open_file(tmp.wide("missing.log"), 0x08 | 0x20)) << "no create bit";
    auto f = file::open_file(tmp.wide("new.log"), 233);
    ASSERT_TRUE(f) << "the logger's mode creates";
    EXPECT_EQ(f->write("abc", 3), 3u);
    // After close the handle reports an empty path.
    f->close();
    EXPECT_FALSE(f->is_open());
    EXPECT_EQ(f->get_path(), L"");
    f = file::open_file(tmp.wide("new.log"), 233);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get_position(), 3u) << "kept and positioned at the end";
    EXPECT_EQ(f->seek(1, 0), 0u) << "unknown origin";
    EXPECT_EQ(f->get_position(), 3u);
    f->write("d", 1);
    // Assigning f drops the previous handle, the one that appended d, before the file is opened
    // again with a mode that does not keep its bytes.
    f = file::open_file(tmp.wide("new.log"), 0x01 | 0x04 | 0x20);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get_position(), 0u);
    // The handle is released before reading, so the check sees the file as the last open left it.
    f.reset();
    EXPECT_EQ(tmp.read("new.log"), "") << "create without keep truncates";
}

// A chooser that answers what the test set, recording what it was asked.
class fake_chooser : public folder_chooser
{
public:
    std::wstring choose_folder(const std::wstring& title, const std::wstring& initial,
                               const std::shared_ptr<wnd>&) override
    {
        asked_title = title;
        asked_initial = initial;
        return answer;
    }
    // answer is returned by every call; the two asked_ fields hold the arguments of the last call.
    std::wstring answer, asked_title, asked_initial;
};

TEST(file_utils, browse_for_folder_goes_through_the_installed_chooser)
{
    EXPECT_EQ(browse_for_folder(L"/x", nullptr), L"") << "no chooser";
    auto chooser = std::make_shared<fake_chooser>();
    chooser->answer = L"/chosen";
    set_folder_chooser(chooser);
    EXPECT_EQ(browse_for_folder(L"/start", nullptr), L"/chosen");
    // The title comes from browse_for_folder itself; the caller gives only the starting folder.
    EXPECT_EQ(chooser->asked_title, L"Select a directory:");
    EXPECT_EQ(chooser->asked_initial, L"/start");
    // The chooser is process-wide, so it is removed again so that later tests do not see this
    // fake.
    set_folder_chooser(nullptr);
}

} // namespace
} // namespace vemi::test
