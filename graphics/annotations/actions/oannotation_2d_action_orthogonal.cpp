/*
 * Builds the single-perpendicular, double-perpendicular and parallel derived lines through one
 * shared frame. Each execute hands run_per_piece a type id and a filler. run_per_piece opens the
 * derived-action frame and walks every chain of every measured annotation. It places each piece on
 * its line element with place_on_piece, lets the filler set the new line's fields, and attaches
 * the line. It keeps the geometry update that the filler returns. Each update runs once right
 * after attaching and once more over all made lines after the walk, before the lines are selected
 * and the one-shot action is closed.
 */
#include "graphics/annotations/actions/oannotation_2d_action_orthogonal.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/actions/derived_action_steps.h"
#include "graphics/annotations/oannotation_2d_orthogonal.h"
#include "graphics/annotations/oannotation_2d_parallel.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <cmath>
#include <functional>
#include <vector>

namespace vemi::graphics {

namespace {

// Where a derived line sits on a piece: its element, the parameters of its
// two ends and of its midpoint along the element, and its image length.
struct piece_place
{
    // Holds -1 until the piece's element_index is stored, which happens only after all three
    // parameters were found.
    int element = -1;
    // first and second are not range-checked; only middle must lie in [0, 1].
    double first = 0;
    double second = 0;
    double middle = 0;
    // This is an image-plane distance, not a scene length; the fillers convert it through
    // scene_length_of.
    double length = 0;
};

// Pieces this short (image units) get no derived line.
constexpr double shortest_piece = 0.01;

// 0 for a piece too short, without its element, on an element too short to
// measure along, or whose midpoint falls off the element.
int place_on_piece(const annotation& measured, const annotation_segment& piece, piece_place& out)
{
    // Only x and y of the end positions are used, so the piece is measured in the image plane and
    // z is dropped.
    point3 f;
    point3 g;
    piece.get_end_positions(f, g);
    const point2 first{f.x, f.y};
    const point2 second{g.x, g.y};
    const point2 middle{(f.x + g.x) * 0.5, (f.y + g.y) * 0.5};
    out.length = distance2d(first, second);
    // The negated form also rejects a NaN length; a piece of length 0.005 returns 0 here.
    if (!(out.length > shortest_piece))
        return 0;
    const annotation_line_element* e = measured.get_line_element(piece.element_index);
    if (!e)
        return 0;
    const point2 e0{e->start.x, e->start.y};
    const point2 e1{e->end.x, e->end.y};
    // Any of the three parameters failing rejects the whole piece.
    if (!segment_parameter(e0, e1, first, out.first) || !segment_parameter(e0, e1, second, out.second) ||
        !segment_parameter(e0, e1, middle, out.middle))
        return 0;
    // The element is stored before the midpoint check, so a place rejected there still carries it;
    // callers skip it on 0.
    out.element = piece.element_index;
    // The bounds are inclusive: a midpoint at exactly 0 or 1 is kept, 1.02 is not.
    return out.middle >= 0 && out.middle <= 1 ? 1 : 0;
}

// Fills a new line for a piece of an annotation held by `holder`; answers
// the geometry update of the line (empty when `made` is not of the kind).
using line_filler =
    std::function<std::function<void(const std::shared_ptr<renderer>&)>(const annotation_ptr& made,
                                                                        const piece_place& place,
                                                                        const std::shared_ptr<image>& holder)>;

// The frame shared by the three: one line per fitting piece of every chain
// of every measured annotation, updated once attached and once more when
// all are; only the lines the image took are selected.
int run_per_piece(annotation_action& action, const annotation_action::container_ptr& c, int cell,
                  const wchar_t* type_id, const line_filler& fill)
{
    // The base execute runs before the frame is opened; its result is ignored.
    action.annotation_action::execute(c, cell);
    derived_action_frame f;
    // When the frame cannot be opened nothing is made, but the action is still closed below.
    if (open_derived_action_frame(c, cell, type_id, f)) {
        annotation_ptr_list made;
        std::vector<std::function<void(const std::shared_ptr<renderer>&)>> updates;
        for_each_measured_chain(f, [&](const annotation_ptr& measured, const annotation::segment_list& pieces) {
            // If the measured annotation's image is not found in the frame's renderer, every piece
            // of its chains is skipped.
            const std::shared_ptr<image> holder = measured->find_image_in(f.r);
            for (const auto& piece : pieces) {
                piece_place place;
                if (!holder || !piece || !place_on_piece(*measured, *piece, place))
                    continue;
                const annotation_ptr line = create_derived_annotation(f);
                // A null line, or a filler returning an empty update because the line is of the
                // wrong kind, skips the piece without attaching it.
                const auto update = line ? fill(line, place, holder) : nullptr;
                // Only attached lines are updated, recorded and later selected; a line that fails
                // to attach is simply dropped.
                if (!update || !attach_derived_annotation(f, line, measured))
                    continue;
                // Each line gets its first update here, as soon as it is attached.
                update(f.r);
                made.push_back(line);
                updates.push_back(update);
            }
        });
        // The second pass runs over every made line once all chains are done.
        for (const auto& update : updates)
            update(f.r);
        select_derived_annotations(f.r, made, 1);
    }
    close_one_shot_action(action, c, cell);
    // Always answers 1, even when the frame failed to open or nothing was made.
    return 1;
}

// A single (1) or double (0) perpendicular from the piece's midpoint.
line_filler orthogonal_filler(int single)
{
    // single is captured by value, so each filler keeps its own mode.
    return [single](const annotation_ptr& made, const piece_place& place, const std::shared_ptr<image>& holder)
               -> std::function<void(const std::shared_ptr<renderer>&)> {
        const auto line = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(made);
        if (!line)
            return nullptr;
        line->set_single(single);
        line->segment_index = place.element;
        line->position1 = place.middle;
        // A quarter of the piece's image length is converted for the holder image: a piece of 8
        // image units passes 2.
        line->length1 = scene_length_of(holder, 0.25 * place.length);
        if (!single) {
            line->position2 = place.middle;
            // The second arm starts at the same midpoint with the negated length, so it points to
            // the other side.
            line->length2 = -line->length1;
        }
        return [line](const std::shared_ptr<renderer>& r) { line->update_geometry(r); };
    };
}

line_filler parallel_filler()
{
    return [](const annotation_ptr& made, const piece_place& place, const std::shared_ptr<image>& holder)
               -> std::function<void(const std::shared_ptr<renderer>&)> {
        const auto line = std::dynamic_pointer_cast<oannotation_2d_parallel>(made);
        if (!line)
            return nullptr;
        // The parallel spans the piece's own end parameters and joins it at its midpoint.
        line->start_position = place.first;
        line->end_position = place.second;
        line->connector_position = place.middle;
        line->segment_index = place.element;
        // The line's current distance is made non-negative, then passed through scene_length_of
        // with the holder image.
        line->distance = scene_length_of(holder, std::fabs(line->distance));
        return [line](const std::shared_ptr<renderer>& r) { line->update_geometry(r); };
    };
}

} // namespace

// All three actions share the same availability test.
int oannotation_2d_action_single_orthogonal::is_available(const container_ptr& c, int cell)
{
    return has_selected_element(c, cell);
}

int oannotation_2d_action_single_orthogonal::execute(const container_ptr& c, int cell)
{
    return run_per_piece(*this, c, cell, L"2D_ORTHOGONAL", orthogonal_filler(1));
}

int oannotation_2d_action_double_orthogonal::is_available(const container_ptr& c, int cell)
{
    return has_selected_element(c, cell);
}

int oannotation_2d_action_double_orthogonal::execute(const container_ptr& c, int cell)
{
    return run_per_piece(*this, c, cell, L"2D_ORTHOGONAL", orthogonal_filler(0));
}

int oannotation_2d_action_parallel::is_available(const container_ptr& c, int cell)
{
    return has_selected_element(c, cell);
}

int oannotation_2d_action_parallel::execute(const container_ptr& c, int cell)
{
    return run_per_piece(*this, c, cell, L"2D_PARALLEL", parallel_filler());
}

std::shared_ptr<annotation_action> create_annotation_2d_action_single_orthogonal(std::shared_ptr<application> app,
                                                                                const std::wstring& id,
                                                                                const std::wstring& title)
{
    // The 1 and the trailing 0 are the in_menu flag and the no-hooks setting named in the header.
    return std::make_shared<oannotation_2d_action_single_orthogonal>(std::move(app), 1, id, title, 0);
}

std::shared_ptr<annotation_action> create_annotation_2d_action_double_orthogonal(std::shared_ptr<application> app,
                                                                                const std::wstring& id,
                                                                                const std::wstring& title)
{
    return std::make_shared<oannotation_2d_action_double_orthogonal>(std::move(app), 1, id, title, 0);
}

std::shared_ptr<annotation_action> create_annotation_2d_action_parallel(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title)
{
    return std::make_shared<oannotation_2d_action_parallel>(std::move(app), 1, id, title, 0);
}

} // namespace vemi::graphics
