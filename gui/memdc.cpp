#include "gui/memdc.h"

#include "platform/memory_dc.h"

namespace vemi {

memdc::memdc(platform::dc& target, bool copy_back, const platform::rect* area, bool fill_background)
    : m_target(target), m_copy_back(copy_back), m_area(area ? *area : target.clip_box())
{
    if (!target.is_printing()) {
        m_memory = std::make_unique<platform::memory_dc>(std::max(m_area.width(), 1), std::max(m_area.height(), 1));
        // Drawing uses the target's logical coordinates.
        m_memory->set_window_org({m_area.left, m_area.top});
    }
    if (fill_background)
        dc().fill_solid_rect(m_area, target.bk_color());
}

memdc::~memdc()
{
    if (m_memory && m_copy_back)
        m_target.bit_blt(m_area.left, m_area.top, m_area.width(), m_area.height(), *m_memory, m_area.left,
                         m_area.top);
}

platform::dc& memdc::dc()
{
    return m_memory ? static_cast<platform::dc&>(*m_memory) : m_target;
}

} // namespace vemi
