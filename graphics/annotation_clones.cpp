/*
 * Copies a set of items in two passes. clone_sources fills the clone list position for position
 * with the sources. attach_clones then walks both lists together, hanging each clone on the target
 * image under the clone of its source's parent and letting it re-point its references through the
 * map.
 */
#include "graphics/annotation_clones.h"

#include "graphics/annotation.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"

namespace vemi::graphics {

void clone_sources(item_clone_map& map)
{
    map.clones.clear();
    for (const std::shared_ptr<item>& source : map.sources)
        map.clones.push_back(source ? source->clone() : nullptr);
}

void attach_clones(item_clone_map& map, const std::shared_ptr<image>& target)
{
    if (!target)
        return;
    // Stops at the shorter list, so entries past it are left as they are.
    for (std::size_t k = 0; k < map.sources.size() && k < map.clones.size(); ++k) {
        const std::shared_ptr<item> source = map.sources[k];
        const std::shared_ptr<item> clone = map.clones[k];
        if (!source || !clone)
            continue;
        const std::shared_ptr<item> source_parent = source->get_parent();
        const std::shared_ptr<item> parent_clone = map.find_clone(source_parent);
        const auto as_annotation = clone->get_type_id() == item_type_annotation
                                       ? std::dynamic_pointer_cast<annotation>(clone)
                                       : nullptr;
        if (as_annotation) {
            if (!source_parent)
                target->add_annotation(as_annotation, nullptr);
            else if (parent_clone)
                target->add_annotation(as_annotation, parent_clone);
        } else if (parent_clone) {
            clone->set_parent(parent_clone);
        }
        // Set before relink_clones so the clone relinks against its own source.
        map.current = source;
        if (!clone->relink_clones(map)) {
            if (as_annotation) {
                target->remove_annotation(as_annotation);
                // Emptied so the map keeps no clone that was taken back out of the image.
                map.clones[k].reset();
            } else if (parent_clone) {
                clone->set_parent(nullptr);
            }
        }
    }
}

} // namespace vemi::graphics
