// The print window's arithmetic (layout names, places of its children and
// of the print container, the page bar, the toolbar's buttons, the pages of
// a print) and the print module's host frame.

#include "graphics/renderer.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/printing.h"
#include "print/oprint_module.h"
#include "print/print_page_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vemi;

TEST(print_layout, names_give_columns_then_rows)
{
    struct name_case
    {
        const wchar_t* name;
        bool taken;
        int columns, rows;
    };
    const name_case cases[] = {
        {L"STANDARD\\3.2", true, 3, 2},   {L"STANDARD\\1.1", true, 1, 1}, {L"X\\Y\\5.4", true, 5, 4},
        {L"STANDARD\\..2..3.", true, 2, 3}, {L"3.2", false, 0, 0},       {L"STANDARD\\3", false, 0, 0},
        {L"STANDARD\\0.2", false, 0, 0},  {L"STANDARD\\x.y", false, 0, 0}, {L"STANDARD\\2.11", false, 0, 0},
        {L"STANDARD\\1.2.3", false, 0, 0}, {L"STANDARD\\", false, 0, 0},
    };
    for (const name_case& c : cases) {
        int columns = -7, rows = -7;
        EXPECT_EQ(parse_print_layout(c.name, columns, rows), c.taken) << std::wstring(c.name).size();
        EXPECT_EQ(columns, c.taken ? c.columns : -7);
        EXPECT_EQ(rows, c.taken ? c.rows : -7);
    }
    ASSERT_EQ(print_layout_names().size(), 25u);
    EXPECT_EQ(print_layout_names()[1], L"STANDARD\\1.2");
    EXPECT_EQ(print_layout_names()[24], L"STANDARD\\5.5");
    EXPECT_EQ(print_font_size_index(8), 0);
    EXPECT_EQ(print_font_size_index(36), 13);
    EXPECT_EQ(print_font_size_index(72), 15);
    EXPECT_EQ(print_font_size_index(13), -1);
}

TEST(print_layout, children_and_container_places)
{
    const print_children_places p = arrange_print_children(800, 500, 0, 90, 40);
    EXPECT_DOUBLE_EQ(p.options.y, 0);
    EXPECT_DOUBLE_EQ(p.options.height, 90);
    EXPECT_DOUBLE_EQ(p.toolbar.y, 460);
    EXPECT_DOUBLE_EQ(p.layout.y, 90);
    EXPECT_DOUBLE_EQ(p.layout.height, 370);
    const print_children_places strip = arrange_print_children(800, 500, 100, 0, 40);
    EXPECT_DOUBLE_EQ(strip.layout.x, 100);
    EXPECT_DOUBLE_EQ(strip.layout.width, 700);
    EXPECT_DOUBLE_EQ(strip.layout.height, 460);

    struct container_case
    {
        double width, height;
        int rows, columns;
        double x, y, grid_width, grid_height;
    };
    // Wide: the height decides (usable 790 x 365); 2 x 2: s = (365 - 3) / 2.
    // Narrow: the width decides (usable 290 x 565); 1 x 3: s = (290 - 4) / 3.
    // Wide but many columns: the width decides after all.
    const container_case cases[] = {
        {800, 400, 2, 2, (790 - 365.0) / 2 + 5, 5, 365, 365},
        {300, 600, 1, 3, 5, (565 - (286.0 / 3 + 2)) / 2 + 5, 290, 286.0 / 3 + 2},
        {800, 400, 1, 5, 5, (365 - ((790 - 6) / 5.0 + 2)) / 2 + 5, 790, (790 - 6) / 5.0 + 2},
    };
    for (const container_case& c : cases) {
        const print_rect r = arrange_print_container(c.width, c.height, c.rows, c.columns);
        EXPECT_NEAR(r.x, c.x, 1e-9);
        EXPECT_NEAR(r.y, c.y, 1e-9);
        EXPECT_NEAR(r.width, c.grid_width, 1e-9);
        EXPECT_NEAR(r.height, c.grid_height, 1e-9);
    }
}

TEST(print_layout, page_bar_and_toolbar)
{
    struct bar_case
    {
        int pages, current;
        int first, count;
        bool previous, next;
    };
    const bar_case cases[] = {
        {12, 6, 4, 5, true, true}, {12, 11, 7, 5, true, false}, {12, 0, 0, 5, false, true},
        {3, 1, 0, 3, true, true},  {1, 0, 0, 1, false, false},  {0, 0, 0, 0, false, false},
    };
    for (const bar_case& c : cases) {
        const print_page_bar bar = layout_print_page_bar(c.pages, c.current);
        EXPECT_EQ(bar.first, c.first) << c.pages << " " << c.current;
        EXPECT_EQ(bar.count, c.count);
        EXPECT_EQ(bar.previous, c.previous);
        EXPECT_EQ(bar.next, c.next);
    }
    // Wide: right-aligned with a gap of 10 after Close; narrow: 20 right of
    // the font chooser.
    EXPECT_EQ(print_toolbar_start(1000, 86, 1.0, 375), 1000 - 3 * 96);
    EXPECT_EQ(print_toolbar_start(500, 86, 1.0, 375), 395);
    EXPECT_EQ(print_toolbar_start(1000, 86, 1.5, 375), 1000 - 3 * 101);
    EXPECT_EQ(print_page_counter(1, 1), L"1/1 page");
    EXPECT_EQ(print_page_counter(2, 2), L"2/2 pages");
}

std::vector<std::shared_ptr<graphics::renderer>> plain_renderers(int n)
{
    std::vector<std::shared_ptr<graphics::renderer>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::make_shared<graphics::renderer>(nullptr));
    return out;
}

// An A4 sheet at 300 dpi less the page's margins (the drawing area of
// draw_page): 2480 x 3508 pixels, margins 124 and 62, 70 for the counter.
TEST(print_layout, pages_of_an_a4_sheet)
{
    const int left = 123, top = 61, width = 2480 + 2 - 2 * 124, height = 3508 + 2 - 2 * 62 - 70;
    const int gap = int(300 * 1.5f / 25.4f);
    ASSERT_EQ(gap, 17);
    const auto five = plain_renderers(5);
    const auto pages = compose_print_pages(five, 2, 2, left, top, width, height, gap, 2);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 4u);
    ASSERT_EQ(pages[1].size(), 4u);
    // Portrait: the width decides, s = (2234 - 3 x 17) / 2.
    const int cell = (width - 3 * gap) / 2;
    const int oy = (height - (2 * cell + 3 * gap)) / 2;
    EXPECT_EQ(pages[0][0].left, left + gap);
    EXPECT_EQ(pages[0][0].top, top + oy + gap);
    EXPECT_EQ(pages[0][3].left, left + gap + cell + gap);
    EXPECT_EQ(pages[0][3].bottom, top + oy + gap + 2 * cell + gap);
    EXPECT_EQ(pages[0][2].image, five[2]);
    EXPECT_EQ(pages[1][0].image, five[4]);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(pages[1][std::size_t(i)].image);
    // Four fill one page; none give one page without cells.
    EXPECT_EQ(compose_print_pages(plain_renderers(4), 2, 2, left, top, width, height, gap, 1).size(), 1u);
    const auto none = compose_print_pages({}, 2, 2, left, top, width, height, gap, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
    // Landscape, five columns: the width decides and the row is centred.
    const auto row = compose_print_pages(five, 1, 5, 0, 0, 3400, 2300, gap, 1);
    ASSERT_EQ(row.size(), 1u);
    const int s = int((3400 - 6 * gap) / 5.0f);
    EXPECT_EQ(row[0][0].right - row[0][0].left, s);
    EXPECT_EQ(row[0][0].top, (2300 - (s + 2 * gap)) / 2 + gap);
    // A grid of 0 columns prints an empty page rather than dividing by it.
    EXPECT_EQ(compose_print_pages(five, 2, 0, 0, 0, 100, 100, gap, 3).size(), 1u);
}

TEST(print_layout, excluded_images_are_not_composed)
{
    auto six = plain_renderers(6);
    six[2]->set_hidden(1);
    // The container counts five images: two pages in 2 x 2.
    const auto pages = compose_print_pages(six, 2, 2, 0, 0, 2000, 3000, 17, 2);
    ASSERT_EQ(pages.size(), 2u);
    int printed = 0;
    for (const auto& page : pages)
        for (const auto& cell : page) {
            printed += cell.image ? 1 : 0;
            EXPECT_NE(cell.image, six[2]);
        }
    EXPECT_EQ(printed, 5);
    EXPECT_EQ(pages[1][0].image, six[5]);
}

// Answers the print dialog with nothing: the print is cancelled.
class cancelling_responder final : public platform::printing::responder
{
public:
    std::wstring answer_pdf_path(int, int) override
    {
        ++asked;
        return {};
    }
    int asked = 0;
};

struct module_calls
{
    int frames_created = 0;
    int frames_destroyed = 0;
    int prepared = 0;
};
module_calls* current_module_calls = nullptr;

TEST(print_layout, the_module_keeps_one_host_frame_until_closed)
{
    auto responder = std::make_shared<cancelling_responder>();
    platform::printing::set_responder(responder);
    module_calls calls;
    current_module_calls = &calls;
    auto module = std::make_shared<oprint_module>(nullptr);
    module->frame_created_callback = [](const print_module::module_ptr&, print_host_frame&) {
        ++current_module_calls->frames_created;
    };
    module->frame_destroyed_callback = [](const print_module::module_ptr&, print_host_frame&) {
        ++current_module_calls->frames_destroyed;
    };
    module->prepare_printing_callback = [](const print_module::module_ptr&, print_info&) {
        ++current_module_calls->prepared;
        return 1;
    };
    EXPECT_EQ(module->print(), 1);
    EXPECT_EQ(module->print(), 1);
    EXPECT_EQ(calls.frames_created, 1);
    ASSERT_TRUE(module->get_host_frame());
    EXPECT_EQ(module->get_host_frame()->serial, 1);
    EXPECT_EQ(responder->asked, 2);
    module->close();
    EXPECT_FALSE(module->get_host_frame());
    EXPECT_EQ(calls.frames_destroyed, 1);
    module->close(); // nothing left to close
    EXPECT_EQ(calls.frames_destroyed, 1);
    EXPECT_EQ(module->print(), 1);
    EXPECT_EQ(calls.frames_created, 2);
    EXPECT_EQ(module->get_host_frame()->serial, 2);
    // Before-print answering 0: no dialog, no preparation, still 1.
    module->before_print_callback = [](const print_module::module_ptr&) { return 0; };
    EXPECT_EQ(module->print(), 1);
    EXPECT_EQ(responder->asked, 3);
    EXPECT_EQ(calls.prepared, 3);
    platform::printing::set_responder(nullptr);
    current_module_calls = nullptr;
}

// Answers the print dialog with a file that takes no byte (a full disk).
class full_disk_responder final : public platform::printing::responder
{
public:
    std::wstring answer_pdf_path(int, int) override { return L"/dev/full"; }
};

// A print whose pages cannot reach the device (the PDF file takes no byte,
// so no page after the first can be started) is a failure, never "printed".
TEST(print_layout, a_print_whose_pages_cannot_be_written_fails)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    platform::printing::set_responder(std::make_shared<full_disk_responder>());
    auto module = std::make_shared<oprint_module>(nullptr);
    module->prepare_printing_callback = [](const print_module::module_ptr&, print_info& info) {
        info.min_page = 1;
        info.max_page = 4;
        return 1;
    };
    // Each page holds a picture of noise, which no compression shrinks: the
    // file's first bytes leave its buffer before the second page starts.
    module->draw_callback = [](const print_module::module_ptr&, platform::dc* d) {
        platform::bitmap noise(256, 256, platform::pixel_format::bgr24);
        ASSERT_TRUE(noise.lock());
        std::uint32_t state = 12345;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256 * 3; ++x) {
                state = state * 1103515245u + 12345u;
                noise.bits()[y * noise.stride() + x] = std::uint8_t(state >> 16);
            }
        noise.unlock();
        d->bit_blt(0, 0, 256, 256, noise, 0, 0);
    };
    EXPECT_EQ(module->print(), 0);
    platform::printing::set_responder(nullptr);
}

} // namespace
