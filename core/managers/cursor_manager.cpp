/*
 * Wraps platform cursor handles in named cursor objects and routes making a cursor current and
 * releasing its handle through one process-wide cursor_platform that the window layer installs.
 * While no platform is installed, set_current does nothing and an owned handle is not released
 * when its cursor is destroyed.
 */
#include "core/managers/cursor_manager.h"

namespace vemi {

namespace {

std::shared_ptr<cursor_platform>& installed_platform()
{
    // Empty until set_cursor_platform installs one; shared by every cursor.
    static std::shared_ptr<cursor_platform> platform; // GUI thread only
    return platform;
}

} // namespace

cursor_platform::~cursor_platform() = default;

void set_cursor_platform(std::shared_ptr<cursor_platform> platform)
{
    installed_platform() = std::move(platform);
}

cursor::~cursor() = default;

ocursor::ocursor(std::wstring id, cursor_handle handle, int owned)
    : m_id(std::move(id)), m_handle(handle), m_owned(owned)
{
}

ocursor::~ocursor()
{
    // Only an owned, non-null handle is released, and only through a platform installed at
    // destruction time.
    if (m_owned != 0 && m_handle != nullptr && installed_platform())
        installed_platform()->release(m_handle);
}

std::wstring ocursor::get_id() const
{
    return m_id;
}

cursor_handle ocursor::get_handle() const
{
    return m_handle;
}

void ocursor::set_current()
{
    if (m_handle != nullptr && installed_platform())
        installed_platform()->set_current(m_handle);
}

ocursor_manager::ocursor_manager(std::shared_ptr<application> app)
    : cursor_manager(std::move(app), L"", 0, 0)
{
}

std::shared_ptr<cursor> ocursor_manager::create_cursor(const std::wstring& id, cursor_handle handle,
                                                       int owned)
{
    return std::make_shared<ocursor>(id, handle, owned);
}

} // namespace vemi
