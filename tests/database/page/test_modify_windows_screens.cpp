// The dialogs of the modify windows, the character-set confirmation and the
// date range picker on their templates, drawn offscreen in the dark theme:
// the items reach their controls, the controls answer the windows, and each
// dialog is saved as a PNG beside the test output.

#include "modify_test_support.h"

#include "database/page/dial_database_page_type_delete_confirm.h"
#include "database/page/dial_database_page_type_modify.h"
#include "database/page/odatabase_page_type_confirm_charset_wnd.h"
#include "database/page/odatabase_page_type_date_range_picker_wnd.h"
#include "database/page/odatabase_page_type_delete_confirm_wnd.h"
#include "database/page/odatabase_page_type_modify_image_wnd.h"
#include "database/page/odatabase_page_type_modify_patient_wnd.h"
#include "database/page/odatabase_page_type_modify_series_wnd.h"
#include "database/page/odatabase_page_type_modify_study_wnd.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace vemi::page_testing {
namespace {

// Starts the application and only then builds its DICOM manager from it; the character-set test
// later looks a charset up through this manager.
std::shared_ptr<themed_application> make_themed()
{
    auto app = std::make_shared<themed_application>();
    app->start();
    app->dicom = create_dicom_manager(app);
    return app;
}

// Each picture lands in the build folder under a fixed name, so every run replaces the previous
// picture of the same dialog.
std::filesystem::path shot_path(const char* name)
{
    return std::filesystem::path(VEMI_BINARY_DIR) / name;
}

// The number of distinct colours inside a control's rectangle of the
// dialog's client picture.
std::size_t colours_in(platform::bitmap& shot, const platform::window& dialog, const platform::window& control)
{
    // The copy is in a four-byte layout with blue first, so the loop below reads p[0], p[1] and
    // p[2] as blue, green and red.
    platform::bitmap b = shot.converted(platform::pixel_format::bgra32_premultiplied);
    const platform::rect r = control.window_rect();
    // The control's corner is turned from screen into dialog client coordinates, the space the
    // client grab is drawn in.
    const platform::point top_left = dialog.screen_to_client({r.left, r.top});
    std::set<std::uint32_t> colours;
    // If the copy cannot be locked the count is 0, so a caller's "more than 4" check fails instead
    // of reading pixels.
    if (!b.lock())
        return 0;
    // The rectangle is clipped to the picture: a control at client x = -3 and 10 wide is scanned
    // from x = 0 up to, but not including, 7.
    for (int y = std::max(0, top_left.y); y < std::min(b.height(), top_left.y + r.height()); ++y)
        for (int x = std::max(0, top_left.x); x < std::min(b.width(), top_left.x + r.width()); ++x) {
            const std::uint8_t* p = b.bits() + y * b.stride() + x * 4;
            // Alpha is left out of the key, so two pixels that differ only in alpha count as one
            // colour.
            colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    b.unlock();
    return colours.size();
}

platform::bitmap grab(base_wnd& w, const char* file)
{
    // Pumps messages for 80 ms so the dialog has painted before its client area is copied.
    vemi::testing::pump_for(std::chrono::milliseconds(80));
    platform::bitmap shot = w.get_dialog()->grab_client();
    shot.save(shot_path(file), platform::image_file_type::png);
    return shot;
}

// Each test gets its own themed application and a 900 by 600 parent; app is declared first because
// parent is built from it.
struct screen
{
    std::shared_ptr<themed_application> app = make_themed();
    std::shared_ptr<parent_wnd> parent = std::make_shared<parent_wnd>(app, 1.0);
    // The parent's failure to open is recorded, but the test goes on to its own ASSERTs.
    screen() { EXPECT_TRUE(parent->open(900, 600)); }
    ~screen() { parent->destroy_window(); }
};

TEST(modify_screens, patient_with_a_japanese_name)
{
    screen s;
    auto patient = db::patient_base::create();
    patient->header().id = L"JP-0042";
    patient->name_alphabetic = L"Yamada^Hanako";
    // The three name forms use '^' between family and given name; the window shows each part in
    // its own edit box.
    patient->name_ideographic = L"山田^花子";
    patient->name_phonetic = L"やまだ^はなこ";
    patient->sex = L"F";
    patient->birth_date.set_date_and_time(1984, 4, 1, 9, 30, 0);
    // The cast yields null if the factory's window is not the MFC type, and the ASSERT below stops
    // the test there.
    auto w = std::dynamic_pointer_cast<odatabase_page_type_modify_patient_wnd_mfc>(
        create_modify_patient_wnd(s.app, patient, nullptr, 1));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->create_window(s.parent));
    EXPECT_EQ(w->get_text(), L"Modify Patient");
    // Items 12 and 13 get the two halves of "山田^花子" split at '^', and item 18 gets the family half
    // of the phonetic name.
    EXPECT_EQ(w->get_item_text(12), L"山田");
    EXPECT_EQ(w->get_item_text(13), L"花子");
    EXPECT_EQ(w->get_item_text(18), L"やまだ");
    // The stored code "F" is shown by its word in the combo box.
    EXPECT_EQ(w->get_item_text(odatabase_page_type_modify_patient_wnd::sex_combo), L"Female");
    EXPECT_EQ(w->get_item_check(odatabase_page_type_modify_patient_wnd::birth_date), 1);
    EXPECT_EQ(w->get_item_check(odatabase_page_type_modify_patient_wnd::birth_time), 1);
    // Item 12 is an edit box; asking it for a check state gives -1, not 0 or 1.
    EXPECT_EQ(w->get_item_check(12), -1);
    // Date item 26 and time item 28 are read as one value, so the 9:30 set on the patient comes
    // back as hour 9, minute 30.
    const core::date_time birth = w->get_item_date_time(26, 28);
    EXPECT_EQ(birth.year(), 1984);
    EXPECT_EQ(birth.hour(), 9);
    EXPECT_EQ(birth.minute(), 30);
    // Clearing time item 28 clears the time-valid flag of the combined value. It is checked again
    // so the picture shows the time.
    w->set_item_check(28, 0);
    EXPECT_EQ(w->get_item_date_time(26, 28).time_valid_flag(), 0);
    w->set_item_check(28, 1);
    auto* d = dynamic_cast<dial_database_page_type_modify*>(w->get_dialog());
    ASSERT_NE(d, nullptr);
    // Control 3 of the dialog is expected to be disabled on opening.
    EXPECT_FALSE(d->control(3)->is_enabled());
    platform::bitmap shot = grab(*w, "modify_patient_japanese.png");
    EXPECT_GT(shot.width(), 600);
    // The ideographic family name is drawn: its edit box holds more than
    // its background and frame.
    EXPECT_GT(colours_in(shot, *d, *d->control(12)), 4u);
    // The window is destroyed here, before the parent is torn down by screen's destructor.
    w->destroy_window();
}

TEST(modify_screens, study_series_and_image)
{
    screen s;
    auto patient = db::patient_base::create();
    auto study = db::study_base::create();
    study->set_parent(patient);
    study->header().id = L"1.2.840.99.1";
    study->study_id = L"ST-7";
    study->accession_number = L"A123";
    study->description = L"CT Thorax";
    study->study_date.set_date_and_time(2024, 2, 28, 14, 5, 0);
    auto series = db::series_base::create();
    series->set_parent(study);
    series->header().id = L"1.2.840.99.1.2";
    series->series_number = L"3";
    series->body_part = L"CHEST";
    series->description = L"Lung 1mm";
    // The series gets a date without a time, so the series window below shows time item 8
    // unchecked and an invalid time.
    series->series_date.set_date(2024, 2, 28);
    auto image = db::image_base::create();
    image->set_parent(series);
    image->header().id = L"1.2.840.99.1.2.3";
    image->instance_number = 12;
    image->acquisition_number = -1;

    auto st = std::dynamic_pointer_cast<odatabase_page_type_modify_study_wnd_mfc>(
        create_modify_study_wnd(s.app, study, nullptr, 1));
    ASSERT_TRUE(st && st->create_window(s.parent));
    EXPECT_EQ(st->get_text(), L"Modify Study");
    // The same item, field2, holds the accession number in the study window and the body part in
    // the series window.
    EXPECT_EQ(st->get_item_text(modify_study_series_item::field2), L"A123");
    EXPECT_EQ(st->get_item_date_time(7, 8).hour(), 14);
    // Each window is shot and destroyed before the next one is created on the same parent.
    grab(*st, "modify_study.png");
    st->destroy_window();

    auto se = std::dynamic_pointer_cast<odatabase_page_type_modify_series_wnd_mfc>(
        create_modify_series_wnd(s.app, series, nullptr, 1));
    ASSERT_TRUE(se && se->create_window(s.parent));
    EXPECT_EQ(se->get_item_text(modify_study_series_item::field2), L"CHEST");
    EXPECT_EQ(se->get_item_check(8), 0);
    EXPECT_EQ(se->get_item_date_time(7, 8).time_valid_flag(), 0);
    grab(*se, "modify_series.png");
    se->destroy_window();

    auto im = std::dynamic_pointer_cast<odatabase_page_type_modify_image_wnd_mfc>(
        create_modify_image_wnd(s.app, image, nullptr, 1));
    ASSERT_TRUE(im && im->create_window(s.parent));
    EXPECT_EQ(im->get_item_text(odatabase_page_type_modify_image_wnd::instance_edit), L"12");
    EXPECT_EQ(im->get_item_text(odatabase_page_type_modify_image_wnd::acquisition_edit), L"");
    EXPECT_EQ(im->get_item_text(odatabase_page_type_modify_image_wnd::sop_edit), L"1.2.840.99.1.2.3");
    grab(*im, "modify_image.png");
    im->destroy_window();
}

TEST(modify_screens, character_set_confirmation)
{
    screen s;
    auto w = std::dynamic_pointer_cast<odatabase_page_type_confirm_charset_wnd_mfc>(create_confirm_charset_wnd(s.app));
    ASSERT_TRUE(w);
    // The texts are filled in before create_window; the check on info2 below shows they reach
    // their items.
    w->message = s.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET"];
    w->info1 = s.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO1"] + L"Yamada^Hanako";
    w->info2 = s.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO2"] + L"山田^花子";
    w->info3 = s.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO3"] + L"やまだ^はなこ";
    const dicom_charset* japanese = s.app->dicom->find_charset(L"JAPANESE");
    w->suggested_charset = japanese;
    ASSERT_TRUE(w->create_window(s.parent));
    EXPECT_EQ(w->get_text(), L"Character set confirmation");
    EXPECT_EQ(w->get_item_text(odatabase_page_type_confirm_charset_wnd::charset_item), japanese->name);
    EXPECT_EQ(w->get_item_text(odatabase_page_type_confirm_charset_wnd::info2_item), w->info2);
    // The charset item is a drop-down, so its check state reads as -1.
    EXPECT_EQ(w->get_item_check(odatabase_page_type_confirm_charset_wnd::charset_item), -1);
    grab(*w, "confirm_charset.png");
    // The popup's fourth command puts the fourth name into the drop-down,
    // and OK confirms it.
    w->choose(47003);
    EXPECT_EQ(w->get_item_text(odatabase_page_type_confirm_charset_wnd::charset_item), w->charset_names()[3]);
    // confirm returns 1 and sets chosen_charset to the entry whose name was put into the
    // drop-down.
    EXPECT_EQ(w->confirm(), 1);
    ASSERT_NE(w->chosen_charset, nullptr);
    EXPECT_EQ(w->chosen_charset->name, w->charset_names()[3]);
    w->destroy_window();
}

TEST(modify_screens, date_range_picker_keeps_its_controls_in_step)
{
    screen s;
    auto w = std::dynamic_pointer_cast<odatabase_page_type_date_range_picker_wnd_mfc>(
        create_date_range_picker_wnd(s.app));
    ASSERT_TRUE(w);
    // from and to are set before the window is created, and both the calendar and the field of
    // each side show them.
    w->from.set_date(2026, 3, 1);
    w->to.set_date(2026, 3, 10);
    ASSERT_TRUE(w->create_window(s.parent));
    using p = odatabase_page_type_date_range_picker_wnd;
    EXPECT_EQ(w->get_text(), L"Time Interval");
    EXPECT_EQ(w->get_control_date(p::start_calendar).day(), 1);
    EXPECT_EQ(w->get_control_date(p::start_field).day(), 1);
    EXPECT_EQ(w->get_control_date(p::end_calendar).day(), 10);
    EXPECT_EQ(w->get_control_date(p::end_field).day(), 10);
    grab(*w, "date_range_picker.png");
    // 3 March picked in the start calendar moves the end to it.
    core::date_time third;
    third.set_date(2026, 3, 3);
    w->set_control_date(p::start_calendar, third);
    // The handler is called by hand after the control is set: start goes from 1 to 3 and end from
    // 10 to 3.
    w->on_calendar_changed(p::start_calendar);
    EXPECT_EQ(w->get_control_date(p::start_field).day(), 3);
    EXPECT_EQ(w->get_control_date(p::end_field).day(), 3);
    // An end before the start is kept as it is.
    core::date_time first;
    first.set_date(2026, 2, 27);
    w->set_control_date(p::end_field, first);
    // The field's handler copies the field's 27 February into the end calendar even though the
    // start is 3 March.
    w->on_field_changed(p::end_field);
    EXPECT_EQ(w->get_control_date(p::end_calendar).day(), 27);
    // on_ok sets accepted to 1 and writes the controls back into from and to, keeping the end
    // before the start.
    w->on_ok();
    EXPECT_EQ(w->accepted, 1);
    EXPECT_EQ(w->from.day(), 3);
    EXPECT_EQ(w->to.month(), 2);
    EXPECT_EQ(w->to.day(), 27);
    w->destroy_window();
}

TEST(modify_screens, delete_confirmation_draws_its_warning_picture)
{
    screen s;
    // One study to delete; the window is given the address of this list.
    std::list<std::shared_ptr<db::item_base<wchar_t>>> items{db::study_base::create()};
    auto w = std::dynamic_pointer_cast<odatabase_page_type_delete_confirm_wnd_mfc>(
        create_delete_confirm_wnd(&items, s.app));
    ASSERT_TRUE(w && w->create_window(s.parent));
    platform::bitmap shot = grab(*w, "delete_confirmation_themed.png");
    auto* d = dynamic_cast<dial_database_page_type_delete_confirm*>(w->get_dialog());
    ASSERT_NE(d, nullptr);
    const platform::window& picture = d->picture();
    // The warning picture must be a live window for its rectangle to be read.
    ASSERT_TRUE(picture.is_window());
    // The picture's yellow-orange body shows among the dialog's greys.
    platform::bitmap b = shot.converted(platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(b.lock());
    const platform::rect r = picture.window_rect();
    const platform::point tl = d->screen_to_client({r.left, r.top});
    int warm = 0;
    // The scan stops at the picture's bottom and right edges, and more than 100 warm pixels are
    // needed.
    for (int y = tl.y; y < tl.y + r.height() && y < b.height(); ++y)
        for (int x = tl.x; x < tl.x + r.width() && x < b.width(); ++x) {
            const std::uint8_t* px = b.bits() + y * b.stride() + x * 4;
            if (px[2] > 180 && px[1] > 100 && px[0] < 80)
                ++warm;
        }
    EXPECT_GT(warm, 100);
    // The information text is wider than its label: its words wrap onto
    // further lines inside the label instead of running past its edge.
    platform::window* info = platform::window_from_handle(d->item(2061));
    ASSERT_NE(info, nullptr);
    const platform::rect ir = info->window_rect();
    const platform::point itl = d->screen_to_client({ir.left, ir.top});
    // Counts runs of rows that hold a light pixel, green above 150. Rows 0–12 light, 13–16 dark
    // and 17–29 light give 2 lines.
    int lines = 0;
    bool in_line = false;
    for (int y = itl.y; y < itl.y + ir.height() && y < b.height(); ++y) {
        bool light = false;
        for (int x = itl.x; x < itl.x + ir.width() && x < b.width() && !light; ++x)
            light = b.bits()[y * b.stride() + x * 4 + 1] > 150;
        if (light && !in_line)
            ++lines;
        in_line = light;
    }
    // Counts light pixels from 2 pixels right of the label to the picture's edge, in the label's
    // rows; wrapped text leaves none there.
    int right_of_label = 0;
    for (int y = itl.y; y < itl.y + ir.height() && y < b.height(); ++y)
        for (int x = itl.x + ir.width() + 2; x < b.width(); ++x)
            right_of_label += b.bits()[y * b.stride() + x * 4 + 1] > 150;
    b.unlock();
    EXPECT_GE(lines, 2);
    EXPECT_EQ(right_of_label, 0);
    w->destroy_window();
}

} // namespace
} // namespace vemi::page_testing
