#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class opened_image;
class opened_series;

// How one view shows one opened series, kept in the series' state lists
// under its name (the view's state key).  View types derive their own
// states.  Held by shared pointer; GUI thread only.
class series_state
{
public:
    // Bit 0 of `defined`: the reference array holds a value.
    static constexpr std::uint32_t group_references = 1;

    series_state(const std::wstring& name, const std::shared_ptr<opened_series>& owner);
    series_state(const series_state&) = delete;
    series_state& operator=(const series_state&) = delete;

    // The groups this kind of state keeps; 0 here.
    virtual std::int32_t get_supported_groups() const;
    // The referenced images (an image order the view saved); `count_out`,
    // when given, receives their number.  Valid until the state changes.
    virtual const std::weak_ptr<opened_image>* get_references(int* count_out) const;
    // 1 when this is `other`, or bit 0 of `groups` is clear; else compares
    // bit 0 of `defined` and then the references pairwise by the objects
    // they designate (an expired reference counts as empty).
    virtual int is_equal(const std::shared_ptr<series_state>& other, std::uint32_t groups) const;
    // 0 here.
    virtual int is_default(int all_groups) const;
    virtual ~series_state();

    const std::wstring& get_name() const { return m_name; }
    std::int32_t get_defined() const { return m_defined; }
    void set_defined(std::int32_t defined) { m_defined = defined; }
    std::shared_ptr<opened_series> get_owner() const { return m_owner.lock(); }

protected:
    std::wstring m_name;
    std::int32_t m_defined = -1; // bit mask of the groups holding a value
    std::vector<std::weak_ptr<opened_image>> m_references;
    std::weak_ptr<opened_series> m_owner;
};

} // namespace vemi
