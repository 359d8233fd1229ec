#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class opened_image;

// How one view shows one opened image, kept in the image's state lists under
// its name.  View types derive their own states.  A state restored before its
// image arrived waits in the series' pending map (opened_series::
// add_pending_image_state) and gets its owner when the image is placed.
// Held by shared pointer; GUI thread only.
class image_state
{
public:
    image_state(const std::wstring& name, const std::shared_ptr<opened_image>& owner);
    image_state(const image_state&) = delete;
    image_state& operator=(const image_state&) = delete;

    // 0 here.
    virtual std::int32_t get_supported_groups() const;
    // 1 here.
    virtual int is_equal(const std::shared_ptr<image_state>& other, std::uint32_t groups) const;
    // 0 here.
    virtual int is_default(int all_groups) const;
    virtual ~image_state();

    const std::wstring& get_name() const { return m_name; }
    std::int32_t get_defined() const { return m_defined; }
    void set_defined(std::int32_t defined) { m_defined = defined; }
    std::shared_ptr<opened_image> get_image() const { return m_owner.lock(); }
    void set_owner(const std::shared_ptr<opened_image>& owner) { m_owner = owner; }

protected:
    std::wstring m_name;
    std::int32_t m_defined = -1; // bit mask of the groups holding a value
    std::weak_ptr<opened_image> m_owner;
};

} // namespace vemi
