#include "gui/memdc.h"

#include "gui/paint_buffer.h"
#include "platform/memory_dc.h"

namespace vemi {

memdc::memdc(platform::dc& target, bool copy_back, const platform::rect* area, bool fill_background,
             paint_buffer* reuse)
    : m_target(target), m_copy_back(copy_back), m_area(area ? *area : target.clip_box())
{
    if (!target.is_printing()) {
        platform::bitmap* pixels =
            reuse && !m_area.empty() ? reuse->lend(m_area.width(), m_area.height()) : nullptr;
        if (pixels) {
            m_lent_from = reuse;
            m_memory = std::make_unique<platform::memory_dc>(*pixels);
        } else {
            // An empty rectangle gets a memory dc without pixels: it draws nothing.
            m_memory = std::make_unique<platform::memory_dc>(m_area.width(), m_area.height());
        }
        // Drawing uses the target's logical coordinates.
        m_memory->set_window_org({m_area.left, m_area.top});
    }
    if (fill_background)
        dc().fill_solid_rect(m_area, target.bk_color());
}

memdc::~memdc()
{
    if (m_memory && m_copy_back && !m_area.empty())
        m_target.bit_blt(m_area.left, m_area.top, m_area.width(), m_area.height(), *m_memory, m_area.left,
                         m_area.top);
    m_memory.reset(); // its painter ends before the pixels are free again
    if (m_lent_from)
        m_lent_from->give_back();
}

platform::dc& memdc::dc()
{
    return m_memory ? static_cast<platform::dc&>(*m_memory) : m_target;
}

} // namespace vemi
