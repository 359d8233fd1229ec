#pragma once

#include "platform/geometry.h"

#include <array>
#include <memory>
#include <vector>

namespace vemi {

namespace platform {
class bitmap;
}
class bitmap;

// The dark theme's painter: each builder is a function from a style code, a
// size and a border flag to images (32-bit premultiplied), colours and
// rectangles; the theme's parts store the results in their controls.  Images
// are composed from 19 x 19 mask pairs (shape colour, alpha = 255 - the alpha
// mask's blue) by the nine-slice rule, over vertical gradients or flat fills
// where the shape holds the key colour (128, 1, 1).  A missing mask leaves
// its image empty; a non-positive size builds nothing.  GUI thread (the
// masks are resources; nothing is cached between calls).
namespace theme_painter {

using image = std::unique_ptr<platform::bitmap>;
using shared_image = std::shared_ptr<bitmap>;

// The border width of bordered controls (images 2 x 4 pixels larger).
constexpr int border_width = 4;

// The mask column (or row) read for target column x of a target w wide.
int nine_slice_index(int x, int w);

// A vertical gradient stop (red, green, blue).
struct rgb_value
{
    int r = 0, g = 0, b = 0;
};

// Button (style: 0, 1, 10, 12, 30, 150 ...): four text colours (normal,
// pressed, hover, disabled) and six state images (normal, pressed, hover,
// disabled, focused, focused hover), each (w + 8) x (h + 8) when bordered.
// Style 12 leaves normal, disabled and focused empty.
struct button_skin
{
    std::array<platform::colorref, 4> text_colors{};
    std::array<image, 6> images;
};
button_skin build_button(int style, int width, int height, bool border);

// Field frame: images normal, focused, disabled (kind 0: ids 6217-6224, else
// 6225-6232), each w x h as given (the caller adds the border).
std::array<image, 3> build_field_frame(int kind, bool border, int width, int height);

// Combo box: edit colours (background enabled, disabled, text enabled,
// disabled), the edit rectangle, three body images and its drop-down
// buttons' rectangles and four images (normal, pressed, hover, disabled).
struct combo_item_skin
{
    platform::rect rect;
    std::array<shared_image, 4> images;
};
struct combo_skin
{
    std::array<platform::colorref, 4> colors{};
    platform::rect edit_rect;
    std::array<image, 3> body;
    std::vector<combo_item_skin> items;
};
combo_skin build_combo(int style, int width, int height, bool border, double scale, int item_count);

// Date and time fields: colours (background enabled, disabled; text
// enabled, disabled, inactive), the edit rectangle (client coordinates),
// three frame images (client size plus 2 x 4 when bordered), six indicator
// icons (enabled for 1, 0, 2, then disabled), and for the date field's
// buttons their rectangles (picture coordinates, from the right end: the
// first 19 wide, the others 24) with four backgrounds and four icons
// (normal, pressed, hover, disabled).  The time field has no buttons.
struct field_button_skin
{
    platform::rect rect;
    std::array<shared_image, 4> backgrounds;
    std::array<shared_image, 4> icons;
};
struct date_time_skin
{
    std::array<platform::colorref, 5> colors{};
    platform::rect edit_rect;
    std::array<image, 3> frames;
    std::vector<field_button_skin> buttons;
    std::array<shared_image, 6> indicator_icons;
};
date_time_skin build_date_time_field(bool time, int width, int height, bool border, bool show_indicator,
                                     int button_count);

// Check box: text colours (enabled, disabled) and six images (checked,
// unchecked, third state, then the same disabled).
struct check_box_skin
{
    std::array<platform::colorref, 2> text_colors{};
    std::array<shared_image, 6> images;
};
check_box_skin build_check_box(int style);

// The kinds of dialog background.
enum class background_kind
{
    flat,           // one grey
    flat_dark_base, // one grey with a black bottom row
    status_bar,     // black with grey 50 and grey 130 top rows
    gradient,       // by style: 1, 2, 3, 30, other
};
// A 4-pixel-wide 24-bit strip height pixels tall; null for a non-positive size.
image build_background_strip(background_kind kind, int value, int width, int height);

// The datagrid's strips (24-bit, 4 x row height) and the database strip.
image build_selection_strip(int row_height);
image build_header_strip(int row_height);
image build_sorted_header_strip(int row_height);
image build_database_strip(int height);

// The general parts' strip: flat (176, 176, 183) for parts 100 and 101, a
// gradient from (102, 103, 119) toward (30, 30, 30) for part 102.
image build_general_strip(int part_id, int width, int height);

// The database toolbar's four images for a kind at a display scale (exact
// scales 1 to 3 in steps of 0.25); empty images at any other scale; false
// (nothing filled) for a kind not served.
bool toolbar_images(int kind, double scale, std::array<shared_image, 4>& out);

// The group box's and the progress bar's four colours.
std::array<platform::colorref, 4> group_box_colors();
std::array<platform::colorref, 4> progress_bar_colors();

// Radio button: text colours (enabled, disabled) and four images (checked,
// unchecked, checked disabled, unchecked disabled).
struct radio_skin
{
    std::array<platform::colorref, 2> text_colors{};
    std::array<shared_image, 4> images;
};
radio_skin build_radio_button();

// Colour button: six state images in the button's colour (normal, pressed,
// focused second choice, hover or disabled, focused, hover focused), each
// (w + 8) x (h + 8) when bordered.
std::array<image, 6> build_color_button(platform::colorref colour, int width, int height, bool border);

// Button group item: four images of the item's size (normal, selected,
// hover, disabled) by style (4, 10, 20, other) and border flag, and the four
// item text colours.
std::array<image, 4> build_button_group_item(int style, int width, int height, bool border);
std::array<platform::colorref, 4> button_group_text_colors();
// A toolbar-style group's item: four images of the item's size (normal,
// pressed, hover, disabled), vertical gradients with a dark left line like
// the combo box's drop-down buttons.
std::array<image, 4> build_toolbar_group_item(int width, int height);

// Slider: the channel image (flat grey 128) and the thumb image (a
// vertical gradient with a black edge and clear corners) of the trackbar's
// channel and thumb sizes.
std::array<image, 2> build_slider(int channel_width, int channel_height, int thumb_width, int thumb_height);

} // namespace theme_painter
} // namespace vemi
