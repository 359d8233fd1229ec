// The editors' real dialogs offscreen, with mouse input through the
// platform: the colour LUT and opacity bars (adding, recolouring, dragging,
// refused moves, removal, pixels read back, one 102 per accepted change),
// the convolution filter's focus rule, Enter in the window level editor,
// the printer editor's Cancel, and pictures of all five at two scales.
#include "editor_fixture.h"

#include "db/items/dicom_printer_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/input_simulation.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "preferences/editors/color_lut_1_0_0_0_wnd_mfc.h"
#include "preferences/editors/editor_factories.h"
#include "preferences/editors/editor_wnd_mfc.h"
#include "preferences/editors/opacity_table_1_0_0_0_wnd_mfc.h"

#include <optional>

namespace vemi::testing {
namespace {

using namespace std::chrono_literals;
namespace sim = platform::simulate;

// A colour LUT of type CL with a fixed id and the name "Hot", which the Cancel check at the end
// relies on.
std::shared_ptr<db::ocolor_lut_base_1_0_0_0<wchar_t>> new_lut()
{
    return db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"cl-1", L"Hot");
}

// An opacity table of type OT named "Ramp"; as the tests show, a new one holds only its end points
// 0 and 255.
std::shared_ptr<db::oopacity_table_base_1_0_0_0<wchar_t>> new_table()
{
    return db::oopacity_table_base_1_0_0_0<wchar_t>::create(L"OT", L"1.0.0.0", L"ot-1", L"Ramp");
}

// Answers the colour chooser with one colour.
class colour_answer final : public platform::common_dialogs::responder
{
public:
    // Stands in for the user of the colour chooser: it never returns file paths, always returns
    // the one colour it holds, and records the colour the chooser was opened with.
    explicit colour_answer(platform::colorref c) : colour(c) {}
    std::vector<std::wstring> answer_paths(const platform::common_dialogs::request&) override { return {}; }
    std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request& r) override
    {
        asked_with = r.initial_colour;
        return colour;
    }
    platform::colorref colour;
    // 0xFFFFFFFF marks that the chooser has not been asked yet.
    platform::colorref asked_with = 0xFFFFFFFF;
};

// A press, moves and a release on the bar at client points.
void press(platform::window& bar, platform::point p)
{
    sim::mouse(sim::mouse_action::left_down, bar.client_to_screen(p));
    pump_for(5ms);
}
void move(platform::window& bar, platform::point p)
{
    sim::mouse(sim::mouse_action::move, bar.client_to_screen(p));
    pump_for(5ms);
}
void release(platform::window& bar, platform::point p)
{
    sim::mouse(sim::mouse_action::left_up, bar.client_to_screen(p));
    pump_for(5ms);
}

struct rgb_pixel
{
    int r, g, b;
    friend bool operator==(const rgb_pixel&, const rgb_pixel&) = default;
};
// The bitmap is bgr24, so a pixel's three bytes are blue, green, red; rows are stride bytes apart
// and may be padded, and the bytes are reordered into r, g, b.
rgb_pixel pixel_at(platform::bitmap& rgb, int x, int y)
{
    const std::uint8_t* p = rgb.bits() + std::ptrdiff_t(y) * rgb.stride() + x * 3;
    return {p[2], p[1], p[0]};
}

// Collects the positions of all LUT points in index order, the form the expectations use, such as
// {0, 128, 255}.
std::vector<std::int32_t> lut_positions(const db::color_lut_base<wchar_t>& lut)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < lut.get_point_count(); ++i) {
        std::int32_t p = 0;
        std::uint8_t r = 0, g = 0, b = 0;
        lut.get_point(i, p, r, g, b);
        out.push_back(p);
    }
    return out;
}

// Returns the colour of the point at an exact position, or 0xFFFFFFFF when no point sits there.
platform::colorref lut_colour(const db::color_lut_base<wchar_t>& lut, std::int32_t position)
{
    for (int i = 0; i < lut.get_point_count(); ++i) {
        std::int32_t p = 0;
        std::uint8_t r = 0, g = 0, b = 0;
        lut.get_point(i, p, r, g, b);
        if (p == position)
            return platform::rgb(r, g, b);
    }
    return 0xFFFFFFFF;
}

// Counts sent events with one id; 102 is the one expected once per accepted edit.
int count_events(const editor_application& app, int id)
{
    int n = 0;
    for (const auto& e : app.events)
        n += e.id == id ? 1 : 0;
    return n;
}

// One dialog session covers adding, recolouring, dragging, a refused move, drawing, removing, the
// fixed end points and Cancel; the colour chooser is answered with red and the responder is
// cleared after the run.
TEST(ColourLutEditorDialog, AddRecolourDragAndRemoveWithTheMouse)
{
    auto app = std::make_shared<editor_application>();
    auto lut = new_lut();
    auto answer = std::make_shared<colour_answer>(platform::rgb(255, 0, 0));
    platform::common_dialogs::set_responder(answer);
    const int result = run_editor<color_lut_1_0_0_0_wnd_mfc>(
        app, create_color_lut_wnd(app, lut, nullptr, 1), 1.0, [&](color_lut_1_0_0_0_wnd_mfc& w) {
            dial_color_lut_bar_1_0_0_0* bar = w.bar();
            ASSERT_NE(bar, nullptr);
            const bar_geometry g = bar->geometry();
            ASSERT_GE(g.unit, 1);
            // Aims at the middle of an entry's column: column_of plus half a unit, so that
            // rounding never lands in a neighbour.
            auto column = [&](int entry) { return g.column_of(entry) + g.unit / 2; };
            // A row inside the point strip below the colour band: past the split, two margins and
            // 5 more pixels.
            const int strip_y = g.split + 2 * g.margin + 5;
            gui_color_button* button = w.dialog()->colour(color_lut_1_0_0_0_wnd::colour_button);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->color, platform::rgb(0, 0, 0)) << "a new LUT starts black";

            // A press on the band does nothing; one on the strip at 128 adds a black point.
            press(*bar, {column(128), g.split / 2});
            release(*bar, {column(128), g.split / 2});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 255}));
            press(*bar, {column(128), strip_y});
            release(*bar, {column(128), strip_y});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 128, 255}));
            EXPECT_EQ(count_events(*app, 102), 1);
            EXPECT_EQ(w.dialog()->control(color_lut_1_0_0_0_wnd::position_label)->get_text(), L"128");

            // The colour button recolours the selected point.
            sim::click(button->client_to_screen({3, 3}));
            pump_for(20ms);
            EXPECT_EQ(answer->asked_with, platform::rgb(0, 0, 0));
            EXPECT_EQ(lut_colour(*lut, 128), platform::rgb(255, 0, 0));
            EXPECT_EQ(count_events(*app, 102), 2);

            // Drag to 64, one accepted step a move.
            press(*bar, {column(128), strip_y});
            move(*bar, {column(64), strip_y});
            release(*bar, {column(64), strip_y});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 64, 255}));
            EXPECT_EQ(lut_colour(*lut, 64), platform::rgb(255, 0, 0));
            EXPECT_EQ(count_events(*app, 102), 3);

            // Onto the end point: refused, silent.
            press(*bar, {column(64), strip_y});
            move(*bar, {column(0), strip_y});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 64, 255}));
            EXPECT_EQ(count_events(*app, 102), 3);
            release(*bar, {column(0), strip_y});

            // The pixels: band = table, marks grey 220, the strip grey 240.
            platform::bitmap shot = bar->grab_client().converted(platform::pixel_format::bgr24);
            ASSERT_TRUE(shot.lock());
            const std::uint8_t* red = lut->get_table(0);
            const std::uint8_t* green = lut->get_table(1);
            const std::uint8_t* blue = lut->get_table(2);
            // Every sampled column in the middle of the band must show exactly the colour of the
            // LUT's table entry at that position.
            for (const int entry : {0, 10, 32, 64, 100, 128, 200, 255})
                EXPECT_EQ(pixel_at(shot, column(entry), g.margin + g.split / 2),
                          (rgb_pixel{red[entry], green[entry], blue[entry]}))
                    << entry;
            // Columns that carry a point (64 and the end point 0) are marked grey 220 in the
            // strip, and an empty column (100) shows the strip's grey 240.
            EXPECT_EQ(pixel_at(shot, column(64), strip_y), (rgb_pixel{220, 220, 220}));
            EXPECT_EQ(pixel_at(shot, column(0), strip_y), (rgb_pixel{220, 220, 220}));
            EXPECT_EQ(pixel_at(shot, column(100), strip_y), (rgb_pixel{240, 240, 240}));
            shot.unlock();

            // Past the left limit: removed, the end point 0 selected.
            press(*bar, {column(64), strip_y});
            // Moving far past the left end, 76 units beyond column 0, removes the dragged point
            // and selects the end point 0, so the label shows "0"; the removal counts as one
            // change.
            move(*bar, {column(0) - 12 * g.unit * 1 - 64 * g.unit, strip_y});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 255}));
            EXPECT_EQ(w.dialog()->control(color_lut_1_0_0_0_wnd::position_label)->get_text(), L"0");
            EXPECT_EQ(count_events(*app, 102), 4);
            release(*bar, {0, strip_y});

            // The end points stay where they are.
            press(*bar, {column(255), strip_y});
            move(*bar, {column(200), strip_y});
            release(*bar, {column(200), strip_y});
            EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 255}));

            // A point kept for Cancel.
            press(*bar, {column(30), strip_y});
            release(*bar, {column(30), strip_y});
            platform::send_command(w.dialog()->handle(), 2, platform::bn::clicked, w.dialog()->item(2));
        });
    platform::common_dialogs::set_responder(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lut_positions(*lut), (std::vector<std::int32_t>{0, 30, 255})) << "Cancel keeps the point edits";
    EXPECT_EQ(lut->name, L"Hot");
}

// Lists each table point as its position and value, in index order.
std::vector<std::pair<std::int32_t, double>> table_points(const db::opacity_table_base<wchar_t>& t)
{
    std::vector<std::pair<std::int32_t, double>> out;
    for (int i = 0; i < t.get_point_count(); ++i) {
        std::int32_t p = 0;
        double v = 0;
        t.get_point(i, p, v);
        out.emplace_back(p, v);
    }
    return out;
}

// Unlike the LUT bar, here column_of is used without the half-unit offset.
TEST(OpacityTableEditorDialog, AddClampedDragBothWaysAndEndPoints)
{
    auto app = std::make_shared<editor_application>();
    auto table = new_table();
    const int result = run_editor<opacity_table_1_0_0_0_wnd_mfc>(
        app, create_opacity_table_wnd(app, table, nullptr, 1), 1.0, [&](opacity_table_1_0_0_0_wnd_mfc& w) {
            dial_opacity_table_bar_1_0_0_0* bar = w.bar();
            ASSERT_NE(bar, nullptr);
            const bar_geometry g = bar->geometry();
            auto column = [&](int entry) { return g.column_of(entry); };
            // The top row of an empty column: the value is kept at 1.
            press(*bar, {column(128), 0});
            release(*bar, {column(128), 0});
            auto points = table_points(*table);
            ASSERT_EQ(points.size(), 3u);
            EXPECT_EQ(points[1].first, 128);
            EXPECT_EQ(points[1].second, 1.0) << "a new point is clamped as a dragged one";
            EXPECT_EQ(w.dialog()->control(opacity_table_1_0_0_0_wnd::value_label)->get_text(), L"1.000");
            EXPECT_EQ(count_events(*app, 102), 1);

            // Drag it down and sideways.
            press(*bar, {column(128), g.row_of_value(1.0)});
            move(*bar, {column(100), g.row_of_value(0.5)});
            release(*bar, {column(100), g.row_of_value(0.5)});
            points = table_points(*table);
            EXPECT_EQ(points[1].first, 100);
            // A drag moves the point in both directions at once; its value may be off by up to one
            // pixel row of the inner height.
            EXPECT_NEAR(points[1].second, 0.5, 1.0 / g.inner_height());
            EXPECT_EQ(count_events(*app, 102), 2);

            // Below the bottom stores 0.
            press(*bar, {column(100), g.row_of_value(points[1].second)});
            // Dragging 40 pixels below the bar's height stores exactly 0, not a negative value.
            move(*bar, {column(100), g.height + 40});
            release(*bar, {column(100), g.height + 40});
            EXPECT_EQ(table_points(*table)[1].second, 0.0);

            // The end point 255 moves only up and down.
            press(*bar, {column(255), g.row_of_value(1.0)});
            move(*bar, {column(200), g.row_of_value(0.25)});
            release(*bar, {column(200), g.row_of_value(0.25)});
            points = table_points(*table);
            EXPECT_EQ(points.back().first, 255);
            EXPECT_NEAR(points.back().second, 0.25, 1.0 / g.inner_height());

            // In reach sideways, more than 3 pixels off the row: nothing.
            const std::size_t before = table_points(*table).size();
            const int events = count_events(*app, 102);
            // Column 102 is near the point at 100, but 20 pixels above its row is more than the
            // 3-pixel reach, so the press neither selects, adds nor sends an event.
            press(*bar, {column(102), g.row_of_value(0.0) - 20});
            release(*bar, {column(102), g.row_of_value(0.0) - 20});
            EXPECT_EQ(table_points(*table).size(), before);
            EXPECT_EQ(count_events(*app, 102), events);

            // Pixels: the selected square red, the others green.
            platform::bitmap shot = bar->grab_client().converted(platform::pixel_format::bgr24);
            ASSERT_TRUE(shot.lock());
            // The selected point, the end point 255 pressed last, is drawn as a red square, an
            // unselected one (the end point 0) as a green square, and the area near the top margin
            // shows the grey 240 background.
            EXPECT_EQ(pixel_at(shot, column(255) - g.unit * 2, g.row_of_value(points.back().second) - g.unit * 2),
                      (rgb_pixel{255, 0, 0}));
            EXPECT_EQ(pixel_at(shot, column(0) + g.unit, g.row_of_value(0.0) - g.unit * 2),
                      (rgb_pixel{0, 255, 0}));
            EXPECT_EQ(pixel_at(shot, column(50), g.margin + 2), (rgb_pixel{240, 240, 240}));
            shot.unlock();
            platform::send_command(w.dialog()->handle(), 2, platform::bn::clicked, w.dialog()->item(2));
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(table_points(*table).size(), 3u) << "Cancel keeps the point edits";
}

// Points 1 to 254 plus the two end points fill all 256 positions, which the bar reports as
// editable 0: a press still selects the point at 128, but dragging it changes nothing and no event
// of any kind is sent.
TEST(OpacityTableEditorDialog, AFullTableIsNotDragged)
{
    auto app = std::make_shared<editor_application>();
    auto table = new_table();
    for (int p = 1; p < 255; ++p)
        table->set_point(p, p / 255.0, false);
    run_editor<opacity_table_1_0_0_0_wnd_mfc>(app, create_opacity_table_wnd(app, table, nullptr, 1), 1.0,
                                              [&](opacity_table_1_0_0_0_wnd_mfc& w) {
                                                  dial_opacity_table_bar_1_0_0_0* bar = w.bar();
                                                  ASSERT_NE(bar, nullptr);
                                                  EXPECT_EQ(bar->editable, 0);
                                                  const bar_geometry g = bar->geometry();
                                                  press(*bar, {g.column_of(128), g.row_of_value(128 / 255.0)});
                                                  move(*bar, {g.column_of(128), 0});
                                                  release(*bar, {g.column_of(128), 0});
                                                  EXPECT_EQ(bar->selected_position, 128) << "selected";
                                                  EXPECT_TRUE(app->events.empty()) << "not dragged";
                                                  // Cancel is sent here with a notification code of 0
                                                  // rather than bn::clicked.
                                                  platform::send_command(w.dialog()->handle(), 2, 0,
                                                                         w.dialog()->item(2));
                                              });
}

// Cell 12 is the centre of the 5 x 5 grid and coefficient 4 of the 3 x 3 kernel; text set by the
// program without focus leaves the kernel at 1, while text set on the focused edit stores 7 and
// sends one event.
TEST(ConvolutionFilterEditorDialog, OnlyTheFocusedEditCountsAndTheRadiosSwitch)
{
    auto app = std::make_shared<editor_application>();
    auto filter = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"cf-1", L"Edge");
    run_editor<convolution_filter_wnd_mfc>(
        app, create_convolution_filter_wnd(app, filter, nullptr, 1), 1.0, [&](convolution_filter_wnd_mfc& w) {
            const int centre = convolution_filter_wnd::first_cell + 12;
            w.set_control_text(centre, L"5"); // set by the program, no focus
            pump_for(10ms);
            double n = 0;
            EXPECT_EQ(filter->get_kernel(n)[4], 1);
            w.focus_control(centre);
            w.dialog()->control(centre)->set_text(L"7");
            pump_for(10ms);
            EXPECT_EQ(filter->get_kernel(n)[4], 7);
            EXPECT_EQ(count_events(*app, 102), 1);
            // In 3 x 3 mode the outer ring is disabled, shown here by cell 0.
            EXPECT_FALSE(w.dialog()->control(convolution_filter_wnd::first_cell)->is_enabled());
            // A click on the 5 x 5 radio button switches the item at once.
            platform::window* radio = w.dialog()->control(convolution_filter_wnd::radio_5x5);
            ASSERT_NE(radio, nullptr);
            sim::click(radio->client_to_screen({4, 4}));
            pump_for(20ms);
            EXPECT_EQ(filter->get_size(), 5);
            EXPECT_EQ(filter->get_kernel(n)[12], 7) << "the centre block kept";
            EXPECT_TRUE(w.dialog()->control(convolution_filter_wnd::first_cell)->is_enabled());
            EXPECT_EQ(w.get_control_state(convolution_filter_wnd::radio_3x3), 0);
            EXPECT_EQ(count_events(*app, 102), 2);
            platform::send_command(w.dialog()->handle(), 2, 0, w.dialog()->item(2));
        });
}

TEST(WindowLevelEditorDialog, EnterAfterARefusalKeepsTheTypedValues)
{
    auto app = std::make_shared<editor_application>();
    auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"wl-1", L"Lung");
    const int result = run_editor<window_level_1_0_0_0_wnd_mfc>(
        app, create_window_level_wnd(app, wl, nullptr, 0), 1.0, [&](window_level_1_0_0_0_wnd_mfc& w) {
            // A width of -5 makes OK refuse with a message; the dialog stays open, the typed
            // centre 33 remains in its edit, and focus goes to the width edit.
            w.set_control_text(window_level_1_0_0_0_wnd::width_edit, L"-5");
            w.set_control_text(window_level_1_0_0_0_wnd::centre_edit, L"33");
            platform::send_command(w.dialog()->handle(), platform::id_ok, 0, {}); // Enter
            pump_for(10ms);
            ASSERT_NE(w.dialog(), nullptr) << "still open";
            std::wstring typed;
            w.get_control_text(window_level_1_0_0_0_wnd::centre_edit, typed);
            EXPECT_EQ(typed, L"33");
            EXPECT_EQ(platform::get_focus(), w.dialog()->control(window_level_1_0_0_0_wnd::width_edit)->handle());
            // With a valid width the second Enter ends the dialog with 1, and both values typed
            // are stored: centre 33 and width 80.
            w.set_control_text(window_level_1_0_0_0_wnd::width_edit, L"80");
            platform::send_command(w.dialog()->handle(), platform::id_ok, 0, {});
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(app->messages, std::vector<std::wstring>{L"The width value is not valid."});
    EXPECT_EQ(wl->get_center(), 33);
    EXPECT_EQ(wl->get_width(), 80);
}

// With "Printer 1" taken, the editor proposes "Printer 2" at opening and writes it into the record
// at once, so the name remains after Cancel; Use Max starts checked, and one click clears it and
// disables the max edit.
TEST(DicomPrinterEditorDialog, NamedAtOpeningKeptAfterCancelAndChecksEnableTheirNeighbour)
{
    auto app = std::make_shared<editor_application>();
    auto other = db::dicom_printer_base::create();
    other->header().id = L"p-1";
    other->name = L"Printer 1";
    auto edited = db::dicom_printer_base::create();
    edited->header().id = L"p-2";
    const std::vector<std::shared_ptr<db::dicom_printer_base>> list = {other, edited};
    const int result = run_editor<dicom_printer_1_0_0_0_wnd_mfc>(
        app, create_dicom_printer_wnd(app, edited, &list, 1), 1.0, [&](dicom_printer_1_0_0_0_wnd_mfc& w) {
            editor_dialog& d = *w.dialog();
            EXPECT_EQ(w.get_control_text(dicom_printer_1_0_0_0_wnd::name_edit), L"Printer 2");
            EXPECT_EQ(w.get_control_text(dicom_printer_1_0_0_0_wnd::medium_button), L"Blue Film");
            gui_check_box* use_max = d.check(dicom_printer_1_0_0_0_wnd::use_max_check);
            ASSERT_NE(use_max, nullptr);
            EXPECT_TRUE(d.control(dicom_printer_1_0_0_0_wnd::max_edit)->is_enabled());
            sim::click(use_max->client_to_screen({4, 4}));
            pump_for(20ms);
            EXPECT_EQ(use_max->get_check(), 0);
            EXPECT_FALSE(d.control(dicom_printer_1_0_0_0_wnd::max_edit)->is_enabled());
            platform::send_command(d.handle(), 2, 0, d.item(2));
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(edited->name, L"Printer 2");
    // Cancel leaves use_max_density at 1, so the cleared check was never stored, and no event is
    // sent.
    EXPECT_EQ(edited->use_max_density, 1) << "Cancel stores nothing more";
    EXPECT_TRUE(app->events.empty());
}

TEST(EditorDialogs, DrawAtTwoScales)
{
    // Each of the five editors is opened modally at scales 1.0 and 2.0, photographed into a PNG
    // whose name carries the scale, and cancelled.
    for (const double scale : {1.0, 2.0}) {
        const std::string suffix = scale == 1.0 ? "_1.0.png" : "_2.0.png";
        auto app = std::make_shared<editor_application>();
        auto shoot = [&](const std::shared_ptr<wnd>& window, const std::string& name) {
            auto* side = window.get();
            ASSERT_NE(side, nullptr) << name;
            // The callback is queued with soon() before do_modal runs; it waits up to 2 s for the
            // dialog to exist, saves the shot, checks that it is wider than 300 pixels times the
            // scale, then cancels so that do_modal returns 0.
            soon([&] {
                pump_until([&] { return side->get_dialog() != nullptr; }, 2000ms);
                mfc_dialog* d = side->get_dialog();
                ASSERT_NE(d, nullptr) << name;
                const platform::bitmap shot = save_editor_shot(*d, "editor_" + name + suffix);
                EXPECT_GT(shot.width(), 300 * scale) << name;
                platform::send_command(d->handle(), 2, 0, d->item(2));
            });
            EXPECT_EQ(window->do_modal(std::make_shared<editor_parent>(app, scale)), 0) << name;
        };
        auto lut = new_lut();
        // Extra LUT points at 64 and 160 and an opacity point at 90 put marks and colour steps
        // into the pictures; the other items are drawn as created.
        lut->set_point(64, 255, 0, 0, true);
        lut->set_point(160, 255, 255, 0, true);
        auto table = new_table();
        table->set_point(90, 0.2, true);
        auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"wl-1", L"Lung");
        auto cf = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"cf-1", L"Edge");
        auto printer = db::dicom_printer_base::create();
        shoot(create_window_level_wnd(app, wl, nullptr, 0), "window_level");
        shoot(create_color_lut_wnd(app, lut, nullptr, 0), "color_lut");
        shoot(create_opacity_table_wnd(app, table, nullptr, 0), "opacity_table");
        shoot(create_convolution_filter_wnd(app, cf, nullptr, 0), "convolution_filter");
        shoot(create_dicom_printer_wnd(app, printer, nullptr, 0), "dicom_printer");
    }
}

} // namespace
} // namespace vemi::testing
