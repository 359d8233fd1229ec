// The 2D export settings and templates as a preference file holds them
// (custom property values "EXPCUSTOM1", "EXPTEMP1"): the first byte's low bit
// picks the blob's byte order, its next bits the version read (-1, 0, 1 or
// 2) and whether the input is the settings or one template alone; the rest
// is the blob.  What reads is written and read again twice: the second and
// third readings must be equal (the first may still hold text that is no
// UTF-8, which the writing makes sound).

#include "fuzz_support.h"

#include "core/values/blob.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <cstdlib>
#include <memory>

namespace {

template <class Value>
std::shared_ptr<Value> read_again(const Value& value, std::int32_t swap, std::int32_t version)
{
    auto b = vemi::core::blob::create(swap);
    value.write(*b, version);
    b->seek_read(0);
    auto again = Value::create();
    if (!again->read(*b, version))
        std::abort(); // what was written must read
    return again;
}

template <class Value>
void check(const std::uint8_t* data, std::size_t size, std::int32_t swap, std::int32_t version)
{
    auto b = vemi::core::blob::create(swap);
    if (size > 0)
        b->write_bytes(data, static_cast<std::uint32_t>(size));
    b->seek_read(0);
    auto value = Value::create();
    if (!value->read(*b, version))
        return;
    const auto second = read_again(*value, swap, version);
    const auto third = read_again(*second, swap, version);
    if (!second->equals(*third))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::int32_t swap = data[0] & 1;
    const std::int32_t version = static_cast<std::int32_t>((data[0] >> 1) & 3) - 1;
    if (data[0] & 8)
        check<vemi::view_type_2D_export_template>(data + 1, size - 1, swap, version);
    else
        check<vemi::view_type_2D_export_info>(data + 1, size - 1, swap, version);
    return 0;
}
