/*
 * Keeps a count of the live OSMemDC buffers that hold off-screen pixels, for leak checks.
 */
#include "gui/os_mem_dc.h"

#include "platform/memory_dc.h"

namespace vemi {

namespace {
int g_live_buffers = 0;
}

OSMemDC::OSMemDC(platform::dc& target, const platform::rect* area, bool fill_background, paint_buffer* reuse)
    : memdc(target, true, area, fill_background, reuse)
{
    // Only a memory-backed buffer over a non-empty area counts, and m_counted lets the destructor
    // subtract exactly what was added.
    m_counted = is_memory() && !this->area().empty();
    if (m_counted)
        ++g_live_buffers;
}

OSMemDC::~OSMemDC()
{
    if (m_counted)
        --g_live_buffers;
}

int OSMemDC::live_buffers() { return g_live_buffers; }

} // namespace vemi
