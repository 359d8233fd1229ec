#pragma once

#include "core/object.h"

#include <memory>

namespace vemi {

class optical_drive;

// Hands out the optical drive object of the sources subsystem.
class device_manager : public base
{
public:
    using base::base;
    virtual std::shared_ptr<optical_drive> get_optical_drive() = 0;
};

class odevice_manager final : public device_manager
{
public:
    // The drive object is made by the sources subsystem and handed over here.
    odevice_manager(std::shared_ptr<application> app, std::shared_ptr<optical_drive> drive);
    ~odevice_manager() override;
    std::shared_ptr<optical_drive> get_optical_drive() override;

private:
    std::shared_ptr<optical_drive> m_optical_drive;
};

} // namespace vemi
