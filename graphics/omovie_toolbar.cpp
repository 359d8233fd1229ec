/*
 * Draws and drives a video playback bar for a renderer. prepare reads the renderer's state each
 * frame and chooses between an error or buffering text and the normal controls, loading button
 * icons and caching the time texts. render then draws the dark box and either that text or the
 * buttons, the position bar and the times, using the same cached objects. The mouse handlers turn
 * pointer positions into coordinates relative to the box centre, arm a button or the bar on press,
 * and act on release or drag. m_input_blocked gates release and drag: prepare sets it while
 * buffering or failed, and only a press in the normal state clears it. Text lookups need the
 * toolbar to be owned by a shared_ptr, as create makes it.
 */
#include "graphics/omovie_toolbar.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vemi::graphics {

namespace {

// Grey level used for all three colour channels of every text the bar makes.
constexpr int text_grey = 180;

// The standard layout of 22-pixel icons, until the icons are loaded.
std::array<omovie_toolbar::icon_rect, omovie_toolbar::icon_count> default_icon_rects()
{
    std::array<omovie_toolbar::icon_rect, omovie_toolbar::icon_count> rects{};
    // Each pair of entries is an icon and its dimmed form sharing one place. The values match
    // load_icons for 22-pixel icons: near = 22 + 20 = 42 and far = 42 + 22 + 20 = 84.
    const double x[omovie_toolbar::icon_count] = {0, 0, 0, 0, 42, 42, -42, -42, 84, 84, -84, -84};
    for (int i = 0; i < omovie_toolbar::icon_count; ++i)
        rects[std::size_t(i)] = {x[i], 10, 22, 22};
    return rects;
}

// The model matrix moved by (x, y) and scaled by (sx, sy).
void place(render_info& info, double x, double y, double sx = 1, double sy = 1)
{
    // In this column-major matrix, entries 0 and 5 are the x and y scales and 12 and 13 the
    // translation, so a point is scaled before it is moved.
    matrix4 local = identity_matrix4();
    local[0] = sx;
    local[5] = sy;
    local[12] = x;
    local[13] = y;
    info.multiply_model_matrix(local);
}

// Copies each byte into one wide character, so only plain ASCII such as format_time's digits and
// colons keeps its meaning.
std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace

std::shared_ptr<omovie_toolbar> omovie_toolbar::create(const std::wstring& name)
{
    // Creating through make_shared is what lets cached_text find an owner with weak_from_this.
    return std::make_shared<omovie_toolbar>(name);
}

omovie_toolbar::omovie_toolbar(const std::wstring& name)
    : toolbar(item_type_toolbar, name), m_icon_rects(default_icon_rects())
{
    visible = 0;
}

omovie_toolbar::~omovie_toolbar() = default;

// The copy gets only the name; renderer, icons and texts start empty again.
std::shared_ptr<item> omovie_toolbar::clone() { return create(name); }

// Accepts every press wherever it lands; hit_test is the separate box check.
int omovie_toolbar::accepts_press(const target_ptr&, int, int) { return 1; }

int omovie_toolbar::hit_test(double, double, double width, double height, double px, double py) const
{
    // The box is centred across the width, and py counts down from the top, so up is the distance
    // from the bottom row. Example: width 800 gives left 182.5, so px from 182.5 to below 617.5
    // and up strictly between 20 and 85 lie inside.
    const double left = width / 2 - box_width / 2;
    const double up = height - py - 1;
    return left <= px && px < left + box_width && bottom_margin < up && up < bottom_margin + box_height ? 1 : 0;
}

// ---- prepare ----

std::shared_ptr<driver_text> omovie_toolbar::cached_text(const std::shared_ptr<driver_context>& context,
                                                         const std::wstring& text, bool create)
{
    // The cache is keyed on this object as owner. When the toolbar is not held by a shared_ptr,
    // the lock yields null and no text is found or made.
    const std::shared_ptr<void> owner = weak_from_this().lock();
    if (!context || text.empty() || !owner)
        return nullptr;
    // The key also includes font family and size, so a change to either misses the old entries.
    std::shared_ptr<driver_text> t = context->find_cached_text(owner, text, m_font_family, m_font_size);
    // render passes create false, so it draws only texts that prepare has made.
    if (t || !create)
        return t;
    const std::shared_ptr<driver> d = context->get_driver();
    // The text object is created empty, then given its text and colour before it is filed.
    t = d ? d->create_text(m_font_family, m_font_size, L"") : nullptr;
    if (!t)
        return nullptr;
    t->set_plain_rendering(0);
    t->set_text(text);
    t->set_color_bytes(text_grey, text_grey, text_grey);
    // A text the context refuses to cache is dropped and null is returned, so it is never drawn.
    if (!context->cache_text(t, owner))
        return nullptr;
    return t;
}

void omovie_toolbar::ensure_glyph_cache(const render_request& request)
{
    // A context that keeps glyph atlases would answer an object here to be
    // given the bar's font and digits; none of ours does.
    if (request.context)
        request.context->get_named_object(L"OMOVIE_TOOLBAR");
}

void omovie_toolbar::load_icons(const render_request& request)
{
    const std::shared_ptr<driver> d = request.context ? request.context->get_driver() : nullptr;
    if (!d)
        return;
    bool loaded = false;
    for (int i = 0; i < icon_count; ++i) {
        std::shared_ptr<driver_image>& icon = m_icons[std::size_t(i)];
        // Loaded icons are kept, so later calls only retry icons whose resource, image or
        // assignment failed.
        if (icon)
            continue;
        const std::shared_ptr<bitmap> picture = load_bitmap_from_resource(icon_resource_ids[std::size_t(i)], "PNG");
        platform::bitmap* image = picture ? picture->get_image() : nullptr;
        if (!image)
            continue;
        std::shared_ptr<driver_image> made = d->create_image();
        if (!made)
            continue;
        made->set_smooth(0);
        // The driver image shares the loaded picture, which it keeps alive.
        if (!made->assign_bitmap(std::shared_ptr<platform::bitmap>(picture, image), 1))
            continue;
        icon = std::move(made);
        // The rect takes the bitmap's own size, which render uses as the icon's scale and
        // button_at as its hit area.
        m_icon_rects[std::size_t(i)].width = picture->get_width();
        m_icon_rects[std::size_t(i)].height = picture->get_height();
        loaded = true;
    }
    // Places are recomputed only when this call loaded something.
    if (!loaded)
        return;
    // The widths of icons 0, 4 and 6 set the spacing for both members of each pair. With 22-pixel
    // icons, near is 42 and the outer buttons sit at ±84, matching default_icon_rects.
    const double w0 = m_icon_rects[0].width, w4 = m_icon_rects[4].width, w6 = m_icon_rects[6].width;
    const double near = w0 + button_spacing;
    const double x[icon_count] = {0,    0,     0,    0,     near,  near, -near, -near, near + w4 + button_spacing,
                                  near + w4 + button_spacing, -near - w6 - button_spacing,
                                  -near - w6 - button_spacing};
    for (int i = 0; i < icon_count; ++i) {
        m_icon_rects[std::size_t(i)].x = x[i];
        m_icon_rects[std::size_t(i)].y = 10;
    }
}

void omovie_toolbar::prepare(const render_request& request, int recursive)
{
    const std::shared_ptr<renderer> r = get_renderer();
    if (!r)
        return;
    // fill stays 0 unless get_buffering_state writes it.
    double fill = 0;
    // A failure takes precedence over buffering. Both branches set m_buffering_display, which the
    // normal branch clears, and m_input_blocked, which only a press in the normal state clears.
    if (r->get_playback_failed()) {
        // A stream that shows nothing: the bar says so in place of its
        // buttons, and takes no input.
        m_input_blocked = 1;
        m_buffering_display = 1;
        const std::shared_ptr<application> app = r->get_application();
        // Without an application the text is empty; cached_text turns it down, so render draws
        // only the box.
        m_buffering_text = app ? app->get_localisation_table()["RENDER2D_ERROR_INFO"] : std::wstring{};
        ensure_glyph_cache(request);
        cached_text(request.context, m_buffering_text, true);
    } else if (r->get_buffering_state(&fill) == 1) {
        m_input_blocked = 1;
        m_buffering_display = 1;
        // A non-finite fill shows 0; otherwise the percentage is clamped and truncated. Example:
        // fill 0.437 gives 43.7, shown as 43%.
        const double percent = std::isfinite(fill) ? std::clamp(fill * 100, 0.0, 100.0) : 0.0;
        const std::shared_ptr<application> app = r->get_application();
        m_buffering_text = app ? app->get_localisation_table()["MOVIE_TOOLBAR_INFO_BUFFERING"] : std::wstring{};
        m_buffering_text += L" " + std::to_wstring(static_cast<int>(percent)) + L"%";
        ensure_glyph_cache(request);
        cached_text(request.context, m_buffering_text, true);
    } else {
        m_buffering_display = 0;
        load_icons(request);
        ensure_glyph_cache(request);
        // Both times are refreshed every frame and cached under their new strings; an empty string
        // from format_time gets no text object.
        m_elapsed_text = widen(format_time(r->get_position()));
        m_total_text = widen(format_time(r->get_duration()));
        cached_text(request.context, m_elapsed_text, true);
        cached_text(request.context, m_total_text, true);
    }
    // Base preparation runs in every branch, after the bar's own work.
    item::prepare(request, recursive);
}

// ---- render ----

void omovie_toolbar::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d)
        return;
    double vx = 0, vy = 0, w = 0, h = 0;
    d->get_viewport(vx, vy, w, h);
    const std::shared_ptr<driver_context> context = d->get_context();
    info.push_matrices();
    place(info, w / 2, box_height / 2 + bottom_margin);
    d->set_color_bytes(41, 41, 41, 235);
    d->fill_rect(info, box_width, box_height);
    const std::shared_ptr<renderer> r = get_renderer();
    // Without a renderer this test fails, so the buttons are drawn in their dimmed states even
    // when a buffering text was set.
    if (m_buffering_display && r) {
        if (const std::shared_ptr<driver_text> t = cached_text(context, m_buffering_text, false))
            t->draw(d, info);
        // This pop matches the outer push, as the final pop does on the normal path.
        info.pop_matrices();
        return;
    }
    // The buttons.
    const int shown[5] = {
        r ? (r->can_seek_2(-10.0) ? 10 : 11) : 11,
        r ? (r->can_step_backward() ? 6 : 7) : 7,
        r ? (r->is_playing() ? 2 : 0) : 1,
        r ? (r->can_step_forward() ? 4 : 5) : 5,
        r ? (r->can_seek_2(10.0) ? 8 : 9) : 9,
    };
    // Each slot picks the full or dimmed icon of a pair from the renderer's answer. The middle
    // slot shows pause (2) while playing, play (0) otherwise, and dimmed play (1) without a
    // renderer. Icons that failed to load are skipped.
    for (const int i : shown) {
        const std::shared_ptr<driver_image>& icon = m_icons[std::size_t(i)];
        if (!icon)
            continue;
        const icon_rect& rect = m_icon_rects[std::size_t(i)];
        info.push_matrices();
        // Each icon is offset from the box centre and scaled to its rect's size.
        place(info, rect.x, rect.y, rect.width, rect.height);
        icon->draw(d, info, 1);
        info.pop_matrices();
    }
    // The position bar: downloaded part over the rest, then the played part.
    info.push_matrices();
    place(info, 0, bar_offset);
    const double f = downloaded_fraction();
    // The unfilled bar is darker (60) while the download is incomplete and lighter (80) once it is
    // complete, when no downloaded part is drawn over it.
    const int back = f != 1.0 ? 60 : 80;
    d->set_color_bytes(back, back, back, 255);
    d->fill_rect(info, bar_length, 3);
    const auto left_aligned = [&](double length, int grey) {
        info.push_matrices();
        // Moves the centre so the rect starts at the bar's left end. Example: length 150 gives x
        // -75, spanning -150 to 0.
        place(info, (length - bar_length) / 2, 0);
        d->set_color_bytes(grey, grey, grey, 255);
        d->fill_rect(info, length, 3);
        info.pop_matrices();
    };
    if (f != 1.0)
        left_aligned(bar_length * std::clamp(f, 0.0, 1.0), 90);
    if (r) {
        const double p = r->get_position();
        const double duration = r->get_duration();
        // The played fraction is capped at 1, so a position past the duration fills the bar
        // exactly. Nothing is drawn at position 0 or without a duration.
        if (p > 0 && duration > 0)
            left_aligned(bar_length * std::min(p / duration, 1.0), 150);
        // The times left and right of the bar.
        const auto draw_text = [&](const std::wstring& text, double side) {
            const std::shared_ptr<driver_text> t = cached_text(context, text, false);
            double tw = 0, th = 0;
            if (!t || !t->get_size(d, tw, th))
                return;
            info.push_matrices();
            // side -1 puts the elapsed time on the left and +1 the total on the right, at 150 + tw
            // / 2 + 5 from the bar centre. Example: a 40-pixel text sits at ±175.
            place(info, side * (bar_length / 2 + tw / 2 + 5), 0);
            t->draw(d, info);
            info.pop_matrices();
        };
        draw_text(m_elapsed_text, -1);
        draw_text(m_total_text, 1);
    }
    // Closes the bar's push; the next line closes the box's.
    info.pop_matrices();
    info.pop_matrices();
}

// ---- mouse ----

bool omovie_toolbar::to_box(const target_ptr& target, int view_index, double x, double y, double& lx,
                            double& ly) const
{
    if (!target)
        return false;
    // Only the view's width and height are used; its origin is ignored.
    double vx = 0, vy = 0, w = 0, h = 0;
    target->get_view_viewport(view_index, vx, vy, w, h);
    lx = x - w / 2;
    // Flips y to count up from the bottom, then subtracts the box centre height of 52.5. Example:
    // in a 600-pixel view, y 540 gives up 59 and ly 6.5.
    ly = (h - y - 1) - bottom_margin - box_height / 2;
    return true;
}

int omovie_toolbar::button_at(const target_ptr& target, int view_index, double x, double y) const
{
    double lx = 0, ly = 0;
    if (!to_box(target, view_index, x, y, lx, ly))
        return -1;
    for (int i = 0; i < icon_count; ++i) {
        const icon_rect& rect = m_icon_rects[std::size_t(i)];
        // Index order means the first member of a pair is always found, so on_left_button_up
        // decodes ranges rather than exact icons.
        if (std::fabs(lx - rect.x) <= rect.width / 2 && std::fabs(ly - rect.y) <= rect.height / 2)
            return i;
    }
    return -1;
}

double omovie_toolbar::slider_fraction_at(const target_ptr& target, int view_index, double x, double y,
                                          bool strict) const
{
    double lx = 0, ly = 0;
    if (!to_box(target, view_index, x, y, lx, ly))
        return -1.0;
    // The bar sits 17 below the box centre, so ly is shifted to the bar's own centre.
    return slider_fraction(lx, ly - bar_offset, strict);
}

void omovie_toolbar::seek_within_download(double f)
{
    const std::shared_ptr<renderer> r = get_renderer();
    // Seeks only when f is strictly below the downloaded fraction. With everything downloaded that
    // fraction is 1.0, so f 1.0 does not seek.
    if (r && downloaded_fraction() > f)
        r->seek(f);
}

int omovie_toolbar::on_left_button_down(const target_ptr& target, int view_index, double x, double y, int, int)
{
    const std::shared_ptr<renderer> r = get_renderer();
    // Arms only while the renderer reports buffering state 0 and no failure. Otherwise both arms
    // are cleared, so a later release or drag does nothing.
    if (r && r->get_buffering_state(nullptr) == 0 && !r->get_playback_failed()) {
        // This is the only place that lifts the block set by prepare.
        m_input_blocked = 0;
        m_pressed_button = button_at(target, view_index, x, y);
        // Strict mode: only a press within 7 pixels of the bar line and within its length arms a
        // drag.
        m_slider_press = slider_fraction_at(target, view_index, x, y, true);
    } else {
        m_pressed_button = -1;
        m_slider_press = -1.0;
    }
    return 1;
}

int omovie_toolbar::on_left_button_up(const target_ptr& target, int view_index, double x, double y, int, int)
{
    if (!m_input_blocked) {
        const int i = button_at(target, view_index, x, y);
        // A button runs only when the release and the press found the same icon index.
        if (const std::shared_ptr<renderer> r = get_renderer(); r && i >= 0 && i == m_pressed_button) {
            // Pair indices are decoded as ranges: 0-3 play/pause, 4-5 next frame, 6-7 previous
            // frame, 8-9 forward 10 s, 10-11 back 10 s.
            if (i <= 3) {
                if (r->is_playing())
                    r->pause(1);
                else
                    r->play(1);
            } else if (i <= 5) {
                r->step_forward();
            } else if (i <= 7) {
                r->step_backward();
            } else if (i <= 9) {
                r->seek_relative(10.0);
            } else {
                r->seek_relative(-10.0);
            }
        }
        // Non-strict on release, so a release left or right of the bar seeks to 0 or 1, subject to
        // the download limit.
        if (m_slider_press != -1.0)
            seek_within_download(slider_fraction_at(target, view_index, x, y, false));
    }
    // release is reached in every case, including when input is blocked.
    return release(target, view_index, 0);
}

int omovie_toolbar::on_mouse_move(const target_ptr& target, int view_index, double x, double y, int, int)
{
    // Returns 0 when no drag is armed.
    if (m_input_blocked || m_slider_press == -1.0)
        return 0;
    seek_within_download(slider_fraction_at(target, view_index, x, y, false));
    return 1;
}

int omovie_toolbar::on_left_double_click(const target_ptr& target, int view_index, double, double, int, int)
{
    // A double click only releases; it neither toggles playback nor seeks.
    return release(target, view_index, 0);
}

int omovie_toolbar::on_set_cursor(const target_ptr& target, int, double, double, int, int)
{
    return set_default_cursor(target);
}

// ---- values ----

std::string omovie_toolbar::format_time(double t)
{
    // Beyond this the hours alone pass two digits; also keeps the casts to
    // int defined for any input.
    if (!std::isfinite(t) || std::fabs(t) >= 1e9)
        return {};
    // Truncates toward zero. Example: 3725 gives 1, 2 and 5, shown as 01:02:05.
    const int h = static_cast<int>(t / 3600);
    const int m = static_cast<int>((t - 3600.0 * h) / 60);
    const int s = static_cast<int>(t - 3600.0 * h - 60.0 * m);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    const std::string out(text);
    // Hours of 100 or more make nine characters and give an empty text. Example: 360000 gives
    // 100:00:00, which is dropped.
    return out.size() > 8 ? std::string() : out;
}

double omovie_toolbar::slider_fraction(double lx, double ly, bool strict)
{
    const double half = bar_length / 2;
    // Strict example: lx 0, ly 3 gives 0.5; ly 8 gives -1.
    if (strict)
        return ly >= -7 && ly <= 7 && lx >= -half && lx <= half ? (lx + half) / bar_length : -1.0;
    // Non-strict mode clamps. Example: lx -200 gives 0.
    if (lx < -half)
        return 0.0;
    if (lx > half)
        return 1.0;
    return (lx + half) / bar_length;
}

double omovie_toolbar::downloaded_fraction() const
{
    const std::shared_ptr<renderer> r = get_renderer();
    std::int64_t received = 0, total = 0;
    // Only a result of 1 with a nonzero total counts as still downloading. Example: 30 of 120
    // gives 0.25.
    if (r && r->get_download_progress(&received, &total) == 1 && total != 0)
        return static_cast<double>(received) / static_cast<double>(total);
    return 1.0;
}

} // namespace vemi::graphics
