// The find-files walk and its dialog: regular files in name order, one "/"
// per join, nothing entered twice, FIFOs and names ending in "." left out,
// over-long paths skipped, and the cancel that keeps what was found.

#include "page_test_support.h"
#include "support/temp_folder.h"

#include "database/page/dial_database_page_type_toolbar_find_files.h"
#include "database/page/find_files_walk.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::page_testing {
namespace {

namespace fs = std::filesystem;

// Holds a temp folder and writes test files into it. folder is declared before root, so it is
// built first and the reference binds to a live path.
struct scratch
{
    test::temp_folder folder;
    const fs::path& root = folder.root();
    void file(const fs::path& relative)
    {
        // Parent folders are created first, so nested names like "m/y.dcm" work.
        fs::create_directories((root / relative).parent_path());
        // Every file holds the single byte "x"; the walk only needs the names.
        std::ofstream(root / relative) << "x";
    }
    std::list<std::wstring> relative(const std::list<std::wstring>& paths) const
    {
        std::list<std::wstring> out;
        for (const auto& p : paths)
            out.push_back(p.substr(root.wstring().size()));
        return out;
    }
};

std::list<std::wstring> walk(const fs::path& folder)
{
    std::list<std::wstring> out;
    std::atomic<int> cancel{0};
    // No callbacks and a cancel flag that is never set, so the walk runs to the end.
    walk_folder(folder.wstring(), out, cancel, nullptr, nullptr);
    return out;
}

TEST(find_files, three_files_and_two_in_a_sub_folder_in_name_order)
{
    scratch s;
    // Files are created out of order. The walk must still return them by name, with m's contents
    // between b.dcm and z.dcm.
    for (const char* name : {"b.dcm", "a.dcm", "z.dcm", "m/y.dcm", "m/x.dcm"})
        s.file(name);
    std::vector<std::wstring> folders;
    int files = 0;
    std::list<std::wstring> out;
    std::atomic<int> cancel{0};
    walk_folder(
        s.root.wstring(), out, cancel, [&](const std::wstring& f) { folders.push_back(f); }, [&] { ++files; });
    EXPECT_EQ(s.relative(out),
              (std::list<std::wstring>{L"/a.dcm", L"/b.dcm", L"/m/x.dcm", L"/m/y.dcm", L"/z.dcm"}));
    EXPECT_EQ(files, 5);
    EXPECT_EQ(folders, (std::vector<std::wstring>{s.root.wstring(), (s.root / "m").wstring()}));
    // A folder given with its "/" joins without doubling it.
    EXPECT_EQ(s.relative(walk(s.root.string() + "/")).front(), L"/a.dcm");
}

TEST(find_files, empty_folders_links_fifos_and_dotted_names)
{
    scratch s;
    EXPECT_TRUE(walk(s.root).empty());
    // Both an empty root and a missing one give an empty list rather than an error.
    EXPECT_TRUE(walk(s.root / "missing").empty());
    s.file("sub/keep.dcm");
    s.file("ends.");
    s.file("sub/.");
    fs::create_directory(s.root / "empty");
    fs::create_directory_symlink(s.root, s.root / "sub" / "loop"); // back up the tree
    // "again" sorts before "sub", so sub's contents are first reached through the link. The real
    // sub is then skipped as already walked, which is why the result shows /again/keep.dcm.
    fs::create_directory_symlink(s.root / "sub", s.root / "again"); // the same folder twice
    fs::create_symlink(s.root / "nowhere", s.root / "dangling");
    ASSERT_EQ(::mkfifo((s.root / "pipe").c_str(), 0600), 0);
    // A link to a regular file is kept under its own name, unlike the dangling link.
    fs::create_symlink(s.root / "sub" / "keep.dcm", s.root / "linked.dcm");
    EXPECT_EQ(s.relative(walk(s.root)), (std::list<std::wstring>{L"/again/keep.dcm", L"/linked.dcm"}))
        << "the folder reached twice is walked once; FIFOs, dangling links and names ending in '.' are left out";
}

TEST(find_files, paths_past_the_limit_are_skipped)
{
    scratch s;
    s.file("short.dcm");
    // Folders of 200 characters, deep enough to pass PATH_MAX.
    const std::string name(200, 'd');
    // Folders are made through descriptors with mkdirat/openat because their full path soon
    // outgrows what a path-based call accepts.
    int fd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Each level adds 201 characters: 200 for the name and 1 for "/". With PATH_MAX at 4096, the
    // loop runs while depth*201 < 4496, so it makes 23 levels, about 4623 characters, well past
    // the limit.
    for (int depth = 0; depth * 201 < PATH_MAX + 400; ++depth) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "deep.dcm", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    // The deep file is skipped and short.dcm is still returned.
    EXPECT_EQ(s.relative(walk(s.root)), std::list<std::wstring>{L"/short.dcm"});
    // remove_all cannot reach so deep by path: take it apart from the top.
    std::error_code ignored;
    fs::path top = s.root / name;
    // Each pass lifts the second level to the root as "up", deletes the emptied top level, and
    // renames "up" back into its place. The chain loses one level per pass.
    while (fs::exists(top / name, ignored)) {
        fs::rename(top / name, s.root / "up", ignored);
        fs::remove_all(top, ignored);
        fs::rename(s.root / "up", top, ignored);
    }
}

TEST(find_files, a_cancel_stops_before_the_next_entry_and_keeps_what_was_found)
{
    scratch s;
    for (const char* name : {"a", "b", "c", "d/e", "d/f", "g"})
        s.file(name);
    std::list<std::wstring> out;
    std::atomic<int> cancel{0};
    // The file callback runs after an entry is added. Setting cancel once out holds four entries
    // stops the walk before the fifth, "/d/f".
    walk_folder(s.root.wstring(), out, cancel, nullptr, [&] {
        if (out.size() == 4)
            cancel.store(1);
    });
    EXPECT_EQ(s.relative(out), (std::list<std::wstring>{L"/a", L"/b", L"/c", L"/d/e"}));
    out.clear();
    // The cancel flag is still 1, so a fresh walk stops at once and finds nothing.
    walk_folder(s.root.wstring(), out, cancel, nullptr, nullptr);
    EXPECT_TRUE(out.empty());
}

TEST(find_files, the_dialog_ends_with_1_and_shows_the_count)
{
    auto app = make_application();
    scratch s;
    for (const char* name : {"a", "b", "c", "d/e", "d/f"})
        s.file(name);
    std::list<std::wstring> out;
    dial_database_page_type_toolbar_find_files dialog(app);
    dialog.set_folder(s.root.wstring());
    dialog.set_result_list(&out);
    // The dialog runs the walk itself and ends with 1 once it finishes.
    const std::intptr_t result =
        dialog.do_modal_with_font(dial_database_page_type_toolbar_find_files::template_id, {}, L"", 8);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.size(), 5u);
    EXPECT_EQ(dialog.get_found(), 5);
    // After the modal loop ends, no walk is still running.
    EXPECT_FALSE(dialog.walking());

    // An empty folder: "0" stays and the dialog still ends with 1.
    scratch empty;
    std::list<std::wstring> none;
    dial_database_page_type_toolbar_find_files second(app);
    second.set_folder(empty.root.wstring());
    second.set_result_list(&none);
    // An empty folder still ends with 1 and leaves the found count at 0.
    EXPECT_EQ(second.do_modal_with_font(dial_database_page_type_toolbar_find_files::template_id, {}, L"", 8), 1);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(second.get_found(), 0);
}

TEST(find_files, cancel_and_enter_during_the_walk_end_it_with_1)
{
    auto app = make_application();
    scratch s;
    // 3000 files make the walk last long enough for the posted commands to arrive while it runs.
    // The six-digit numbers keep name order equal to numeric order.
    for (int i = 0; i < 3000; ++i)
        s.file("f" + std::to_string(100000 + i));
    std::list<std::wstring> out;
    dial_database_page_type_toolbar_find_files dialog(app);
    dialog.set_folder(s.root.wstring());
    dialog.set_result_list(&out);
    // soon() runs the lambda from the event loop once the dialog is up.
    testing::soon([&dialog] {
        // Enter is ignored while the walk runs; Cancel stops it.
        platform::send_message(dialog.handle(), platform::wm::command, platform::make_wparam(platform::id_ok, 0), 0);
        platform::send_message(dialog.handle(), platform::wm::command, platform::make_wparam(platform::id_cancel, 0),
                               0);
    });
    EXPECT_EQ(dialog.do_modal_with_font(dial_database_page_type_toolbar_find_files::template_id, {}, L"", 8), 1);
    EXPECT_LE(out.size(), 3000u);
    // What was found is a prefix of the name order.
    int i = 0;
    for (const auto& p : out)
        EXPECT_EQ(fs::path(p).filename(), "f" + std::to_string(100000 + i++));
}

} // namespace
} // namespace vemi::page_testing
