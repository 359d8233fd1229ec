/*
 * Base image state: keeps the name and a weak owner reference, so it never keeps its image alive,
 * and answers no groups, equal to any state, never default.
 */
#include "entities/image_state.h"

#include "entities/opened_image.h"

namespace vemi {

image_state::image_state(const std::wstring& name, const std::shared_ptr<opened_image>& owner)
    : m_name(name), m_owner(owner)
{
}

image_state::~image_state() = default;

std::int32_t image_state::get_supported_groups() const
{
    return 0;
}

int image_state::is_equal(const std::shared_ptr<image_state>& /*other*/, std::uint32_t /*groups*/) const
{
    return 1;
}

int image_state::is_default(int /*all_groups*/) const
{
    return 0;
}

} // namespace vemi
