// The annotation page with the surface and export sub-pages of the window
// layer, registered as the program registers them, over real kinds on an
// image of write_shape_images.py (pydicom): which sub-pages a selection
// shows and where, the surface page's area caption and the export button
// writing the page's own selection.

#include "annotation_fakes.h"
#include "info_box_page_selection.h"
#include "info_page_test_app.h"

#include "core/runtime/event_bus.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_surface.h"
#include "graphics/annotations/oannotation_2d_arrow.h"
#include "graphics/annotations/oannotation_2d_measure.h"
#include "graphics/annotations/oannotation_2d_polygon.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/annotations/windows/dial_annotation_info_box_export.h"
#include "graphics/annotations/windows/dial_annotation_info_box_surface.h"
#include "graphics/annotations/windows/oannotation_info_box_export_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_wnd.h"
#include "graphics/ographic_manager.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/mfc_dialog.h"
#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "platform/window.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace vemi::graphics::testing {
namespace {

// The application of these tests, which also makes new XML documents and
// keeps the messages it was asked to show.
class sub_pages_app final : public info_page_test_app
{
public:
    std::shared_ptr<xml::pdoc> load_pdoc(const std::wstring& path) override { return xml::load_pdoc(nullptr, path); }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring&,
                         const std::wstring&, const std::wstring&, int) override
    {
        messages.push_back(text);
        return 1;
    }

    std::vector<std::wstring> messages;
};

// The information box over the fixture's one container.
class sub_pages_box final : public info_box
{
public:
    void layout() override { ++layouts; }
    void list_containers(std::list<std::shared_ptr<container_wnd>>& out, int) override
    {
        if (container)
            out.push_back(container);
    }
    std::shared_ptr<container_wnd> container;
    int layouts = 0;
};

// The first square polygon of shapes.txt on mm1.dcm (64 x 64, 1 mm): its
// vertices in pixels and the area the script counted, in cm2.
struct sub_pages_square
{
    std::vector<point2> points;
    double area = 0;
};

struct info_page_sub_pages : ::testing::Test
{
    std::shared_ptr<sub_pages_app> app = std::make_shared<sub_pages_app>();
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<cell_container> c = std::make_shared<cell_container>(app, r);
    std::shared_ptr<sub_pages_box> box = std::make_shared<sub_pages_box>();
    test::temp_folder folder;
    std::shared_ptr<opened_image> source;
    std::shared_ptr<wnd> host;
    std::shared_ptr<oannotation_info_box_wnd> page;
    sub_pages_square square;
    // Annotations hold their types weakly.
    std::vector<std::shared_ptr<annotation_type>> types;
    annotation_info_box_sub_page_factories saved_pages = default_annotation_info_box_sub_page_factories();
    graphic_manager_factories saved_manager = default_graphic_manager_factories();

    void SetUp() override
    {
        box->container = c;
        app->dicom = create_dicom_manager(app);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_shape_images.py\" \"" +
                                    folder.narrow("") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        read_square();
        ASSERT_EQ(square.points.size(), 4u) << "no square polygon on mm1.dcm in shapes.txt";
        auto file = app->dicom->create_file();
        ASSERT_TRUE(file && file->load(folder.wide("mm1.dcm"), 0, 0));
        source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        r->picture->set_opened_image(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));

        // As at start-up: the page type with its sub-pages of the window layer.
        install_annotation_info_box_page_type();
        host = std::make_shared<wnd>(app);
        ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, 1.0), 1);
        host->get_dialog()->resize(400, 600);
        auto made_type = std::dynamic_pointer_cast<info_box_page_type>(
            default_graphic_manager_factories().info_box_page_type(app));
        ASSERT_TRUE(made_type);
        std::shared_ptr<wnd> made;
        made_type->create_window(made, host, box);
        page = std::dynamic_pointer_cast<oannotation_info_box_wnd>(made);
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        platform::common_dialogs::set_responder(nullptr);
        if (page)
            page->destroy_window();
        if (host)
            host->destroy_window();
        default_annotation_info_box_sub_page_factories() = saved_pages;
        default_graphic_manager_factories() = saved_manager;
    }

    void read_square()
    {
        std::ifstream in(folder.path("shapes.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind, file;
            int found = 0, unit = 0, count = 0;
            double area = 0, cx = 0, cy = 0;
            fields >> kind >> file >> found >> area >> unit >> cx >> cy >> count;
            if (kind != "polygon" || file != "mm1.dcm" || !found || count != 4)
                continue;
            square.area = area;
            for (int i = 0; i < count; ++i) {
                point2 p;
                fields >> p.x >> p.y;
                square.points.push_back(p);
            }
            return;
        }
    }

    // The image point of pixel (x, y) of mm1.dcm.
    static point3 pixel(double x, double y) { return {x / 64.0 - 0.5, (64.0 - y) / 64.0 - 0.5, 0}; }

    // A new annotation of kind `id` on the picture, selected when asked:
    // the square polygon, a measure or arrow from (10, 40) to (50, 40), a
    // text at (30, 30).
    std::shared_ptr<annotation> add(const std::wstring& id, const std::wstring& name, int selected = 1)
    {
        std::shared_ptr<annotation_type> t;
        if (id == L"2D_POLYGON")
            t = create_annotation_2d_polygon_type(app, id, L"Polygon", 1);
        else if (id == L"2D_MEASURE")
            t = create_annotation_2d_measure_type(app, id, L"Measure", 1);
        else if (id == L"2D_ARROW")
            t = create_annotation_2d_arrow_type(app, id, L"Arrow", 1);
        else
            t = create_annotation_2d_text_type(app, id, L"Text", 1);
        types.push_back(t);
        auto a = t->create_annotation(L"2D", name, nullptr);
        if (id == L"2D_POLYGON") {
            for (std::size_t i = 0; i < square.points.size(); ++i) {
                const point2& p = square.points[i];
                const point2& q = square.points[(i + 1) % square.points.size()];
                a->add_line_element(pixel(p.x, p.y), pixel(q.x, q.y));
            }
        } else if (id != L"2D_TEXT") {
            a->get_line_element(0)->start = pixel(10, 40);
            a->get_line_element(0)->end = pixel(50, 40);
        } else if (auto text = std::dynamic_pointer_cast<oannotation_2d_text>(a)) {
            text->set_anchor(pixel(30, 30));
        }
        EXPECT_TRUE(r->picture->add_annotation(a, nullptr));
        if (selected)
            a->set_selected(1, r);
        return a;
    }
    void notify() { app->broadcast(2820, reinterpret_cast<std::intptr_t>(c.get()), 0); }

    static int height_of(const std::shared_ptr<wnd>& w)
    {
        wnd_rect rect;
        w->get_client_rect(rect);
        return static_cast<int>(rect.height);
    }
    static int top_in_parent(const std::shared_ptr<wnd>& w)
    {
        auto* d = w->get_dialog();
        const platform::point origin =
            platform::window_from_handle(platform::get_parent(d->handle()))->client_to_screen({0, 0});
        return d->window_rect().top - origin.y;
    }
    oannotation_info_box_surface_wnd_mfc* surface() const
    {
        return dynamic_cast<oannotation_info_box_surface_wnd_mfc*>(page->get_surface_page().get());
    }
    oannotation_info_box_export_wnd_mfc* exporter() const
    {
        return dynamic_cast<oannotation_info_box_export_wnd_mfc*>(page->get_export_page().get());
    }
    void press_export() const
    {
        dial_annotation_info_box_export* d = exporter()->dialog();
        platform::send_message(d->handle(), platform::wm::command,
                               platform::make_wparam(dial_annotation_info_box_export::button_id, platform::bn::clicked),
                               platform::lparam(d->button().handle().value));
    }
};

std::wstring sub_pages_caption(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::wstring(text, text + std::strlen(text));
}

TEST_F(info_page_sub_pages, start_up_registration_makes_the_window_layer_pages)
{
    ASSERT_NE(surface(), nullptr);
    ASSERT_NE(exporter(), nullptr);
    ASSERT_NE(surface()->dialog(), nullptr);
    ASSERT_NE(exporter()->dialog(), nullptr);
    EXPECT_EQ(surface()->get_parent().get(), page.get());
    EXPECT_EQ(exporter()->get_parent().get(), page.get());
    EXPECT_EQ(exporter()->dialog()->button().get_text(), L"Export XML");
    EXPECT_EQ(surface()->dialog()->control(1)->get_text(), L"Area");
    EXPECT_EQ(height_of(page), 0);
}

TEST_F(info_page_sub_pages, a_selection_shows_the_pages_of_its_kinds_stacked)
{
    const int basic = height_of(page->get_basic_page());
    const int surface_height = height_of(page->get_surface_page());
    const int export_height = height_of(page->get_export_page());
    ASSERT_GT(basic, 0);
    ASSERT_GT(surface_height, 0);
    ASSERT_GT(export_height, 0);
    struct shown_row
    {
        const wchar_t* kind;
        bool surface_shown, export_shown;
    };
    // Every kind but the arrow measures something, the text too.
    const shown_row rows[] = {
        {L"2D_POLYGON", true, true},
        {L"2D_MEASURE", false, true},
        {L"2D_TEXT", false, true},
        {L"2D_ARROW", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind, row.kind + std::wcslen(row.kind)));
        r->picture->deselect_annotations(r);
        add(row.kind, L"a");
        notify();
        int height = basic;
        int surface_top = 0;
        int export_top = 0;
        if (row.surface_shown) {
            surface_top = height + 1;
            height = surface_top + surface_height;
        }
        if (row.export_shown) {
            export_top = height + 1;
            height = export_top + export_height;
        }
        EXPECT_EQ(height_of(page), height);
        EXPECT_TRUE(page->get_basic_page()->get_dialog()->is_visible());
        EXPECT_EQ(top_in_parent(page->get_basic_page()), 0);
        EXPECT_EQ(page->get_surface_page()->get_dialog()->is_visible(), row.surface_shown);
        EXPECT_EQ(page->get_export_page()->get_dialog()->is_visible(), row.export_shown);
        if (row.surface_shown) {
            EXPECT_EQ(top_in_parent(page->get_surface_page()), surface_top);
            EXPECT_EQ(height_of(page->get_surface_page()), surface_height) << "the pages keep their heights";
        }
        if (row.export_shown) {
            EXPECT_EQ(top_in_parent(page->get_export_page()), export_top);
        }
    }
    r->picture->deselect_annotations(r);
    notify();
    EXPECT_EQ(height_of(page), 0);
    EXPECT_FALSE(page->get_surface_page()->get_dialog()->is_visible());
    EXPECT_FALSE(page->get_export_page()->get_dialog()->is_visible());
}

// The viewer's right column is 200 pixels wide by default, narrower than the
// templates of the sub-pages: every control of a shown sub-page (the name
// edit, the width selector, the statistics, the threshold edits) lies inside
// the column, also after the column is narrowed or widened, and a wide
// column gives the controls back their template widths.
TEST_F(info_page_sub_pages, every_control_lies_inside_the_column_at_any_width)
{
    add(L"2D_POLYGON", L"p");
    notify();
    const auto widths_of = [](const std::shared_ptr<oannotation_info_box_sub_page>& sub) {
        std::vector<int> widths;
        for (const platform::window_handle h : sub->get_dialog()->items())
            widths.push_back(platform::window_from_handle(h)->window_rect().width());
        return widths;
    };
    const std::shared_ptr<oannotation_info_box_sub_page> subs[] = {page->get_basic_page(), page->get_surface_page(),
                                                                   page->get_export_page()};
    // A column wider than every template shows the template widths.
    page->get_dialog()->resize(900, page->get_dialog()->client_rect().height());
    std::vector<std::vector<int>> template_widths;
    for (const auto& sub : subs)
        template_widths.push_back(widths_of(sub));
    struct column_row
    {
        int width;
        bool template_widths;
    };
    const column_row rows[] = {{200, false}, {150, false}, {900, true}, {200, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        // What the column's splitter does: the page alone is resized.
        page->get_dialog()->resize(row.width, page->get_dialog()->client_rect().height());
        for (std::size_t i = 0; i < std::size(subs); ++i) {
            SCOPED_TRACE(i);
            mfc_dialog* d = subs[i]->get_dialog();
            ASSERT_TRUE(d->is_visible());
            ASSERT_EQ(d->client_rect().width(), row.width) << "the sub-page spans the column";
            const platform::point origin = d->client_to_screen({0, 0});
            const auto items = d->items();
            ASSERT_FALSE(items.empty());
            for (const platform::window_handle h : items) {
                const platform::window* control = platform::window_from_handle(h);
                const platform::rect r = control->window_rect();
                SCOPED_TRACE(control->control_id());
                EXPECT_GE(r.left - origin.x, 0);
                EXPECT_LE(r.right - origin.x, row.width - info_box_control_margin);
                EXPECT_GT(r.width(), 0);
            }
            if (row.template_widths) {
                EXPECT_EQ(widths_of(subs[i]), template_widths[i]);
            }
        }
    }
}

// The pixels of a check box's picture that its caption draws, found by
// drawing the caption in magenta, with the columns and rows they span.
struct caption_ink
{
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

caption_ink ink_of(gui_check_box& box)
{
    caption_ink ink;
    box.render(true); // the first drawing takes the dialog's theme and its colours
    const platform::colorref kept = box.text_color;
    box.text_color = 0xFF00FF;
    std::unique_ptr<platform::bitmap> picture = box.render(true);
    box.text_color = kept;
    if (!picture || !picture->lock())
        return ink;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const std::uint8_t* p = picture->bits() + y * picture->stride() + x * 4; // blue, green, red
            if (int(p[0]) - int(p[1]) < 60 || int(p[2]) - int(p[1]) < 60)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    picture->unlock();
    return ink;
}

// Statistics longer than their box beside their label in the viewer's 200
// pixel column (a centre in millimetres, the minimum and maximum of a CT
// region) go on a line of their own under the label, and break at their
// spaces where even that line is too short: every caption keeps all its
// pixels (as many as on one line in a wide column) away from its box's
// right edge, inside the column; the rows below move down, the page grows
// and the export page stays below it; a wide column shows every statistic
// beside its label again.
TEST_F(info_page_sub_pages, long_statistics_show_whole_in_a_narrow_column)
{
    add(L"2D_POLYGON", L"p");
    notify();
    auto* s = surface();
    ASSERT_NE(s, nullptr);
    const struct
    {
        int code;
        const wchar_t* text;
    } values[] = {{10, L"12345.678 cm2"}, {11, L"-123.45 / -234.56 mm"}, {12, L"-1024.000 / 3071.000"},
                  {13, L"-123456789"},    {14, L"-1234.56"},             {15, L"1234.56"}};
    const auto resize_column = [&](int width) {
        page->get_dialog()->resize(width, page->get_dialog()->client_rect().height());
    };
    const auto place_of = [&](int code) {
        platform::window* control = s->dialog()->control(code);
        const platform::point origin = s->dialog()->client_to_screen({0, 0});
        const platform::rect r = control->window_rect();
        return platform::rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    };
    // The statistics as the refresh writes them, in a wide column: each on
    // one line beside its label.
    resize_column(900);
    for (const auto& v : values)
        s->set_text(v.code, v.text);
    std::map<int, caption_ink> wide;
    std::map<int, platform::rect> wide_places;
    for (const auto& v : values) {
        SCOPED_TRACE(v.code);
        wide[v.code] = ink_of(*s->dialog()->check(v.code));
        wide_places[v.code] = place_of(v.code);
        ASSERT_GT(wide[v.code].count, 0);
        EXPECT_EQ(wide_places[v.code].top, place_of(v.code - 9).top) << "beside its label";
    }
    const int wide_page = height_of(page->get_surface_page());

    for (const int width : {200, 150}) {
        SCOPED_TRACE(width);
        resize_column(width);
        int previous_bottom = -1;
        bool moved = false;
        for (const auto& v : values) {
            SCOPED_TRACE(v.code);
            const platform::rect label = place_of(v.code - 9);
            const platform::rect box = place_of(v.code);
            EXPECT_GE(box.left, 0);
            EXPECT_LE(box.right, width - info_box_control_margin);
            const caption_ink ink = ink_of(*s->dialog()->check(v.code));
            EXPECT_NEAR(ink.count, wide[v.code].count, wide[v.code].count / 25) << "a caption lost pixels";
            EXPECT_LT(ink.right, box.width() - 1) << "a caption reaches its box's edge";
            EXPECT_LE(ink.bottom, box.height() - 1);
            // Beside its label or under it; the rows keep their order
            // without overlapping.
            EXPECT_TRUE(box.top == label.top || box.top >= label.bottom) << box.top << " " << label.top;
            EXPECT_GE(label.top, previous_bottom);
            previous_bottom = box.bottom;
            moved = moved || box.top != label.top;
        }
        EXPECT_TRUE(moved) << "the centre and the minimum and maximum need lines of their own";
        // The fill, the thresholds and their edits below the statistics, all
        // inside the grown page, which the export page follows.
        for (const int code : {7, 16, 8, 17, 19, 9, 18, 20}) {
            SCOPED_TRACE(code);
            EXPECT_GE(place_of(code).top, previous_bottom - 2);
            EXPECT_LE(place_of(code).bottom, height_of(page->get_surface_page()));
        }
        EXPECT_GT(height_of(page->get_surface_page()), wide_page);
        EXPECT_EQ(top_in_parent(page->get_export_page()),
                  top_in_parent(page->get_surface_page()) + height_of(page->get_surface_page()) + 1);
        EXPECT_EQ(height_of(page), top_in_parent(page->get_export_page()) + height_of(page->get_export_page()));
    }
    resize_column(900);
    EXPECT_EQ(height_of(page->get_surface_page()), wide_page);
    for (const auto& v : values)
        EXPECT_EQ(place_of(v.code).top, wide_places[v.code].top) << v.code;
}

TEST_F(info_page_sub_pages, the_surface_page_shows_the_polygon_area)
{
    auto polygon = add(L"2D_POLYGON", L"p");
    notify();
    const std::wstring caption = sub_pages_caption("%0.3lf cm2", square.area);
    EXPECT_EQ(surface()->dialog()->control(10)->get_text(), caption);

    // Its setting edits reach the page's selection: the area leaves the label.
    auto surface_kind = std::dynamic_pointer_cast<annotation_surface>(polygon);
    ASSERT_TRUE(surface_kind);
    const int before = surface_kind->label_items;
    ASSERT_NE(before & 1, 0);
    gui_check_box* area = surface()->dialog()->check(10);
    ASSERT_EQ(area->get_check(), 1);
    area->set_check(0); // what the click does to the automatic box
    platform::send_message(surface()->dialog()->handle(), platform::wm::command,
                           platform::make_wparam(dial_annotation_info_box_surface::control_ids[10],
                                                 platform::bn::clicked),
                           platform::lparam(area->handle().value));
    EXPECT_EQ(surface_kind->label_items, before & ~1);
    EXPECT_EQ(surface()->dialog()->check(10)->get_check(), 0);
    // The page follows the change (2811): a second polygon that still
    // prints its area makes the box mixed.
    add(L"2D_POLYGON", L"q");
    notify();
    EXPECT_EQ(surface()->dialog()->check(10)->get_check(), 2);
}

TEST_F(info_page_sub_pages, the_export_button_writes_the_page_selection_in_order)
{
    add(L"2D_MEASURE", L"first");
    add(L"2D_ARROW", L"not selected", 0);
    add(L"2D_POLYGON", L"second");
    notify();
    ASSERT_TRUE(page->get_export_page()->get_dialog()->is_visible());
    auto answer = std::make_shared<info_box_save_answer>();
    const std::string file = folder.narrow("page.xml");
    answer->path = std::wstring(file.begin(), file.end());
    platform::common_dialogs::set_responder(answer);
    press_export();
    ASSERT_EQ(answer->asked.size(), 1u);
    EXPECT_EQ(answer->asked[0].what, platform::common_dialogs::kind::save_file);
    EXPECT_TRUE(app->messages.empty());

    auto doc = xml::load_pdoc(nullptr, answer->path);
    ASSERT_TRUE(doc);
    const auto list = doc->get_array(L"Annotations");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    const struct
    {
        const wchar_t* name;
        const wchar_t* type;
    } expected[] = {{L"first", L"2D_MEASURE"}, {L"second", L"2D_POLYGON"}};
    for (int i = 0; i < 2; ++i) {
        const auto d = list->get_dictionary(i);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->get_string(L"Name"), expected[i].name);
        EXPECT_EQ(d->get_string(L"Type ID"), expected[i].type);
        EXPECT_TRUE(d->get_dictionary(L"Points")) << i;
    }

    // Nothing selected: the button asks for no file.
    r->picture->deselect_annotations(r);
    notify();
    press_export();
    EXPECT_EQ(answer->asked.size(), 1u);
}

TEST_F(info_page_sub_pages, a_finder_outliving_its_page_finds_nothing)
{
    add(L"2D_MEASURE", L"m");
    const info_box_selection_finder finder = page->get_export_page()->selection_finder;
    ASSERT_TRUE(finder);
    std::shared_ptr<container_wnd> container;
    std::shared_ptr<renderer> found;
    info_box_annotation_list list;
    EXPECT_EQ(finder(container, found, list), 1);
    EXPECT_EQ(container, c);
    EXPECT_EQ(found, r);
    EXPECT_EQ(list.size(), 1u);
    page->destroy_window();
    page.reset();
    EXPECT_EQ(finder(container, found, list), 0);
    EXPECT_FALSE(container);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace vemi::graphics::testing
