#pragma once

#include "core/object.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vemi::graphics {

// One condition of a load context's start image (initial image mode 9): the
// image's element `tag` (group in the high 16 bits), read as `vr` in the
// image's own character set, must equal `value`.
class load_criterion : public object
{
public:
    load_criterion(std::uint32_t tag, std::wstring vr, std::wstring value)
        : tag(tag), vr(std::move(vr)), value(std::move(value))
    {
    }

    std::uint32_t tag = 0;
    std::wstring vr;
    std::wstring value;
};

} // namespace vemi::graphics
