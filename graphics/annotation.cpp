#include "graphics/annotation.h"

namespace vemi::graphics {

namespace {

void propagate(const item& parent, const std::shared_ptr<renderer>& r, int value)
{
    for (const auto& child : std::vector(parent.get_children())) {
        child->update_links(r, value);
        propagate(*child, r, value);
    }
}

} // namespace

annotation::annotation(const std::wstring& name) : responder(item_type_annotation, name) {}

annotation::~annotation() = default;

void annotation::propagate_to_children(const std::shared_ptr<renderer>& r, int value) { propagate(*this, r, value); }

} // namespace vemi::graphics
