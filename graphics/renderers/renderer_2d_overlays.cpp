// The overlays of the 2D renderer, drawn in cell pixels (y up from the
// bottom-left corner) over the picture: streaming text, status texts, the
// eight information boxes, the two rulers, the scout line and the movie
// toolbar.  Each prepare step makes sure its text objects exist in the
// context's cache; each draw step only looks them up.

#include "graphics/renderers/renderer_2d.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/render_request.h"
#include "graphics/renderers/play_render_2d_info.h"
#include "graphics/text_block.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vemi::graphics {

namespace {

// Splits a packed colour into four bytes: red is the lowest byte, then green, then blue, and alpha
// is the top byte. For example, 0xFF00FF00 gives r=0, g=255, b=0, a=255.
void colour_bytes(int argb, int& r, int& g, int& b, int& a)
{
    // The value is cast to unsigned before shifting, so a negative packed value (top bit set)
    // still yields plain 0..255 bytes with no sign bits.
    const auto c = static_cast<std::uint32_t>(argb);
    r = int(c & 0xFF);
    g = int((c >> 8) & 0xFF);
    b = int((c >> 16) & 0xFF);
    a = int((c >> 24) & 0xFF);
}

// Only red, green and blue reach the text object; the packed alpha byte is dropped.
void set_text_colour(driver_text& t, int argb)
{
    int r, g, b, a;
    colour_bytes(argb, r, g, b, a);
    t.set_color_bytes(r, g, b);
}

// Alpha is forced to 255 whatever the packed top byte holds, so every overlay drawn through this
// is opaque.
void set_driver_colour(driver& d, int argb)
{
    int r, g, b, a;
    colour_bytes(argb, r, g, b, a);
    d.set_color_bytes(r, g, b, 255);
}

// A render state over the cell in pixels, y up.
void pixel_projection(render_info& info, double width, double height, double near_plane, double far_plane)
{
    // The state is reset first, so only the orthographic projection is set. Draw steps then place
    // each item by writing model[12] and model[13], the x and y translation slots, in cell pixels.
    info.reset();
    make_ortho_matrix(info.projection, 0, width, 0, height, near_plane, far_plane);
}

// With no application, the result is empty, and every caller treats an empty string as nothing to
// show.
std::wstring localised(const std::shared_ptr<application>& app, const char* key)
{
    return app ? app->get_localisation_table()[key] : std::wstring{};
}

// Marks a cursor coordinate as absent in a render request; begin_info_pass compares against it.
constexpr double largest = std::numeric_limits<double>::max();

} // namespace

// The key under which cached texts are stored and looked up: the application when there is one,
// else this renderer. Prepare and draw steps must both use it, or lookups miss.
std::shared_ptr<void> renderer_2d::text_owner() const
{
    if (std::shared_ptr<application> app = get_application())
        return app;
    // shared_from_this is const here, so the renderer pointer is cast back to non-const before it
    // is handed out as an owner.
    return std::const_pointer_cast<renderer>(std::static_pointer_cast<const renderer>(shared_from_this()));
}

// Looks a text up by owner, string, family and size. Only with create set does it make and cache a
// missing one. Prepare steps pass true and draw steps false, so drawing never creates objects and
// skips texts that were never prepared.
std::shared_ptr<driver_text> renderer_2d::cached_text(const std::shared_ptr<driver_context>& context,
                                                      const std::wstring& text, const std::wstring& family, int size,
                                                      bool create)
{
    if (!context)
        return nullptr;
    const std::shared_ptr<void> owner = text_owner();
    std::shared_ptr<driver_text> t = context->find_cached_text(owner, text, family, size);
    // A cached hit is returned as is. A miss with create false returns null.
    if (t || !create)
        return t;
    const std::shared_ptr<driver> d = context->get_driver();
    if (!d)
        return nullptr;
    t = d->create_text(family, size, L"");
    if (!t)
        return nullptr;
    t->set_plain_rendering(0);
    t->set_text(text);
    // If the context refuses to cache the new object it is dropped, so every text returned here
    // can later be found by the draw step.
    if (!context->cache_text(t, owner))
        return nullptr;
    return t;
}

// ---- streaming text ----

namespace {

// The key of the streaming notice for the current frame, or null.
const char* streaming_key(image* current)
{
    if (!current)
        return nullptr;
    const std::shared_ptr<opened_image> source = current->get_opened_image();
    if (!source)
        return nullptr;
    std::shared_ptr<dicom_image> data;
    current->get_frame_data(current->get_current_frame(), data, nullptr);
    if (!renderer_2d::is_partial_frame(data, *source))
        return nullptr;
    const std::shared_ptr<opened_series> owner = source->get_series();
    if (!owner)
        return nullptr;
    // The interrupted notice is chosen only when the series state is neither 5 nor 8 and the image
    // still reports undecoded parts; in every other case the plain streaming notice is used.
    const int code = owner->get_status().state;
    if (code != 5 && code != 8 && source->has_undecoded_parts())
        return "RENDER2D_STREAMING_INTERRUPTED";
    return "RENDER2D_STREAMING_INFO";
}

} // namespace

// Uses the same key as draw_streaming_text, so both steps agree on the string. It uses font 0's
// family but a fixed size of 10 rather than font 0's size; the draw step must repeat both for its
// lookup to hit.
void renderer_2d::prepare_streaming_text(render_request& request)
{
    const std::shared_ptr<image> current = get_current_image();
    const char* key = streaming_key(current.get());
    const std::wstring text = key ? localised(get_application(), key) : std::wstring{};
    if (text.empty() || !request.context || !request.context->get_driver())
        return;
    if (const std::shared_ptr<driver_text> t = cached_text(request.context, text, m_fonts[0].name, 10, true)) {
        set_text_colour(*t, m_fonts[0].colour);
        t->prepare(request);
    }
}

// Draws the notice centred across the cell, 9 scaled pixels below the top edge. For example, with
// height 500 and scale 2 its centre sits at y=482.
void renderer_2d::draw_streaming_text(const std::shared_ptr<driver>& d, const viewport& v)
{
    const std::shared_ptr<image> current = get_current_image();
    const char* key = streaming_key(current.get());
    const std::wstring text = key ? localised(get_application(), key) : std::wstring{};
    const std::shared_ptr<driver_context> context = d->get_context();
    if (text.empty() || !context)
        return;
    render_info info(nullptr);
    pixel_projection(info, v.width, v.height, -1, 1);
    info.model[12] = v.width * 0.5;
    info.model[13] = v.height - 9 * m_text_scale;
    set_driver_colour(*d, m_fonts[0].colour);
    if (const std::shared_ptr<driver_text> t = cached_text(context, text, m_fonts[0].name, 10, false))
        t->draw(d, info);
}

// ---- status texts ----

void renderer_2d::prepare_loading_status(render_request& request)
{
    // All status texts owned by the current image are removed first (empty text means all of its
    // entries). At most one is then added back, so the list follows the image's loading state
    // frame by frame.
    if (const std::shared_ptr<image> current = get_current_image()) {
        remove_status_text(current, L"");
        const loading_status s = current->get_loading_status();
        if (!s.text.empty()) {
            add_status_text(current, s.text);
        } else if (s.code == 1) {
            add_status_text(current, localised(get_application(), "RENDER2D_ERROR_INFO") + L" " +
                                         std::to_wstring(s.value));
        } else if ((s.code == 5 || s.code == 8) && now_seconds() - m_current_image_time >= 3.0) {
            // The downloading notice appears only once 3 seconds have passed since
            // m_current_image_time, so quick loads show nothing.
            add_status_text(current, localised(get_application(), "RENDER2D_DOWNLOADING_INFO"));
        }
    }
    // Runs even without a current image, so entries added by other owners are still prepared.
    prepare_status_list(request);
}

// Prepares every status text with font 0 at font 0's own size, the same key that draw_status_texts
// looks up.
void renderer_2d::prepare_status_list(render_request& request)
{
    if (m_status_texts.empty() || !request.context || !request.context->get_driver())
        return;
    for (auto it = m_status_texts.begin(); it != m_status_texts.end();) {
        // An entry tied to an object is dropped once that object has expired. Entries with
        // has_object false are kept until removed explicitly.
        if (it->has_object && it->owner.expired()) {
            it = m_status_texts.erase(it);
            continue;
        }
        if (!it->text.empty())
            if (const auto t = cached_text(request.context, it->text, m_fonts[0].name, m_fonts[0].size, true)) {
                set_text_colour(*t, m_fonts[0].colour);
                t->prepare(request);
            }
        ++it;
    }
}

// Stacks every prepared status text into one text_block centred on the cell. The block has a black
// background of alpha 180 out of 255 and uses font 0's colour, including its alpha byte. Texts
// missing from the cache are skipped rather than created.
void renderer_2d::draw_status_texts(const std::shared_ptr<driver>& d, const viewport& v)
{
    const std::shared_ptr<driver_context> context = d->get_context();
    if (m_status_texts.empty() || !context)
        return;
    text_block block;
    block.background = {0, 0, 0, 180};
    int r, g, b, a;
    colour_bytes(m_fonts[0].colour, r, g, b, a);
    block.text_color = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                        static_cast<unsigned char>(a)};
    block.alignment = 0;
    block.margin = 0;
    for (const status_text& s : m_status_texts)
        if (!s.text.empty())
            if (const auto t = cached_text(context, s.text, m_fonts[0].name, m_fonts[0].size, false))
                block.lines.push_back(t);
    // The block is measured before it is drawn; drawing relies on the sizes that measure works
    // out.
    render_info info(nullptr);
    pixel_projection(info, v.width, v.height, -100, 100);
    info.model[12] = v.width * 0.5;
    info.model[13] = v.height * 0.5;
    block.measure(d);
    block.draw(d, info);
}

// Adds a text tied to a live owner. An empty text or an expired owner adds nothing.
void renderer_2d::add_status_text(const std::weak_ptr<object>& owner, const std::wstring& text)
{
    const std::shared_ptr<object> o = owner.lock();
    if (text.empty() || !o)
        return;
    // A duplicate is ignored when the same text already exists ownerless or under the same owner.
    // The same text under a different owner gets its own entry.
    for (const status_text& s : m_status_texts) {
        if (s.text != text)
            continue;
        if (!s.has_object || s.owner.lock() == o)
            return;
    }
    // Entries added here are always marked as tied to an object, so prepare_status_list drops them
    // once the owner expires.
    m_status_texts.push_back({1, owner, text});
}

// Returns 1 if anything was removed, else 0. Which entries go depends on whether the owner is
// still alive and whether text is empty.
int renderer_2d::remove_status_text(const std::weak_ptr<object>& owner, const std::wstring& text)
{
    const std::shared_ptr<object> o = owner.lock();
    int removed = 0;
    // For a live owner, an empty text removes all of that owner's entries; a non-empty text
    // removes only the first match.
    if (o) {
        for (auto it = m_status_texts.begin(); it != m_status_texts.end();) {
            if (it->has_object && it->owner.lock() == o && (text.empty() || it->text == text)) {
                it = m_status_texts.erase(it);
                removed = 1;
                if (!text.empty())
                    break;
                continue;
            }
            ++it;
        }
        return removed;
    }
    // With no live owner (null or expired), an empty text clears the whole list, including entries
    // of other owners.
    if (text.empty()) {
        removed = m_status_texts.empty() ? 0 : 1;
        m_status_texts.clear();
        return removed;
    }
    // With no live owner and a non-empty text, only the first ownerless entry with that text is
    // removed.
    for (auto it = m_status_texts.begin(); it != m_status_texts.end(); ++it)
        if (!it->has_object && it->text == text) {
            m_status_texts.erase(it);
            return 1;
        }
    return 0;
}

// ---- information boxes ----

std::shared_ptr<renderer_2d::annotation_modality> renderer_2d::find_layout(
    const annotation_set_ptr& set, const std::shared_ptr<opened_image>& source) const
{
    // Picks the annotation layout for the image's modality. It falls back to the set's default
    // when the modality is unknown, missing from the set, or has no items in any position. The
    // result may still be null.
    if (!set)
        return nullptr;
    std::wstring modality;
    if (source)
        modality = source->get_modality();
    // For example, a modality that is found but whose containers are all empty counts as empty
    // here, so its default is used instead.
    const auto is_empty = [](const std::shared_ptr<annotation_modality>& m) {
        if (!m)
            return true;
        for (int p = 0; p < position_count; ++p)
            if (const auto c = m->get_container(p); c && !c->get_items().empty())
                return false;
        return true;
    };
    std::shared_ptr<annotation_modality> layout = modality.empty() ? nullptr : set->find_modality(modality);
    if (is_empty(layout))
        layout = set->get_default_modality();
    return layout;
}

// Grows the list of a position at the back and shrinks it from the front, so surviving lines keep
// their objects across frames.
void renderer_2d::resize_lines(int position, std::size_t count)
{
    std::list<info_line>& lines = m_info_lines[std::size_t(position)];
    while (lines.size() < count)
        lines.emplace_back();
    while (lines.size() > count)
        lines.pop_front();
}

// Fills one line of an information box. It reuses the cached text for owner, string, family and
// size, or else creates and caches one. If caching fails, the line is left with no text and
// nothing is prepared.
void renderer_2d::add_info_line(const std::shared_ptr<driver>& d, const render_request& request,
                                const std::shared_ptr<void>& owner, info_line& line, const std::wstring& text,
                                int flag, const std::wstring& family, int size, int colour)
{
    // Precondition: request.context is non-null. begin_info_pass only succeeds after getting a
    // driver through it.
    const std::shared_ptr<driver_context>& context = request.context;
    std::shared_ptr<driver_text> t = context->find_cached_text(owner, text, family, size);
    if (!t) {
        t = d->create_text(family, size, L"");
        if (t) {
            t->set_plain_rendering(0);
            t->set_text(text);
            if (!context->cache_text(t, owner))
                t.reset();
        }
    }
    line.text = t;
    // With a nonzero flag the string is kept in fixed_text and written into the object again at
    // layout time, just before measuring. With zero it is written here and nothing is kept.
    line.fixed_text = flag ? text : std::wstring{};
    if (!t)
        return;
    set_text_colour(*t, colour);
    if (!flag)
        t->set_text(text);
    t->prepare(request);
}

// Clears all letters, then fills only the four edge positions: 7 left, 1 top, 3 right, 5 bottom.
// Corners never get a letter. Nothing is filled when letters are not wanted or the labels cannot
// be worked out for the request's size.
void renderer_2d::add_orientation_lines(const std::shared_ptr<driver>&, render_request& request, bool wanted,
                                        std::array<std::wstring, position_count>& first)
{
    first = {};
    if (!wanted)
        return;
    std::wstring left, top, right, bottom;
    if (!get_orientation_labels(request.width, request.height, &left, &top, &right, &bottom))
        return;
    first[7] = left;
    first[1] = top;
    first[3] = right;
    first[5] = bottom;
}

// Runs once per prepare: if the pass can start, every position from 0 to position_count-1 is
// filled in order.
void renderer_2d::prepare_info_boxes(render_request& request)
{
    info_pass pass;
    if (!begin_info_pass(request, pass))
        return;
    for (int p = 0; p < position_count; ++p)
        fill_position(p, pass);
}

// Fails when the information is hidden, no annotation set or layout is found, there is no opened
// image, or the context has no driver. On success it fills the annotation context that items build
// their text from.
bool renderer_2d::begin_info_pass(render_request& request, info_pass& pass)
{
    annotation_set_ptr set;
    if (!m_show_dicom_info || !get_show_dicom_info(&set) || !set)
        return false;
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    pass.d = request.context ? request.context->get_driver() : nullptr;
    if (!source || !pass.d)
        return false;
    pass.layout = find_layout(set, source);
    if (!pass.layout)
        return false;
    const std::shared_ptr<renderer> self = std::static_pointer_cast<renderer>(shared_from_this());
    request.renderer = self;
    pass.request = &request;
    // The aliasing constructor shares the renderer's ownership while pointing at its
    // annotation_view base, so the view stays alive as long as the items hold it.
    pass.context.renderer = std::shared_ptr<const db::annotation_view>(self, static_cast<db::annotation_view*>(this));
    pass.context.view_width = request.width;
    pass.context.view_height = request.height;
    // If either cursor coordinate holds the absent marker, both are passed as -1.
    const bool has_cursor = request.cursor_x != largest && request.cursor_y != largest;
    pass.context.cursor_x = has_cursor ? request.cursor_x : -1.0;
    pass.context.cursor_y = has_cursor ? request.cursor_y : -1.0;
    add_orientation_lines(pass.d, request, pass.layout->get_orientation() != 0, pass.letters);
    return true;
}

// A position gets one line per item, plus a leading line for an orientation letter. For example,
// position 5 with a letter and three items gets four lines, the letter's first.
void renderer_2d::fill_position(int p, info_pass& pass)
{
    const auto container = pass.layout->get_container(p);
    std::vector<std::shared_ptr<db::annotation_item_base<wchar_t>>> items;
    if (container)
        items = container->get_items();
    // Positions with an empty letter get no letter line.
    const bool letter = !pass.letters[std::size_t(p)].empty();
    resize_lines(p, items.size() + (letter ? 1 : 0));
    auto line = m_info_lines[std::size_t(p)].begin();
    const font& f = m_fonts[0];
    if (letter) {
        add_info_line(pass.d, *pass.request, text_owner(), *line, pass.letters[std::size_t(p)], 0, f.name, f.size,
                      f.colour);
        ++line;
    }
    // Bottom boxes stack upward in layout, so their items are reversed; read top-down they then
    // keep their configured order, with the letter at the very bottom.
    if (p >= 4 && p <= 6)
        std::reverse(items.begin(), items.end());
    for (const auto& entry : items) {
        int dynamic = 0;
        // Each item is its own cache owner. Its build_text may set the dynamic flag, which
        // add_info_line uses to choose between fixed and rewritten text.
        const std::wstring text = entry ? entry->build_text(&pass.context, &dynamic) : std::wstring{};
        add_info_line(pass.d, *pass.request, entry, *line, text, dynamic, f.name, f.size, f.colour);
        ++line;
    }
    number_info_lines(p, letter);
}

// Sets the rank each line is given room by. A letter ranks 0. Every item ranks by its place in the
// configured list, plus one when a letter leads, whether its box stacks down or up.
void renderer_2d::number_info_lines(int position, bool letter)
{
    std::list<info_line>& lines = m_info_lines[std::size_t(position)];
    const int n = static_cast<int>(lines.size());
    // For example, a bottom box with a letter and n=4 lines gives indices 0..3 the orders 0, 3, 2,
    // 1. Index 3 holds the first configured item after the reversal, so it gets order 1.
    const bool from_bottom = position >= 4 && position <= 6;
    int i = 0;
    for (info_line& line : lines) {
        if (letter && i == 0)
            line.order = 0;
        else
            line.order = from_bottom ? n - 1 - i + (letter ? 1 : 0) : i;
        ++i;
    }
}

namespace {

// Where a line of an information box is tied: its left end, right end or
// centre keeps its place when it is shortened.
enum class line_anchor { left, right, centre };

// Left-side boxes (top-left, bottom-left, left) keep their left end, right-side boxes (top-right,
// right, bottom-right) keep their right end, and top and bottom centres stay centred.
line_anchor anchor_of(int position)
{
    switch (position) {
    case 0:
    case 6:
    case 7:
        return line_anchor::left;
    case 2:
    case 3:
    case 4:
        return line_anchor::right;
    default:
        return line_anchor::centre;
    }
}

// Corners are the even positions 0, 2, 4 and 6; edges are the odd ones.
bool is_corner(int position) { return position % 2 == 0; }

// A rectangle in cell pixels (y up): left, right, bottom, top.
struct text_room
{
    double left = 0, right = 0, bottom = 0, top = 0;
};

text_room room_of(const renderer_2d::placed_line& line)
{
    // x and y are a line's centre, so x=100 with width 40 spans 80..120.
    return {line.x - line.width / 2, line.x + line.width / 2, line.y - line.height / 2, line.y + line.height / 2};
}

// The widest a line anchored as `anchor` on `line` may be without coming
// nearer than `gap` to any of `others` (or to the cell's inner edges,
// `low` and `high`); 0 when one of them covers its anchor.
double free_width(const text_room& line, line_anchor anchor, const std::vector<text_room>& others, double gap,
                  double low, double high)
{
    // Works out the width from the line's anchor point. Each box on the same row narrows the right
    // limit (if it lies right of the anchor) or the left limit (if it lies left), keeping gap
    // away. For example, a left-anchored line from 25 with one box at 300..400 and gap 10 gets
    // 265, if high is larger.
    const double centre = (line.left + line.right) / 2;
    const double from = line.left, to = line.right;
    double left_limit = low, right_limit = high;
    for (const text_room& o : others) {
        // Boxes that only touch the line's top or bottom edge count as another row.
        if (o.top <= line.bottom || o.bottom >= line.top)
            continue; // another row
        // The anchor point is the line's left end, right end or centre, depending on the anchor.
        const double start = anchor == line_anchor::left ? from : anchor == line_anchor::right ? to : centre;
        if (o.left <= start && start <= o.right)
            return 0;
        if (o.left > start)
            right_limit = std::min(right_limit, o.left - gap);
        else
            left_limit = std::max(left_limit, o.right + gap);
    }
    switch (anchor) {
    case line_anchor::left:
        return std::max(0.0, right_limit - from);
    case line_anchor::right:
        return std::max(0.0, to - left_limit);
    default:
        // A centred line may only grow evenly, so it gets twice the nearer limit's distance. For
        // example, centre 500 with limits 300 and 650 gives 300.
        return std::max(0.0, 2 * std::min(centre - left_limit, right_limit - centre));
    }
}

} // namespace

// Measures and positions every prepared line of every position not skipped. It then gives room
// rank by rank, shortening lines that do not fit and dropping those that cannot be shortened. The
// result is the list to draw, with the x, y and width of each line settled.
std::vector<renderer_2d::placed_line> renderer_2d::layout_info_boxes(const std::shared_ptr<driver>& d,
                                                                     const viewport& v)
{
    struct candidate
    {
        placed_line line;
        int order = 0;
    };
    std::vector<candidate> all;
    // The side margins are 25 and the top and bottom margins 20, both scaled with the text.
    const double mx = 25 * m_text_scale, my = 20 * m_text_scale;
    const double width = v.width, height = v.height;
    for (int p = 0; p < position_count; ++p) {
        if (skips_position(p))
            continue;
        const std::list<info_line>& lines = m_info_lines[std::size_t(p)];
        // Side boxes need the line count up front to centre the whole stack vertically.
        const double n = static_cast<double>(lines.size());
        double a = 0, c = 0;
        bool first = true;
        for (const info_line& line : lines) {
            const std::shared_ptr<driver_text> t = line.text.lock();
            if (!t)
                continue;
            // Lines with a fixed text get it written back before measuring, so the size measured
            // is that of fixed_text.
            if (!line.fixed_text.empty())
                t->set_text(line.fixed_text);
            double tw = 0, th = 0;
            t->get_size(d, tw, th);
            double x = 0, y = 0;
            switch (p) {
            case 0:
            case 1:
            case 2:
                x = p == 0 ? tw / 2 + mx : p == 1 ? width / 2 : width - tw / 2 - mx;
                y = height - th / 2 - a - my;
                break;
            case 3:
            case 7:
                x = p == 3 ? width - tw / 2 - mx : tw / 2 + mx;
                // The centre of the stack is set from the first line's height. For example, n=3,
                // th=12 and height 600 give c=318 and lines at 312, 300 and 288, a block centred
                // on 300.
                if (first)
                    c = n * th * 0.5 + height * 0.5;
                y = c - th / 2 - a;
                break;
            default: // 4, 5, 6
                x = p == 4 ? width - tw / 2 - mx : p == 5 ? width / 2 : tw / 2 + mx;
                // Bottom boxes stack upward from the bottom margin, so the list's first line is
                // lowest.
                y = th / 2 + a + my;
                break;
            }
            first = false;
            a += th;
            // Each candidate carries the line's order for the sort below.
            all.push_back({{p, t, x, y, tw, th}, line.order});
        }
    }

    // Lines are given their room in order; at one order the corners' go
    // first, then the edges' (an orientation letter left out before a
    // corner's line is shortened).  A corner's line not yet placed holds back
    // room from the line of the opposite corner of its order placed before
    // it, so that the two share a row too narrow for both: the shorter stays
    // whole when the longer keeps at least a third of the row, else each
    // has half.
    std::stable_sort(all.begin(), all.end(), [](const candidate& l, const candidate& r) {
        // stable_sort keeps the measuring order among equals, so within one position lines keep
        // their stacking order.
        if (l.order != r.order)
            return l.order < r.order;
        return is_corner(l.line.position) && !is_corner(r.line.position);
    });
    // low and high are the inner edges left by the side margins. row is what two corner lines on
    // one row may share, less one gap between them.
    const double gap = 10 * m_text_scale;
    const double low = mx, high = width - mx;
    const double row = std::max(0.0, high - low - gap);
    // What `later` holds back from `first`, both corners' lines of one order.
    const auto held_back = [&](const placed_line& first, const placed_line& later) {
        // For example, with row 500: a=400 and b=300 exceed it, and b ≤ 333, so b keeps 300. With
        // a=200 and b=450, a ≤ 333, so b keeps 300, which is row - a. With a=400 and b=450,
        // neither rule applies, so b keeps 250.
        text_room room = room_of(later);
        const double a = first.width, b = later.width;
        double kept = b;
        // When both fit on the row, the later line holds back its full width.
        if (a + b > row) {
            if (b <= a && b <= row * 2 / 3)
                kept = b;
            else if (a <= b && a <= row * 2 / 3)
                kept = row - a;
            else
                kept = row / 2;
        }
        // The held room is cut from the side away from the later line's anchor, so it stays
        // against that corner's margin.
        if (anchor_of(later.position) == line_anchor::left)
            room.right = room.left + std::min(b, kept);
        else
            room.left = room.right - std::min(b, kept);
        return room;
    };
    std::vector<placed_line> out;
    std::vector<text_room> taken;
    std::size_t shortened = 0;
    // Lines get room in sorted order, against every line already placed. A line's shortened width,
    // not its full one, is what later lines must avoid.
    for (std::size_t i = 0; i < all.size(); ++i) {
        placed_line line = all[i].line;
        // Zero-sized lines are skipped and block no room.
        if (line.width <= 0 || line.height <= 0)
            continue; // nothing to draw, or nothing measured
        std::vector<text_room> others = taken;
        const line_anchor anchor = anchor_of(line.position);
        // Only later corners of the same order on the opposite side hold room back. free_width
        // then ignores any that lie on another row.
        for (std::size_t k = i + 1; k < all.size() && all[k].order == all[i].order; ++k)
            if (is_corner(all[k].line.position) && anchor_of(all[k].line.position) != anchor)
                others.push_back(held_back(line, all[k].line));
        const double room = free_width(room_of(line), anchor, others, gap, low, high);
        if (line.width > room) {
            // shortened counts the lines shortened so far, so each one gets its own object from
            // the pool and none overwrites another in the same pass.
            std::shared_ptr<driver_text> shorter = shortened_text(d, *line.text, room, shortened);
            if (!shorter)
                continue; // left out
            ++shortened;
            double w = 0, h = 0;
            shorter->get_size(d, w, h);
            // The centre moves by half the lost width so the anchored end stays put. For example,
            // a left-anchored line shrinking from 200 to 150 moves 25 pixels left.
            if (anchor == line_anchor::left)
                line.x += (w - line.width) / 2;
            else if (anchor == line_anchor::right)
                line.x -= (w - line.width) / 2;
            line.text = std::move(shorter);
            line.width = w;
        }
        // The line's final room is recorded so that later lines keep clear of it.
        taken.push_back(room_of(line));
        out.push_back(std::move(line));
    }
    return out;
}

// Returns a pooled text holding the longest start of the original that fits width, followed by an
// ellipsis. The font, plain rendering and colour are copied from the original. It returns null
// when width is not positive, an object cannot be made, or no start fits.
std::shared_ptr<driver_text> renderer_2d::shortened_text(const std::shared_ptr<driver>& d, driver_text& original,
                                                         double width, std::size_t index)
{
    if (!d || width <= 0)
        return nullptr;
    // The pool belongs to one driver; when the driver changes, the pool is emptied so objects from
    // one driver are never drawn with another.
    if (m_shortened_driver.lock() != d) {
        m_shortened_texts.clear();
        m_shortened_driver = d;
    }
    std::wstring family;
    int size = 0;
    original.get_font(&family, &size);
    // An index past the end appends one new object; the layout asks for indices 0, 1, 2… in turn,
    // so this only grows the pool by one.
    if (index >= m_shortened_texts.size()) {
        std::shared_ptr<driver_text> made = d->create_text(family, size, L"");
        if (!made)
            return nullptr;
        m_shortened_texts.push_back(std::move(made));
        index = m_shortened_texts.size() - 1;
    }
    // A pooled object may hold another line's font from an earlier use, so the font is reset only
    // when it differs.
    const std::shared_ptr<driver_text>& t = m_shortened_texts[index];
    std::wstring f;
    int s = 0;
    t->get_font(&f, &s);
    if (f != family || s != size)
        t->set_font(family, size);
    t->set_plain_rendering(original.get_plain_rendering());
    int r = 0, g = 0, b = 0;
    original.get_color_bytes(r, g, b);
    t->set_color_bytes(r, g, b);
    // The longest start of the text that fits with the ellipsis after it
    // (widths grow with the length: a binary search).
    const std::wstring text = original.get_text();
    // Trailing spaces of the cut are dropped so the ellipsis follows a visible character.
    const auto start_of = [&text](std::size_t length) {
        std::wstring part = text.substr(0, length);
        while (!part.empty() && part.back() == L' ')
            part.pop_back();
        return part + L"\u2026";
    };
    const auto fits = [&](std::size_t length) {
        t->set_text(start_of(length));
        double w = 0, h = 0;
        return t->get_size(d, w, h) && w <= width;
    };
    // The full length is not searched, since the text is only shortened when the whole of it did
    // not fit. For a 7-character text, the lengths searched are 0..6.
    std::size_t lo = 0, hi = text.empty() ? 0 : text.size() - 1; // lo fits (0: nothing does yet)
    while (lo < hi) {
        // Rounding mid up makes the loop progress when hi is lo+1.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Null when no start fits, or when the cut is only spaces so that nothing but the ellipsis
    // would remain.
    if (lo == 0 || start_of(lo).size() < 2)
        return nullptr;
    t->set_text(start_of(lo));
    return t;
}

// Hidden when either side of the cell is below m_auto_hide_resolution, or there is no opened
// image. Blending is switched on only around these draws.
void renderer_2d::draw_info_boxes(const std::shared_ptr<driver>& d, const viewport& v)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!m_show_dicom_info || v.width < m_auto_hide_resolution || v.height < m_auto_hide_resolution || !current ||
        !current->get_opened_image())
        return;
    d->enable_blending();
    render_info info(nullptr);
    pixel_projection(info, v.width, v.height, -1, 1);
    // Each text over a black shadow one pixel (scaled) down and right, so
    // that light texts stay readable over light parts of the image.
    const double shadow = std::max(1.0, std::round(m_text_scale));
    for (const placed_line& line : layout_info_boxes(d, v)) {
        int r = 0, g = 0, b = 0;
        // The colour is saved and restored around the black shadow draw, so the cached object
        // keeps its colour for the next frame.
        line.text->get_color_bytes(r, g, b);
        line.text->set_color_bytes(0, 0, 0);
        info.model[12] = line.x + shadow;
        info.model[13] = line.y - shadow;
        line.text->draw(d, info);
        line.text->set_color_bytes(r, g, b);
        info.model[12] = line.x;
        info.model[13] = line.y;
        line.text->draw(d, info);
    }
    d->disable_blending();
}

// ---- rulers ----

void renderer_2d::prepare_rulers(render_request& request)
{
    if (!request.context || !request.context->get_driver())
        return;
    // The font size is cast to int here and in draw_rulers, so both steps use the same cache key.
    m_ruler_font_size = 10 * m_text_scale;
    for (const wchar_t* unit : {L"mm", L"cm", L"dm", L"px"})
        if (const auto t = cached_text(request.context, unit, m_fonts[0].name, int(m_ruler_font_size), true)) {
            set_text_colour(*t, m_fonts[0].colour);
            t->prepare(request);
        }
}

// Picks a round tick step and count covering about 40% of an extent in millimetres, centred on it.
// For example, 80 gives t=32, step 10, count 3, so a 30 mm ruler in cm from 25 to 55. Returns
// false for a bad extent or too many 100 mm steps.
bool renderer_2d::ruler_geometry(double extent_mm, ruler& out)
{
    const double t = 0.4 * extent_mm;
    // Anything above 2e9 is rejected so the cast to int cannot overflow.
    if (!std::isfinite(t) || t < 0 || t > 2e9)
        return false;
    const int n = static_cast<int>(t);
    char digits[16];
    const int d = std::snprintf(digits, sizeof digits, "%d", n);
    // The step is one unit of the integer part's leading digit, capped at 100. For example, t=7.5
    // gives step 1 and 7 ticks in mm.
    double step = d < 4 ? std::pow(10.0, d - 1) : 100.0;
    int count = static_cast<int>(t / step);
    // A single long step is split into ten. For example, extent 250 gives t=100 and count 1, which
    // becomes step 10 and count 10, a 100 mm ruler from 75 to 175 labelled cm.
    if (step != 1 && count == 1) {
        step /= 10;
        count = 10;
    }
    // For example, extent 10000 gives t=4000, step 100 and count 40, so no ruler is drawn.
    if (step == 100 && count > 20)
        return false;
    out.step = step;
    out.count = count;
    out.start = extent_mm / 2 - count * step / 2;
    out.end = extent_mm / 2 + count * step / 2;
    out.unit = step == 1 ? L"mm" : step == 10 ? L"cm" : L"dm";
    return true;
}

// Draws a horizontal ruler along the bottom edge and a vertical one on the left or right edge.
// Each uses ticks sized by ruler_geometry and a unit label that was cached by prepare_rulers.
void renderer_2d::draw_rulers(const std::shared_ptr<driver>& d, const viewport& v)
{
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<driver_context> context = d->get_context();
    if (!m_show_rulers || v.width <= 0 || v.height <= 0 || v.width < m_auto_hide_resolution ||
        v.height < m_auto_hide_resolution || !context || !current || !m_camera)
        return;
    const std::shared_ptr<opened_image> source = current->get_opened_image();
    const std::shared_ptr<dicom_image> data = current_frame_data();
    if (!source || !data)
        return;
    int columns = 0, rows = 0;
    if (!frame_size(data, *source, columns, rows) || !covering_region(*source, columns, rows, false))
        return;
    const double s = m_text_scale;
    d->set_line_width(s);
    render_info info(nullptr);
    pixel_projection(info, v.width, v.height, -100, 100);
    set_driver_colour(*d, m_fonts[0].colour);
    // e0 is the cell's width in the units ruler_geometry takes, and e1 the height by the cell's
    // aspect ratio. k is pixels per unit.
    const double e0 = m_camera->ortho_width * 10;
    const double e1 = v.height / v.width * e0;
    const double k = v.width / e0;
    // Catches a zero or non-finite camera width before it can spread into the coordinates.
    if (!(k > 0) || !std::isfinite(k))
        return;
    const int label_size = int(m_ruler_font_size);
    ruler h;
    if (ruler_geometry(e0, h)) {
        // The horizontal ruler runs 6 scaled pixels above the bottom, with ticks up to 16 and its
        // label 20 pixels past its right end.
        const double x0 = h.start * k, x1 = h.end * k;
        d->draw_line(info, x0, 6 * s, x1, 6 * s);
        for (int j = 0; j <= h.count; ++j) {
            const double x = (h.start + j * h.step) * k;
            d->draw_line(info, x, 6 * s, x, 16 * s);
        }
        if (const auto t = cached_text(context, h.unit, m_fonts[0].name, label_size, false)) {
            info.model[12] = x1 + 20 * s;
            info.model[13] = 11 * s;
            t->draw(d, info);
            // The translation is cleared again because the vertical ruler's lines are drawn with
            // the same info and would otherwise be shifted.
            info.model[12] = info.model[13] = 0;
        }
    }
    ruler r;
    if (ruler_geometry(e1, r)) {
        // On the right side, the line, ticks and label mirror the left-side offsets from the
        // cell's right edge.
        const bool right = vertical_ruler_on_right();
        const double line_x = right ? v.width - 5 * s : 6 * s;
        const double tick_x = right ? v.width - 15 * s : 16 * s;
        const double label_x = right ? v.width - 13 * s : 13 * s;
        const double y0 = r.start * k, y1 = r.end * k;
        d->draw_line(info, line_x, y0, line_x, y1);
        for (int j = 0; j <= r.count; ++j) {
            const double y = (r.start + j * r.step) * k;
            d->draw_line(info, line_x, y, tick_x, y);
        }
        if (const auto t = cached_text(context, r.unit, m_fonts[0].name, label_size, false)) {
            info.model[12] = label_x;
            // The unit label sits 15 scaled pixels below the vertical ruler's lower end.
            info.model[13] = y0 - 15 * s;
            t->draw(d, info);
        }
    }
}

// ---- scout line ----

int renderer_2d::set_scout_line(int enabled, const std::weak_ptr<opened_study>& study,
                                const std::weak_ptr<opened_series>& series, const double* matrix, const double* size)
{
    // Returns 1 when anything differs from the stored scout line. A disabled call after a disabled
    // state reports no change whatever its other arguments. When enabled, study and series are
    // compared by identity, every matrix entry is compared, and a null size always counts as a
    // change.
    int changed = enabled != m_scout_enabled ? 1 : 0;
    if (!changed && enabled) {
        if (study.lock() != m_scout_study.lock() || series.lock() != m_scout_series.lock())
            changed = 1;
        if (matrix)
            for (int i = 0; i < 16; ++i)
                if (matrix[i] != m_scout_matrix[std::size_t(i)])
                    changed = 1;
        if (!size)
            changed = 1;
        else if (size[0] != m_scout_size[0] || size[1] != m_scout_size[1])
            changed = 1;
    }
    // Everything is stored regardless of the result. A null matrix or size leaves the stored
    // values as they were.
    m_scout_enabled = enabled;
    m_scout_study = study;
    m_scout_series = series;
    if (matrix)
        for (int i = 0; i < 16; ++i)
            m_scout_matrix[std::size_t(i)] = matrix[i];
    if (size) {
        m_scout_size[0] = size[0];
        m_scout_size[1] = size[1];
    }
    return changed;
}

int renderer_2d::get_scout_line(std::shared_ptr<opened_study>& study, std::shared_ptr<opened_series>& series,
                                double* matrix, double* size)
{
    // When disabled, no output is touched. Otherwise the stored values are copied out and the
    // nonzero enabled value is returned.
    if (!m_scout_enabled)
        return 0;
    study = m_scout_study.lock();
    series = m_scout_series.lock();
    if (matrix)
        for (int i = 0; i < 16; ++i)
            matrix[i] = m_scout_matrix[std::size_t(i)];
    if (size) {
        size[0] = m_scout_size[0];
        size[1] = m_scout_size[1];
    }
    return m_scout_enabled;
}

namespace {

// The Frame of Reference UID of the first image of `series` that has one
// (a series shares one frame of reference), or empty.
std::wstring series_frame_of_reference(const opened_series& series)
{
    // Returns the first non-empty UID among the series' images, skipping null entries.
    int count = 0;
    const std::shared_ptr<opened_image>* images = series.get_images(&count);
    for (int i = 0; images && i < count; ++i)
        if (images[i])
            if (std::wstring uid = images[i]->get_frame_of_reference_uid(); !uid.empty())
                return uid;
    return {};
}

// Whether the reference slice of `reference_series` (in `reference_study`)
// can be drawn on `image` of `series` (in `study`): both carry a Frame of
// Reference UID and it is the same, whatever their studies; without a UID
// on either side, when both belong to the same study.  Never on the
// reference's own series.
bool shares_patient_space(opened_image& image, const opened_series& series, const opened_study& study,
                          const opened_series& reference_series, const opened_study& reference_study)
{
    // Comparing by address means an image's own series never gets its own reference line.
    if (&series == &reference_series)
        return false;
    const std::wstring own = image.get_frame_of_reference_uid();
    // The reference series is scanned only when the image has a UID itself.
    const std::wstring reference = own.empty() ? std::wstring() : series_frame_of_reference(reference_series);
    if (!own.empty() && !reference.empty())
        return own == reference;
    // Without a UID on one side, the decision falls back to whether the two studies are the same
    // object.
    return &study == &reference_study;
}

} // namespace

// Finds where the scout plane crosses the current image. It takes the plane's four corners into
// the image's space, intersects their edges with the image plane z=0, and maps the two crossings
// through the pixel region, world matrix and camera to cell pixels with y up. Returns false at any
// failed step.
bool renderer_2d::scout_segment(double width, double height, point2& a, point2& b)
{
    const std::shared_ptr<opened_study> study = m_scout_study.lock();
    const std::shared_ptr<opened_series> series = m_scout_series.lock();
    const std::shared_ptr<image> current = get_current_image();
    if (!m_scout_enabled || !study || !series || !current || !m_camera || width <= 0)
        return false;
    const std::shared_ptr<opened_image> source = current->get_opened_image();
    const std::shared_ptr<opened_series> own_series = source ? source->get_series() : nullptr;
    const std::shared_ptr<opened_study> own_study = own_series ? own_series->get_study() : nullptr;
    if (!own_study || !shares_patient_space(*source, *own_series, *own_study, *series, *study))
        return false;
    matrix4 patient;
    if (!source->get_geometry_matrix(patient.data(), 0))
        return false;
    matrix4 to_image = patient;
    invert_matrix4(patient, to_image);
    // Entries 8 to 10 are the third column of each matrix, taken as the plane normals. A dot near
    // ±1 means the planes are nearly parallel. For example, a dot of 0.99 is off by 0.01, at most
    // 0.016, so no line is drawn.
    const double dot = m_scout_matrix[8] * patient[8] + m_scout_matrix[9] * patient[9] + m_scout_matrix[10] * patient[10];
    if (std::fabs(1 - std::fabs(dot)) <= 0.016)
        return false;
    const double w = m_scout_size[0], h = m_scout_size[1];
    const point3 corners[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
    point3 in_image[4];
    // Corners go from scout-plane coordinates through the scout matrix to patient space, then
    // through the inverse of the image's geometry into image space.
    for (int i = 0; i < 4; ++i)
        in_image[i] = transform_affine(to_image, transform_affine(m_scout_matrix, corners[i]));
    std::vector<point2> crossings;
    // Edges with equal z at both ends are skipped. t in 0..1 keeps only crossings that lie on the
    // edge itself.
    for (int i = 0; i < 4; ++i) {
        const point3& p = in_image[i];
        const point3& q = in_image[(i + 1) % 4];
        if (p.z == q.z)
            continue;
        const double t = -p.z / (q.z - p.z);
        if (t >= 0 && t <= 1)
            crossings.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
    // Any count other than exactly two crossings gives no line.
    if (crossings.size() != 2)
        return false;
    const std::shared_ptr<dicom_image> data = current_frame_data();
    int columns = 0, rows = 0;
    if (!frame_size(data, *source, columns, rows))
        return false;
    const std::shared_ptr<image_region> region = covering_region(*source, columns, rows, false, true);
    if (!region)
        return false;
    // W and H are the image's full size in the crossings' units. For example, a spacing of 0.05
    // over 512 columns gives W=256.
    const double W = std::fabs(region->delta_x) * columns * 10, H = std::fabs(region->delta_y) * rows * 10;
    if (W <= 0 || H <= 0)
        return false;
    matrix4 world;
    current->get_world_matrix(world, nullptr);
    point2 out[2];
    // The image's position is the centre of its first pixel: half a pixel
    // from the image's edges.
    const double half_x = std::fabs(region->delta_x) * 5, half_y = std::fabs(region->delta_y) * 5;
    // Each crossing is moved to the unit square centred on the origin, with y flipped. For
    // example, x=0 with half_x 0.25 and W 256 gives about -0.499.
    for (int i = 0; i < 2; ++i) {
        const point3 unit{(crossings[std::size_t(i)].x + half_x) / W - 0.5,
                          -((crossings[std::size_t(i)].y + half_y) / H - 0.5), 0};
        const point3 p = transform_affine(world, unit);
        double wx = 0, wy = 0;
        if (!m_camera->project_point(width, height, p, wx, wy))
            return false;
        // The camera's y is flipped into cell pixels that count up from the bottom.
        out[i] = {wx, height - wy};
    }
    a = out[0];
    b = out[1];
    return true;
}

// Draws the scout segment solid, and extends the line dashed from each end to where it leaves the
// cell.
void renderer_2d::draw_scout_line(const std::shared_ptr<driver>& d, const viewport& v)
{
    point2 a, b;
    if (!scout_segment(v.width, v.height, a, b))
        return;
    // The default colour unpacks as green and fully opaque by the same byte order as colour_bytes.
    // A readable "SC" preference replaces it.
    std::uint32_t colour = 0xFF00FF00u;
    if (const std::shared_ptr<application> app = get_application()) {
        std::shared_ptr<application::preference_set> site;
        // The user preference set is used first; if there is none, the site set takes its place.
        std::shared_ptr<application::preference_set> set = app->get_preference_set(&site);
        if (!set)
            set = site;
        if (set)
            if (const auto p = set->get_property(L"PS_FONTS_COLORS", L"VIEWER_FONTS_COLORS", L"SC")) {
                int error = 0;
                const int value = p->get_int(error);
                if (error == 0)
                    colour = static_cast<std::uint32_t>(value);
            }
    }
    // Red is the lowest byte, as in colour_bytes, but alpha is kept here rather than forced to
    // 255.
    const unsigned char rgba[4] = {static_cast<unsigned char>(colour & 0xFF),
                                   static_cast<unsigned char>((colour >> 8) & 0xFF),
                                   static_cast<unsigned char>((colour >> 16) & 0xFF),
                                   static_cast<unsigned char>((colour >> 24) & 0xFF)};
    d->set_color_packed(rgba);
    d->set_line_width(m_text_scale);
    render_info info(nullptr);
    pixel_projection(info, v.width, v.height, -100, 100);
    // Where the line through a and b meets the cell's sides.
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Collects the line parameters t at which the line meets the cell's sides. a is at t=0 and b
    // at t=1.
    std::vector<double> ts;
    // A hit counts only if its point lies on the cell within 0.001. For example, a=(100,100) and
    // b=(200,100) in a cell 400 wide give t=-1 and t=3.
    const auto add = [&](double t) {
        const double x = a.x + t * dx, y = a.y + t * dy;
        if (x >= -0.001 && x <= v.width + 0.001 && y >= -0.001 && y <= v.height + 0.001)
            ts.push_back(t);
    };
    // Near-vertical or near-horizontal lines skip the sides they cannot meet, avoiding a division
    // by about zero.
    if (std::fabs(dx) > 0.001) {
        add((0 - a.x) / dx);
        add((v.width - a.x) / dx);
    }
    if (std::fabs(dy) > 0.001) {
        add((0 - a.y) / dy);
        add((v.height - a.y) / dy);
    }
    // With fewer than two hits the line misses the cell, and only the solid segment is drawn.
    if (ts.size() >= 2) {
        const double lo = *std::min_element(ts.begin(), ts.end());
        const double hi = *std::max_element(ts.begin(), ts.end());
        d->set_line_dashed(1);
        // Dashes are drawn only beyond the segment: before a when lo is negative and after b when
        // hi exceeds 1. Dashing is switched off again before the solid segment.
        if (lo < 0)
            d->draw_line(info, a.x + lo * dx, a.y + lo * dy, a.x, a.y);
        if (hi > 1)
            d->draw_line(info, b.x, b.y, a.x + hi * dx, a.y + hi * dy);
        d->set_line_dashed(0);
    }
    d->draw_line(info, a.x, a.y, b.x, b.y);
}

// ---- movie toolbar ----

void renderer_2d::draw_movie_toolbar(const std::shared_ptr<driver>& d, const viewport& v)
{
    // Keeps frames coming while a video decoder is buffering or unpaused, or, without a decoder,
    // while the play state says playing. This only ever sets m_continuous_redraw and never clears
    // it.
    if (const std::shared_ptr<image> current = get_current_image()) {
        if (const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder()) {
            if (player->get_buffering_state(nullptr) || player->is_paused() == 0)
                m_continuous_redraw = 1;
        } else if (m_play_state && m_play_state->playing) {
            m_continuous_redraw = 1;
        }
    }
    // A visible toolbar also forces continuous redraw, so its own state keeps updating.
    if (m_movie_toolbar && m_movie_toolbar->visible) {
        render_info info(nullptr);
        pixel_projection(info, v.width, v.height, -100, 100);
        m_movie_toolbar->render(d, info);
        m_continuous_redraw = 1;
    }
}

} // namespace vemi::graphics
