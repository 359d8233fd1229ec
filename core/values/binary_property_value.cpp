/*
 * Writes the byte vector as an int32 count followed by the bytes, and reads that form back,
 * checking the count against the bytes left before resizing.
 */
#include "core/values/binary_property_value.h"

#include "core/values/blob.h"

namespace vemi {

void binary_property_value::write(core::blob& blob, std::int32_t) const
{
    blob.write_int32(static_cast<std::int32_t>(count()));
    if (!m_bytes.empty())
        blob.write_bytes(m_bytes.data(), count());
}

bool binary_property_value::read(core::blob& blob, std::int32_t)
{
    int error = 0;
    const auto stored = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error)
        return false;
    // A count of 0 clears the vector, so a successful read always replaces the old bytes.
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
