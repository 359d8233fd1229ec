#pragma once

#include <cstdint>
#include <mutex>

namespace vemi {

class OSObjectHandle;

// An intrusively counted object of the OS window layer.  The count starts at
// 1; the last release clears the object's handle, calls on_final_release and
// deletes the object.  add_ref and release may be called from any thread
// (the handle's lock guards the count).
class OSObject
{
public:
    OSObject();
    OSObject(const OSObject&) = delete;
    OSObject& operator=(const OSObject&) = delete;

    virtual int add_ref();
    virtual int release();
    virtual int get_ref_count();
    // The object itself; the argument is ignored.
    virtual OSObject* get_object(void* unused);

    // The weak handle: holders add_ref it to learn later whether the object
    // still lives.
    OSObjectHandle* get_handle() const { return m_handle; }

protected:
    virtual ~OSObject();
    virtual void on_final_release() {}

private:
    int m_count = 1;                    // guarded by the handle's lock
    OSObjectHandle* m_handle = nullptr; // owns one reference of the handle
};

// The weak handle of an OSObject: its object pointer becomes null once the
// object's count reached zero.  Counted itself (1 at construction: the
// object's reference); freed by its last release.  Thread-safe.
class OSObjectHandle
{
public:
    explicit OSObjectHandle(OSObject* object) : m_object(object) {}
    OSObjectHandle(const OSObjectHandle&) = delete;
    OSObjectHandle& operator=(const OSObjectHandle&) = delete;

    virtual void clear();
    virtual int add_ref();
    virtual int release();
    virtual int get_ref_count();

    // The object, or null once it has gone.
    OSObject* get_object();
    std::mutex& lock() { return m_lock; }

private:
    friend class OSObject;
    virtual ~OSObjectHandle() = default;

    OSObject* m_object; // guarded by m_lock
    int m_count = 1;    // guarded by m_lock
    std::mutex m_lock;
};

} // namespace vemi
