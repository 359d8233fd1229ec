// Calibration on series written by pydicom: the values proposed, what
// Calibrate writes and restores, and the calibration dialog offscreen.
#include "calibration_fixture.h"
#include "dialog_fixture.h"

#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "viewer/container/calibration_values.h"
#include "viewer/container/dial_container_calibration.h"
#include "viewer/container/fixed_number.h"
#include "viewer/container/ocontainer_calibration_wnd_mfc.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace vemi::viewer::testing {
namespace {

using c_type = ocontainer_calibration_wnd;

// GTEST_SKIP returns from the test body, so nothing after the macro runs without pydicom. It is
// written as the first statement of each test that needs pydicom.
#define NEED_PYDICOM()                                                                                                 \
    if (!pydicom_available())                                                                                          \
    GTEST_SKIP() << "pydicom is missing"

// Twenty axial slices 2.5 mm apart from z = -30, listed shuffled.
std::string shuffled_stack(std::vector<double>* z_out = nullptr)
{
    // Seed 7 fixes the shuffle, so every run writes the same order. k runs from 0 to 19, so z
    // spans -30 to 17.5. z_out receives the positions in the shuffled order they are written.
    std::vector<int> order(20);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    std::string json = "[";
    for (const int k : order) {
        const double z = -30 + 2.5 * k;
        if (z_out)
            z_out->push_back(z);
        // The separator is added only once json holds more than the opening "[".
        json += (json.size() > 1 ? ", " : "") + slice("s" + std::to_string(k) + ".dcm", z);
    }
    return json + "]";
}

std::shared_ptr<image_region> region_of(opened_image& image)
{
    // Returns the last region, or null when there is no region info or the list is empty.
    const auto info = image.get_region_info();
    return info && !info->regions.empty() ? info->regions.back() : nullptr;
}

TEST(CalibrationValues, ShuffledStackGivesTheLowestOriginAndTheInterval)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    const written_series s = write_series(folder.path(), shuffled_stack());
    ASSERT_TRUE(s.series);
    calibration_values v;
    v.series = {s.series};
    initialize_calibration_values(v);
    EXPECT_EQ(v.single_series, 1);
    EXPECT_EQ(format_fixed(v.pixel_spacing_x * 10, 4), L"0.3000");
    EXPECT_EQ(format_fixed(v.pixel_spacing_y * 10, 4), L"0.3000");
    EXPECT_EQ(format_fixed(v.slice_interval, 4), L"2.5000");
    EXPECT_EQ(v.geometry[12], -100);
    EXPECT_EQ(v.geometry[13], -120);
    // -30 is the smallest z value and not the first one written, so the origin comes from the
    // lowest slice, not from file order.
    EXPECT_EQ(v.geometry[14], -30) << "the lowest slice's origin";
    ASSERT_EQ(v.ordered_images.size(), 20u);

    apply_calibration(v, 0, 2);
    // The calibrated positions, in the stack's order, against pydicom's.
    std::vector<double> pydicom_z;
    for (const auto& [name, position] : s.positions)
        pydicom_z.push_back(position.at(2));
    std::sort(pydicom_z.begin(), pydicom_z.end());
    // Image i must sit at -30 + 2.5i, so image 3 is at -22.5. Matching the i-th smallest pydicom z
    // proves ordered_images is sorted by position.
    for (std::size_t i = 0; i < v.ordered_images.size(); ++i) {
        double m[16];
        ASSERT_TRUE(v.ordered_images[i]->get_geometry_matrix(m, 2)) << i;
        EXPECT_NEAR(m[14], -30 + 2.5 * double(i), 1e-9);
        EXPECT_NEAR(m[14], pydicom_z[i], 1e-9);
        EXPECT_EQ(m[12], -100);
        EXPECT_NEAR(v.ordered_images[i]->get_slice_position(0), m[14], 1e-9) << "the slice position order";
    }
    // Restored by "Use the original dataset".
    apply_calibration(v, 0, 1);
    double m[16];
    // Once the dataset is restored, no calibrated geometry matrix is left to read.
    EXPECT_FALSE(v.ordered_images[0]->get_geometry_matrix(m, 2));
}

TEST(CalibrationValues, DuplicatedPositionsKeepTheInterval)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    // Positions 0, 0, 2.5, 5 and 7.5: the zero gap between a and b must not become the interval.
    const written_series s = write_series(
        folder.path(), "[" + slice("a.dcm", 0) + ", " + slice("b.dcm", 0) + ", " + slice("c.dcm", 2.5) + ", " +
                           slice("d.dcm", 5) + ", " + slice("e.dcm", 7.5) + "]");
    ASSERT_TRUE(s.series);
    calibration_values v;
    v.series = {s.series};
    initialize_calibration_values(v);
    EXPECT_EQ(v.slice_interval, 2.5);
    // Only equal positions: no interval but the default.
    test::temp_folder other;
    // With only equal positions there is no gap to measure, and the interval falls back to 1.0.
    const written_series same =
        write_series(other.path(), "[" + slice("a.dcm", 4) + ", " + slice("b.dcm", 4) + "]");
    calibration_values w;
    w.series = {same.series};
    initialize_calibration_values(w);
    EXPECT_EQ(w.slice_interval, 1.0);
}

TEST(CalibrationValues, LocaliserAndStackTakeTheStacksOrientation)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    // The localiser is written first, with its own orientation and spacing, followed by four stack
    // slices at 0, 10, 20 and 30.
    std::string json = "[" + slice("loc.dcm", 0, R"("orientation": [0, 1, 0, 0, 0, -1], "spacing": [0.7, 0.7])");
    for (int k = 0; k < 4; ++k)
        json += ", " + slice("s" + std::to_string(k) + ".dcm", 10.0 * k);
    const written_series s = write_series(folder.path(), json + "]");
    ASSERT_TRUE(s.series);
    calibration_values v;
    v.series = {s.series};
    initialize_calibration_values(v);
    EXPECT_EQ(v.geometry[0], 1);
    EXPECT_EQ(v.geometry[5], 1);
    EXPECT_EQ(v.geometry[10], 1);
    EXPECT_EQ(v.slice_interval, 10);
    // The four-slice stack outweighs the single localiser, so its spacing is proposed.
    EXPECT_EQ(format_fixed(v.pixel_spacing_x * 10, 4), L"0.3000") << "the larger group's spacing";
    ASSERT_EQ(v.ordered_images.size(), 4u);
    apply_calibration(v, 0, 2);
    double m[16];
    EXPECT_FALSE(s.images[0]->get_geometry_matrix(m, 2)) << "the localiser keeps its geometry";
}

TEST(CalibrationValues, NoSpacingCalibratedToHalfAMillimetreAndRestored)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    // None of the three slices carries a non-zero spacing, so the proposal falls back to the
    // default.
    const written_series s = write_series(folder.path(), "[" + slice("a.dcm", 0, "") + ", " + slice("b.dcm", 1, "") +
                                                             ", " + slice("z.dcm", 2, R"("spacing": [0, 0])") + "]");
    ASSERT_TRUE(s.series);
    calibration_values v;
    v.series = {s.series};
    initialize_calibration_values(v);
    EXPECT_EQ(v.pixel_spacing_x, 0.1) << "no spacing to count: 1 mm";
    // The test then calibrates to half the proposed 0.1.
    v.pixel_spacing_x = v.pixel_spacing_y = 0.05;
    apply_calibration(v, 2, 0);
    for (const auto& image : s.images) {
        const auto r = region_of(*image);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->units_x, 3);
        EXPECT_EQ(r->units_y, 3);
        EXPECT_EQ(r->delta_x, 0.05);
        EXPECT_EQ(r->delta_y, 0.05);
        EXPECT_EQ(r->current_units_x, 0) << "the file's values stay beside the calibration";
    }
    // The restore puts the units back to 0 and the deltas back to the file's own values.
    apply_calibration(v, 1, 0);
    for (const auto& image : s.images) {
        const auto r = region_of(*image);
        EXPECT_EQ(r->units_x, 0) << "back to no units";
        EXPECT_EQ(r->delta_x, r->current_delta_x);
    }
}

TEST(CalibrationValues, AxesWithoutANormalAreRefused)
{
    // Parallel axes (x and 2x) and a zero axis are both refused, and z keeps its 9s.
    const double x[3] = {1, 0, 0};
    const double y[3] = {2, 0, 0};
    const double zero[3] = {0, 0, 0};
    double z[3] = {9, 9, 9};
    EXPECT_FALSE(normal_of_axes(x, y, z));
    EXPECT_FALSE(normal_of_axes(x, zero, z));
    EXPECT_EQ(z[0], 9);
    // Y has length 3, yet z[2] is exactly 1, so the normal comes out unit length.
    const double y2[3] = {0, 3, 0};
    EXPECT_TRUE(normal_of_axes(x, y2, z));
    EXPECT_EQ(z[2], 1);
}

// ---- the dialog ----

struct calibration_run
{
    std::shared_ptr<dialog_application> app = std::make_shared<dialog_application>();
    std::shared_ptr<fake_controller> controller = std::make_shared<fake_controller>();

    // body runs while the dialog is open. The returned value is what the tests compare: 1 after
    // Calibrate, 0 after cancel.
    int run(const std::function<void(ocontainer_calibration_wnd_mfc&, dial_container_calibration&)>& body,
            double scale = 1.0)
    {
        return run_open_dialog(app, create_container_calibration_wnd(app, controller), scale, body);
    }
};

std::wstring text_of(c_type& w, int index)
{
    // Starts empty, so a control with no text yields an empty string.
    std::wstring out;
    w.get_control_text(index, out);
    return out;
}

// Sets the text and then commits the field, as leaving an edited field would. An invalid entry is
// replaced by the previous text.
void type_into(c_type& w, int index, const std::wstring& text)
{
    w.set_control_text(index, text);
    w.commit_calibration_field(index);
}

void press_cancel(dial_container_calibration& d) { platform::send_command(d.handle(), 2, 0, d.item(2)); }

TEST(CalibrationDialog, OpensWithTheStackAndEditsItsFields)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    const written_series s = write_series(folder.path(), shuffled_stack());
    ASSERT_TRUE(s.series);
    calibration_run r;
    r.controller->series = {s.series};
    EXPECT_EQ(r.run([](auto& w, auto& d) {
        EXPECT_EQ(w.get_text(), L"Calibration");
        EXPECT_EQ(text_of(w, 30), L"Calibrate");
        EXPECT_EQ(text_of(w, c_type::spacing_x_edit), L"0.3000");
        EXPECT_EQ(text_of(w, c_type::interval_edit), L"2.5000");
        EXPECT_EQ(text_of(w, 28), L"-30.0000");
        EXPECT_EQ(w.get_check(c_type::pixel_calibrate), 1);
        EXPECT_EQ(w.get_check(c_type::dataset_keep), 1);
        EXPECT_EQ(w.get_check(4), -1) << "not a radio";
        EXPECT_TRUE(d.control(c_type::spacing_x_edit)->is_enabled());
        EXPECT_FALSE(d.control(c_type::interval_edit)->is_enabled());

        // Zero, a negative value, a non-number, and 1e999 (which overflows a double) are all
        // rejected, and "0.3000" returns each time.
        for (const wchar_t* bad : {L"0", L"-1", L"abc", L"1e999"}) {
            type_into(w, c_type::spacing_x_edit, bad);
            EXPECT_EQ(text_of(w, c_type::spacing_x_edit), L"0.3000") << bad;
        }
        type_into(w, c_type::spacing_x_edit, L"0.5");
        // The typed 0.5 is stored as 0.05, the same factor of ten seen in the spacing checks
        // above.
        EXPECT_EQ(w.values.pixel_spacing_x, 0.05);
        EXPECT_EQ(text_of(w, c_type::spacing_x_edit), L"0.5000");

        w.on_radio_clicked(c_type::dataset_calibrate);
        EXPECT_TRUE(d.control(c_type::interval_edit)->is_enabled());
        EXPECT_TRUE(d.control(17)->is_enabled());
        EXPECT_FALSE(d.control(23)->is_enabled()) << "Z is never editable";
        // The X axis turned about Z: the normal stays (0, 0, 1).
        type_into(w, 18, L"1");
        EXPECT_EQ(text_of(w, 18), L"1.0000");
        EXPECT_EQ(text_of(w, 25), L"1.0000");
        type_into(w, 19, L"1");
        // X (1, 1, 1) and Y (0, 1, 0): the normal is (-1, 0, 1) / sqrt(2).
        EXPECT_EQ(text_of(w, 23), L"-0.7071");
        EXPECT_EQ(text_of(w, 24), L"0.0000");
        EXPECT_EQ(text_of(w, 25), L"0.7071");
        // Parallel to Y (0, 1, 0): refused, the previous text back.
        type_into(w, 17, L"0");
        type_into(w, 19, L"0");
        EXPECT_EQ(text_of(w, 19), L"1.0000");
        EXPECT_EQ(w.values.geometry[2], 1);

        // Enter in an edit commits it and keeps the dialog open.
        platform::window* interval = d.control(c_type::interval_edit);
        interval->set_focus();
        vemi::testing::pump_for(std::chrono::milliseconds(20));
        interval->set_text(L"3");
        platform::send_command(d.handle(), 1, 0, {});
        EXPECT_NE(w.dialog(), nullptr);
        EXPECT_EQ(text_of(w, c_type::interval_edit), L"3.0000");

        // With both keep radios chosen, Calibrate and the spacing edit are disabled. Choosing
        // dataset_calibrate enables Calibrate again.
        w.on_radio_clicked(c_type::pixel_keep);
        w.on_radio_clicked(c_type::dataset_keep);
        EXPECT_FALSE(d.control(c_type::calibrate_button)->is_enabled());
        EXPECT_FALSE(d.control(c_type::spacing_x_edit)->is_enabled());
        w.on_radio_clicked(c_type::dataset_calibrate);
        EXPECT_TRUE(d.control(c_type::calibrate_button)->is_enabled());
        // The same command sent with the Calibrate button focused closes the dialog, so run
        // returns 1.
        d.control(c_type::calibrate_button)->set_focus();
        vemi::testing::pump_for(std::chrono::milliseconds(20));
        platform::send_command(d.handle(), 1, 0, {});
    }),
              1);
    double m[16];
    // Calibrate wrote a geometry matrix to the first written image after the dialog closed.
    ASSERT_TRUE(s.images[0]->get_geometry_matrix(m, 2)) << "Calibrate wrote the stack";
}

TEST(CalibrationDialog, TwoSeriesOfferThePixelPartOnly)
{
    NEED_PYDICOM();
    test::temp_folder a, b;
    const written_series s1 = write_series(a.path(), "[" + slice("a.dcm", 0) + "]");
    const written_series s2 = write_series(b.path(), "[" + slice("b.dcm", 0, R"("series": "2")") + "]");
    ASSERT_TRUE(s1.series && s2.series);
    calibration_run r;
    r.controller->series = {s1.series, s2.series};
    EXPECT_EQ(r.run([](auto& w, auto& d) {
        // With two series, only the pixel part stays enabled, so each listed control must be
        // disabled.
        for (const int i : {8, 9, 10, 12, 17, 22, 26, 28})
            EXPECT_FALSE(d.control(i)->is_enabled()) << i;
        EXPECT_EQ(w.get_check(c_type::dataset_keep), 0);
        EXPECT_EQ(w.get_check(c_type::pixel_calibrate), 1);
        EXPECT_TRUE(d.control(c_type::calibrate_button)->is_enabled());
        press_cancel(d);
    }),
              0);
}

TEST(CalibrationDialog, DrawsAtTwoScales)
{
    NEED_PYDICOM();
    test::temp_folder folder;
    const written_series s = write_series(folder.path(), shuffled_stack());
    ASSERT_TRUE(s.series);
    // A new calibration_run is made for each scale, so every dialog starts from fresh values. One
    // screenshot is saved per scale, and run's result is ignored.
    for (const double scale : {1.0, 2.0}) {
        calibration_run r;
        r.controller->series = {s.series};
        r.run(
            [scale](auto& w, auto& d) {
                w.on_radio_clicked(c_type::dataset_calibrate);
                save_shot(d, scale == 1.0 ? "calibration_dialog_1.0.png" : "calibration_dialog_2.0.png");
                press_cancel(d);
            },
            scale);
    }
}

} // namespace
} // namespace vemi::viewer::testing
