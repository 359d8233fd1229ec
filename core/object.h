#pragma once

#include <memory>

namespace vemi {

class application;

// Root of the program's own classes.
class object
{
public:
    virtual ~object();
};

// Shared base of managers, threads, events, nodes and windows: it keeps the
// application alive for as long as the object lives.  The object's weak
// self-reference, where it needs one, comes from its own
// std::enable_shared_from_this base, not from here.
class base : public object
{
public:
    explicit base(std::shared_ptr<application> app);
    ~base() override;

    base(const base&) = delete;
    base& operator=(const base&) = delete;

    // May be null for objects made without an application (tests, tools).
    const std::shared_ptr<application>& get_application() const { return m_application; }

protected:
    // Broadcasts (code, object, 0) through the application; nothing without one.
    void broadcast_object(int code, const void* object) const;

    std::shared_ptr<application> m_application;
};

} // namespace vemi
