/*
 * Places a text label at an image point and draws it in window space. Its box's first corner is
 * the anchor's projection, and its size is that of a driver text resource. prepare creates and
 * caches that resource for this annotation; render looks it up and calls compute_box, which stores
 * the window-space box corners. Hit tests, dragging and the editor's placement all use those
 * stored corners. Creation takes one press that sets the anchor, and mode 3 drags the box and
 * recomputes the anchor from its first corner. begin_edit saves the anchor and box, and end_edit
 * restores them on cancel. The type owns one editor window.
 */
#include "graphics/annotations/oannotation_2d_text.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"
#include "graphics/annotations/windows/oannotation_2d_text_wnd_mfc.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vemi::graphics {

namespace {

// Localisation key of the text a new annotation starts with.
constexpr const char* default_text_key = "ANNOT2D_TEXT_EDIT";

void set_colour(driver& d, std::uint32_t c)
{
    // Passes the packed bytes low to high as the four arguments: 0x80FF0000 gives 0, 0, 255, 128.
    d.set_color_bytes(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), int(c >> 24));
}

// 1 when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
int is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        std::uint32_t value = 0;
        // A byte below 0x80 is a single-byte character with nothing more to check.
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0, C1 and F5 upward are refused here, since C0 and C1 could only start
        // overlong two-byte forms. F4 can still go past U+10FFFF, which is checked after decoding.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07u;
        } else {
            return 0;
        }
        // Every continuation byte must be present. For example, lead at 3 with 2 extra bytes in a
        // string of 5 gives 5 >= 5, so the string is refused.
        if (i + std::size_t(extra) >= bytes.size())
            return 0;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
            if ((next & 0xC0u) != 0x80u)
                return 0;
            value = value << 6 | (next & 0x3Fu);
        }
        // Catches three-byte overlong forms and surrogates, and four-byte overlong forms or values
        // past U+10FFFF. For example, E0 80 80 decodes to 0 and is refused, and F4 90 80 80
        // decodes to 0x110000 and is refused.
        if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (extra == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return 0;
        i += std::size_t(extra) + 1;
    }
    return 1;
}

struct viewport_box
{
    double width = 0;
    double height = 0;
};

// Only the viewport's size is kept; compute_box projects with the origin at 0.
viewport_box viewport_of(driver& d)
{
    double x = 0;
    double y = 0;
    viewport_box v;
    d.get_viewport(x, y, v.width, v.height);
    return v;
}

} // namespace

// ---- the annotation ----

oannotation_2d_text::oannotation_2d_text(const std::shared_ptr<annotation_type>& type,
                                         const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
    // Empty when there is no type or application to hold the localisation table.
    m_text = default_text();
}

oannotation_2d_text::~oannotation_2d_text() = default;

std::wstring oannotation_2d_text::default_text() const
{
    const auto type = get_type();
    const auto app = type ? type->get_application() : nullptr;
    return app ? app->get_localisation_table()[default_text_key] : std::wstring{};
}

int oannotation_2d_text::set_text(const std::wstring& text)
{
    // Answers 1 only when the text actually changed. Empty text is refused.
    if (text.empty() || text == m_text)
        return 0;
    m_text = text;
    return 1;
}

std::shared_ptr<item> oannotation_2d_text::clone()
{
    auto copy = std::make_shared<oannotation_2d_text>(get_type(), get_support_set_name(), get_name());
    copy->copy_from(shared_from_this());
    return copy;
}

int oannotation_2d_text::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_text>(source);
    // A failing base copy stops before the text fields. A source of another kind, or the object
    // itself, gets only the base copy.
    if (!annotation::copy_from(source))
        return 0;
    if (other && other.get() != this) {
        m_text = other->m_text;
        m_anchor = other->m_anchor;
        m_box_corners = other->m_box_corners;
        m_box_valid = other->m_box_valid;
    }
    return 1;
}

int oannotation_2d_text::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_text>(other);
    // Text and anchor are compared; the window box, which depends on the view, is not.
    return o && o->m_text == m_text && o->m_anchor.x == m_anchor.x && o->m_anchor.y == m_anchor.y &&
                   o->m_anchor.z == m_anchor.z
               ? 1
               : 0;
}

// ---- record ----

int oannotation_2d_text::write(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::write(b, value, items))
        return 0;
    // Flag 1 stores no text. On read it becomes the reading application's default text, which may
    // be in another language.
    const std::uint8_t flag = m_text == default_text() ? 1 : 0;
    b.write_bytes(&flag, 1);
    if (!flag)
        b.write_wstring(m_text);
    // The anchor is three little-endian doubles, 24 bytes in all.
    std::uint8_t raw[24];
    put_le_double(raw, m_anchor.x);
    put_le_double(raw + 8, m_anchor.y);
    put_le_double(raw + 16, m_anchor.z);
    b.write_bytes(raw, sizeof raw);
    return 1;
}

int oannotation_2d_text::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    int error = 0;
    std::uint8_t flag = 0;
    b.read_bytes(&flag, 1, error);
    if (error)
        return 0;
    // An unknown flag resets the text to the default and fails.
    if (flag > 1) {
        m_text = default_text();
        return 0;
    }
    if (flag == 1) {
        m_text = default_text();
    } else {
        const std::string bytes = b.read_string(error);
        // Text that fails the read or is not valid UTF-8 fails the record, leaving m_text
        // unchanged.
        if (error || !is_valid_utf8(bytes))
            return 0;
        std::wstring text;
        utf8_to_wide(bytes, text);
        m_text = text;
    }
    std::uint8_t raw[24];
    b.read_bytes(raw, sizeof raw, error);
    if (error)
        return 0;
    // The anchor changes only once all 24 bytes have been read.
    m_anchor = {get_le_double(raw), get_le_double(raw + 8), get_le_double(raw + 16)};
    return 1;
}

// ---- drawing ----

std::wstring oannotation_2d_text::annotation_font(const std::shared_ptr<renderer>& r, int& size)
{
    // Uses renderer font 1. Without a renderer, the size is 0 and the face is empty.
    size = 0;
    return r ? r->get_font(1, &size, nullptr) : std::wstring{};
}

std::shared_ptr<driver_text> oannotation_2d_text::find_text_resource(const std::shared_ptr<driver>& d,
                                                                     const std::shared_ptr<renderer>& r)
{
    const auto context = d ? d->get_context() : nullptr;
    if (!context)
        return nullptr;
    int size = 0;
    const std::wstring face = annotation_font(r, size);
    // The cache is keyed by this annotation, the text, the face and the size, so render finds what
    // prepare made for the same font.
    return context->find_cached_text(shared_from_this(), m_text, face, size);
}

void oannotation_2d_text::prepare(const render_request& request, int recursive)
{
    const auto& context = request.context;
    if (!context)
        return;
    if (!m_text.empty()) {
        int size = 0;
        const std::wstring face = annotation_font(request.renderer, size);
        auto text = context->find_cached_text(shared_from_this(), m_text, face, size);
        // Builds and caches the resource when the cache lacks it. If the cache refuses it, the
        // resource is dropped, and render then draws no text.
        if (!text) {
            const auto d = context->get_driver();
            text = d ? d->create_text(face, size, m_text) : nullptr;
            if (text) {
                text->set_plain_rendering(0);
                text->set_text(m_text);
                if (!context->cache_text(text, shared_from_this()))
                    text.reset();
            }
        }
        if (text)
            text->prepare(request);
    }
    annotation::prepare(request, recursive);
}

int oannotation_2d_text::compute_box(driver& d, const render_info& info, double w, double h,
                                     std::array<point3, 4>& world)
{
    const viewport_box v = viewport_of(d);
    const double viewport[4] = {0, 0, v.width, v.height};
    point3 anchor_world;
    if (!image_to_world(info.get_renderer(), m_anchor, anchor_world))
        return 0;
    point3 c1;
    if (!project_point(anchor_world, info.view, info.projection, viewport, c1))
        return 0;
    // The box grows right and down in window units. For example, anchor at (100,50) with w 40 and
    // h 12 gives (100,50), (140,50), (140,62) and (100,62).
    const std::array<point3, 4> corners{c1, point3{c1.x + w, c1.y, c1.z}, point3{c1.x + w, c1.y + h, c1.z},
                                        point3{c1.x, c1.y + h, c1.z}};
    // The box is stored as valid before the other corners are unprojected, so a failure there
    // still leaves it for hit tests and the editor.
    m_box_corners = corners;
    m_box_valid = 1;
    // Corner 0 is the anchor itself, so only the other three corners need unprojecting.
    world[0] = anchor_world;
    for (int k = 1; k < 4; ++k)
        if (!unproject_point(corners[std::size_t(k)], info.view, info.projection, viewport, world[std::size_t(k)]))
            return 0;
    return 1;
}

void oannotation_2d_text::render(const std::shared_ptr<driver>& d, render_info& info)
{
    const auto& r = info.get_renderer();
    const auto text = is_placed() && !m_text.empty() ? find_text_resource(d, r) : nullptr;
    double w = 0;
    double h = 0;
    std::array<point3, 4> world{};
    // Text is drawn only when placed, non-empty, prepared, sized, and its box is projected.
    if (text && text->get_size(d, w, h) && compute_box(*d, info, w, h, world)) {
        const viewport_box v = viewport_of(*d);
        render_info own(r);
        // Pixel-unit orthographic projection over the viewport for the label's own drawing.
        make_ortho_matrix(own.projection, 0, v.width, 0, v.height, -100, 100);
        const double cx = (m_box_corners[0].x + m_box_corners[1].x) / 2;
        const double cy = (m_box_corners[0].y + m_box_corners[3].y) / 2;
        const double bw = std::fabs(m_box_corners[1].x - m_box_corners[0].x);
        const double bh = std::fabs(m_box_corners[3].y - m_box_corners[0].y);
        matrix4 place = identity_matrix4();
        // Moves to the box centre with y measured from the viewport's other edge as height - cy -
        // 1. Both values are floored and shifted by 0.375, so cx 120.6 becomes 120.375.
        translate_matrix4(place, {std::floor(cx) + 0.375, std::floor(v.height - cy - 1) + 0.375, 0});
        own.multiply_model_matrix(place);
        const int selected = is_selected_by(r);
        std::uint32_t colour = annotation_selection_colour;
        if (!selected)
            get_line_colour(colour);
        d->enable_blending();
        // A dark backing box with box_alpha is filled under the text.
        d->set_color_bytes(0, 0, 0, box_alpha);
        d->fill_rect(own, bw, bh);
        // Only the three low colour bytes reach the text; the fourth is not passed.
        text->set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
        text->draw(d, own);
        if (selected) {
            std::uint32_t handle = 0;
            get_handle_colour(handle);
            set_colour(*d, handle);
            // Handle points are twice the line width, but never below 5.
            d->set_point_size(std::max(2.0 * get_line_width(), 5.0));
            // Handles use the scene's render_info and the world corners, not the label's pixel
            // projection.
            for (const point3& p : world)
                d->draw_point(info, p.x, p.y);
        }
    }
    annotation::render(d, info);
}

// ---- pointer ----

int oannotation_2d_text::accepts_press(const target_ptr& /*target*/, int /*view_index*/, int /*value*/) { return 1; }

int oannotation_2d_text::on_left_button_down(const target_ptr& target, int view_index, double x, double y,
                                             int /*shift*/, int /*ctrl*/)
{
    // Mode 3 only records the pointer, so on_mouse_move can compute deltas from it.
    if (m_edit_mode == 3) {
        m_last_pointer = {x, y, 0};
        return 1;
    }
    if (m_edit_mode != 1)
        return 0;
    int cancel = 0;
    const auto type = std::dynamic_pointer_cast<oannotation_2d_text_type>(get_type());
    // get_editor(0) returns the existing editor without making one. If that editor will not start
    // creation, the drag is cancelled.
    if (const auto editor = type ? type->get_editor(0) : nullptr)
        cancel = editor->may_start_creation(target, view_index) ? 0 : 1;
    window_to_image(target, view_index, m_anchor, x, y);
    std::shared_ptr<container_tool> tool;
    if (target)
        target->get_current_tool(tool);
    // Ending the tool's drag here makes creation a single press.
    if (tool)
        tool->end_drag(target, view_index, cancel);
    return 1;
}

int oannotation_2d_text::on_mouse_move(const target_ptr& target, int view_index, double x, double y, int /*shift*/,
                                       int /*ctrl*/)
{
    if (m_edit_mode != 3)
        return 0;
    const double dx = x - m_last_pointer.x;
    const double dy = y - m_last_pointer.y;
    // All four corners shift by the pointer delta. For example, moving from (10,10) to (13,8) adds
    // (3,-2), and the anchor then follows corner 0.
    for (point3& c : m_box_corners) {
        c.x += dx;
        c.y += dy;
    }
    m_last_pointer = {x, y, 0};
    window_to_image(target, view_index, m_anchor, m_box_corners[0].x, m_box_corners[0].y);
    return 1;
}

int oannotation_2d_text::on_left_double_click(const target_ptr& target, int view_index, double /*x*/,
                                              double /*y*/, int /*shift*/, int /*ctrl*/)
{
    // A text that was never drawn has no box to lay the editor over.
    if (!target || !m_box_valid)
        return 0;
    const auto type = std::dynamic_pointer_cast<oannotation_2d_text_type>(get_type());
    // get_editor(1) destroys any earlier editor window and makes a new one.
    const auto editor = type ? type->get_editor(1) : nullptr;
    if (!editor)
        return 0;
    double cell_x = 0;
    double cell_y = 0;
    double cell_w = 0;
    double cell_h = 0;
    target->get_view_viewport(view_index, cell_x, cell_y, cell_w, cell_h);
    wnd_rect container_rect;
    if (const auto w = target->get_window())
        w->get_window_rect(container_rect);
    const auto app = type->get_application();
    int points = 0;
    const std::wstring face = app ? app->get_annotation_font(&points) : std::wstring{};
    if (!editor->create_editor(target))
        return 0;
    // Screen position is the container window origin plus the cell viewport origin plus corner 0.
    // The size is the box's width and height.
    editor->set_position(container_rect.x + cell_x + m_box_corners[0].x,
                         container_rect.y + cell_y + m_box_corners[0].y,
                         m_box_corners[1].x - m_box_corners[0].x, m_box_corners[3].y - m_box_corners[0].y);
    editor->set_target(target, view_index, std::static_pointer_cast<oannotation_2d_text>(shared_from_this()));
    editor->set_edit_text(m_text);
    editor->set_edit_font(face, points);
    editor->show(true, false);
    return 1;
}

// ---- hits and edits ----

int oannotation_2d_text::hit_test(const container_ptr& /*c*/, int /*cell*/, double x, double y, double w, double h,
                                  std::vector<int>* /*hits*/, std::shared_ptr<cursor>* cursor_out)
{
    if (cursor_out)
        cursor_out->reset();
    // Answers -1 for no hit and 0 for a hit anywhere on the label.
    if (!m_box_valid || !is_placed())
        return -1;
    const auto& c = m_box_corners;
    int answer = -1;
    // Corner 0 holds the minima and corner 2 the maxima, since compute_box grows the box by +w and
    // +h.
    if (c[0].x <= x && x <= c[1].x && c[0].y <= y && y <= c[2].y) {
        answer = 0;
    } else {
        // Outside the box, a w by h pick box centred on the pointer is tested against each of the
        // four box edges.
        const point2 corner_a{x - w / 2, y - h / 2};
        const point2 corner_b{x + w / 2, y + h / 2};
        for (int k = 0; k < 4 && answer == -1; ++k) {
            const point3& p = c[std::size_t(k)];
            const point3& q = c[std::size_t((k + 1) % 4)];
            if (segment_box_test(corner_a, corner_b, {p.x, p.y}, {q.x, q.y}, 1) != -1)
                answer = 0;
        }
    }
    if (cursor_out && answer == 0) {
        const auto type = get_type();
        const auto app = type ? type->get_application() : nullptr;
        if (const auto cursors = app ? app->get_cursor_manager() : nullptr)
            *cursor_out = cursors->find_by_id(L"MOVE");
    }
    return answer;
}

int oannotation_2d_text::end_creation(const container_ptr& /*c*/, int /*cell*/)
{
    m_edit_mode = 0;
    return 1;
}

int oannotation_2d_text::begin_edit(const container_ptr& /*c*/, int /*cell*/, int /*hit_code*/, int mode)
{
    m_edit_mode = mode;
    // Saves five points, the anchor and then the four corners, for end_edit to restore.
    m_saved = {m_anchor, m_box_corners[0], m_box_corners[1], m_box_corners[2], m_box_corners[3]};
    m_saved_box_valid = m_box_valid;
    return 1;
}

int oannotation_2d_text::end_edit(const container_ptr& /*c*/, int /*cell*/, int cancel)
{
    if (cancel) {
        m_anchor = m_saved[0];
        for (std::size_t k = 0; k < 4; ++k)
            m_box_corners[k] = m_saved[k + 1];
        m_box_valid = m_saved_box_valid;
    }
    m_edit_mode = 0;
    return 1;
}

// ---- export ----

int oannotation_2d_text::export_entries(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r)
{
    if (!parent || !r || !find_image_in(r))
        return 0;
    // A zero-length element at the anchor serves only to find the calibration region covering the
    // anchor.
    annotation_line_element at_anchor;
    at_anchor.start = m_anchor;
    at_anchor.end = m_anchor;
    at_anchor.update_direction();
    double scale_x = 1.0;
    double scale_y = 1.0;
    const int unit = export_unit_of(find_calibration_region(r, {&at_anchor}), scale_x, scale_y);
    double px = 0;
    double py = 0;
    // An anchor that cannot be converted to pixels is exported as (0,0).
    if (!image_to_pixel(r, m_anchor, px, py))
        px = py = 0;
    const std::shared_ptr<xml::dictionary> entry = doc.new_dictionary();
    const std::shared_ptr<xml::array> coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    // Unit 3 exports as Centimeters; any other unit exports as Points.
    entry->set_string(L"Unit", unit == 3 ? L"Centimeters" : L"Points");
    coordinates->append_string(format_export_point(px * scale_x, py * scale_y));
    entry->set_array(L"Coordinates", coordinates);
    parent->set_dictionary(L"Points", entry);
    parent->set_string(L"Text", m_text);
    return 1;
}

// ---- the type ----

oannotation_2d_text_type::oannotation_2d_text_type(std::shared_ptr<application> app, const std::wstring& id,
                                                   const std::wstring& title, int category)
    : annotation_type(std::move(app), category, id, title, L"1.0.0", 1)
{
}

oannotation_2d_text_type::~oannotation_2d_text_type()
{
    // The editor window is destroyed together with the type.
    if (m_editor)
        m_editor->destroy_window();
    m_editor.reset();
}

std::shared_ptr<annotation> oannotation_2d_text_type::create_annotation(const std::wstring& support_set_name,
                                                                        const std::wstring& name, int* status)
{
    if (status)
        *status = 0;
    // self is set by create_annotation_2d_text_type; a type made any other way hands its
    // annotations a null type.
    return std::make_shared<oannotation_2d_text>(self.lock(), support_set_name, name);
}

std::shared_ptr<bitmap> oannotation_2d_text_type::get_icon(double scale, int which)
{
    // The icons for this scale are loaded before the base type looks one up.
    load_scale_icon(scale, first_icon_id);
    return annotation_type::get_icon(scale, which);
}

std::shared_ptr<oannotation_2d_text_wnd> oannotation_2d_text_type::get_editor(int create)
{
    if (create) {
        if (m_editor)
            m_editor->destroy_window();
        m_editor = create_annotation_2d_text_wnd(get_application());
    }
    return m_editor;
}

std::shared_ptr<annotation_type> create_annotation_2d_text_type(std::shared_ptr<application> app,
                                                                const std::wstring& id, const std::wstring& title,
                                                                int category)
{
    auto type = std::make_shared<oannotation_2d_text_type>(std::move(app), id, title, category);
    // The weak self lets create_annotation give each annotation a shared pointer to this type.
    type->self = type;
    return type;
}

} // namespace vemi::graphics
