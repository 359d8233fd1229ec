// The fonts and colours editor's real dialog offscreen: what it shows of the
// start-up's values, and the colour button, the masks slider and a
// statistic check box used with the mouse write their entries and announce
// them.
#include "editor_fixture.h"

#include "core/values/property_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "gui/gui_color_button.h"
#include "gui/gui_slider.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/input_simulation.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/property_sets/fonts_and_colors_wnd_mfc.h"
#include "preferences/property_sets/property_set_factories.h"

namespace vemi::testing {
namespace {

using namespace std::chrono_literals;
namespace sim = platform::simulate;

// Stands in for the platform's colour chooser. It answers every colour request with opaque red and
// records the colour the chooser was opened with, so the test can check what the dialog passed in.
// File requests get an empty list.
class fonts_colour_answer final : public platform::common_dialogs::responder
{
public:
    std::vector<std::wstring> answer_paths(const platform::common_dialogs::request&) override { return {}; }
    std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request& r) override
    {
        asked_with = r.initial_colour;
        return platform::rgb(255, 0, 0);
    }
    // Stays 0xFFFFFFFF until a colour request arrives.
    platform::colorref asked_with = 0xFFFFFFFF;
};

// Holds only the entries this dialog test reads. The colours are packed with red in the low byte:
// LC 0xFF0000FF shows as red, and SC 0x80FFFF00 shows as cyan with an alpha of 0x80.
std::shared_ptr<db::property_set_base<wchar_t>> dialog_fonts_set()
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS",
                                                                  L"Fonts and Colors");
    auto g = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", true, -1, 0);
    g->set_string(L"DFNW", L"Tahoma");
    g->set_int(L"DFSW", 12);
    g->set_string(L"DBFNW", L"Microsoft sans Serif");
    for (const auto& [key, value] : {std::pair{L"LC", 0xFF0000FFu}, std::pair{L"SC", 0x80FFFF00u}}) {
        auto p = property_base<wchar_t>::create(property_type::color);
        p->set_color(value);
        g->put_property(key, p);
    }
    g->set_float(L"MT", 0.25f);
    g->set_int(L"LW", 2);
    g->set_int(L"ROI", 25);
    set->add_group(g);
    return set;
}

// Counts the editor's change announcements, the events with id 102.
int fonts_events(const editor_application& app)
{
    int n = 0;
    for (const auto& e : app.events)
        n += e.id == 102 ? 1 : 0;
    return n;
}

} // namespace

TEST(FontsAndColorsDialog, ShowsTheValuesAndWritesWhatTheMouseChanges)
{
    auto app = std::make_shared<editor_application>();
    auto set = dialog_fonts_set();
    auto answer = std::make_shared<fonts_colour_answer>();
    platform::common_dialogs::set_responder(answer);
    using fcw = fonts_and_colors_wnd;
    // The last argument 1 is the notify flag, so each write is announced. The lambda runs while
    // the modal form is up, and the cancel at its end makes run_editor return 0.
    const int result = run_editor<fonts_and_colors_wnd_mfc>(
        app, create_fonts_and_colors_wnd(app, set, 1), 1.0, [&](fonts_and_colors_wnd_mfc& w) {
            editor_dialog* d = w.dialog();
            EXPECT_EQ(editor_control_text(d, fcw::dicom_font), L"Tahoma");
            EXPECT_EQ(editor_control_text(d, fcw::dicom_size), L"12");
            EXPECT_EQ(editor_control_text(d, fcw::line_width), L"2");
            EXPECT_EQ(editor_control_text(d, fcw::client_list), L"Windows clients");
            EXPECT_EQ(editor_control_text(d, fcw::database_font), L"Microsoft sans Serif");
            // Tahoma sits at index 3 of the Windows font list the dialog fills.
            EXPECT_EQ(w.get_control_value(fcw::dicom_font), 3);
            EXPECT_FALSE(d->control(fcw::database_font)->is_visible()) << "the database fonts stay hidden";
            EXPECT_EQ(d->control(fcw::check_std)->get_text(), L"Standard Deviation");
            EXPECT_EQ(d->colour(fcw::line_color)->color, platform::rgb(255, 0, 0));
            EXPECT_EQ(d->colour(fcw::scout_color)->color, platform::rgb(0, 255, 255));
            gui_slider* slider = w.slider();
            ASSERT_NE(slider, nullptr);
            // MT 0.25 gives 0.25 * 255 = 63.75, which rounds to 64 on a 0 to 255 range.
            EXPECT_EQ(slider->send_message(platform::tbm::get_pos), 64);
            EXPECT_EQ(slider->send_message(platform::tbm::get_range_max), 255);

            // The scout lines' button: the chooser starts at its colour; the
            // answer is written opaque.
            sim::click(d->colour(fcw::scout_color)->client_to_screen({3, 3}));
            // The pump lets the click reach the button and the chooser's answer come back.
            pump_for(20ms);
            EXPECT_EQ(answer->asked_with, platform::rgb(0, 255, 255));
            int error = 0;
            color stored = 0;
            set->get_property(L"VIEWER_FONTS_COLORS", L"SC")->get_color(stored, error);
            // The answer is written as 0xFF0000FF. The stored alpha of 0x80 is replaced by 255.
            EXPECT_EQ(stored, 0xFF0000FFu);
            EXPECT_EQ(fonts_events(*app), 1);
            // The same colour again writes nothing.
            sim::click(d->colour(fcw::scout_color)->client_to_screen({3, 3}));
            pump_for(20ms);
            // The chooser again answers red, the value already stored, so no further 102 is sent.
            EXPECT_EQ(fonts_events(*app), 1);

            // "Area" unticked: 25 -> 24.
            sim::click(d->control(fcw::check_area)->client_to_screen({4, 4}));
            pump_for(20ms);
            EXPECT_EQ(set->get_property(L"VIEWER_FONTS_COLORS", L"ROI")->get_int(error), 24);
            EXPECT_EQ(fonts_events(*app), 2);

            // A click at the slider's right end moves it up: MT follows.
            const platform::rect r = slider->client_rect();
            sim::click(slider->client_to_screen({r.right - 3, (r.top + r.bottom) / 2}));
            pump_for(50ms);
            const auto position = slider->send_message(platform::tbm::get_pos);
            EXPECT_GT(position, 64);
            // MT is exactly the slider position over 255.
            EXPECT_EQ(set->get_property(L"VIEWER_FONTS_COLORS", L"MT")->get_float(error), float(position) / 255.0f);
            // At least one more announcement; a click may move the slider through more than one
            // position.
            EXPECT_GE(fonts_events(*app), 3);

            // Escape ends the modal form.
            platform::send_command(d->handle(), platform::id_cancel, platform::bn::clicked, d->item(platform::id_cancel));
        });
    // Removes the responder so later tests do not get its red answer.
    platform::common_dialogs::set_responder(nullptr);
    EXPECT_EQ(result, 0);
}

} // namespace vemi::testing
