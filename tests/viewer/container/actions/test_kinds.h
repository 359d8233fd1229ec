#pragma once

#include "graphics/annotation.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"
#include "graphics/renderer.h"

#include <list>
#include <memory>
#include <string>

// An annotation kind of the action tests: clones itself and may refer to
// another annotation (as a measurement refers to the lines it measures);
// its clone points at the clone of that annotation, and fails to when the
// copy has none.
namespace vemi::viewer::testing {

class linked_kind final : public graphics::annotation
{
public:
    using graphics::annotation::annotation;

    std::shared_ptr<graphics::item> clone() override
    {
        auto copy = std::make_shared<linked_kind>(name);
        copy->copy_from(shared_from_this());
        copy->refers_to = refers_to;
        copy->original = std::dynamic_pointer_cast<linked_kind>(shared_from_this());
        return copy;
    }
    void collect_links(std::list<std::shared_ptr<graphics::annotation>>& out) override
    {
        if (const auto target = refers_to.lock())
            out.push_back(target);
    }
    int relink_clones(const graphics::item_clone_map& map) override
    {
        const auto target = refers_to.lock();
        if (!target)
            return 1;
        const auto clone = std::dynamic_pointer_cast<graphics::annotation>(map.find_clone(target));
        refers_to = clone;
        return clone ? 1 : 0;
    }

    std::weak_ptr<graphics::annotation> refers_to;
    // The annotation this one was cloned from (empty for originals).
    std::weak_ptr<linked_kind> original;
};

// A selectable annotation of the kind.
inline std::shared_ptr<linked_kind> make_annotation(const std::wstring& name)
{
    auto a = std::make_shared<linked_kind>(name);
    a->set_selectable(1);
    return a;
}

// The annotations of `image` with their annotation descendants, as the
// image lists them for every owner.
inline std::list<std::shared_ptr<graphics::annotation>> all_annotations(const std::shared_ptr<graphics::image>& image)
{
    std::list<std::shared_ptr<graphics::annotation>> out;
    image->collect_annotations(out, 2, nullptr);
    return out;
}

} // namespace vemi::viewer::testing
