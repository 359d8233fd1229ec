// Copies of files that failed to import: the free name in the folder, the
// blank-padded "DUP" prefix and never overwriting what is there.

#include "database/page/odatabase_page_type_export_error_files_wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vemi {
namespace {

// mkdtemp replaces the X's to make a fresh folder per test, with "one" and "two" as sources and
// "out" as the destination. The destructor removes the whole tree.
struct folders
{
    fs::path root;
    folders()
    {
        char pattern[] = "/tmp/vemi_errors_XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "one");
        fs::create_directories(root / "two");
        fs::create_directories(root / "out");
    }
    ~folders() { fs::remove_all(root); }
};

// Reads the whole file as raw bytes.
std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using window = odatabase_page_type_export_error_files_wnd;

// The first copy keeps its name. The second, with the same name, gets "DUP", four blanks and
// counter 0 before an underscore, and both files keep their own content.
TEST(export_error_files, two_files_of_one_name_get_the_plain_then_the_first_dup_name)
{
    folders f;
    std::ofstream(f.root / "one" / "a.dcm") << "first";
    std::ofstream(f.root / "two" / "a.dcm") << "second";
    const fs::path out = f.root / "out";
    EXPECT_EQ(window::copy_to_free_name((f.root / "one" / "a.dcm").wstring(), out.wstring()),
              (out / "a.dcm").wstring());
    EXPECT_EQ(window::copy_to_free_name((f.root / "two" / "a.dcm").wstring(), out.wstring()),
              (out / "DUP    0_a.dcm").wstring());
    EXPECT_EQ(read(out / "a.dcm"), "first");
    EXPECT_EQ(read(out / "DUP    0_a.dcm"), "second");
}

// With a.dcm and counters 0 to 4 taken, the copy lands on counter 5; the first free counter is
// taken and no existing file's content changes.
TEST(export_error_files, taken_names_up_to_counter_4_give_counter_5_and_stay_untouched)
{
    folders f;
    std::ofstream(f.root / "one" / "a.dcm") << "new";
    const fs::path out = f.root / "out";
    std::ofstream(out / "a.dcm") << "old";
    for (int n = 0; n <= 4; ++n)
        std::ofstream(out / ("DUP    " + std::to_string(n) + "_a.dcm")) << "old";
    EXPECT_EQ(window::copy_to_free_name((f.root / "one" / "a.dcm").wstring(), out.wstring()),
              (out / "DUP    5_a.dcm").wstring());
    EXPECT_EQ(read(out / "a.dcm"), "old");
    EXPECT_EQ(read(out / "DUP    4_a.dcm"), "old");
    EXPECT_EQ(read(out / "DUP    5_a.dcm"), "new");
}

// An empty source, a missing file, an empty destination and a folder given as source must each
// return an empty path and leave "out" empty.
TEST(export_error_files, bad_sources_copy_nothing)
{
    folders f;
    const fs::path out = f.root / "out";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", out.wstring()},
        {(f.root / "missing.dcm").wstring(), out.wstring()},
        {(f.root / "one" / "x").wstring(), L""},
        {(f.root / "one").wstring() + L"/", out.wstring()},
    };
    // x is created after the table is built but before any call, so the empty-destination case
    // fails for the folder, not for the source.
    std::ofstream(f.root / "one" / "x") << "x";
    for (const auto& [source, folder] : cases)
        EXPECT_TRUE(window::copy_to_free_name(source, folder).empty()) << fs::path(source).string();
    EXPECT_TRUE(fs::is_empty(out));
}

} // namespace
} // namespace vemi
