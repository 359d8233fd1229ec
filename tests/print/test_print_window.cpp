// The print window offscreen: its print container filled with CT images in
// real renderers, printed through the print module onto a PDF file that a
// responder names (what the print dialog would), then read back with
// poppler: the pages, their counters, the cells' frames where the page
// composition puts them, each cell holding the picture its renderer draws
// (and no other renderer's), and the empty cells white.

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
#include "print/oprint_wnd_mfc.h"
#include "support/message_pump.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"
#include "viewer/container/controllers/container_controller_2d_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
    // White "DejaVu Sans", as the viewer's default text font.
    std::wstring get_default_font(int* size, std::uint32_t* colour) override
    {
        if (size)
            *size = 16;
        if (colour)
            *colour = 0xFFFFFFFFu;
        return L"DejaVu Sans";
    }
    std::wstring get_annotation_font(int* size) override
    {
        if (size)
            *size = 16;
        return L"DejaVu Sans";
    }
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

using print_testing::counting_manager;

// The mean grey difference between a cell of a page picture (inside its
// frame) and `picture`, the renderer's own drawing at the cell's size, on
// every fourth pixel; a large value when the sizes differ.
double cell_difference(const page_picture& page, const print_page_cell& cell, platform::bitmap& picture)
{
    const int width = cell.right - cell.left;
    const int height = cell.bottom - cell.top;
    if (picture.width() != width || picture.height() != height || !picture.lock())
        return 1e9;
    constexpr int inset = 6; // clear of the frame lines
    double total = 0;
    int count = 0;
    for (int y = inset; y < height - inset; y += 4)
        for (int x = inset; x < width - inset; x += 4) {
            const std::uint8_t* p = picture.bits() + std::ptrdiff_t(y) * picture.stride() + x * 4;
            const double grey = (114.0 * p[0] + 587.0 * p[1] + 299.0 * p[2]) / 1000.0;
            total += std::abs(grey - page.at(cell.left + x, cell.top + y));
            ++count;
        }
    picture.unlock();
    return count ? total / count : 1e9;
}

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
        app->printing = std::make_shared<counting_manager>(app);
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
    // Each image fitted to its box and given its own window width, from
    // harsh to soft, so that every cell's picture is told from the others.
    for (std::size_t i = 0; i < world.images.size(); ++i) {
        auto& image = *world.images[i];
        ASSERT_TRUE(image.renderer->fit_to_view(256, 256));
        ASSERT_TRUE(image.renderer->render_to_bitmap(256, 256)); // gives the image item its size
        double center = 0, width = 0;
        ASSERT_TRUE(image.picture->get_window(center, width));
        image.picture->set_window_values(center, width / 8 * double(1 << i));
    }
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
    // An image in every cell of page 1 (the air at the top left of each
    // fitted image is dark).
    EXPECT_LT(first.at(left + cell / 8, cell_top + cell / 8), 250);
    EXPECT_LT(first.at(second_left + cell / 8, cell_top + cell / 8), 250);
    EXPECT_LT(first.at(left + cell / 8, cell_top + cell + gap + cell / 8), 250);
    EXPECT_LT(first.at(second_left + cell / 8, cell_top + cell + gap + cell / 8), 250);
    // Page 2: the fifth image, then three empty white cells.
    EXPECT_LT(second.at(left + cell / 2, cell_top + cell / 2), 250);
    EXPECT_EQ(second.at(second_left + cell / 2, cell_top + cell / 2), 255);
    EXPECT_EQ(second.at(left + cell / 2, cell_top + cell + gap + cell / 2), 255);
    EXPECT_EQ(second.at(second_left + cell / 2, cell_top + cell + gap + cell / 2), 255);

    // Each cell holds what its renderer draws for it, and not what another
    // renderer draws.
    const std::vector<print_page>& pages = world.window->get_pages();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::pair<const page_picture*, const print_page_cell*>> cells;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const print_page_cell& c : pages[p])
            if (c.image)
                cells.emplace_back(p == 0 ? &first : &second, &c);
    ASSERT_EQ(cells.size(), 5u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& [page, c] = cells[i];
        SCOPED_TRACE("image " + std::to_string(i + 1));
        EXPECT_EQ(c->image, world.images[i]->renderer) << "the images in their order";
        const int width = c->right - c->left;
        const int height = c->bottom - c->top;
        const auto own = world.window->render_element(c->image, width, height);
        ASSERT_TRUE(own);
        EXPECT_LT(cell_difference(*page, *c, *own), 4.0);
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (j == i)
                continue;
            const auto other = world.window->render_element(cells[j].second->image, width, height);
            ASSERT_TRUE(other);
            EXPECT_GT(cell_difference(*page, *c, *other), 12.0) << "image " << j + 1 << " would pass for it";
        }
    }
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

// Layout names, the font size and the page links on the open window.
TEST(print_window, layouts_font_sizes_and_page_links)
{
    print_window_world world(12);
    auto& manager = static_cast<counting_manager&>(*world.app->printing);
    struct run_result
    {
        std::vector<std::pair<int, int>> grids;
        std::vector<std::wstring> layout_texts;
        std::vector<std::vector<std::wstring>> links;
        std::vector<std::vector<bool>> shown;
        std::vector<int> saves;
        std::vector<int> font_choices;
    } seen;
    vemi::testing::soon([&] {
        auto& window = *world.window;
        const auto layout = std::dynamic_pointer_cast<oprint_layout_wnd_mfc>(window.get_layout());
        const auto toolbar = window.get_toolbar();
        ASSERT_TRUE(layout && layout->container && toolbar);
        auto& container = *layout->container;
        const auto grid = [&] {
            int rows = 0, columns = 0;
            container.get_grid(rows, columns);
            seen.grids.emplace_back(rows, columns);
            seen.layout_texts.push_back(toolbar->get_item_text(oprint_toolbar_wnd::layout_chooser));
        };
        grid(); // "STANDARD\1.1" at opening
        for (const wchar_t* name : {L"STANDARD\\3.2", L"3.2", L"STANDARD\\4", L"STANDARD\\0.2", L"STANDARD\\x.y"}) {
            window.set_layout(name);
            grid();
        }
        // Twelve images one a page: the links around the current page.
        window.set_layout(L"STANDARD\\1.1");
        window.clear_images(1);
        for (std::size_t i = 0; i < world.images.size(); ++i)
            window.add_image(world.images[i]->renderer, i + 1 == world.images.size() ? 1 : 0);
        // Next six times (page 7), five more (page 12), Previous eleven
        // times (page 1).
        for (const auto& [link, times] : {std::pair{1246, 6}, std::pair{1246, 5}, std::pair{1240, 11}}) {
            for (int i = 0; i < times; ++i)
                layout->on_page_link(link);
            seen.links.push_back(layout->page_link_texts());
            seen.shown.push_back(layout->page_links_shown());
        }
        window.clear_images(1);
        for (std::size_t i = 0; i < 3; ++i)
            window.add_image(world.images[i]->renderer, i == 2 ? 1 : 0);
        seen.links.push_back(layout->page_link_texts());
        seen.shown.push_back(layout->page_links_shown());
        // The same size saves nothing; another saves once; 13 selects no entry.
        for (const int points : {12, 12, 14, 13}) {
            window.set_font_size(points);
            seen.saves.push_back(manager.saves);
            seen.font_choices.push_back(toolbar->get_selected_item(oprint_toolbar_wnd::font_chooser));
        }
        window.end_modal(0);
    });
    EXPECT_EQ(world.window->run_modal_over(nullptr), 0);
    const std::vector<std::pair<int, int>> grids = {{1, 1}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}};
    EXPECT_EQ(seen.grids, grids);
    ASSERT_EQ(seen.layout_texts.size(), 6u);
    EXPECT_EQ(seen.layout_texts[0], L"STANDARD\\1.1");
    EXPECT_EQ(seen.layout_texts[1], L"STANDARD\\3.2");
    EXPECT_EQ(seen.layout_texts[5], L"STANDARD\\3.2");
    using texts = std::vector<std::wstring>;
    using flags = std::vector<bool>;
    ASSERT_EQ(seen.links.size(), 4u);
    EXPECT_EQ(seen.links[0], (texts{L"Previous", L"5", L"6", L"7", L"8", L"9", L"Next"}));
    EXPECT_EQ(seen.shown[0], (flags{true, true, true, true, true, true, true}));
    EXPECT_EQ(seen.links[1], (texts{L"Previous", L"8", L"9", L"10", L"11", L"12", L"Next"}));
    EXPECT_EQ(seen.shown[1], (flags{true, true, true, true, true, true, false}));
    EXPECT_EQ(seen.links[2], (texts{L"Previous", L"1", L"2", L"3", L"4", L"5", L"Next"}));
    EXPECT_EQ(seen.shown[2], (flags{false, true, true, true, true, true, true}));
    // Three pages: numbers 4 and 5 empty and hidden.
    EXPECT_EQ(seen.links[3], (texts{L"Previous", L"1", L"2", L"3", L"", L"", L"Next"}));
    EXPECT_EQ(seen.shown[3], (flags{false, true, true, true, false, false, true}));
    EXPECT_EQ(seen.saves, (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(seen.font_choices, (std::vector<int>{4, 4, 5, 5}));
}

// The preview draws each cell as a shrunken printed cell: at 2 x 2 the
// texts of the top and bottom corners keep apart, so that the band across
// the middle of a cell holds only the side letters (R, L) by its edges.
// The texts are what changes when the DICOM information is switched off.
TEST(print_window, preview_cell_texts_keep_to_their_corners)
{
    print_window_world world(4);
    // Three lines at the top left, four at the bottom left, two in the right
    // corners, the orientation letters.
    {
        using namespace render_tool;
        auto set = annotation_set::create(L"AS", L"1.0.0.0", L"print-preview", L"Preview");
        set->reset_modalities();
        auto layout = set->get_default_modality();
        layout->set_orientation(1);
        for (const std::uint32_t tag : {0x00100010u, 0x00100020u, 0x00080020u})
            layout->get_container(0)->add_item(tag_line(tag, L"Top"));
        layout->get_container(2)->add_item(tag_line(0x00080020, L"Study Date"));
        layout->get_container(2)->add_item(tag_line(0x00080060, L"Modality"));
        layout->get_container(4)->add_item(dynamic_line(2));
        layout->get_container(4)->add_item(dynamic_line(4));
        for (const std::uint32_t tag : {0x00200011u, 0x00200013u, 0x00180050u, 0x00180060u})
            layout->get_container(6)->add_item(tag_line(tag, L"Bottom"));
        world.images.front()->use_annotation_set(set);
    }
    struct seen_cell
    {
        int points = 0;
        int side = 0;
        int text_pixels = 0;
        int middle_pixels = 0; // text pixels in the middle band away from the edges
    };
    std::vector<seen_cell> seen;
    vemi::testing::soon([&] {
        auto& window = *world.window;
        const auto layout = window.get_layout();
        ASSERT_TRUE(layout && layout->container);
        auto& container = *layout->container;
        const auto host = std::dynamic_pointer_cast<viewer::ocontainer_wnd_mfc>(layout->container);
        ASSERT_TRUE(host && host->get_container_dialog());
        window.set_layout(L"STANDARD\\2.2");
        window.clear_images(1);
        for (std::size_t i = 0; i < world.images.size(); ++i) {
            world.images[i]->renderer->fit_to_view(100, 100); // fitted, as a view's image is
            window.add_image(world.images[i]->renderer, i + 1 == world.images.size() ? 1 : 0);
        }
        std::shared_ptr<db::annotation_set_base<wchar_t>> set;
        container.get_annotation_set(&set);
        const auto grab = [&](int info) {
            container.set_show_image_info(info, set, 1, 0);
            container.show_page(0, 1);
            vemi::testing::pump_for(std::chrono::milliseconds(20));
            return host->get_container_dialog()->grab_client();
        };
        for (const int points : {10, 12}) {
            window.set_font_size(points);
            platform::bitmap with = grab(1);
            platform::bitmap without = grab(0);
            container.set_show_image_info(1, set, 1, 0);
            ASSERT_TRUE(with.lock() && without.lock());
            ASSERT_EQ(with.width(), without.width());
            seen_cell cell{points, (with.width() - 3) / 2, 0, 0};
            const auto pixel = [](platform::bitmap& b, int x, int y) {
                const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * 4;
                return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            };
            // The top left cell: from (1, 1), `side` pixels square.
            for (int y = 0; y < cell.side; ++y)
                for (int x = 0; x < cell.side; ++x) {
                    if (pixel(with, 1 + x, 1 + y) == pixel(without, 1 + x, 1 + y))
                        continue;
                    ++cell.text_pixels;
                    if (y > cell.side * 3 / 10 && y < cell.side * 6 / 10 && x > cell.side / 4 &&
                        x < cell.side * 3 / 4)
                        ++cell.middle_pixels;
                }
            with.unlock();
            without.unlock();
            seen.push_back(cell);
        }
        window.end_modal(0);
    });
    EXPECT_EQ(world.window->run_modal_over(nullptr), 0);
    ASSERT_EQ(seen.size(), 2u);
    for (const seen_cell& cell : seen) {
        SCOPED_TRACE(cell.points);
        EXPECT_GT(cell.side, 100);
        EXPECT_GT(cell.text_pixels, 50); // the texts are drawn
        EXPECT_EQ(cell.middle_pixels, 0);
    }
    // The larger font draws more text.
    EXPECT_GT(seen[1].text_pixels, seen[0].text_pixels);
}

} // namespace
