// Pictures of image boxes pasted into a report page: the size the page asks
// for, the PNG in the report's "images" folder, the page's empty slot.

#include "core/text/text_utils.h"
#include "entities/entities_test_support.h"
#include "platform/bitmap.h"
#include "platform/web/web_view.h"
#include "report_test_support.h"
#include "reports/ohtlm_helper.h"
#include "reports/report_image_paste.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;

// Width and height from a PNG file's header; -1 each when it is no PNG.
std::pair<int, int> png_file_size(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {-1, -1};
    const auto big_endian = [&head](int at) {
        return int(std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 |
                   std::uint32_t(head[at + 2]) << 8 | std::uint32_t(head[at + 3]));
    };
    return {big_endian(16), big_endian(20)};
}

std::vector<fs::path> files_in(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path());
    return out;
}

// A 512 x 512 image in a 2D renderer, the fixture page with one empty image
// slot in a web view, and a report folder.
struct paste_fixture
{
    paste_fixture()
    {
        test::write_dicom_file(folder.narrow("image.dcm"), {{DCM_Columns, "512"}, {DCM_Rows, "512"}});
        opened = session.open(folder.path("image.dcm"));
        fs::create_directory(report_folder());
        view.set_geometry(0, 0, 800, 700);
        view.show(true);
    }
    fs::path report_folder() const { return folder.path("OSTMP_report"); }
    // The page loaded anew (its slot empty again) with the BODY attribute
    // set, or removed for a null value.
    bool load_page(const wchar_t* attribute, const wchar_t* value)
    {
        if (!view.load_file((fixtures_folder() / "pages" / "binding.html").wstring()))
            return false;
        helper.attach(&view);
        const std::wstring change = value ? L"document.body.setAttribute('" + std::wstring(attribute) + L"', '" +
                                                std::wstring(value) + L"')"
                                          : L"document.body.removeAttribute('" + std::wstring(attribute) + L"')";
        std::wstring json;
        return view.run_script(L"JSON.stringify((" + change + L", true))", platform::web_view::world::page, json);
    }
    bool paste()
    {
        return paste_report_picture(session.app, helper, nullptr, *session.renderer,
                                    report_folder().wstring());
    }
    std::vector<fs::path> pictures() const { return files_in(report_folder() / "images"); }

    test::temp_folder folder;
    render_tool::session session;
    bool opened = false;
    platform::web_view view;
    ohtlm_helper helper;
};

TEST(report_paste, the_picture_has_the_size_the_page_asks_for)
{
    paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    const struct
    {
        const wchar_t* size; // null: no attribute
        int width;
        int height;
    } cases[] = {{L"ORIGINAL", 512, 512}, {L"4000PX|100", 4000, 100}, {L"10", 32, 32},
                 {nullptr, 256, 256},     {L"9000", 8192, 8192}};
    for (const auto& c : cases) {
        const std::wstring what = c.size ? c.size : L"(none)";
        ASSERT_TRUE(f.load_page(L"vemi_image_size", c.size));
        const auto before = f.pictures();
        ASSERT_TRUE(f.paste()) << to_utf8(what);
        const auto after = f.pictures();
        ASSERT_EQ(after.size(), before.size() + 1) << to_utf8(what);
        fs::path added;
        for (const auto& p : after)
            if (std::find(before.begin(), before.end(), p) == before.end())
                added = p;
        EXPECT_EQ(added.extension(), ".png");
        EXPECT_EQ(png_file_size(added), std::make_pair(c.width, c.height)) << to_utf8(what);
        // The page's slot shows the file.
        std::wstring source;
        EXPECT_TRUE(f.helper.get_image_source(L"OSELT_IMG_1", source));
        EXPECT_EQ(fs::path(source), added);
        fs::remove(added);
    }
}

TEST(report_paste, nothing_is_left_behind_when_the_picture_has_no_place)
{
    paste_fixture f;
    ASSERT_TRUE(f.opened) << f.session.error;
    ASSERT_TRUE(f.load_page(L"vemi_image_size", L"64"));
    // The one empty slot takes the first picture; the second finds none and
    // its file goes.
    ASSERT_TRUE(f.paste());
    EXPECT_EQ(f.pictures().size(), 1u);
    EXPECT_FALSE(f.paste());
    EXPECT_EQ(f.pictures().size(), 1u);

    // No report folder at all: nothing is written.
    EXPECT_FALSE(paste_report_picture(f.session.app, f.helper, nullptr, *f.session.renderer, L""));

    // The "images" folder cannot be made (a file holds its name): the paste
    // fails, and no picture lands in the report folder or the working
    // folder.
    paste_fixture g;
    ASSERT_TRUE(g.opened);
    std::ofstream(g.report_folder() / "images") << "not a folder";
    ASSERT_TRUE(g.load_page(L"vemi_image_size", L"64"));
    const auto working_before = files_in(fs::current_path());
    EXPECT_FALSE(g.paste());
    EXPECT_EQ(files_in(g.report_folder()).size(), 1u);
    EXPECT_EQ(files_in(fs::current_path()), working_before);
    std::wstring source;
    EXPECT_TRUE(g.helper.get_image_source(L"OSELT_IMG_1", source));
    EXPECT_EQ(source, L"");
}

} // namespace
} // namespace vemi::report_testing
