/*
 * Implements the byte-run property value's copying, comparison and binary form. clone makes a
 * fresh value with create and fills it through copy_to; write emits an int32 count and then the
 * bytes, which read takes back.
 */
#include "core/binary_property_value.h"

#include "core/blob.h"

namespace vemi {

std::shared_ptr<binary_property_value> binary_property_value::create()
{
    return std::make_shared<binary_property_value>();
}

std::shared_ptr<custom_property_value> binary_property_value::clone() const
{
    auto copy = create();
    copy_to(copy);
    return copy;
}

bool binary_property_value::equals(const custom_property_value& other) const
{
    if (&other == this)
        return true;
    // Only another binary_property_value with identical bytes compares equal; any other subclass
    // gives false.
    const auto* binary = dynamic_cast<const binary_property_value*>(&other);
    return binary && binary->m_bytes == m_bytes;
}

bool binary_property_value::copy_to(const std::shared_ptr<custom_property_value>& target) const
{
    auto* binary = dynamic_cast<binary_property_value*>(target.get());
    if (!binary)
        return false;
    if (binary != this)
        binary->m_bytes = m_bytes;
    return true;
}

void binary_property_value::write(core::blob& blob, std::int32_t) const
{
    blob.write_int32(static_cast<std::int32_t>(count()));
    // An empty value writes just the count 0.
    if (!m_bytes.empty())
        blob.write_bytes(m_bytes.data(), count());
}

bool binary_property_value::read(core::blob& blob, std::int32_t)
{
    int error = 0;
    // A negative stored count becomes a large unsigned one, for example -1 becomes 4294967295, so
    // it meets the remaining-bytes check below.
    const auto stored = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error)
        return false;
    if (stored == 0) {
        m_bytes.clear();
        return true;
    }
    // Checked before the buffer is taken: a damaged count must not allocate.
    if (stored > blob.remaining())
        return false;
    m_bytes.resize(stored);
    blob.read_bytes(m_bytes.data(), stored, error);
    return error == 0;
}

} // namespace vemi
