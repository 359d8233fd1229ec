/*
 * Draws and drives the history strip: a scroll bar, then a header for each study of the tree's
 * current patient. Under each expanded study comes a framed column of series thumbnails with their
 * texts. All drawing goes through a driver bound to the strip's own context, with an orthographic
 * camera whose origin is the strip's centre and whose y points up. One walk over the studies
 * serves four modes: measuring content height, drawing, hit-testing a point and locating an
 * entity, so the layout is the same in all of them. Nothing is drawn until `set_driver` has been
 * given both a driver and a context.
 */
#include "viewer/page/history_strip.h"

#include "core/application.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_image.h"
#include "graphics/driver_text.h"
#include "graphics/group.h"
#include "gui/gui_theme.h"
#include "platform/bitmap.h"
#include "viewer/page/history_element.h"
#include "viewer/page/history_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vemi {

namespace {

// These are the series icon states that `draw_series_block` acts on. At none it asks the
// application for the icon; at arrived it turns the icon into a thumbnail; any other state just
// waits.
constexpr int icon_state_none = 0;
constexpr int icon_state_arrived = 3;

// One row of a frame picture: '.' transparent, 'O' outline, 'F' fill.
using picture_rows = std::vector<std::string>;

std::string run(int count, char c)
{
    return std::string(std::size_t(count), c);
}

// Each picture is a list of equal-length rows. The eight sets follow the `frame_images` order used
// by `draw_series_block`: top-left corner, top edge, right end with the pointer, left edge, right
// edge, bottom-left, bottom edge, bottom-right.
std::vector<picture_rows> frame_rows()
{
    const std::string empty4 = "....";
    // The top pieces are 12 rows high, 8 transparent rows and then 4 drawn ones, to match the 12
    // rows of the pointer piece.
    picture_rows corner_top_left(8, empty4), top_edge(8, empty4);
    for (const char* r : {"..OO", ".OFF", "OFFF", "OFFF"})
        corner_top_left.push_back(r);
    for (const char* r : {"OOOO", "FFFF", "FFFF", "FFFF"})
        top_edge.push_back(r);
    picture_rows pointer;
    pointer.push_back(run(26, '.'));
    pointer.push_back(run(8, '.') + "OO" + run(16, '.'));
    pointer.push_back(run(7, '.') + "OFFO" + run(15, '.'));
    pointer.push_back(run(6, '.') + "OFFFFO" + run(14, '.'));
    // Each step widens the fill by two cells while the dots shrink, so every pointer row stays 26
    // wide.
    for (int i = 0; i < 4; ++i)
        pointer.push_back(run(5 - i, '.') + "O" + run(6 + 2 * i, 'F') + "O" + run(13 - i, '.'));
    pointer.push_back("OO" + run(14, 'F') + run(8, 'O') + "..");
    pointer.push_back(run(24, 'F') + "O.");
    pointer.push_back(run(25, 'F') + "O");
    pointer.push_back(run(25, 'F') + "O");
    return {corner_top_left,
            top_edge,
            pointer,
            {"OFFF", "OFFF", "OFFF", "OFFF"},
            {"FFFO", "FFFO", "FFFO", "FFFO"},
            {"OFFF", "OFFF", ".OFF", "..OO"},
            {"FFFF", "FFFF", "FFFF", "OOOO"},
            {"FFFO", "FFFO", "FFO.", "OO.."}};
}

std::wstring count_text(int n)
{
    wchar_t text[32];
    // Example: 12 gives L"(12)"; the buffer holds any int.
    std::swprintf(text, sizeof text / sizeof text[0], L"(%d)", n);
    return text;
}

} // namespace

history_strip::history_strip(std::shared_ptr<application> app, history_tree& tree, double scale)
    : m_application(std::move(app)), m_tree(tree), m_scale(scale), m_placer(graphics::group::create(L""))
{
    // The header height and both font sizes are given at scale 1 and are multiplied once here,
    // with truncation; the other sizes stay as declared.
    study_header_height = int(study_header_height * scale);
    bold_size = int(bold_size * scale);
    text_size = int(text_size * scale);
}

history_strip::~history_strip() = default;

bool history_strip::black_theme() const
{
    const gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
    return theme && theme->name == L"BLACK";
}

void history_strip::set_driver(const std::shared_ptr<graphics::driver>& driver,
                               const std::shared_ptr<graphics::driver_context>& context)
{
    m_driver = driver;
    m_context = context;
    // Without both a driver and a context nothing is built, and `redraw` keeps returning early.
    if (!m_driver || !m_context)
        return;
    m_driver->bind_context(m_context);
    // The pictures are built with this context bound. Frame greys follow the theme at this moment,
    // so after a theme change only another `set_driver` recolours them.
    build_scroll_pictures();
    build_frame_pictures();
}

void history_strip::set_size(double width, double height)
{
    m_width = width;
    m_height = height;
    if (m_context)
        m_context->set_size(width, height);
    // `scroll` is the content y shown at the strip's centre, and half the height is its smallest
    // value, the top of the content.
    scroll = height / 2;
}

void history_strip::build_scroll_pictures()
{
    static constexpr std::uint8_t track[16] = {0xE4, 0xF4, 0xF4, 0xF5, 0xF8, 0xF9, 0xFA, 0xFC,
                                               0xFC, 0xFD, 0xFD, 0xFC, 0xFA, 0xF8, 0xEF, 0xB1};
    static constexpr std::uint8_t thumb[8] = {0xBF, 0xC0, 0xC1, 0xC2, 0xC2, 0xC3, 0xC3, 0xC2};
    const auto make = [&](const std::uint8_t* greys, int columns) -> std::shared_ptr<graphics::driver_image> {
        // Rows are padded to a multiple of 4 bytes: 5 columns need 15 bytes, which round up to 16.
        const int stride = (columns * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> pixels(std::size_t(stride) * 32, 0);
        // Each column repeats one grey down all 32 rows, so the picture is a band that is
        // stretched to any length when drawn.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[std::size_t(y * stride + x * 3 + c)] = greys[x];
        auto image = m_driver->create_image();
        // On failure the slot stays null, and `picture` then skips it.
        if (!image || image->create(columns, 32, graphics::driver_image::format_rgb24, pixels.data()) == 0)
            return nullptr;
        return image;
    };
    // `make` reads `greys[x]` for every column, so each table needs at least `track_width` or
    // `thumb_width` entries.
    track_image = make(track, int(track_width));
    thumb_image = make(thumb, int(thumb_width));
}

void history_strip::build_frame_pictures()
{
    const bool black = black_theme();
    // Outline and fill greys follow the theme. '.' cells stay fully transparent because the pixels
    // start at zero.
    const std::uint8_t outline = black ? 150 : 133;
    const std::uint8_t filling = black ? 77 : 222;
    const std::vector<picture_rows> sets = frame_rows();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const picture_rows& rows = sets[i];
        const int h = int(rows.size());
        const int w = int(rows.front().size());
        std::vector<std::uint8_t> pixels(std::size_t(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char c = rows[std::size_t(y)][std::size_t(x)];
                if (c == '.')
                    continue;
                const std::uint8_t g = c == 'O' ? outline : filling;
                std::uint8_t* p = &pixels[std::size_t((y * w + x) * 4)];
                p[0] = p[1] = p[2] = g;
                p[3] = 255;
            }
        auto image = m_driver->create_image();
        // When creation fails the slot keeps its earlier image, and `picture` skips a slot that
        // was never set.
        if (image && image->create(w, h, graphics::driver_image::format_premultiplied_2, pixels.data()))
            frame_images[i] = image;
    }
}

// Runs `draw` in a frame moved to (x, y) and scaled by (sx, sy). The shared placer group builds
// the model matrix, which is pushed onto `info` and popped afterwards, so each call leaves `info`
// as it found it.
template <typename F>
void history_strip::at(double x, double y, double sx, double sy, F draw)
{
    m_placer->translation = {x, y, 0};
    m_placer->scale = {sx, sy, 1};
    m_placer->update_matrix();
    info.push_matrices();
    info.multiply_model_matrix(m_placer->get_local_matrix());
    draw();
    info.pop_matrices();
}

void history_strip::fill(double x, double y, double w, double h, int r, int g, int b)
{
    // (x, y) is the centre of the rect. The colour stays set on the driver after the call.
    m_driver->set_color_bytes(r, g, b, 255);
    at(x, y, 1, 1, [&] { m_driver->fill_rect(info, w, h); });
}

void history_strip::picture(const std::shared_ptr<graphics::driver_image>& image, double x, double y, double w,
                            double h, int blend)
{
    if (!image)
        return;
    // The image is scaled by w and h around (x, y), so w and h set its drawn size.
    at(x, y, w, h, [&] { image->draw(m_driver, info, blend); });
}

void history_strip::redraw()
{
    if (!m_driver || !m_context)
        return;
    m_driver->bind_context(m_context);
    const double w = m_width;
    const double h = m_height;
    // The aspect comes from a float division; a zero width gives 1 so the projection stays
    // defined.
    const double aspect = w == 0 ? 1.0 : double(float(h) / float(w));
    m_driver->set_viewport(0, 0, w, h);
    auto camera = graphics::camera::create(L"Camera");
    camera->orthographic = 1;
    // An orthographic width equal to the pixel width makes one unit one pixel, with the origin at
    // the strip's centre.
    camera->ortho_width = w;
    camera->translation = {0, 0, 100};
    camera->far_distance = 1000;
    camera->near_distance = 0.01;
    camera->update_matrix();
    if (black_theme())
        m_driver->set_clear_color_bytes(60, 60, 60, 255);
    else
        m_driver->set_clear_color_bytes(184, 186, 184, 255);
    m_driver->clear();
    // `info` starts from the camera's projection and view, with model_view_projection = projection
    // × view. The matrices from `at` are pushed onto this base.
    info.reset();
    info.projection = camera->get_projection_matrix(aspect);
    graphics::matrix4 view = graphics::identity_matrix4();
    camera->get_inverse_world_matrix(view, nullptr);
    info.view = view;
    info.model_view = view;
    info.model_view_projection = info.projection;
    graphics::multiply_matrix4(info.model_view_projection, view);
    // The scroll bar measures the content first, so the draw walk that follows clamps against the
    // current content height.
    draw_scroll_bar();
    walk(mode_draw);
    m_context->present();
}

void history_strip::walk(int mode)
{
    if (!m_driver)
        return;
    if (m_context && m_driver->get_context() != m_context)
        m_driver->bind_context(m_context);
    // Clamping uses `content_height` from the last measure; in measure mode that is still the
    // previous value.
    clamp_scroll();
    if (mode == mode_hit)
        m_hit_element.reset();
    // Measuring starts at 0, so the final `layout_y` is minus the content height. The other modes
    // start at the scrolled top. Example: height 400, scroll 200 and `top_margin` 10 put the first
    // header's top at y 190, 10 pixels below the strip's top edge.
    layout_y = mode == mode_measure ? 0 : scroll - top_margin;
    const auto patient = m_tree.get_current_patient();
    if (!patient)
        return;
    // Each study moves `layout_y` down by its header, its series block when expanded, and
    // `study_gap`.
    for (const auto& study : patient->children) {
        draw_study_header(*study, mode);
        if (study->expanded)
            draw_series_block(*study, mode);
        layout_y -= study_gap;
        // Hit and locate stop after the first study that gave a result, so `bottom_margin` is not
        // subtracted in those cases.
        if (mode == mode_hit && m_hit_element)
            return;
        if (mode == mode_locate && m_located_position.x != not_located)
            return;
    }
    layout_y -= bottom_margin;
}

void history_strip::measure_content()
{
    walk(mode_measure);
    // Example: two collapsed studies with header height 40, `study_gap` 8 and `bottom_margin` 10
    // end at −106, so `content_height` is 106.
    content_height = std::fabs(layout_y);
}

// When the content fits (`content_height` ≤ height), scroll is pinned to half the height so the
// first study sits at the top. Otherwise it is kept within [half, content − half]. Example: height
// 400 and content 1000 allow scroll values from 200 to 800.
void history_strip::clamp_scroll()
{
    const double half = m_height / 2;
    if (half >= content_height - half)
        scroll = half;
    else
        scroll = std::clamp(scroll, half, content_height - half);
}

double history_strip::get_thumb_length() const
{
    // The thumb is the track scaled by the visible share: track 380 with content 760 gives 190. It
    // is never shorter than `min_thumb_length`.
    const double track = m_height - 2 * scroll_margin;
    const double length = content_height == 0 ? track : std::min(track, track * track / content_height);
    return std::max(min_thumb_length, length);
}

void history_strip::draw_scroll_bar()
{
    measure_content();
    // x is the bar's centre, so the bar hugs the strip's left edge.
    const double x = track_width / 2 - m_width / 2;
    picture(track_image, x, 0, track_width, m_height, 0);
    const double track = m_height - 2 * scroll_margin;
    const double length = get_thumb_length();
    const double extra = content_height - track;
    // This is the thumb's centre with y pointing up. Example: track 380, length 190, extra 380.
    // Scroll 190 gives 95, so the thumb's top edge is at the track top. Scroll 570 gives −95, so
    // its bottom edge is at the track bottom. With no extra the thumb is centred.
    thumb_y = extra > 0 ? (length - track) * ((scroll - track / 2) / extra) + track / 2 - length / 2 : 0;
    picture(thumb_image, x, thumb_y, thumb_width, length, 0);
}

void history_strip::make_texts(history_element& e)
{
    // Texts are made once per element. An element that already has a first or second picture keeps
    // all its pictures; only a series count is refreshed later, in `draw_series_block`.
    if (!m_driver || e.first_picture || e.second_picture)
        return;
    const double header_width = m_width - left_margin - right_margin - track_width;
    const auto make = [&](const std::wstring& face, int size, const std::wstring& text, int alignment,
                          double max_width) -> std::shared_ptr<graphics::driver_text> {
        auto t = m_driver->create_text(face, size, text);
        if (!t)
            return nullptr;
        t->set_color_bytes(220, 220, 220);
        t->set_alignment(alignment);
        t->set_max_size(max_width, 0);
        return t;
    };
    if (e.kind == history_element::study_kind) {
        // A study's first text uses the bold face with alignment 0; its other two use alignment 1.
        // All three are limited to the header width less 10.
        if (!e.first_text.empty())
            e.first_picture = make(bold_face, bold_size, e.first_text, 0, header_width - 10);
        e.second_picture = make(text_face, text_size, e.second_text, 1, header_width - 10);
        e.third_picture = make(text_face, text_size, e.third_text, 1, header_width - 10);
    } else if (e.kind == history_element::series_kind) {
        // A series number is limited to 90 wide; its count text is made with a max width of 0.
        if (!e.first_text.empty())
            e.first_picture = make(text_face, text_size, e.first_text, 0, 90);
        e.second_picture = make(text_face, text_size, e.second_text, 0, 0);
    }
}

void history_strip::draw_study_header(history_element& study, int mode)
{
    const double s = m_scale;
    const double bw = m_width - left_margin - right_margin - track_width;
    const double hh = study_header_height;
    const double x0 = double(float(m_width / 2 - bw / 2 - left_margin));
    // y0 is the header's centre, so the header's top edge lies at `layout_y`.
    const double y0 = layout_y - hh / 2;
    // Locate matches on the locked entity, and both sides must be non-null, so an expired entity
    // never matches. It records the header's centre and size, then returns without advancing
    // `layout_y`, and the walk stops there.
    if (mode == mode_locate && study.entity.lock() == m_locate_target.lock() && study.entity.lock()) {
        m_located_position = {x0, y0};
        m_located_size = {bw, hh};
        return;
    }
    // A hit is any point within half the width and half the height of the header's centre. The
    // owning `shared_ptr` is looked up among the patient's studies because only a reference was
    // passed in.
    if (mode == mode_hit && !m_hit_element && std::fabs(m_hit_point.x - x0) <= bw / 2 &&
        std::fabs(m_hit_point.y - y0) <= hh / 2) {
        for (const auto& sibling : m_tree.get_current_patient()->children)
            if (sibling.get() == &study)
                m_hit_element = sibling;
        return;
    }
    if (mode == mode_draw) {
        const bool black = black_theme();
        const int outline = black ? 150 : 255;
        const int filling = black ? 77 : 222;
        fill(x0, y0, bw, hh, outline, outline, outline);
        // The inner fill at the same centre, 2 units smaller, leaves a 1-unit outline.
        fill(x0, y0, bw - 2, hh - 2, filling, filling, filling);
        make_texts(study);
        if (study.first_picture)
            at(x0, y0 + 16 * s, 1, 1, [&] { study.first_picture->draw(m_driver, info); });
        double tw = 0, th = 0;
        if (study.second_picture && study.second_picture->get_size(m_driver, tw, th))
            at(x0 - bw / 2 + tw / 2 + 5 * s, y0 - s, 1, 1, [&] { study.second_picture->draw(m_driver, info); });
        if (study.third_picture && study.third_picture->get_size(m_driver, tw, th))
            at(x0 - bw / 2 + tw / 2 + 5 * s, y0 - 15 * s, 1, 1,
               [&] { study.third_picture->draw(m_driver, info); });
    }
    layout_y -= hh;
}

void history_strip::draw_series_block(history_element& study, int mode)
{
    const double s = m_scale;
    // The block's top is raised 5 units, so it overlaps the header it follows.
    layout_y += 5;
    const int n = int(study.children.size());
    const double P = 96 * s;
    // The block holds n thumbnails of 96·s with 5·s gaps around them, truncated to int. Example: 3
    // series at s = 1 give 20 + 288 = 308.
    const double bh = double(int((5 * n + 5) * s + 96 * n * s));
    if (mode != mode_measure) {
        const double w = m_width;
        const double T = layout_y;
        // L and R are the frame's outer x limits: right of the scroll bar with a 3-unit gap, and 3
        // units in from the right edge.
        const double L = -w / 2 + track_width + 3;
        const double R = w / 2 - 3;
        const bool black = black_theme();
        if (mode == mode_draw) {
            const int filling = black ? 77 : 222;
            // The top row sits at T−6 and is 12 high: corner, stretched edge, pointer piece. The
            // sides are stretched to bh, the 4-high bottom row sits at T−14−bh, and the inside is
            // filled last.
            picture(frame_images[0], L + 2, T - 6, 4, 12, 1);
            picture(frame_images[2], R - 13, T - 6, 26, 12, 1);
            picture(frame_images[1], (L + 4 + R - 26) / 2, T - 6, R - L - 30, 12, 1);
            picture(frame_images[3], L + 2, T - 12 - bh / 2, 4, bh, 0);
            picture(frame_images[4], R - 2, T - 12 - bh / 2, 4, bh, 0);
            picture(frame_images[5], L + 2, T - 14 - bh, 4, 4, 1);
            picture(frame_images[7], R - 2, T - 14 - bh, 4, 4, 1);
            picture(frame_images[6], 8, T - 14 - bh, w - 30, 4, 0);
            fill(8, T - 12 - bh / 2, w - 30, bh, filling, filling, filling);
        }
        // The first thumbnail's top is 17 below the block top.
        double top = T - 17;
        for (const auto& element : study.children) {
            double c = P, d = P;
            // The thumbnail keeps its icon's aspect with the long side equal to P. Example: a
            // 64×128 icon at P = 96 gives c 48 and d 96.
            if (element->thumbnail && element->thumbnail_width && element->thumbnail_height) {
                if (element->thumbnail_width < element->thumbnail_height)
                    c = element->thumbnail_width * P / element->thumbnail_height;
                else
                    d = element->thumbnail_height * P / element->thumbnail_width;
            }
            const double cy = top - P / 2;
            // Locate records a (P+2)-sized square at the thumbnail's centre. The loop goes on, and
            // `walk` stops after this study.
            if (mode == mode_locate && element->entity.lock() && element->entity.lock() == m_locate_target.lock()) {
                m_located_size = {P + 2, P + 2};
                m_located_position = {8, cy};
            }
            // The hit area is the drawn c×d thumbnail, not the full frame square.
            if (mode == mode_hit && !m_hit_element && std::fabs(m_hit_point.x - 8) <= c / 2 &&
                std::fabs(m_hit_point.y - cy) <= d / 2)
                m_hit_element = element;
            if (mode == mode_draw) {
                // The border is yellow when the series is shown in the active view and green when
                // shown elsewhere. The black P square drawn over it leaves a 1-unit rim.
                if (element->shown_in_active_view)
                    fill(8, cy, P + 2, P + 2, 255, 255, 0);
                else if (element->shown_elsewhere)
                    fill(8, cy, P + 2, P + 2, 0, 200, 0);
                fill(8, cy, P, P, 0, 0, 0);
                // Thumbnails are made lazily. With no icon, the draw asks the application for one;
                // once its state is arrived, a draw builds the thumbnail.
                if (!element->thumbnail) {
                    const auto series = element->series();
                    if (series && series->get_icon_state() == icon_state_none && m_application)
                        m_application->request_series_icon(series);
                    else if (series && series->get_icon_state() == icon_state_arrived)
                        make_thumbnail(*element);
                }
                if (element->thumbnail)
                    picture(element->thumbnail, 8, cy, c - s / 2, d - s / 2, 0);
                make_texts(*element);
                double tw = 0, th = 0;
                if (element->first_picture && element->first_picture->get_size(m_driver, tw, th))
                    at(8 - P / 2 + tw / 2 + 2 * s, top - th / 2, 1, 1,
                       [&] { element->first_picture->draw(m_driver, info); });
                if (element->second_picture) {
                    if (const auto series = element->series()) {
                        // The count is taken from the tree on every draw and set only when it
                        // differs. Example: a series that grows to 12 images shows L"(12)".
                        const std::wstring count = count_text(history_tree::get_image_count(*series));
                        if (count != element->second_picture->get_text())
                            element->second_picture->set_text(count);
                    }
                    if (element->second_picture->get_size(m_driver, tw, th))
                        at(8 + P / 2 - tw / 2 - 4 * s, top - th / 2, 1, 1,
                           [&] { element->second_picture->draw(m_driver, info); });
                }
            }
            // The 101·s step is one 96·s thumbnail plus its 5·s gap, the same spacing used for bh.
            top -= 101 * s;
        }
    }
    // The block takes its height plus 16·s; with the +5 applied earlier, the net move is bh + 16·s
    // − 5.
    layout_y -= 16 * s + bh;
}

// Example: with width 300 and height 400, a click at (150, 200) becomes (0, 0), the strip's
// centre; y flips because window y grows downward.
std::shared_ptr<history_element> history_strip::hit_test(double x, double y)
{
    // The orthographic camera maps window pixels straight to strip
    // coordinates.
    m_hit_point = {x - m_width / 2, m_height / 2 - y};
    walk(mode_hit);
    return m_hit_element;
}

bool history_strip::locate(const std::shared_ptr<object>& entity, graphics::point2& position,
                           graphics::point2& size)
{
    // The target is held only for this walk. An x equal to `not_located` marks no match, and then
    // `position` and `size` are left untouched.
    m_locate_target = entity;
    m_located_position.x = not_located;
    walk(mode_locate);
    m_locate_target.reset();
    if (m_located_position.x == not_located)
        return false;
    position = m_located_position;
    size = m_located_size;
    return true;
}

std::shared_ptr<history_element> history_strip::on_button_down(double x, double y)
{
    // The thumb test works in window coordinates. `top` is the thumb's top edge measured down from
    // the window top, using `thumb_y` from the last `draw_scroll_bar`. x must lie within
    // `track_width` of the left edge.
    const double length = get_thumb_length();
    const double top = m_height / 2 - thumb_y - length / 2;
    if (y >= top && y <= top + length && x >= 0 && x <= track_width) {
        // A press on the thumb starts a drag, records where it started so later moves are
        // relative, and selects nothing.
        dragging_thumb = 1;
        mouse_y_at_drag = y;
        scroll_at_drag = scroll;
        return nullptr;
    }
    return hit_test(x, y);
}

void history_strip::on_mouse_move(double y)
{
    if (!dragging_thumb)
        return;
    const double track = m_height - 2 * scroll_margin;
    const double extra = content_height - track;
    if (extra <= 0)
        return;
    const double gap = track - get_thumb_length();
    // The ratio turns thumb pixels into content units: extra 380 over gap 190 makes each pixel of
    // mouse movement scroll the content by 2.
    const double ratio = gap == 0 ? 0 : extra / gap;
    scroll = ratio * (y - mouse_y_at_drag) + scroll_at_drag;
    // Clamped to the same [half, content − half] range as `clamp_scroll`.
    if (scroll < m_height / 2)
        scroll = m_height / 2;
    else if (scroll > content_height - m_height / 2)
        scroll = content_height - m_height / 2;
    redraw();
}

void history_strip::on_wheel(int delta)
{
    // A positive delta moves toward the top: a delta of 120 lowers scroll by 120 before clamping.
    scroll -= delta;
    const double half = m_height / 2;
    if (scroll < half)
        scroll = half;
    else if (scroll > content_height - half)
        scroll = content_height - half;
    redraw();
}

void history_strip::on_double_click(double x, double y)
{
    const auto element = hit_test(x, y);
    if (element && element->kind == history_element::study_kind) {
        // Only study headers toggle; a double click on a series does nothing here.
        element->expanded = element->expanded ? 0 : 1;
        redraw();
    }
}

bool history_strip::make_thumbnail(history_element& element)
{
    const auto series = element.series();
    const auto icon = series ? series->get_icon() : nullptr;
    if (!icon || !m_driver)
        return false;
    element.thumbnail = m_driver->create_image();
    if (!element.thumbnail)
        return false;
    // The icon's size is kept so `draw_series_block` can preserve its aspect. The image stays on
    // the element even when `assign_bitmap` reports 0.
    element.thumbnail_width = icon->width();
    element.thumbnail_height = icon->height();
    return element.thumbnail->assign_bitmap(icon, 0) != 0;
}

// Only the thumbnails are dropped; a later draw rebuilds each one from its series icon, or asks
// for the icon again, depending on the icon state.
void history_strip::drop_thumbnails()
{
    const auto patient = m_tree.get_current_patient();
    if (!patient)
        return;
    for (const auto& study : patient->children)
        for (const auto& series : study->children)
            series->thumbnail.reset();
}

} // namespace vemi
