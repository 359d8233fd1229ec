/*
 * Keeps the optical drive object handed over at construction and returns that same shared object
 * from each get_optical_drive call.
 */
#include "core/managers/device_manager.h"

namespace vemi {

odevice_manager::odevice_manager(std::shared_ptr<application> app,
                                 std::shared_ptr<optical_drive> drive)
    : device_manager(std::move(app)), m_optical_drive(std::move(drive))
{
}

odevice_manager::~odevice_manager() = default;

std::shared_ptr<optical_drive> odevice_manager::get_optical_drive()
{
    return m_optical_drive;
}

} // namespace vemi
