/*
 * Implements the intrusive count of OSObject and of its weak handle, both guarded by the handle's
 * mutex. The object holds one reference of its handle. The object's last release nulls the
 * handle's object pointer under that lock, so get_object answers null from then on. It then drops
 * its handle reference and deletes itself, while other holders of the handle keep the handle
 * alive.
 */
#include "gui/os_object.h"

namespace vemi {

OSObject::OSObject() : m_handle(new OSObjectHandle(this))
{
}

OSObject::~OSObject() = default;

int OSObject::add_ref()
{
    std::lock_guard guard(m_handle->lock());
    return ++m_count;
}

int OSObject::release()
{
    bool last = false;
    int count = 0;
    {
        std::lock_guard guard(m_handle->lock());
        count = --m_count;
        if (count == 0) {
            last = true;
            // The pointer is nulled inside the same locked step that reaches zero, so no later
            // get_object sees the object.
            m_handle->m_object = nullptr;
        }
    }
    if (!last)
        return count;
    on_final_release();
    // m_handle is nulled before the handle's release, which deletes the handle when no other
    // holder remains.
    OSObjectHandle* handle = m_handle;
    m_handle = nullptr;
    handle->release();
    delete this;
    return 0;
}

int OSObject::get_ref_count()
{
    std::lock_guard guard(m_handle->lock());
    return m_count;
}

OSObject* OSObject::get_object(void*)
{
    return this;
}

void OSObjectHandle::clear()
{
    std::lock_guard guard(m_lock);
    m_object = nullptr;
}

int OSObjectHandle::add_ref()
{
    std::lock_guard guard(m_lock);
    return ++m_count;
}

int OSObjectHandle::release()
{
    int count = 0;
    {
        std::lock_guard guard(m_lock);
        count = --m_count;
    }
    if (count == 0)
        delete this;
    return count;
}

int OSObjectHandle::get_ref_count()
{
    std::lock_guard guard(m_lock);
    return m_count;
}

OSObject* OSObjectHandle::get_object()
{
    std::lock_guard guard(m_lock);
    return m_object;
}

} // namespace vemi
