/*
 * Makes groups and copies them: clone builds a fresh group with the same name, then copy_from
 * takes over the source's state.
 */
#include "graphics/group.h"

namespace vemi::graphics {

std::shared_ptr<group> group::create(const std::wstring& name) { return std::make_shared<group>(name); }

group::group(const std::wstring& name) : responder(item_type_group, name) {}

group::~group() = default;

std::shared_ptr<item> group::clone()
{
    auto copy = create(name);
    copy->copy_from(shared_from_this());
    return copy;
}

} // namespace vemi::graphics
