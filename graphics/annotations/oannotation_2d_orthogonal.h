#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_type.h"

#include <array>
#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

// What the lines derived from a line element of their parent annotation
// (the base segment) share: the geometry is rebuilt from the base segment
// when the parent propagates a change and at the next render after
// mark_for_update; an edit saves the four values that place the line and a
// cancelled edit puts them back; the export lists both ends of every
// element.  GUI thread only.
class annotation_derived_line : public annotation
{
public:
    using annotation::annotation;

    // Rebuilds the elements first when marked for it.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // The line follows the base segment.
    void update_links(const std::shared_ptr<renderer>& r, int value) override;
    int on_left_button_up(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // "Points": both ends of every element in order.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;

    // Rebuilds the elements from the base segment as `r` shows the image;
    // they keep their last geometry without a base segment or image.
    virtual void update_geometry(const std::shared_ptr<renderer>& r) = 0;
    // The next render rebuilds the elements first.
    void mark_for_update() { m_needs_update = 1; }
    int get_edit_part() const { return m_edit_part; }

    // Index of the base segment among the parent's line elements.
    int segment_index = -1;

protected:
    // The four values an edit changes and a cancel restores.
    virtual std::array<double*, 4> edited_values() = 0;

    int m_edit_part = -1;

private:
    double m_saved[4] = {0, 0, 0, 0};
    int m_needs_update = 1;
};

// One or two straight pieces standing on a common foot on line element
// `segment_index` of the parent annotation (the base segment), perpendicular
// to it in scene space ("2D_ORTHOGONAL").  Each piece is a line element from
// the foot to its free end; `length1` and `length2` are signed scene lengths
// (the sign picks the side), `position1` the foot's parameter along the base
// segment (0 at its start, 1 at its end; `position2` moves with it).  Made by
// the orthogonal actions, never drawn with the mouse; the geometry follows
// the base segment whenever the parent propagates a change.  Hit codes: 1 and
// 11 the feet (slide both pieces), 2 and 12 the free ends (foot and signed
// length follow the pointer).  GUI thread only.
class oannotation_2d_orthogonal : public annotation_derived_line
{
public:
    oannotation_2d_orthogonal(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                              const std::wstring& name);
    ~oannotation_2d_orthogonal() override;

    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    int equals(const std::shared_ptr<item>& other) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the base record fails, the record ends early or the piece
    // count byte is neither 0 nor 1.
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // Any hit on the annotation counts.
    int accepts_renderer(const renderer_ptr& r, const std::vector<int>* hits) override;
    // The second piece follows the first (1); any other pair -1, never 0.
    int element_order(int i, int j) override;

    // 1: one piece; 0: two.  Replaces the elements by new ones (1 or 2).
    void set_single(int single);
    int get_single() const { return m_single; }
    // Foot at `position1`; each piece of its signed scene length.
    void update_geometry(const std::shared_ptr<renderer>& r) override;

    double length1 = 0.2;
    double length2 = -0.2;
    double position1 = 0.5;
    double position2 = 0.5;

protected:
    std::array<double*, 4> edited_values() override { return {&length1, &length2, &position1, &position2}; }

private:
    int m_single = 1;
};

// The type of the kind (made by actions: not in the drawing menu).
std::shared_ptr<annotation_type> create_annotation_2d_orthogonal_type(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title, int in_menu);

// Scene geometry of the lines derived from another annotation's element.
// `a` finds the world matrix M of its image through `r`; a direction is
// mapped as the difference of the images of two points (z = 0).  Each
// answers 1, or 0 (out untouched) when `a` has no image in `r`.

// The unit direction in image coordinates perpendicular, in the scene, to
// `direction` (image coordinates): the scene image turned a quarter turn
// clockwise and mapped back.
int perpendicular_direction(annotation& a, const std::shared_ptr<renderer>& r, const point2& direction,
                            point2& out);
// The signed image-space length of a scene vector of |length| along the
// scene image of `direction` (the sign of `length` kept).
int scene_length_to_image(annotation& a, const std::shared_ptr<renderer>& r, double length,
                          const point2& direction, double& out);
// The signed scene length of length x `direction` (image coordinates).
int image_length_to_scene(annotation& a, const std::shared_ptr<renderer>& r, double length,
                          const point2& direction, double& out);

// Steps the orthogonal and parallel lines share.

// The base segment of a derived line: element `index` of `a`'s parent
// annotation; null when either is missing.
const annotation_line_element* derived_line_base(const annotation& a, int index);
// Where the line through `q` along `along` crosses the line of `base`
// (`foot`), and the parameter of that point along the base segment (`t`,
// not clamped): 2 with both, 1 with the foot only (a base too short on its
// dominant axis), 0 for a degenerate base or lines parallel within 1e-4.
int project_on_base(const annotation_line_element& base, const point2& q, const point2& along, point2& foot,
                    double& t);
// After a drag step (mode 2) or a move with a multi-selection (mode 3): the
// children follow, the cell's annotation segments are rebuilt and `a`'s
// selected again; a drag also redraws the cell.  Nothing in other modes.
void after_derived_line_step(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, int mode);

} // namespace vemi::graphics
