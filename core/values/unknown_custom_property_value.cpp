/*
 * Compares, copies, writes and reads the raw bytes kept by an unknown custom value. Equality and
 * copying go through the blob's own differs and clone, and the binary form is an int32 byte count
 * followed by that many bytes.
 */
#include "core/values/unknown_custom_property_value.h"

#include "core/values/blob.h"

namespace vemi {

bool unknown_custom_property_value::same_content(const unknown_custom_property_value& other) const
{
    // A value without content equals only another value without content.
    if (!m_content)
        return !other.m_content;
    return other.m_content && !m_content->differs(other.m_content);
}

void unknown_custom_property_value::copy_content_to(unknown_custom_property_value& target) const
{
    // A source without content leaves the target without content too.
    target.m_content = m_content ? m_content->clone() : nullptr;
}

void unknown_custom_property_value::write(core::blob& blob, std::int32_t) const
{
    if (!m_content) {
        blob.write_int32(0);
        return;
    }
    blob.write_int32(static_cast<std::int32_t>(m_content->size()));
    blob.write_blob(*m_content);
}

bool unknown_custom_property_value::read(core::blob& blob, std::int32_t)
{
    int error = 0;
    const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
    // The new blob replaces the old content even when the count fails to read, so a failed read
    // leaves an empty blob and not the earlier bytes.
    m_content = core::blob::create(0, core::blob::default_chunk_size);
    if (count > 0)
        blob.read_blob(*m_content, count, error);
    return error == 0;
}

} // namespace vemi
