/*
 * Holds the segment calibration logic apart from its dialog. The constructor converts the current
 * length, and on_init fills the texts through the host's control operations. on_new_length_changed
 * enables Calibrate while parse_length accepts the typed text. calibrate, reached directly or
 * through on_enter, stores the new length and ends the modal run, using the same parse_length
 * test.
 */
#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace vemi::graphics {

namespace {

// `value` as "%0.4lf" writes it in the C locale.
std::wstring four_decimals(double value)
{
    char buffer[400];
    // Fixed notation with four decimals never depends on the locale. 400 bytes hold even the
    // largest double, and an error gives an empty text.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return r.ec == std::errc() ? std::wstring(buffer, r.ptr) : std::wstring();
}

} // namespace

oannotation_2d_action_segment_calibration_wnd::oannotation_2d_action_segment_calibration_wnd(
    double length, std::shared_ptr<application> app, int pixel_units)
    : wnd(std::move(app)), current_length(pixel_units ? length : length * 10.0), pixels(pixel_units)
{
}

oannotation_2d_action_segment_calibration_wnd::~oannotation_2d_action_segment_calibration_wnd() = default;

std::wstring oannotation_2d_action_segment_calibration_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

bool oannotation_2d_action_segment_calibration_wnd::parse_length(const std::wstring& text, double& out)
{
    if (!is_float(text))
        return false;
    const double value = wstring_to_double(text);
    // "1e999" reads as infinity: no length.
    if (!std::isfinite(value) || !(value > 0))
        return false;
    out = value;
    return true;
}

void oannotation_2d_action_segment_calibration_wnd::on_init()
{
    set_text(text("DIAL_ANNOT2D_CALIBRATION_TITLE"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(calibrate_button, text("DIAL_ANNOT2D_CALIBRATION_BUT_CALIBRATE"));
    set_control_text(current_label, text("DIAL_ANNOT2D_CALIBRATION_STATIC_CURLEN"));
    set_control_text(new_label, text("DIAL_ANNOT2D_CALIBRATION_STATIC_NEWLEN"));
    set_control_text(current_edit, four_decimals(current_length));
    set_control_text(current_unit, pixels ? L"px" : L"mm");
    focus_control(new_edit);
    // Calibrate starts disabled while the new length is still empty; on_new_length_changed enables
    // it.
    enable_control(calibrate_button, 0);
}

void oannotation_2d_action_segment_calibration_wnd::on_new_length_changed()
{
    std::wstring typed;
    get_control_text(new_edit, typed);
    double value = 0;
    enable_control(calibrate_button, parse_length(typed, value) ? 1 : 0);
}

void oannotation_2d_action_segment_calibration_wnd::calibrate()
{
    std::wstring typed;
    get_control_text(new_edit, typed);
    double value = 0;
    if (!parse_length(typed, value))
        return;
    new_length = value;
    end_modal(1);
}

void oannotation_2d_action_segment_calibration_wnd::on_enter(int focus)
{
    // Enter from any other control does nothing, so it cannot end the run.
    if (focus == new_edit)
        calibrate();
}

} // namespace vemi::graphics
