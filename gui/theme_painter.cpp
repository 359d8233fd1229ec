/*
 * Builds the dark theme's control images, colours and rectangles as free functions that keep no
 * state between calls. Most image builders create a 32-bit premultiplied bitmap, paint a vertical
 * gradient or flat fill, then call compose. compose maps each target pixel onto a 19 x 19 resource
 * mask pair through nine_slice_index and writes the shape colour scaled by the alpha, keeping the
 * fill wherever the shape holds the key colour. Pixel writes go through the pixels helper, whose
 * lock must succeed before any write and is released when it leaves scope. Background and grid
 * strips are 4-pixel-wide 24-bit bitmaps painted row by row by fill_strip, and shared images pass
 * through to_shared.
 */
#include "gui/theme_painter.h"

#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "platform/bitmap.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vemi::theme_painter {

namespace {

// Every mask is 19 pixels on each side; load_mask rejects any other size, and nine_slice_index
// only yields 0 to 18 for 0 <= x < w, so mask::at needs no bounds check.
constexpr int mask_size = 19;

// A 19 x 19 mask read into blue, green, red, 255 quadruples, top-down.
struct mask
{
    std::array<std::uint8_t, mask_size * mask_size * 4> px{};
    // Four bytes per pixel in rows of 19 pixels: column 3 of row 2 starts at byte (2 x 19 + 3) x 4
    // = 164.
    const std::uint8_t* at(int c, int r) const { return &px[std::size_t((r * mask_size + c) * 4)]; }
};

std::optional<mask> load_mask(int id)
{
    // Returns nullopt for a resource that fails to load or is not exactly 19 x 19; builders treat
    // that as a missing mask and leave the image slot empty.
    platform::bitmap b = platform::resources::load_bitmap("BITMAP", id);
    if (b.is_null() || b.width() != mask_size || b.height() != mask_size)
        return std::nullopt;
    mask m;
    read_image_pixels_19(b, m.px.data());
    return m;
}

image new_image(int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    // Premultiplied BGRA: any caller writing a partial alpha must scale the colour itself, as
    // compose does.
    auto img = std::make_unique<platform::bitmap>(w, h, platform::pixel_format::bgra32_premultiplied);
    if (img->is_null())
        return nullptr;
    return img;
}

// Writes pixels through a lock held for the object's life.
class pixels
{
public:
    // The lock result is kept so the destructor unlocks only a bitmap it actually locked; every
    // write must check ok() first.
    explicit pixels(platform::bitmap& b) : m_b(b), m_ok(b.lock()) {}
    ~pixels()
    {
        if (m_ok)
            m_b.unlock();
    }
    bool ok() const { return m_ok; }
    // Rows are stride bytes apart, which may exceed width x 4, and each pixel is four bytes. There
    // is no bounds check, so callers keep x and y inside the bitmap.
    std::uint8_t* at(int x, int y) { return m_b.bits() + std::size_t(y) * std::size_t(m_b.stride()) + std::size_t(x) * 4; }
    void set(int x, int y, int r, int g, int b, int a = 255)
    {
        std::uint8_t* p = at(x, y);
        // Byte order is blue, green, red, alpha. Values are cast to 8 bits without clamping, so
        // inputs must already lie in 0 to 255.
        p[0] = std::uint8_t(b);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(r);
        p[3] = std::uint8_t(a);
    }

private:
    platform::bitmap& m_b;
    bool m_ok;
};

int channel_at(int start, int end, int j, int n)
{
    // Integer interpolation that truncates toward zero: start 98, end 83, j 5, n 10 gives 98 +
    // (-75 / 10) = 98 - 7 = 91. Only j = n reaches end exactly.
    return start + (end - start) * j / n;
}

// Rows 1 to h - 2: row j gets start + (end - start) x (j - 1) / (h - 2).
void fill_button_gradient(platform::bitmap& img, rgb_value start, rgb_value end)
{
    // Rows 0 and h - 1 are never written, and the last filled row stops one step short of end: h =
    // 10 gives n = 8, so row 8 uses j - 1 = 7, that is start + (end - start) x 7 / 8. Images under
    // 3 rows get no gradient.
    const int w = img.width(), h = img.height(), n = h - 2;
    if (n <= 0)
        return;
    pixels p(img);
    if (!p.ok())
        return;
    for (int j = 1; j <= n; ++j)
        for (int x = 0; x < w; ++x)
            p.set(x, j, channel_at(start.r, end.r, j - 1, n), channel_at(start.g, end.g, j - 1, n),
                  channel_at(start.b, end.b, j - 1, n));
}

// The nine-slice rule: every target pixel from the mask pair, the key colour
// keeping what the fill put there (unless `use_key` is off).  In the
// disabled look a pure black shape pixel becomes `black_to` first.
void compose(platform::bitmap& img, const mask& shape, const mask& alpha, bool use_key,
             std::optional<int> black_to = std::nullopt)
{
    const int w = img.width(), h = img.height();
    pixels p(img);
    if (!p.ok())
        return;
    for (int y = 0; y < h; ++y) {
        // Corners copy 9 x 9 mask blocks, and the middle repeats mask row and column 10.
        const int r = nine_slice_index(y, h);
        for (int x = 0; x < w; ++x) {
            const int c = nine_slice_index(x, w);
            const std::uint8_t* s = shape.at(c, r);
            int sb = s[0], sg = s[1], sr = s[2];
            // The key colour (red 128, green 1, blue 1, read from bytes 2, 1, 0) leaves the pixel
            // the fill painted; with use_key off, every pixel is overwritten.
            if (use_key && sr == 128 && sg == 1 && sb == 1)
                continue;
            // The substitution happens before alpha is applied, so the replacement grey is
            // premultiplied too.
            if (black_to && sr == 0 && sg == 0 && sb == 0)
                sr = sg = sb = *black_to;
            // The alpha mask's first byte is inverted, so 0 there gives an opaque pixel. Colours
            // are premultiplied: shape 200 with a = 128 stores 200 x 128 / 255 = 100.
            const int a = 255 - alpha.at(c, r)[0];
            p.set(x, y, sr * a / 255, sg * a / 255, sb * a / 255, a);
        }
    }
}

// An opaque vertical gradient over the whole image, top row to bottom row.
void fill_vertical(platform::bitmap& img, rgb_value top, rgb_value bottom, int from_x = 0)
{
    const int w = img.width(), h = img.height();
    pixels p(img);
    if (!p.ok())
        return;
    // Dividing by h - 1 makes the bottom row exactly bottom; a one-row image uses 1 and gets top.
    // Example: 247 to 177 over 21 rows gives row 10 = 247 - 70 x 10 / 20 = 212.
    const int n = h > 1 ? h - 1 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = from_x; x < w; ++x)
            p.set(x, y, channel_at(top.r, bottom.r, y, n), channel_at(top.g, bottom.g, y, n),
                  channel_at(top.b, bottom.b, y, n));
}

constexpr rgb_value grey(int v) { return {v, v, v}; }

image new_strip(int height)
{
    if (height <= 0)
        return nullptr;
    // Strips are always 4 pixels wide and 24-bit with no alpha; the callers' width arguments only
    // gate the size check.
    auto img = std::make_unique<platform::bitmap>(4, height, platform::pixel_format::bgr24);
    if (img->is_null())
        return nullptr;
    return img;
}

// Fills a 24-bit strip row by row (row 0 at the top).
template <class RowColour>
void fill_strip(platform::bitmap& img, RowColour colour_of)
{
    // The bitmap is locked directly because pixels writes 4-byte pixels. A failed lock leaves the
    // strip unpainted, but it is still returned.
    if (!img.lock())
        return;
    for (int y = 0; y < img.height(); ++y) {
        const rgb_value c = colour_of(y);
        // Each row starts stride bytes after the last, so any padding after the 12 bytes of pixels
        // is skipped.
        std::uint8_t* row = img.bits() + std::size_t(y) * std::size_t(img.stride());
        for (int x = 0; x < img.width(); ++x) {
            row[x * 3 + 0] = std::uint8_t(c.b);
            row[x * 3 + 1] = std::uint8_t(c.g);
            row[x * 3 + 2] = std::uint8_t(c.r);
        }
    }
    img.unlock();
}

shared_image to_shared(image img)
{
    // A failed build stays a null shared image and is never handed to create_bitmap_from_image.
    if (!img)
        return nullptr;
    return create_bitmap_from_image(std::move(img));
}

// A drop-down button of a field in state k (normal, pressed, hover,
// disabled): vertical gradients (the first button of a row lighter when
// normal or disabled), a dark line on the left, the arrow when asked, and the
// last button's right corners cleared when asked.
image drop_button_image(int k, int w, int ih, bool first, bool arrow, bool clear_corners)
{
    image img = new_image(w, ih);
    if (!img)
        return nullptr;
    // States are 0 normal, 1 pressed, 2 hover and any other value disabled. Normal and disabled
    // use a flat grey for the first button and a light-to-mid gradient for the rest; pressed and
    // hover look the same for every button.
    switch (k) {
    case 0:
        fill_vertical(*img, first ? grey(162) : grey(247), first ? grey(162) : grey(177));
        break;
    case 1:
        fill_vertical(*img, grey(75), grey(104));
        break;
    case 2:
        fill_vertical(*img, {130, 130, 150}, {190, 190, 230});
        break;
    default:
        fill_vertical(*img, first ? grey(100) : grey(247), first ? grey(100) : grey(177));
        break;
    }
    pixels p(*img);
    // A failed lock discards the painted gradient and returns null.
    if (!p.ok())
        return nullptr;
    const int iw = img->width();
    // The dark left edge separates a button from the one before it; the first button draws it only
    // when pressed or hovered.
    if (!first || k == 1 || k == 2)
        for (int y = 0; y < ih; ++y)
            p.set(0, y, 30, 30, 30);
    if (arrow) {
        // A downward arrow: four rows from ih / 2 - 1, 7, 5, 3 and 1 wide.
        const int c = k == 1 ? 255 : 0;
        for (int row = 0; row < 4; ++row) {
            // Example with ih = 17 and iw = 19: rows 7 to 10, the first spanning x 6 to 12 (x0 =
            // (19 - 7) / 2 = 6) and the last only x 9. The arrow is white when pressed and black
            // otherwise; pixels outside the image are skipped.
            const int y = ih / 2 - 1 + row;
            const int len = 7 - 2 * row;
            const int x0 = (iw - len) / 2;
            for (int xx = x0; xx < x0 + len; ++xx)
                if (y >= 0 && y < ih && xx >= 0 && xx < iw)
                    p.set(xx, y, c, c, c);
        }
    }
    if (clear_corners) {
        // Fully transparent top-right and bottom-right pixels round the rightmost button's outer
        // corners.
        p.set(iw - 1, 0, 0, 0, 0, 0);
        p.set(iw - 1, ih - 1, 0, 0, 0, 0);
    }
    return img;
}

// A small calendar sheet (the date field's button icon), 11 x 10, with a
// dark top band; the pressed look is light on dark.
image calendar_icon(int k)
{
    image img = new_image(11, 10);
    if (!img)
        return nullptr;
    pixels p(*img);
    // Unlike drop_button_image, a failed lock here returns the blank image instead of null.
    if (!p.ok())
        return img;
    // Ink on paper per state: pressed 255 on 60, disabled 120 on 170, normal and hover 20 on 245.
    const int ink = k == 1 ? 255 : k == 3 ? 120 : 20;
    const int paper = k == 1 ? 60 : k == 3 ? 170 : 245;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
            // The edge covers both side columns, the bottom row and the top three rows (the band).
            // Dots fall on rows 4 and 6 at columns 2, 5 and 8, a 3 x 2 grid.
            const bool edge = x == 0 || x == 10 || y == 9 || y < 3;
            const bool dot = y >= 4 && y <= 7 && (x % 3) == 2 && (y % 2) == 0;
            const int v = edge || dot ? ink : paper;
            p.set(x, y, v, v, v);
        }
    return img;
}

} // namespace

// Maps 0 to w - 1 onto 0 to 18: the first 9 columns take mask columns 0 to 8, the last 9 take 10
// to 18, and every column between repeats 10. Example with w = 30: x 5 gives 5, x 15 gives 10, x
// 25 gives 25 - 30 + 19 = 14, and x 29 gives 18. When w < 18 the ends overlap and the first branch
// wins.
int nine_slice_index(int x, int w)
{
    if (x < 9)
        return x;
    if (x >= w - 9)
        return x - w + 19;
    return 10;
}

button_skin build_button(int style, int width, int height, bool border)
{
    button_skin skin;
    // Text colours are set before the size check, so a skin for an empty size still carries them.
    if (style == 1 || style == 12 || style == 150)
        skin.text_colors = {0x000000, 0xFFFFFF, 0x000000, 0x646464};
    else if (style == 30)
        skin.text_colors = {0xDCDCDC, 0x45A1DA, 0xDCDCDC, 0x646464};
    else
        skin.text_colors = {0xDCDCDC, 0xDCDCDC, 0xDCDCDC, 0x969696};
    if (width <= 0 || height <= 0)
        return skin;
    // Bordered buttons grow by border_width on each side: width 80 gives w = 88.
    const int w = width + (border ? 2 * border_width : 0);
    const int h = height + (border ? 2 * border_width : 0);

    std::optional<mask> shape, alpha_inner, alpha_ring;
    // Style 150 loads no masks and draws its own lines below. Unbordered buttons use one alpha
    // mask for both looks; bordered ones use 6201 for ring states and 6202 for the rest.
    if (style != 150) {
        shape = load_mask(border ? 6200 : 6203);
        alpha_inner = load_mask(border ? 6202 : 6204);
        alpha_ring = border ? load_mask(6201) : alpha_inner;
    }
    for (int state = 0; state < 6; ++state) {
        // Style 12 builds only the pressed, hover and focused hover images; its other slots stay
        // empty.
        if (style == 12 && (state == 0 || state == 3 || state == 4))
            continue;
        rgb_value start, end;
        // Gradient stops by state: pressed is darker, hover and focused hover lighten toward the
        // bottom, disabled is fixed, and normal and focused take the default branch (a bluish grey
        // for style 10).
        switch (state) {
        case 1:
            start = style == 12 ? grey(110) : grey(58);
            end = style == 12 ? grey(95) : grey(48);
            break;
        case 2:
        case 5:
            start = style == 12 ? grey(110) : grey(98);
            end = style == 12 ? grey(95) : grey(108);
            break;
        case 3:
            start = grey(78);
            end = grey(68);
            break;
        default:
            start = style == 10 ? rgb_value{169, 169, 177} : grey(98);
            end = style == 10 ? rgb_value{81, 81, 91} : grey(83);
            break;
        }
        image img = new_image(w, h);
        if (!img)
            continue;
        fill_button_gradient(*img, start, end);
        if (style == 150) {
            pixels p(*img);
            // For style 150, grey 65 lines go along row h - 2 and down column 0 from row 1; the h
            // >= 2 check keeps row h - 2 inside the image.
            if (p.ok() && h >= 2) {
                for (int x = 0; x < w; ++x)
                    p.set(x, h - 2, 65, 65, 65);
                for (int y = 1; y <= h - 2; ++y)
                    p.set(0, y, 65, 65, 65);
            }
        } else {
            // Pressed, focused and focused hover take the ring alpha; the other states take the
            // inner alpha.
            const bool ring = state == 1 || state == 4 || state == 5;
            const std::optional<mask>& alpha = ring ? alpha_ring : alpha_inner;
            if (!shape || !alpha)
                continue; // a missing mask leaves the image empty
            // In the disabled state, pure black shape pixels become grey 128.
            compose(*img, *shape, *alpha, true, state == 3 ? std::optional<int>(128) : std::nullopt);
        }
        skin.images[std::size_t(state)] = std::move(img);
    }
    return skin;
}

std::array<image, 3> build_field_frame(int kind, bool border, int width, int height)
{
    std::array<image, 3> out;
    // Kind 0 uses base 6217; every other kind, including the 1 and 2 that build_date_time_field
    // passes, uses 6225.
    const int base = kind == 0 ? 6217 : 6225;
    // Ids by role: shapes normal, focused, disabled; alphas normal, focused, disabled.
    const int shapes[3] = {border ? base : base + 5, border ? base + 2 : base + 5, border ? base + 1 : base + 6};
    // Bordered kind 0 reads shapes 6217, 6219, 6218 and alphas 6221, 6220, 6221. Unbordered normal
    // and focused share shape base + 5, and all three share alpha base + 7.
    const int alphas[3] = {border ? base + 4 : base + 7, border ? base + 3 : base + 7, border ? base + 4 : base + 7};
    for (int i = 0; i < 3; ++i) {
        // Masks are reloaded for each image; a missing mask or a failed image leaves only that
        // slot empty.
        const std::optional<mask> shape = load_mask(shapes[i]);
        const std::optional<mask> alpha = load_mask(alphas[i]);
        image img = new_image(width, height);
        if (!img || !shape || !alpha)
            continue;
        // With use_key off, every pixel comes from the masks and none from a fill; the disabled
        // image turns pure black to grey 39.
        compose(*img, *shape, *alpha, false, i == 2 ? std::optional<int>(39) : std::nullopt);
        out[std::size_t(i)] = std::move(img);
    }
    return out;
}

// The style argument is ignored; the colours are fixed.
combo_skin build_combo(int /*style*/, int width, int height, bool border, double scale, int item_count)
{
    combo_skin skin;
    skin.colors = {0xA2A2A2, 0x646464, 0x000000, 0x323232};
    if (width <= 0 || height <= 0)
        return skin;
    const int b = border ? border_width : 0;
    std::vector<int> widths;
    int total = 0;
    for (int i = 0; i < item_count; ++i) {
        // The first button is 19 x scale wide and each later one 24 x scale, truncated: scale 1.5
        // gives 28, then 36.
        widths.push_back(int((i == 0 ? 19 : 24) * scale));
        total += widths.back();
    }
    const int inset = border ? 10 : 2;
    // The right and bottom values shrink by the buttons' total width and by an inset of 10 when
    // bordered or 2 when not. Example: width 120, height 22, bordered, one button at scale 1 gives
    // {4, 2, 91, 12}.
    skin.edit_rect = {4, 2, width - inset - total, height - inset};
    // Body images include the border on both sides, while the button rectangles below add b to
    // client coordinates.
    skin.body = build_field_frame(0, border, width + 2 * b, height + 2 * b);

    // Buttons run left to right and end at width - 1 + b. Example: width 120, b = 4 and total 19
    // give x = 104 and one rectangle from 104 to 123, starting at top 5 and ih = height - 2 tall.
    int x = width - 1 - total + b;
    const int top = 1 + b;
    const int ih = height - 2;
    for (int i = 0; i < item_count; ++i) {
        combo_item_skin item;
        item.rect = {x, top, x + widths[std::size_t(i)], top + ih};
        x += widths[std::size_t(i)];
        const bool first = i == 0, last = i == item_count - 1;
        for (int k = 0; k < 4; ++k)
            item.images[std::size_t(k)] =
                to_shared(drop_button_image(k, widths[std::size_t(i)], ih, first, first, last));
        skin.items.push_back(std::move(item));
    }
    return skin;
}

date_time_skin build_date_time_field(bool time, int width, int height, bool border, bool show_indicator,
                                     int button_count)
{
    date_time_skin skin;
    skin.colors = {0xFFFFFF, 0xDCDCDC, 0x000000, 0x646464, 0xA0A0A0};
    const int ids[6] = {6234, 6239, 6237, 6235, 6233, 6238};
    for (int i = 0; i < 6; ++i)
        skin.indicator_icons[std::size_t(i)] = create_bitmap_from_mask_resources(ids[i], 6236);
    if (width <= 0 || height <= 0)
        return skin;
    const int b = border ? border_width : 0;
    // A time field never gets buttons, and a negative count counts as none.
    const int n = time ? 0 : std::max(button_count, 0);
    const int left = show_indicator ? 22 : 4;
    skin.edit_rect = time ? platform::rect{left, 2, width - 21, height - 2}
                          : platform::rect{left, 2, width + 3 - 24 * n, height - 2};
    skin.frames = build_field_frame(time ? 2 : 1, border, width + 2 * b, height + 2 * b);
    // The buttons' widths total 24n - 5, so they always end at width - 1 + b. Example: width 150,
    // b = 4 and n = 2 give x = 110 and rectangles 110 to 129 and 129 to 153.
    int x = width - 24 * n + 4 + b;
    const int top = 1 + b, ih = height - 2;
    for (int i = 0; i < n; ++i) {
        const int w = i == 0 ? 19 : 24;
        field_button_skin button;
        button.rect = {x, top, x + w, top + ih};
        x += w;
        for (int k = 0; k < 4; ++k) {
            // These backgrounds have no arrows and no cleared corners. Only the first button gets
            // calendar icons; the others keep empty icon slots.
            button.backgrounds[std::size_t(k)] = to_shared(drop_button_image(k, w, ih, i == 0, false, false));
            if (i == 0)
                button.icons[std::size_t(k)] = to_shared(calendar_icon(k));
        }
        skin.buttons.push_back(std::move(button));
    }
    return skin;
}

check_box_skin build_check_box(int style)
{
    check_box_skin skin;
    // Style 10 gets lighter text; every other style shares one pair.
    skin.text_colors = style == 10 ? std::array<platform::colorref, 2>{0xE6E6E6, 0xA0A0A0}
                                   : std::array<platform::colorref, 2>{0xDCDCDC, 0x646464};
    const int ids[6] = {6208, 6205, 6210, 6209, 6206, 6211};
    // All six images share alpha mask 6207.
    for (int i = 0; i < 6; ++i)
        skin.images[std::size_t(i)] = create_bitmap_from_mask_resources(ids[i], 6207);
    return skin;
}

image build_background_strip(background_kind kind, int value, int width, int height)
{
    // Width is only checked for being positive; the strip is 4 pixels wide whatever its value.
    if (width <= 0 || height <= 0)
        return nullptr;
    image img = new_strip(height);
    if (!img)
        return nullptr;
    switch (kind) {
    case background_kind::flat:
        fill_strip(*img, [&](int) { return grey(value); });
        break;
    case background_kind::flat_dark_base:
        fill_strip(*img, [&](int y) { return y == height - 1 ? grey(0) : grey(value); });
        break;
    case background_kind::status_bar:
        fill_strip(*img, [&](int y) { return y == 0 ? grey(50) : y == 1 ? grey(130) : grey(0); });
        break;
    case background_kind::gradient: {
        // Values other than 1, 2, 3 and 30 keep a flat grey 77.
        rgb_value top = grey(77), bottom = grey(77);
        if (value == 1) {
            top = {100, 100, 105};
            bottom = {100, 100, 119};
        } else if (value == 2) {
            top = {136, 134, 214};
            bottom = {126, 124, 204};
        } else if (value == 3) {
            top = bottom = grey(200);
        } else if (value == 30) {
            top = bottom = {130, 130, 137};
        }
        fill_strip(*img, [&](int y) {
            // Dividing by height instead of height - 1 leaves the bottom row one step short: value
            // 1 and height 20 give a bottom blue of 105 + 14 x 19 / 20 = 118.
            return rgb_value{channel_at(top.r, bottom.r, y, height), channel_at(top.g, bottom.g, y, height),
                             channel_at(top.b, bottom.b, y, height)};
        });
        break;
    }
    }
    return img;
}

image build_selection_strip(int row_height)
{
    image img = new_strip(row_height);
    // The bottom row is grey 100 and the rest are blue; new_strip's null for a non-positive row
    // height is passed through.
    if (img)
        fill_strip(*img, [&](int y) { return y == row_height - 1 ? grey(100) : rgb_value{112, 146, 190}; });
    return img;
}

image build_header_strip(int row_height)
{
    image img = new_strip(row_height);
    // A white bottom row under grey 29.
    if (img)
        fill_strip(*img, [&](int y) { return y == row_height - 1 ? grey(255) : grey(29); });
    return img;
}

image build_sorted_header_strip(int row_height)
{
    image img = new_strip(row_height);
    if (!img)
        return img;
    const int h = row_height;
    // The bottom row is grey 50. Above it, red and green fall and blue rises with y: h = 20 and y
    // = 10 give (75, 74, 217).
    fill_strip(*img, [&](int y) {
        if (y == h - 1)
            return grey(50);
        const int r = h - 1 - y;  // rows above the bottom
        const int k = h - 1 - r;  // = y
        return rgb_value{100 - 50 * k / h, 100 - 52 * k / h, 180 + 75 * k / h};
    });
    return img;
}

image build_database_strip(int height)
{
    image img = new_strip(height);
    if (img)
        fill_strip(*img, [](int) { return rgb_value{67, 101, 148}; });
    return img;
}

image build_general_strip(int part_id, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    image img = new_strip(height);
    if (!img)
        return img;
    // Any part id other than 102 gets the flat colour. For 102 the division by height keeps the
    // bottom row above 30: height 10, row 9 gives red 102 - 72 x 9 / 10 = 38.
    if (part_id == 102)
        fill_strip(*img, [&](int y) {
            return rgb_value{channel_at(102, 30, y, height), channel_at(103, 30, y, height),
                             channel_at(119, 30, y, height)};
        });
    else
        fill_strip(*img, [](int) { return rgb_value{176, 176, 183}; });
    return img;
}

bool toolbar_images(int kind, double scale, std::array<shared_image, 4>& out)
{
    // Every slot is cleared first, so any path that fills nothing returns empty images.
    out = {};
    // Kinds that have scaled PNG sets, with their base resource ids; kinds 4, 7, 20 and 21 are
    // handled by the switch below.
    static constexpr std::pair<int, int> bases[] = {{0, 6326}, {1, 6362}, {2, 6398}, {3, 6434},
                                                    {5, 6470}, {6, 6506}, {8, 6542}};
    for (const auto& [k, base] : bases) {
        if (k != kind)
            continue;
        int s = -1;
        // The exact comparison works because steps of 0.25 are exact in binary doubles: 1.5 gives
        // s = 2, while 1.3 matches nothing.
        for (int i = 0; i < 9; ++i)
            if (scale == 1.0 + 0.25 * i)
                s = i;
        // A scale that matches nothing still reports the kind as served, with all four images
        // empty.
        if (s < 0)
            return true;
        for (int i = 0; i < 4; ++i)
            out[std::size_t(i)] = load_bitmap_from_resource(base + 9 * i + s, "PNG");
        return true;
    }
    switch (kind) {
    case 4:
        // Kind 4 is served but has no images.
        return true;
    case 7:
        out[0] = create_bitmap_from_mask_resources(6252, 6257);
        out[1] = create_bitmap_from_mask_resources(6268, 6269);
        out[2] = create_bitmap_from_mask_resources(6300, 6257);
        out[3] = create_bitmap_from_mask_resources(6291, 6313);
        return true;
    case 20:
        // Kinds 20 and 21 fill only the first slot.
        out[0] = create_bitmap_from_mask_resources(6304, 6305);
        return true;
    case 21:
        out[0] = create_bitmap_from_mask_resources(6306, 6307);
        return true;
    default:
        // Any other kind returns false with out left cleared.
        return false;
    }
}

std::array<platform::colorref, 4> group_box_colors()
{
    return {0x6E6E6E, 0xC0C0C0, 0xDCDCDC, 0xA0A0A0};
}

std::array<platform::colorref, 4> progress_bar_colors()
{
    return {0x646400, 0x646464, 0x646464, 0x646464};
}

radio_skin build_radio_button()
{
    radio_skin skin;
    skin.text_colors = {0xE6E6E6, 0xA0A0A0};
    // The four images share alpha mask 6246.
    const int ids[4] = {6247, 6244, 6248, 6245};
    for (int i = 0; i < 4; ++i)
        skin.images[std::size_t(i)] = create_bitmap_from_mask_resources(ids[i], 6246);
    return skin;
}

std::array<image, 6> build_color_button(platform::colorref colour, int width, int height, bool border)
{
    std::array<image, 6> out;
    if (width <= 0 || height <= 0)
        return out;
    // Bordered buttons grow by border_width on each side, as in build_button.
    const int w = width + (border ? 2 * border_width : 0);
    const int h = height + (border ? 2 * border_width : 0);
    // The masks are loaded once and reused for all six states; unbordered buttons use one alpha
    // mask for both looks.
    const std::optional<mask> shape = load_mask(border ? 6212 : 6215);
    const std::optional<mask> alpha_flat = load_mask(border ? 6214 : 6216);
    const std::optional<mask> alpha_shadow = border ? load_mask(6213) : alpha_flat;
    const rgb_value fill{platform::get_r(colour), platform::get_g(colour), platform::get_b(colour)};
    for (int i = 0; i < 6; ++i) {
        // States 1, 4 and 5 take the shadow alpha.
        const std::optional<mask>& alpha = (i == 1 || i == 4 || i == 5) ? alpha_shadow : alpha_flat;
        image img = new_image(w, h);
        if (!img || !shape || !alpha)
            continue;
        // A flat fill in the button's colour; state 2 also turns pure black shape pixels to grey
        // 128.
        fill_vertical(*img, fill, fill);
        compose(*img, *shape, *alpha, true, i == 2 ? std::optional<int>(128) : std::nullopt);
        out[std::size_t(i)] = std::move(img);
    }
    return out;
}

std::array<image, 4> build_button_group_item(int style, int width, int height, bool border)
{
    // Images are width x height as given; unlike build_button, no border is added.
    std::array<image, 4> out;
    if (width <= 0 || height <= 0)
        return out;
    for (int state = 0; state < 4; ++state) {
        int shape_id = 0, alpha_id = 0;
        if (border) {
            // Bordered items reuse the ids build_field_frame reads for bordered kind 0: shapes
            // 6217, 6219, 6218 and alphas 6220, 6221.
            shape_id = state == 0 ? 6217 : state == 1 ? 6219 : 6218;
            alpha_id = state == 1 ? 6220 : 6221;
        } else if (style == 4) {
            shape_id = 6240;
            alpha_id = 6241;
        } else if (style == 20) {
            shape_id = 6242;
            alpha_id = 6243;
        } else {
            // Other unbordered styles use one shape for normal and selected and another for hover
            // and disabled.
            shape_id = state <= 1 ? 6222 : 6223;
            alpha_id = 6224;
        }
        // The default stops 98 to 83 stay in place for state 0 unless style 20, 10 or 4 overrides
        // them.
        rgb_value start = grey(98), end = grey(83);
        const rgb_value style4_normal_start{70, 71, 86}, style4_normal_end{115, 115, 116};
        switch (state) {
        case 0:
            if (style == 20)
                start = end = {180, 180, 190};
            else if (style == 10) {
                start = {169, 169, 177};
                end = {81, 81, 91};
            } else if (style == 4) {
                start = style4_normal_start;
                end = style4_normal_end;
            }
            break;
        case 1:
            // Selected is blue for style 4 and dark grey otherwise; style 4 uses its normal
            // gradient for hover and disabled too.
            start = style == 4 ? rgb_value{100, 100, 180} : grey(58);
            end = style == 4 ? rgb_value{50, 48, 255} : grey(48);
            break;
        case 2:
            start = style == 4 ? style4_normal_start : grey(98);
            end = style == 4 ? style4_normal_end : grey(108);
            break;
        default:
            start = style == 4 ? style4_normal_start : grey(78);
            end = style == 4 ? style4_normal_end : grey(68);
            break;
        }
        const std::optional<mask> shape = load_mask(shape_id);
        const std::optional<mask> alpha = load_mask(alpha_id);
        image img = new_image(width, height);
        if (!img || !shape || !alpha)
            continue;
        fill_button_gradient(*img, start, end);
        compose(*img, *shape, *alpha, true, std::nullopt);
        out[std::size_t(state)] = std::move(img);
    }
    return out;
}

std::array<image, 4> build_toolbar_group_item(int width, int height)
{
    std::array<image, 4> out;
    // The same gradients as drop_button_image's states, except normal, which is a bluish grey;
    // index 3 matches the drop button's non-first disabled look.
    const rgb_value tops[4] = {{198, 199, 210}, grey(75), {130, 130, 150}, grey(247)};
    const rgb_value bottoms[4] = {{139, 140, 152}, grey(104), {190, 190, 230}, grey(177)};
    for (std::size_t k = 0; k < 4; ++k) {
        image img = new_image(width, height);
        if (!img)
            continue;
        fill_vertical(*img, tops[k], bottoms[k]);
        {
            pixels p(*img);
            if (!p.ok())
                continue;
            // The dark left line is drawn in every state.
            for (int y = 0; y < height; ++y)
                p.set(0, y, 30, 30, 30);
        }
        out[k] = std::move(img);
    }
    return out;
}

std::array<platform::colorref, 4> button_group_text_colors()
{
    return {0xDCDCDC, 0x45A1DA, 0xDCDCDC, 0xDCDCDC};
}

std::array<image, 2> build_slider(int channel_width, int channel_height, int thumb_width, int thumb_height)
{
    std::array<image, 2> out;
    // A failed channel image leaves slot 0 empty, but the thumb is still built.
    if (image channel = new_image(channel_width, channel_height)) {
        fill_vertical(*channel, grey(128), grey(128));
        out[0] = std::move(channel);
    }
    image thumb = new_image(thumb_width, thumb_height);
    if (!thumb)
        return out;
    pixels p(*thumb);
    if (p.ok()) {
        const int w = thumb_width, h = thumb_height;
        for (int y = 0; y < h; ++y) {
            const int j = h - 1 - y; // counted from the bottom
            // j counts from the bottom, so the colour darkens toward the top: h = 20 and y = 1
            // give j = 18, rg = 169 - 1584 / 20 = 90 and b = 177 - 1548 / 20 = 100.
            const int rg = 169 - 88 * j / h, b = 177 - 86 * j / h;
            for (int x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                if (edge)
                    p.set(x, y, 0, 0, 0);
                else
                    p.set(x, y, rg, rg, b);
            }
        }
        // Fully transparent corners round the black frame.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            p.set(x, y, 0, 0, 0, 0);
    }
    // The thumb is stored even when its lock failed, in which case it stays unpainted.
    out[1] = std::move(thumb);
    return out;
}

} // namespace vemi::theme_painter
