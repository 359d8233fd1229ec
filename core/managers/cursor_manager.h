#pragma once

#include "core/managers/base_manager.h"

#include <memory>
#include <string>

namespace vemi {

// A platform cursor handle, opaque to the core.
using cursor_handle = void*;

// The platform's cursor calls, installed by the window layer.
class cursor_platform
{
public:
    virtual ~cursor_platform();
    virtual void set_current(cursor_handle handle) = 0;
    virtual void release(cursor_handle handle) = 0;
};

// Installs the cursor calls (empty to remove them); GUI thread.
void set_cursor_platform(std::shared_ptr<cursor_platform> platform);

// A named cursor.
class cursor
{
public:
    virtual std::wstring get_id() const = 0;
    virtual cursor_handle get_handle() const = 0;
    // Makes the cursor current when its handle is not null.
    virtual void set_current() = 0;
    virtual ~cursor();
};

// A cursor on a platform handle; an owned handle is released with the cursor.
class ocursor final : public cursor
{
public:
    ocursor(std::wstring id, cursor_handle handle, int owned);
    ~ocursor() override;
    std::wstring get_id() const override;
    cursor_handle get_handle() const override;
    void set_current() override;

private:
    std::wstring m_id;
    cursor_handle m_handle;
    int m_owned;
};

// The registry of cursors; keys (ids) are case-sensitive; no notifications.
class cursor_manager : public simple_manager<cursor>
{
public:
    using simple_manager<cursor>::simple_manager;
    // A new cursor, not registered (the caller passes it to set).
    virtual std::shared_ptr<cursor> create_cursor(const std::wstring& id, cursor_handle handle,
                                                  int owned) = 0;
};

class ocursor_manager final : public cursor_manager
{
public:
    explicit ocursor_manager(std::shared_ptr<application> app);
    std::shared_ptr<cursor> create_cursor(const std::wstring& id, cursor_handle handle,
                                          int owned) override;
};

} // namespace vemi
