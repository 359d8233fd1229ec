/*
 * Implements the "ANNOT_PROPAGATE" container action. find_annotation_source picks the first
 * selected box that holds selected annotations. execute then shows a modal dialog, made by the
 * stored maker or by create_annotation_propagate_wnd, and on acceptance hands the user's choices
 * to propagate_annotations. That function puts clones or the shared annotations onto one image of
 * each target box, refreshes each of those boxes and redisplays the container. The action keeps no
 * state besides the maker: is_enabled and execute each search for the source again.
 */
#include "viewer/container/actions/container_annotation_propagate.h"

#include "entities/opened_image.h"
#include "graphics/annotation.h"
#include "graphics/annotation_clones.h"
#include "graphics/annotation_trees.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/ocontainer_action.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"
#include "viewer/container/actions/container_action_rules.h"
#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd.h"

namespace vemi::viewer {

namespace {

using item_list = std::list<std::shared_ptr<graphics::item>>;
using renderer_ptr = std::shared_ptr<graphics::renderer>;

class ocontainer_action_annotation_propagate final : public graphics::ocontainer_action
{
public:
    ocontainer_action_annotation_propagate(std::shared_ptr<application> app, std::wstring id, std::wstring title,
                                           propagate_window_maker maker)
        : ocontainer_action(std::move(app), std::move(id), std::move(title)), m_maker(std::move(maker))
    {
    }

    // The list found here is thrown away; only whether a source box exists decides the answer.
    int is_enabled(const std::shared_ptr<graphics::container_wnd>& container) override
    {
        annotation_list found;
        return rule_active_renderer(container) && find_annotation_source(container, found) ? 1 : 0;
    }

    int execute(const std::shared_ptr<graphics::container_wnd>& container, int) override
    {
        annotation_list annotations;
        // The source is searched again rather than taken from is_enabled, and every early exit
        // still answers 1.
        const renderer_ptr source = find_annotation_source(container, annotations);
        if (!source)
            return 1;
        const auto& app = get_application();
        // An empty maker falls back to the default dialog window; a null window ends the action
        // with nothing changed.
        const auto window = m_maker ? m_maker(app) : create_annotation_propagate_wnd(app);
        if (!window)
            return 1;
        window->do_modal(container->get_window());
        // Only an accepted value of exactly 1 propagates; any other value leaves every box as it
        // was.
        if (window->accepted == 1)
            propagate_annotations(container, source, annotations, window->all_images, window->independent);
        return 1;
    }

private:
    // May be empty, as when the three-argument factory is used.
    propagate_window_maker m_maker;
};

// The box's first image of `series`, else its current image.
std::shared_ptr<graphics::image> target_image(const renderer_ptr& box, const std::shared_ptr<opened_series>& series)
{
    // The first matching image in the box's own order wins, and null images are skipped.
    for (const auto& candidate : box->get_images())
        if (candidate && get_image_series(candidate) == series)
            return candidate;
    return box->get_current_image();
}

// Fresh clones of `originals` on `target`, attached as the originals hang.
void add_clones(const std::vector<std::shared_ptr<graphics::item>>& originals,
                const std::shared_ptr<graphics::image>& target)
{
    // clone_sources has to run on the filled map before attach_clones reads it, so these two calls
    // keep this order.
    graphics::item_clone_map map;
    map.sources = originals;
    graphics::clone_sources(map);
    graphics::attach_clones(map, target);
}

// The top-level annotations among `originals`, themselves, on `target`
// (refused by the image when listed already).
void add_shared(const std::vector<std::shared_ptr<graphics::item>>& originals,
                const std::shared_ptr<graphics::image>& target)
{
    for (const auto& original : originals) {
        // Items with a parent are skipped because they are reached under their top-level
        // annotation, so each tree is added once per image.
        if (!original || original->get_parent() || original->get_type_id() != graphics::item_type_annotation)
            continue;
        if (const auto a = std::dynamic_pointer_cast<graphics::annotation>(original))
            target->add_annotation(a, nullptr);
    }
}

} // namespace

std::shared_ptr<graphics::container_action> create_container_action_annotation_propagate(
    std::shared_ptr<application> app, std::wstring id, std::wstring title)
{
    // Passes an empty maker, so execute builds its dialog with create_annotation_propagate_wnd.
    return create_container_action_annotation_propagate(std::move(app), std::move(id), std::move(title), {});
}

std::shared_ptr<graphics::container_action> create_container_action_annotation_propagate(
    std::shared_ptr<application> app, std::wstring id, std::wstring title, propagate_window_maker maker)
{
    return std::make_shared<ocontainer_action_annotation_propagate>(std::move(app), std::move(id),
                                                                    std::move(title), std::move(maker));
}

std::shared_ptr<graphics::renderer> find_annotation_source(const std::shared_ptr<graphics::container_wnd>& container,
                                                           annotation_list& out)
{
    if (!container)
        return nullptr;
    std::list<renderer_ptr> selected;
    container->collect_selected_renderers(selected);
    for (const renderer_ptr& box : selected) {
        if (!box)
            continue;
        annotation_list found;
        // `out` is assigned only when a box yields a non-empty list, so a failed search leaves the
        // caller's list untouched.
        box->collect_annotations(found, 1);
        if (!found.empty()) {
            out = std::move(found);
            return box;
        }
    }
    return nullptr;
}

void propagate_annotations(const std::shared_ptr<graphics::container_wnd>& container,
                           const std::shared_ptr<graphics::renderer>& source, const annotation_list& annotations,
                           int all_images, int independent)
{
    // Only the first annotation is checked for null, because it alone locates the source image.
    if (!container || !source || annotations.empty() || !annotations.front())
        return;
    // The first annotation's image fixes the series for every target; with annotations spread over
    // two images, the second image's series is ignored.
    const auto source_image = annotations.front()->find_image_in(source);
    if (!source_image)
        return;
    const auto series = get_image_series(source_image);
    if (!series)
        return;
    const item_list given(annotations.begin(), annotations.end());
    item_list collected;
    // The `independent` flag is passed on, so the collected trees differ between the clone and
    // shared modes.
    graphics::collect_annotation_trees(given, independent, collected);
    const std::vector<std::shared_ptr<graphics::item>> originals(collected.begin(), collected.end());

    std::shared_ptr<graphics::container_controller> controller;
    container->get_controller(controller);
    const auto* boxes = controller ? controller->get_renderers() : nullptr;
    if (boxes) {
        for (const renderer_ptr& box : *boxes) {
            // all_images must be exactly 1 to take every box; any other value limits the targets
            // to selected boxes, and the source box is always skipped.
            if (!box || box == source || (all_images != 1 && !box->is_selected()))
                continue;
            const auto target = target_image(box, series);
            if (!target)
                continue;
            if (independent)
                add_clones(originals, target);
            else
                add_shared(originals, target);
            // Only boxes that received a target image are refreshed.
            box->refresh_annotations();
        }
    }
    // Runs even when no box changed, as long as the early checks passed.
    redisplay(container);
}

std::shared_ptr<opened_series> get_image_series(const std::shared_ptr<graphics::image>& image)
{
    const auto opened = image ? image->get_opened_image() : nullptr;
    return opened ? opened->get_series() : nullptr;
}

} // namespace vemi::viewer
