// The export options window's rules on a window whose controls are kept in
// a table: formats, the preview boxes, burning and reading back; and the
// area's export command running the real window on its template.

#include "page_test_support.h"

#include "database/page/database_area_commands.h"
#include "database/page/odatabase_page_type_export_option_wnd.h"
#include "gui/owner_drawing.h"
#include "platform/control.h"
#include "platform/dialog.h"
#include "platform/control_messages.h"
#include "platform/window.h"
#include "support/gui_loop.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

namespace vemi::page_testing {
namespace {

using window_type = odatabase_page_type_export_option_wnd;

// Stands in for the export options window, keeping each control's text, value and enabled state in
// maps, so tests can drive the real initialisation and finishing logic and then inspect or set any
// control directly.
class table_window : public window_type
{
public:
    using window_type::window_type;
    void set_control_text(int control, const std::wstring& text) override { texts[control] = text; }
    // An unset format list or compression radio group reads -1, meaning nothing is selected; any
    // other unset control reads 0, meaning unchecked.
    int get_control_value(int control) override
    {
        const auto at = values.find(control);
        return at == values.end() ? (control == format_selector || control == compression_radios ? -1 : 0)
                                  : at->second;
    }
    void set_control_value(int control, int value) override
    {
        // Behaves like a real list, refusing to select an index outside the items added so far.
        // With four formats, indices 4, 7 and -1 are dropped and the control stays unset.
        if (control == format_selector && (value < 0 || value >= int(items.size())))
            return;
        values[control] = value;
    }
    void enable_control(int control, bool enable) override { enabled[control] = enable; }
    // Ignores the control id, so every item added lands in the one list the tests read as the
    // format choices.
    void add_control_item(int, const std::wstring& text) override { items.push_back(text); }
    void show_control(int, bool) override {}
    // Returns whatever end_run last recorded, or -1 if the window never ended.
    int run(const std::shared_ptr<base_wnd>&) override { return ended; }

    std::map<int, std::wstring> texts;
    std::map<int, int> values;
    std::map<int, bool> enabled;
    std::vector<std::wstring> items;
    int ended = -1;

protected:
    // The tests check ended after finish, to confirm the finish path ends the run with the given
    // result.
    void end_run(int result) override { ended = result; }
};

// Copies the options into the window before on_init, because on_init fills the controls from them.
std::shared_ptr<table_window> opened(const export_options& o)
{
    // Created on the first call and then shared by every test in the file.
    static std::shared_ptr<page_application> app = make_application();
    auto w = std::make_shared<table_window>(app);
    w->options = o;
    w->on_init();
    return w;
}

TEST(export_options, the_list_offers_four_formats_without_tiff)
{
    const auto w = opened({});
    ASSERT_EQ(w->items.size(), 4u);
    EXPECT_EQ(w->items[0], L"DICOM");
    EXPECT_EQ(w->items[1], L"BMP (MPG or MP4 for movie transfer syntaxes)");
    // Only the prefix is checked, so the rest of the PNG label can change without breaking this
    // test.
    EXPECT_EQ(w->items[3].substr(0, 5), L"PNG (");
    // The label keeps its leading space.
    EXPECT_EQ(w->texts[window_type::uncompressed_radio], L" Uncompress all files");
}

// A stored format the list does not offer (TIFF, 4, or any other number)
// shows as DICOM and exports as DICOM: never an empty list whose hidden
// choice writes files under another format's name.
TEST(export_options, a_stored_format_not_offered_shows_and_exports_dicom)
{
    // All three values are refused by set_control_value, so on_init cannot select them. The window
    // must then fall back to index 0 on its own.
    for (const int stored : {4, 7, -1}) {
        SCOPED_TRACE(stored);
        export_options o;
        o.format = stored;
        o.dicom_dir = 1;
        const auto w = opened(o);
        EXPECT_EQ(w->get_control_value(window_type::format_selector), 0);
        EXPECT_TRUE(w->enabled[window_type::dicom_dir_box]);
        EXPECT_TRUE(w->enabled[window_type::compression_radios]);
        EXPECT_FALSE(w->enabled[window_type::all_frames_box]);
        w->finish(1);
        EXPECT_EQ(w->ended, 1);
        EXPECT_EQ(w->options.format, 0);
        EXPECT_EQ(w->options.dicom_dir, 1);
    }
}

// While burning, the root folder box is shown unchecked and disabled, but finishing keeps the
// record's original 1.
TEST(export_options, burning_disables_the_root_folder_and_leaves_it_in_the_record)
{
    export_options o;
    o.burn = 1;
    o.root_folder = 1;
    const auto w = opened(o);
    EXPECT_FALSE(w->enabled[window_type::root_folder_box]);
    EXPECT_EQ(w->values[window_type::root_folder_box], 0);
    w->finish(1);
    EXPECT_EQ(w->options.root_folder, 1);
}

TEST(export_options, switching_formats_unchecks_and_does_not_restore)
{
    export_options o;
    o.dicom_dir = 1;
    const auto w = opened(o);
    EXPECT_EQ(w->values[window_type::dicom_dir_box], 1);
    // Leaving DICOM for format 2 unchecks the DICOM directory box. Returning to 0 leaves it
    // unchecked rather than restoring the old value.
    w->choose_format(2);
    EXPECT_EQ(w->values[window_type::dicom_dir_box], 0);
    w->values[window_type::all_frames_box] = 1;
    w->choose_format(0);
    EXPECT_EQ(w->values[window_type::all_frames_box], 0);
    EXPECT_EQ(w->values[window_type::dicom_dir_box], 0);
}

TEST(export_options, the_preview_box_enables_the_two_below_without_changing_them)
{
    export_options o;
    o.add_preview = 1;
    o.copy_preferences = 1;
    const auto w = opened(o);
    EXPECT_TRUE(w->enabled[window_type::preferences_box]);
    // Unchecking the preview box directly and then sending the click mimics the user unticking it.
    w->values[window_type::preview_box] = 0;
    w->preview_clicked();
    EXPECT_FALSE(w->enabled[window_type::preferences_box]);
    EXPECT_FALSE(w->enabled[window_type::annotations_box]);
    // Even when finishing with 0, the values are still read back into options.
    w->finish(0);
    EXPECT_EQ(w->ended, 0);
    EXPECT_EQ(w->options.add_preview, 0);
    EXPECT_EQ(w->options.copy_preferences, 1) << "disabled boxes still reach the record";
}

TEST(export_options, dicom_reads_the_compression_and_the_dicomdir)
{
    const auto w = opened({});
    w->values[window_type::compression_radios] = 2;
    w->values[window_type::dicom_dir_box] = 1;
    w->finish(1);
    EXPECT_EQ(w->options.format, 0);
    EXPECT_EQ(w->options.compression, 2);
    EXPECT_EQ(w->options.dicom_dir, 1);
}

// The area's export command runs the export options window itself: the
// choice made in the window (JPEG compression) reaches the caller's record
// through Export and not through Cancel.
TEST(export_options, the_area_runs_the_window_and_takes_the_record_only_on_export)
{
    const auto app = std::make_shared<themed_application>();
    app->start();
    // Returns the callable the area's export command uses. If it is empty, the command has no
    // window to run.
    const auto& runner = export_options_window();
    ASSERT_TRUE(runner) << "the export command would do nothing";
    constexpr int jpeg_radio_id = 2332;
    struct case_row
    {
        int button;
        int answer;
        int compression_after;
    };
    // OK must return 1 and store the JPEG choice as compression 1. Cancel must return 0 and leave
    // compression at 0.
    for (const case_row& row : {case_row{platform::id_ok, 1, 1},
                                case_row{platform::id_cancel, 0, 0}}) {
        export_options o;
        o.format = 0;
        o.compression = 0;
        // Queued so it runs while runner, below, is blocked inside the dialog, and acts on that
        // dialog from within.
        testing::soon([button = row.button] {
            // The dialog: the one visible top-level window, found by the
            // window under its centre.
            platform::window_handle dialog;
            // The last visible top-level widget wins. Its centre point is mapped back to a native
            // handle.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) {
                    const QPoint centre = top->geometry().center();
                    dialog = platform::window_from_point({centre.x(), centre.y()});
                }
            // The point can land on a child control, so the loop climbs to the top-level dialog.
            while (dialog && platform::get_parent(dialog))
                dialog = platform::get_parent(dialog);
            ASSERT_TRUE(dialog) << "no dialog shows";
            // The frame round the options is the theme's: the dialog's
            // background inside it as outside it.
            if (auto* w = dynamic_cast<platform::dialog*>(platform::window_from_handle(dialog))) {
                platform::bitmap shot = w->grab_client();
                platform::window* frame = platform::window_from_handle(w->item(2337));
                ASSERT_TRUE(frame);
                ASSERT_FALSE(shot.is_null());
                // The bitmap must stay locked while pixel_rgb reads it, and is unlocked
                // afterwards.
                ASSERT_TRUE(shot.lock());
                // Compares pixels 4 to either side of the frame's left edge, at its vertical
                // middle. For example, left 10, top 20 and height 100 compare (14,70) with (6,70).
                const platform::rect f = owner_drawing::rect_in_parent(*frame, 0);
                const int y = f.top + f.height() / 2;
                EXPECT_EQ(pixel_rgb(shot, f.left + 4, y), pixel_rgb(shot, f.left - 4, y));
                shot.unlock();
            }
            // Sends a click notification from the JPEG radio first, so that the closing button
            // then finishes with that choice.
            platform::send_message(dialog, platform::wm::command,
                                   platform::make_wparam(jpeg_radio_id, platform::bn::clicked), 0);
            platform::send_message(dialog, platform::wm::command, platform::make_wparam(button, 0), 0);
        });
        EXPECT_EQ(runner(app, nullptr, o), row.answer) << row.button;
        EXPECT_EQ(o.compression, row.compression_after) << row.button;
        EXPECT_EQ(o.format, 0) << row.button;
    }
}

} // namespace
} // namespace vemi::page_testing
