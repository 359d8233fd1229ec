// The print window offscreen: its print container filled with CT images in
// real renderers, printed through the print module onto a PDF file that a
// responder names (what the print dialog would), then read back with
// poppler: the pages, their counters, the cells' frames where the page
// composition puts them, the images inside them and the empty cells white.

#include "print_test_support.h"
#include "support/gui_loop.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include "core/text/text_utils.h"
#include "graphics/container_controller_type.h"
#include "graphics/print_controller.h"
#include "graphics/print_manager.h"
#include "platform/bitmap.h"
#include "platform/printing.h"
#include "print/ogprint_manager.h"
#include "print/oprint_wnd.h"
#include "viewer/container/controllers/container_controller_2d_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using vemi::test::run_command;
using vemi::test::temp_folder;

const char* const print_window_ct = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

// The renderer tool's application with a print manager, the English texts
// and a theme for the window's dialogs.
class window_application final : public render_tool::render_application
{
public:
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    const localisation_table& get_localisation_table() const override { return texts; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<print_manager> printing;
    localisation_table texts = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// The view type's side of the window: no options window, the 2D
// controllers.
class window_print_controller final : public print_controller
{
public:
    explicit window_print_controller(const std::shared_ptr<application>& app)
        : print_controller(app), type(viewer::container_controller_2d_type::create(app))
    {
    }
    int can_print(const std::shared_ptr<graphics::container_wnd>&) override { return 1; }
    int print(const std::shared_ptr<graphics::container_wnd>&) override { return 0; }
    std::shared_ptr<print_option_wnd> create_option_wnd() override { return nullptr; }
    std::shared_ptr<graphics::container_controller_type> get_controller_type() override { return type; }
    std::shared_ptr<graphics::container_controller_type> type;
};

class pdf_responder final : public platform::printing::responder
{
public:
    explicit pdf_responder(std::wstring p) : path(std::move(p)) {}
    std::wstring answer_pdf_path(int min_page, int max_page) override
    {
        pages = max_page - min_page + 1;
        return path;
    }
    std::wstring path;
    int pages = 0;
};

// Grey of a pixel of a page picture (PGM, 8 bits).
struct page_picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;
    bool read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        in >> magic >> width >> height >> max;
        in.get();
        grey.resize(std::size_t(width) * std::size_t(height));
        in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
        return magic == "P5" && bool(in);
    }
    int at(int x, int y) const { return grey[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct print_window_world
{
    std::vector<std::unique_ptr<render_tool::session>> images;
    std::shared_ptr<window_application> app = std::make_shared<window_application>();
    std::shared_ptr<oprint_wnd> window;

    explicit print_window_world(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto s = std::make_unique<render_tool::session>();
            EXPECT_TRUE(s->open(print_window_ct)) << s->error;
            images.push_back(std::move(s));
        }
        const auto& first = *images.front();
        app->manager = first.app->manager;
        app->dicom = first.app->dicom;
        app->user_set = first.app->user_set;
        app->printing = create_print_manager(app);
        window = create_print_wnd(app, std::make_shared<window_print_controller>(app), nullptr);
    }
};

// Prints `count` images (those listed in `hidden` excluded) in 2 x 2 onto
// `pdf` from inside the window's modal run; answers the pages offered.
int print_to_pdf(print_window_world& world, const std::wstring& pdf, const std::vector<int>& hidden)
{
    auto responder = std::make_shared<pdf_responder>(pdf);
    platform::printing::set_responder(responder);
    vemi::testing::soon([&] {
        world.window->set_layout(L"STANDARD\\2.2");
        world.window->clear_images(1);
        for (std::size_t i = 0; i < world.images.size(); ++i) {
            const auto r = world.images[i]->renderer;
            r->set_hidden(std::find(hidden.begin(), hidden.end(), int(i)) != hidden.end() ? 1 : 0);
            world.window->add_image(r, i + 1 == world.images.size() ? 1 : 0);
        }
        world.window->print(0);
        world.window->end_modal(0);
    });
    EXPECT_EQ(world.window->run_modal_over(nullptr), 0);
    platform::printing::set_responder(nullptr);
    return responder->pages;
}

TEST(print_window, five_images_in_2_by_2_print_two_pdf_pages)
{
    temp_folder folder;
    print_window_world world(5);
    const std::wstring pdf = folder.wide("five.pdf");
    EXPECT_EQ(print_to_pdf(world, pdf, {}), 2);
    const std::string path = to_utf8(pdf);
    EXPECT_NE(run_command("pdfinfo '" + path + "' 2>&1").find("Pages:           2"), std::string::npos);
    const std::string text = run_command("pdftotext '" + path + "' - 2>&1");
    EXPECT_NE(text.find("1/2 pages"), std::string::npos) << text;
    EXPECT_NE(text.find("2/2 pages"), std::string::npos) << text;
    run_command("pdftoppm -r 300 -gray '" + path + "' '" + to_utf8(folder.wide("page")) + "' 2>&1");
    page_picture first, second;
    ASSERT_TRUE(first.read(folder.path() / "page-1.pgm"));
    ASSERT_TRUE(second.read(folder.path() / "page-2.pgm"));
    ASSERT_EQ(first.width, 2480);
    ASSERT_NEAR(first.height, 3508, 1); // A4 at 300 dpi, as poppler rounds it
    // The composition on A4 at 300 dpi: margins 124 (of the page grown by
    // one pixel a side), gaps of 17, cells of (2234 - 51) / 2 = 1091.
    const int left = 123 + 17, cell = 1091, gap = 17;
    const int right = left + cell, second_left = right + gap;
    const auto dark = [](int grey) { return grey < 80; };
    // The top line of the second cell of page 2, an empty framed cell.
    int cell_top = -1;
    for (int y = 0; y < second.height / 2 && cell_top < 0; ++y)
        if (dark(second.at(second_left + cell / 2, y)))
            cell_top = y;
    ASSERT_GT(cell_top, 61);
    const auto framed_near = [&](int x, int y) {
        bool found = false;
        for (int d = -1; d <= 1; ++d)
            found = found || dark(second.at(x + d, y)) || dark(second.at(x, y + d));
        return found;
    };
    for (const int x : {left, right, second_left, second_left + cell})
        EXPECT_TRUE(framed_near(x, cell_top + cell / 2)) << "no frame at x " << x;
    EXPECT_TRUE(framed_near(second_left + cell / 2, cell_top + cell)) << "no bottom frame";
    const int row = cell_top + cell / 2;
    EXPECT_EQ(second.at(right + gap / 2, row), 255); // between the cells
    EXPECT_LT(first.at(left + cell / 2, row), 250); // an image in every cell of page 1
    EXPECT_LT(first.at(second_left + cell / 2, row + cell + gap), 250);
    // Page 2: the fifth image, then three empty white cells.
    EXPECT_LT(second.at(left + cell / 2, cell_top + cell / 2), 250);
    EXPECT_EQ(second.at(second_left + cell / 2, cell_top + cell / 2), 255);
    EXPECT_EQ(second.at(left + cell / 2, cell_top + cell + gap + cell / 2), 255);
    EXPECT_EQ(second.at(second_left + cell / 2, cell_top + cell + gap + cell / 2), 255);
}

TEST(print_window, an_excluded_image_is_left_out_of_the_pages)
{
    temp_folder folder;
    print_window_world world(6);
    const std::wstring pdf = folder.wide("six.pdf");
    EXPECT_EQ(print_to_pdf(world, pdf, {2}), 2);
    const std::string text = run_command("pdftotext '" + to_utf8(pdf) + "' - 2>&1");
    EXPECT_NE(text.find("2/2 pages"), std::string::npos) << text;
    ASSERT_EQ(world.window->get_pages().size(), 2u);
    int printed = 0;
    for (const auto& page : world.window->get_pages())
        for (const auto& c : page) {
            printed += c.image ? 1 : 0;
            EXPECT_NE(c.image, world.images[2]->renderer);
        }
    EXPECT_EQ(printed, 5);
}

} // namespace
