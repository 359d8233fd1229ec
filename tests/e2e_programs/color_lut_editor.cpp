// A test program: runs the colour LUT editor on a new LUT (points (0,
// black) and (255, white)) modally at scale 1.  Once the editor is open it
// prints "editor ready" and the screen geometry the driver needs: the bar's
// left and top, its unit, margin and split, the colour button's centre and
// the OK button's centre.  When the run ends it prints "result <r>" and one
// "point <position> <red> <green> <blue>" line a point, and exits with 0.

#include "core/application.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/preferences/color_lut_base.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/application.h"
#include "preferences/editors/color_lut_1_0_0_0_wnd_mfc.h"

#include <cstdio>
#include <memory>

namespace {

using namespace vemi;

class program_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

class reporting_editor final : public color_lut_1_0_0_0_wnd_mfc
{
public:
    using color_lut_1_0_0_0_wnd_mfc::color_lut_1_0_0_0_wnd_mfc;

protected:
    void on_initialised() override
    {
        color_lut_1_0_0_0_wnd_mfc::on_initialised();
        dial_color_lut_bar_1_0_0_0* b = bar();
        editor_dialog* d = dialog();
        if (!b || !d)
            return;
        const bar_geometry g = b->geometry();
        const platform::point bar_origin = b->client_to_screen({0, 0});
        auto centre = [](platform::window* w) {
            const platform::rect r = w ? w->window_rect() : platform::rect{};
            return platform::point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        const platform::point colour = centre(d->control(colour_button));
        const platform::point ok = centre(d->control(ok_button));
        std::printf("editor ready\nbar %d %d %d %d %d\ncolour %d %d\nok %d %d\n", bar_origin.x, bar_origin.y,
                    g.unit, g.margin, g.split, colour.x, colour.y, ok.x, ok.y);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    vemi::platform::application platform_app(argc, argv);
    auto app = std::make_shared<program_application>();
    auto lut = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"cl-1", L"Edited");
    auto editor = std::make_shared<reporting_editor>(app, lut, nullptr, 1);
    const int result = editor->do_modal(nullptr);
    editor.reset();
    std::printf("result %d\n", result);
    for (int i = 0; i < lut->get_point_count(); ++i) {
        std::int32_t position = 0;
        std::uint8_t r = 0, g = 0, b = 0;
        lut->get_point(i, position, r, g, b);
        std::printf("point %d %d %d %d\n", int(position), int(r), int(g), int(b));
    }
    std::fflush(stdout);
    return 0;
}
