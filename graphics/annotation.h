#pragma once

#include "graphics/responder.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
class cursor;
class image_region;
template <typename Char>
class property_base;
} // namespace vemi

namespace vemi::xml {
class dictionary;
class pdoc;
} // namespace vemi::xml

namespace vemi::graphics {

class annotation_intersection;
class annotation_line_element;
class annotation_segment;
class annotation_segment_info;
class annotation_type;
class image;

// Colours: red in the lowest byte, then green, blue and alpha.
inline constexpr std::uint32_t annotation_default_line_colour = 0xFF0000FFu;
inline constexpr std::uint32_t annotation_default_secondary_colour = 0xFF000000u;
inline constexpr std::uint32_t annotation_default_handle_colour = 0xFF00FF00u;
inline constexpr std::uint32_t annotation_selection_colour = 0xFF00FFFFu;
// The most line elements a record may hold.
inline constexpr std::uint32_t annotation_max_elements = 10000;

// One byte of an annotation record (a flag or a small count).
void write_record_byte(core::blob& b, int v);
// 0 with `error` set when the record ends.
std::uint8_t read_record_byte(core::blob& b, int& error);

// Base of every 2D annotation and measurement (item type 4).  Points are
// (x, y, z) in the local space of the holding image: the image spans -0.5 to
// 0.5 on x (right) and y (up); see docs/annotation-coordinates.md.  The
// geometry is a list of owned line elements; per renderer a segment record
// holds the selectable pieces of the elements between crossings.  Hit codes
// are index x 10 + part (0 body, 1 start, 2 end, 3 both ends), -1 for none.
// Held by shared_ptr; GUI thread only.
class annotation : public responder
{
public:
    using segment_ptr = std::shared_ptr<annotation_segment>;
    using segment_list = std::list<segment_ptr>;
    using intersection_list = std::list<std::shared_ptr<annotation_intersection>>;
    using container_ptr = std::shared_ptr<container_wnd>;
    using renderer_ptr = std::shared_ptr<renderer>;

    // Without a type or support set (kinds made by the scene graph's tests).
    explicit annotation(const std::wstring& name);
    annotation(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
               const std::wstring& name);
    ~annotation() override;

    // ---- item slots ----
    // Appearance settings and line elements of `source` when it is an
    // annotation (elements made anew, flags back to 1); answers 1.  The item
    // part, type, support set, edit mode and segments are not copied.
    int copy_from(const std::shared_ptr<item>& source) override;
    // Item comparison, same type object, colours compared only while their
    // flag is 0, widths while theirs is 0, element points exactly.
    int equals(const std::shared_ptr<item>& other) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 on a bad record; what was read before the failure stays.
    int read(core::blob& b, int value, indexed_item_list* items) override;

    // Makes every descendant follow the annotation it depends on: for each
    // child in order, update_links(r, value) and then the same below it.
    void propagate_to_children(const std::shared_ptr<renderer>& r, int value);

    // ---- identity and tree ----
    // The name of the container support set the annotation belongs to.
    virtual std::wstring get_support_set_name() { return m_support_set_name; }
    // The type that made it (empty when gone or none).
    std::shared_ptr<annotation_type> get_type() const;
    // The nearest ancestor of item type 4 (non-annotation items skipped).
    std::shared_ptr<annotation> get_parent_annotation() const;
    // The last annotation reached by climbing parent annotations (this one
    // when it has none).
    std::shared_ptr<annotation> get_root_annotation();
    // The first image of `r` that holds this annotation's root annotation.
    std::shared_ptr<image> find_image_in(const renderer_ptr& r);
    // 1 when the annotation measures a surface (0 in the base).
    virtual int is_surface() { return 0; }
    // Drops the surface statistics so they are measured again.
    virtual void invalidate_statistics() {}

    // The renderer's view changed: recompute what depends on it (nothing in
    // the base).
    virtual void invalidate_for(const std::shared_ptr<renderer>& /*r*/) {}

    // ---- line elements ----
    int get_line_element_count() const { return int(m_line_elements.size()); }
    // Null out of range.
    annotation_line_element* get_line_element(int index) const;
    // Appends an element (start, end, direction computed); returns it.
    annotation_line_element* add_line_element(const point3& start, const point3& end);
    void clear_line_elements();

    // ---- coordinates (1 on success, 0 when a needed object is missing; the
    // outs are then untouched) ----
    int window_to_world(const container_ptr& c, int cell, point3& out, double x, double y);
    int world_to_window(const container_ptr& c, int cell, const point3& p, double& x, double& y);
    int world_to_image(const renderer_ptr& r, const point3& p, point3& out);
    int image_to_world(const renderer_ptr& r, const point3& p, point3& out);
    int window_to_image(const container_ptr& c, int cell, point3& out, double x, double y);
    int image_to_window(const container_ptr& c, int cell, const point3& p, double& x, double& y);
    // Pixel position ((x + 0.5) W, H - (y + 0.5) H) of the current frame.
    int image_to_pixel(const renderer_ptr& r, const point3& p, double& px, double& py);

    // ---- editing ----
    // Element index x 10 + part under the box of w x h window pixels centred
    // on (x, y), or -1.  `hits` (when given) receives segment position x 10 +
    // part for every segment of the cell's renderer under the box; `cursor`
    // (when given) "POINT" for an end point, else "MOVE".
    virtual int hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                         std::vector<int>* hits, std::shared_ptr<cursor>* cursor);
    // 1 when anything changed.  Without a hit list the whole annotation is
    // (de)selected and its segments deselected.
    virtual int select_parts(int on, const renderer_ptr& r, const std::vector<int>* hits, int clear_all);
    int select(int on, const renderer_ptr& r) { return select_parts(on, r, nullptr, 0); }
    virtual int accepts_renderer(const renderer_ptr& r, const std::vector<int>* hits);
    virtual int deselect_segments(const renderer_ptr& r);
    virtual int select_segments(const renderer_ptr& r);
    virtual int has_selected_segment(const renderer_ptr& r);
    virtual void get_hit_segments(const renderer_ptr& r, const std::vector<int>& hits, segment_list& out);
    // -1 answers 0; a code ending in 0 is a body hit, any other a point hit.
    virtual int classify_hit(const renderer_ptr& r, int code, int* on_point, int* on_body);
    virtual void get_selected_elements(const renderer_ptr& r, std::vector<int>& out);
    virtual int begin_creation(const container_ptr& c, int cell);
    // 0 makes the tool delete the annotation.
    virtual int end_creation(const container_ptr& c, int cell);
    virtual int begin_edit(const container_ptr& c, int cell, int hit_code, int mode);
    virtual int end_edit(const container_ptr& c, int cell, int cancel);
    int get_edit_mode() const { return m_edit_mode; }

    // ---- export ----
    // 1 when the annotation has values the export page can write (an arrow
    // measures nothing).
    virtual int is_measurable() { return 1; }
    // Writes the kind's entries of the export into `parent` for the
    // annotation as `r` shows it; the base writes nothing and answers 1.
    virtual int export_entries(xml::pdoc& /*doc*/, xml::dictionary* /*parent*/, const renderer_ptr& /*r*/)
    {
        return 1;
    }

    // ---- appearance ----
    // The effective line colour; `use_default` receives the flag.
    void get_line_colour(std::uint32_t& out, int* use_default = nullptr) const;
    // 1 when the setting changed.  Default off without a colour freezes the
    // effective colour of this moment.
    int set_line_colour(int use_default, const std::uint32_t* colour);
    double get_line_width(int* use_default = nullptr) const;
    // Own width (clamped to 1..10) or back to the default.
    void set_line_width(int use_default, double width);
    void get_secondary_colour(std::uint32_t& out) const;
    void get_handle_colour(std::uint32_t& out) const;
    void set_secondary_colour(int use_default, std::uint32_t colour);
    void set_handle_colour(int use_default, std::uint32_t colour);
    // Pen width in window pixels for `r`: line width x display scale.
    double get_pen_width(const renderer_ptr& r) const;
    // The property `key` of the viewer's colour group in the preferences of
    // the type's application (the user's set, else the site set); empty
    // when there is none.
    std::shared_ptr<property_base<wchar_t>> get_viewer_preference(const wchar_t* key) const;
    // Side of the handle squares: max(2 pen, 5 display scale).
    double get_handle_size(const renderer_ptr& r) const;
    // Draws the selected segments of `r` in the selection colour and the
    // element end points as handles, when selected by `r` (image points
    // mapped to the scene).
    void render_selection(const std::shared_ptr<driver>& d, render_info& info, const renderer_ptr& r);

    // ---- segments ----
    // The record of `r` (made when missing; records of dead renderers go).
    std::shared_ptr<annotation_segment_info> get_segment_info(const renderer_ptr& r);
    segment_list& get_segments(const renderer_ptr& r);
    // Rebuilds nothing by itself: appends to `r`'s list the segments of
    // every element cut at the intersections of `points` naming it.
    virtual void update_segments(const renderer_ptr& r, const intersection_list& points);
    // Appends the crossings of this annotation's elements with `other`'s.
    virtual void intersect_with(const renderer_ptr& r, const std::shared_ptr<annotation>& other,
                                intersection_list& out);
    // The segments of element `index` ordered along it; 0 when two overlap.
    int get_element_segments(const renderer_ptr& r, int index, segment_list& out);

    // ---- chains and calibration ----
    // 1 when element j follows element i along the outline, -1 when it
    // precedes it, 0 when they do not join.
    virtual int element_order(int i, int j);
    // Groups `segments` into runs along the outline (zero-length segments
    // bridge gaps when `bridge` is 1).
    virtual std::vector<segment_list> find_chains(const renderer_ptr& r, const segment_list& segments,
                                                  int bridge);
    // One segment per element run of `chain`; 0 (out emptied) on failure.
    virtual int merge_chain(const segment_list& chain, segment_list& out);
    // The calibration region holding every point of `elements` (see the .cpp).
    virtual std::shared_ptr<image_region> find_calibration_region(
        const renderer_ptr& r, const std::vector<const annotation_line_element*>& elements);
    // The region of the current frame of `r`'s holding image containing
    // both pixel positions (the only region when it covers the frame); empty
    // when none.
    std::shared_ptr<image_region> find_region_for_pixels(const renderer_ptr& r, const std::vector<point2>& pixels);

    // ---- fields ----
    int use_default_colour = 1;
    std::uint32_t colour = 0xFF000000u;
    int use_default_secondary_colour = 1;
    std::uint32_t secondary_colour = 0xFF000000u;
    int use_default_handle_colour = 1;
    std::uint32_t handle_colour = 0xFF000000u;
    int use_default_line_width = 1;
    double line_width = 1.0;

protected:
    // The holding image's world matrix (inverse 0) or its inverse (1) applied
    // to p; 0 without a holding image.
    int map_through_image(const renderer_ptr& r, const point3& p, point3& out, int inverse);

    int m_edit_mode = 0;
    std::wstring m_support_set_name;
    std::weak_ptr<annotation_type> m_type;
    std::vector<std::unique_ptr<annotation_line_element>> m_line_elements;
    std::list<std::shared_ptr<annotation_segment_info>> m_segment_infos;
};

// The calibration regions of the current frame of `holder`, scaled to the
// decoded frame's size (the record's own regions when the sizes agree),
// read under the opened image's lock; `width` and `height` receive the
// frame size.  False without decoded data or opened image.
bool get_frame_regions(const image& holder, std::list<std::shared_ptr<image_region>>& out, int& width,
                       int& height);

} // namespace vemi::graphics
