#pragma once

#include "platform/font.h"
#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Dialog templates: the description of a dialog and its controls that a
// dialog is built from.  Each template is a text resource of type "DIALOG"
// (one file per id under resources/dialogs/), written line by line:
//
//   STYLE    WS_POPUP | WS_CAPTION | DS_SETFONT     style flags, by name or number
//   EXSTYLE  0                                      extended style flags
//   CAPTION  "Title"
//   SIZE     x y cx cy                              dialog units
//   FONT     points weight italic charset "Face"
//   CONTROL  "text" id "Class" STYLE | ... x y cx cy
//
// Empty lines and lines starting with '#' are ignored.  Texts are UTF-8 in
// double quotes (\" and \\ escape).  Positions and sizes are dialog units
// (see dialog_base_units).  Thread-safe: pure functions over values.
namespace vemi::platform {

struct dialog_font
{
    int point_size = 8;
    int weight = 400;
    bool italic = false;
    int charset = 1;
    std::wstring face = L"MS Shell Dlg";
    friend bool operator==(const dialog_font&, const dialog_font&) = default;
};

struct control_template
{
    std::wstring text;
    int id = 0;
    std::wstring class_name; // one of the standard classes (see is_known_control_class)
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct dialog_template
{
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::wstring caption;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    // The template's font; the system dialog font (MS Shell Dlg, 8 points) is
    // used when the template names none.
    std::optional<dialog_font> font;
    std::vector<control_template> controls;
};

// Parses template text.  Nothing (and the reason in `error` when given) for
// a line that does not parse, a style name that is unknown, a control of an
// unknown class or a template without SIZE: never a half-read template.
std::optional<dialog_template> parse_dialog_template(std::string_view text, std::string* error = nullptr);

// The "DIALOG" resource `id`, parsed; nothing when it is missing or does
// not parse (a line goes to the standard error stream then).
std::optional<dialog_template> load_dialog_template(int id);

// The standard control classes a template may name (case-insensitive):
// Button, Static, Edit, ListBox, ScrollBar, msctls_trackbar32,
// msctls_progress32, SysMonthCal32, SysDateTimePick32.
bool is_known_control_class(std::wstring_view name);

// The value of a style flag name (WS_*, WS_EX_*, DS_*, BS_*, SS_*, ES_*,
// LBS_*, SBS_*, TBS_*, PBS_*); nothing when unknown.
std::optional<std::uint32_t> style_flag_value(std::string_view name);

// a * b / c rounded half away from zero in 64-bit arithmetic; -1 when c is 0.
int mul_div(int a, int b, int c);

// Dialog base units of a realised font: x = (width of "A".."Z" "a".."z" /
// 26 + 1) / 2 in integers, y = the cell height.  One horizontal dialog unit
// is x / 4 pixels, one vertical unit y / 8 pixels.
struct dialog_base_units
{
    int x = 0;
    int y = 0;

    int to_pixels_x(int dlu) const { return mul_div(dlu, x, 4); }
    int to_pixels_y(int dlu) const { return mul_div(dlu, y, 8); }
    // A rectangle given as x, y, cx, cy in dialog units, in pixels.
    rect map(int dx, int dy, int dcx, int dcy) const
    {
        return {to_pixels_x(dx), to_pixels_y(dy), to_pixels_x(dx + dcx), to_pixels_y(dy + dcy)};
    }
};

// The dialog font realised at 96 x scale dots per inch: its pixel height is
// -mul_div(points, 96 x scale, 72).
font realise_dialog_font(const dialog_font& f, double scale);
int dialog_dpi(double scale);

// Needs the GUI application (fonts are measured by the toolkit).
dialog_base_units measure_dialog_base_units(const font& f);

} // namespace vemi::platform
