/*
 * A base series state holds a name, a weak owner, a defined-groups mask and weak image references.
 * It supports no groups, never reports itself as default, and compares only on the reference
 * group.
 */
#include "entities/series_state.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"

namespace vemi {

series_state::series_state(const std::wstring& name, const std::shared_ptr<opened_series>& owner)
    : m_name(name), m_owner(owner)
{
}

series_state::~series_state() = default;

std::int32_t series_state::get_supported_groups() const
{
    return 0;
}

const std::weak_ptr<opened_image>* series_state::get_references(int* count_out) const
{
    if (count_out)
        *count_out = static_cast<int>(m_references.size());
    return m_references.data();
}

int series_state::is_equal(const std::shared_ptr<series_state>& other, std::uint32_t groups) const
{
    // These checks come before the null test, so a null other still counts as equal when bit 0 of
    // groups is clear.
    if (other.get() == this || (groups & group_references) == 0)
        return 1;
    if (!other)
        return 0;
    const bool mine = (m_defined & group_references) != 0;
    const bool theirs = (other->m_defined & group_references) != 0;
    if (mine != theirs)
        return 0;
    if (!mine)
        return 1;
    int other_count = 0;
    const std::weak_ptr<opened_image>* other_references = other->get_references(&other_count);
    int count = 0;
    const std::weak_ptr<opened_image>* references = get_references(&count);
    if (count != other_count)
        return 0;
    // m_defined starts at -1 (all bits set), so a fresh state counts as defined; references [A,
    // expired] and [A, expired] match because both expired entries lock to empty.
    for (int i = 0; i < count; ++i)
        if (references[i].lock() != other_references[i].lock())
            return 0;
    return 1;
}

int series_state::is_default(int /*all_groups*/) const
{
    return 0;
}

} // namespace vemi
