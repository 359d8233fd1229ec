/*
 * Implements the base renderer's annotation operations by walking get_images() and asking each
 * non-null image about its annotations, with this renderer as the selection owner. The base
 * get_images answers no images, so these act only in renderers that override it. Each method calls
 * shared_from_this, so the renderer must already be held by a shared_ptr.
 */
#include "graphics/renderer.h"

#include "graphics/annotation.h"
#include "graphics/image.h"

namespace vemi::graphics {

renderer::renderer(std::shared_ptr<application> app) : base(std::move(app)) {}
renderer::~renderer() = default;

void renderer::collect_annotations(annotation_list& out, int mode)
{
    const std::shared_ptr<renderer> self = shared_from_this();
    for (const std::shared_ptr<image>& i : get_images())
        if (i)
            i->collect_annotations(out, mode, self);
}

int renderer::deselect_annotations()
{
    const std::shared_ptr<renderer> self = shared_from_this();
    int any = 0;
    for (const std::shared_ptr<image>& i : get_images())
        if (i && i->deselect_annotations(self))
            any = 1;
    return any;
}

int renderer::has_annotations(int mode)
{
    const std::shared_ptr<renderer> self = shared_from_this();
    for (const std::shared_ptr<image>& i : get_images()) {
        if (!i)
            continue;
        annotation_list found;
        i->collect_annotations(found, mode, self);
        if (!found.empty())
            return 1;
    }
    return 0;
}

int renderer::delete_annotations(int mode)
{
    const std::shared_ptr<renderer> self = shared_from_this();
    int answer = 0;
    for (const std::shared_ptr<image>& i : get_images()) {
        if (!i)
            continue;
        annotation_list found;
        i->collect_annotations(found, mode, self);
        if (found.empty())
            continue;
        answer = 1;
        for (const std::shared_ptr<annotation>& a : found) {
            // Read before the removal, while the annotation still sits on the image.
            const bool was_selected = a->is_selected_by(self) != 0;
            i->remove_annotation(a);
            // The answer is set back to 1 by the next image that has annotations. For example, if
            // image A removes a selected one and image B then removes only unselected ones, the
            // call answers 1.
            if (was_selected)
                answer = 2;
        }
        // Runs once for each image that lost annotations, after all of that image's removals.
        update_annotation_intersections();
    }
    return answer;
}

} // namespace vemi::graphics
