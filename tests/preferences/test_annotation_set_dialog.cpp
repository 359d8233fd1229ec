// The annotation set editor's real dialog offscreen, with input through the
// platform: an item dragged between containers, a double-click rename, the
// Delete key, one wheel notch, Enter and Escape, the scroll rules, pixels
// of the layout area and the content row read back, and pictures at two
// scales.
#include "annotation_fixture.h"
#include "editor_fixture.h"

#include "gui/gui_edit_box.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "preferences/annotations/annotation_set_wnd_mfc.h"
#include "preferences/annotations/dial_annotation_panels.h"

namespace vemi::testing {
namespace {

using namespace std::chrono_literals;
namespace sim = platform::simulate;
using side_t = annotation_set_wnd_mfc;

struct rgb_value
{
    int r, g, b;
    friend bool operator==(const rgb_value&, const rgb_value&) = default;
};

rgb_value pixel_of_shot(platform::bitmap& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height() || !shot.lock())
        return {-1, -1, -1};
    const int bytes = shot.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = shot.bits() + std::ptrdiff_t(y) * shot.stride() + x * bytes;
    const rgb_value v{p[2], p[1], p[0]};
    shot.unlock();
    return v;
}

// The client point of a widget's centre in its area.
platform::point centre(const annotation_panel& panel, const annotation_widget& w, bool content)
{
    return {w.x() - panel.horizontal.position + int(w.get_width()) / 2,
            w.y() - (content ? 0 : panel.vertical.position) + int(w.get_height()) / 2};
}

// Ends the modal run when the body is left, also after a failed assertion.
struct closing
{
    side_t& side;
    ~closing()
    {
        if (side.dialog())
            platform::send_command(side.dialog()->handle(), 2, 0, side.dialog()->item(2));
    }
};

void mouse_at(platform::window& w, sim::mouse_action a, platform::point p)
{
    sim::mouse(a, w.client_to_screen(p));
    pump_for(5ms);
}

std::shared_ptr<annotation_set> set_with(const std::vector<std::pair<int, std::wstring>>& lines)
{
    auto set = new_annotation_set();
    set->reset_modalities();
    for (const auto& [p, name] : lines)
        set->get_default_modality()->get_container(p)->add_item(annotation_line(name));
    return set;
}

TEST(AnnotationSetDialog, DragRenameAndDeleteWithTheMouseAndKeys)
{
    auto app = std::make_shared<annotation_application>();
    auto set = set_with({{0, L"A"}, {0, L"B"}});
    auto window = create_annotation_set_editor(app, set, nullptr);
    ASSERT_NE(window, nullptr);
    const int result = run_editor<side_t>(app, window, 1.0, [&](side_t& side) {
        dial_annotation_container* panel = side.layout_panel();
        ASSERT_NE(panel, nullptr);
        auto entry = set->get_default_modality();
        const auto a = side.find_item_widget(entry->get_container(0)->get_items()[0]);
        const auto b = side.find_item_widget(entry->get_container(0)->get_items()[1]);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Item widgets are (text width + 20) x 20.
        EXPECT_DOUBLE_EQ(a->get_height(), 20);
        EXPECT_DOUBLE_EQ(a->get_width(), panel->measure(L"A") + 20);

        // Drag A into container 2, below its "+" (no anchor: at the front).
        const auto& plus2 = *side.plus_buttons[2];
        mouse_at(*panel, sim::mouse_action::left_down, centre(*panel, *a, false));
        const platform::point from = centre(*panel, *a, false);
        mouse_at(*panel, sim::mouse_action::move, {from.x + 5, from.y + 5});
        const platform::point target = centre(*panel, plus2, false);
        mouse_at(*panel, sim::mouse_action::move, target);
        // The container under the pointer has a white outline meanwhile.
        {
            platform::bitmap shot = panel->grab_client();
            const annotation_rect& r = side.container_rects[2];
            // The dash-dot outline, anti-aliased: light pixels along the top
            // edge (a grey outline never gets above 100).
            int light = 0;
            for (int x = int(r.x) + 10; x < int(r.x + r.width) - 10; ++x)
                for (int y = int(r.y) - 1; y <= int(r.y) + 1; ++y) {
                    const rgb_value v = pixel_of_shot(shot, x - panel->horizontal.position,
                                                      y - panel->vertical.position);
                    light += v.r > 120 && v.r == v.g && v.g == v.b ? 1 : 0;
                }
            EXPECT_GT(light, 5);
        }
        mouse_at(*panel, sim::mouse_action::left_up, target);
        EXPECT_EQ(names_at(*entry, 0), std::vector<std::wstring>{L"B"});
        EXPECT_EQ(names_at(*entry, 2), std::vector<std::wstring>{L"A"});
        EXPECT_EQ(side.drag_copy, nullptr);

        // Double click on B: the edit box over it; a new text renames it.
        mouse_at(*panel, sim::mouse_action::left_down, centre(*panel, *b, false));
        mouse_at(*panel, sim::mouse_action::left_up, centre(*panel, *b, false));
        platform::message twice = platform::make_message(panel->handle(), platform::wm::left_button_double_click, 0, 0);
        twice.position = centre(*panel, *b, false);
        panel->on_message(twice);
        pump_for(20ms);
        ASSERT_TRUE(panel->editing());
        ASSERT_NE(panel->edit_box(), nullptr);
        EXPECT_EQ(panel->edit_box()->get_text(), L"B");
        panel->edit_box()->set_text(L"Head");
        pump_for(20ms);
        EXPECT_EQ(entry->get_container(0)->get_items()[0]->get_name(), L"Head");
        EXPECT_EQ(b->get_text(), L"Head");
        // Enter ends the edit and leaves the dialog open.
        sim::key_press(platform::input::vk::return_);
        pump_for(20ms);
        EXPECT_FALSE(panel->editing());
        ASSERT_NE(side.dialog(), nullptr);

        // Delete removes the selected item.
        mouse_at(*panel, sim::mouse_action::left_down, centre(*panel, *b, false));
        mouse_at(*panel, sim::mouse_action::left_up, centre(*panel, *b, false));
        EXPECT_EQ(side.selected_item_widget.lock(), b);
        sim::key_press(platform::input::vk::delete_);
        pump_for(20ms);
        EXPECT_TRUE(names_at(*entry, 0).empty());
        EXPECT_EQ(b->x(), int(annotation_set_wnd::hidden_x));

        // Escape is Cancel; the set changed, so it asks (answer 2: don't save).
        app->answer = 2;
        sim::key_press(platform::input::vk::escape);
        pump_for(20ms);
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->buttons[0], L"Save|Don't save|Cancel");
}

TEST(AnnotationSetDialog, OneWheelNotchScrollsTheLayoutAreaEightPixels)
{
    auto app = std::make_shared<annotation_application>();
    std::vector<std::pair<int, std::wstring>> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({0, L"Line " + std::to_wstring(i)});
    auto set = set_with(many);
    auto window = create_annotation_set_editor(app, set, nullptr);
    run_editor<side_t>(app, window, 1.0, [&](side_t& side) {
        closing close{side};
        dial_annotation_container* panel = side.layout_panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_GT(panel->vertical.range, panel->vertical.page);
        ASSERT_GT(panel->vertical.page, 0);
        EXPECT_EQ(panel->vertical.position, 0);
        platform::bitmap before = panel->grab_client();
        ASSERT_GT(before.height(), 20);
        platform::message wheel = platform::make_message(panel->handle(), platform::wm::mouse_wheel,
                                                         platform::wparam(std::uint32_t(-120) << 16), 0);
        wheel.wheel = -120;
        panel->on_message(wheel);
        pump_for(20ms);
        EXPECT_EQ(panel->vertical.position, 8);
        // The picture moved up by 8 rows.
        platform::bitmap after = panel->grab_client();
        ASSERT_EQ(after.width(), before.width());
        ASSERT_EQ(after.height(), before.height());
        int same = 0;
        int rows = 0;
        for (int y = 0; y + 8 < after.height() - 2; y += 3) {
            ++rows;
            bool equal = true;
            for (int x = 0; x < after.width() - 2 && equal; ++x)
                equal = pixel_of_shot(after, x, y) == pixel_of_shot(before, x, y + 8);
            same += equal ? 1 : 0;
        }
        EXPECT_GT(same, rows * 9 / 10);
        // A delta below one notch does not move; a notch up returns.
        wheel.wheel = -60;
        panel->on_message(wheel);
        EXPECT_EQ(panel->vertical.position, 8);
        wheel.wheel = 120;
        panel->on_message(wheel);
        EXPECT_EQ(panel->vertical.position, 0);
    });
}

TEST(AnnotationSetDialog, AScrollBarReachesTheContainersBelowTheArea)
{
    auto app = std::make_shared<annotation_application>();
    std::vector<std::pair<int, std::wstring>> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({0, L"Line " + std::to_wstring(i)});
    auto set = set_with(many);
    auto window = create_annotation_set_editor(app, set, nullptr);
    run_editor<side_t>(app, window, 1.0, [&](side_t& side) {
        closing close{side};
        dial_annotation_container* panel = side.layout_panel();
        ASSERT_NE(panel, nullptr);
        const platform::rect client = panel->client_rect();
        platform::control* bar = panel->vertical_bar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->is_visible());
        // Along the right edge; the containers' canvas ends left of it.
        const platform::rect b = bar->window_rect();
        EXPECT_EQ(panel->screen_to_client({b.right, b.top}).x, client.width());
        EXPECT_LE(side.container_rects[2].x + side.container_rects[2].width,
                  panel->screen_to_client({b.left, b.top}).x);
        int low = -1, high = -1;
        bar->send_message(platform::sbm::get_range, platform::wparam(&low), platform::lparam(&high));
        EXPECT_EQ(high, panel->vertical.range - panel->vertical.page);
        // The bar's page and end codes move the area; the bottom-left
        // container then lies inside it.
        platform::message down = platform::make_message(panel->handle(), platform::wm::vscroll,
                                                        platform::make_wparam(platform::sb::thumb_position, high), 0);
        panel->on_message(down);
        EXPECT_EQ(panel->vertical.position, high);
        EXPECT_EQ(bar->send_message(platform::sbm::get_pos), high);
        const annotation_rect& bottom_left = side.container_rects[6];
        EXPECT_LE(bottom_left.y + bottom_left.height - panel->vertical.position, double(client.height()));
        EXPECT_GE(bottom_left.y - panel->vertical.position, 0.0);
        // The canvas is no wider than the area: no bar along the bottom.
        EXPECT_FALSE(panel->horizontal_bar() && panel->horizontal_bar()->is_visible());
    });
}

TEST(AnnotationSetDialog, ScrollRules)
{
    struct scroll_case
    {
        int code, n, from, to;
    };
    // Range 100, page 40: positions 0 .. 60.
    constexpr scroll_case cases[] = {
        {0, 0, 20, 12}, {1, 0, 20, 28}, {2, 0, 50, 10}, {3, 0, 50, 60}, {5, 33, 0, 33},
        {998, 2, 20, 4}, {999, 3, 20, 44}, {999, 9, 20, 60}, {998, 9, 20, 0}, {7, 0, 20, 20},
    };
    for (const scroll_case& k : cases) {
        panel_axis axis;
        axis.range = 100;
        axis.page = 40;
        axis.position = k.from;
        EXPECT_EQ(axis.scroll(k.code, k.n), k.from != k.to) << k.code;
        EXPECT_EQ(axis.position, k.to) << k.code;
    }
    // A row as wide as the client less 2 needs no scrolling; one pixel more does.
    panel_axis row;
    row.request(298, 300);
    row.resize(300);
    EXPECT_EQ(row.page, 0);
    row.request(301, 300);
    row.resize(300);
    EXPECT_EQ(row.range, 301);
    EXPECT_EQ(row.page, 300);
    EXPECT_EQ(row.position, 0);
}

TEST(AnnotationSetDialog, ContentRowColoursAndPictures)
{
    for (const double scale : {1.0, 2.0}) {
        auto app = std::make_shared<annotation_application>();
        auto set = set_with({{0, L"Patient"}, {3, L"Window"}});
        auto line = set->get_default_modality()->get_container(0)->get_items()[0];
        auto text = db::annotation_content_text_item_base<wchar_t>::create();
        text->set_text(L"Name:");
        line->add_content(text);
        line->add_content(db::annotation_content_database_item_base<wchar_t>::create(1802));
        auto window = create_annotation_set_editor(app, set, nullptr);
        run_editor<side_t>(app, window, scale, [&](side_t& side) {
            dial_annotation_container* panel = side.layout_panel();
            dial_annotation_content* strip = side.content_strip();
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(strip, nullptr);
            closing close{side};
            const auto w = side.find_item_widget(line);
            ASSERT_NE(w, nullptr);
            // At scale 2 the dialog is larger than the offscreen screen: the
            // clicks go to the logic directly there.
            const bool by_mouse = scale == 1.0;
            if (by_mouse) {
                mouse_at(*panel, sim::mouse_action::left_down, centre(*panel, *w, false));
                mouse_at(*panel, sim::mouse_action::left_up, centre(*panel, *w, false));
            } else {
                side.select_item_widget(w);
            }
            ASSERT_EQ(side.selected_item_widget.lock(), w);
            ASSERT_EQ(side.content_widgets.size(), 2u);
            const auto second = side.content_widgets[1];
            if (by_mouse) {
                mouse_at(*strip, sim::mouse_action::left_down, centre(*strip, *second, true));
                mouse_at(*strip, sim::mouse_action::left_up, centre(*strip, *second, true));
            } else {
                side.select_content_widget(second);
            }
            EXPECT_EQ(side.selected_content_widget.lock(), second);
            pump_for(20ms);
            platform::bitmap row = strip->grab_client();
            platform::bitmap area = panel->grab_client();
            // White ground; an unselected content item in light blue, the
            // selected one in blue; the selected item in orange on black.
            EXPECT_EQ(pixel_of_shot(row, 4, 2), (rgb_value{255, 255, 255}));
            const auto first = side.content_widgets[0];
            EXPECT_EQ(pixel_of_shot(row, first->x() + 3, first->y() + 10), (rgb_value{218, 229, 248}));
            EXPECT_EQ(pixel_of_shot(row, second->x() + 3, second->y() + 10), (rgb_value{69, 114, 236}));
            EXPECT_EQ(pixel_of_shot(area, 2, 2), (rgb_value{0, 0, 0}));
            EXPECT_EQ(pixel_of_shot(area, w->x() + 3 - panel->horizontal.position,
                                    w->y() + 10 - panel->vertical.position),
                      (rgb_value{231, 153, 32}));
            // The "+" button of the content row is enabled with a selection.
            EXPECT_TRUE(side.dialog()->control(side_t::content_plus_button)->is_enabled());
            const std::string suffix = scale == 1.0 ? "_1.0.png" : "_2.0.png";
            save_editor_shot(*side.dialog(), "editor_annotation_set" + suffix);
        });
    }
}

} // namespace
} // namespace vemi::testing
