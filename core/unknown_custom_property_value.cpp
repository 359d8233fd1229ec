/*
 * Keeps a custom value's content as an opaque blob. read takes an int32 count and then that many
 * bytes into a fresh blob, and write puts back the same count and bytes, so the content passes
 * through unchanged.
 */
#include "core/unknown_custom_property_value.h"

#include "core/blob.h"

namespace vemi {

std::shared_ptr<unknown_custom_property_value> unknown_custom_property_value::create()
{
    return std::make_shared<unknown_custom_property_value>();
}

std::shared_ptr<custom_property_value> unknown_custom_property_value::clone() const
{
    auto copy = create();
    copy_to(copy);
    return copy;
}

bool unknown_custom_property_value::equals(const custom_property_value& other) const
{
    if (&other == this)
        return true;
    const auto* unknown = dynamic_cast<const unknown_custom_property_value*>(&other);
    if (!unknown)
        return false;
    // Two values without content are equal, and a value without content never equals one that has
    // it.
    if (!m_content)
        return !unknown->m_content;
    return unknown->m_content && !m_content->differs(unknown->m_content);
}

bool unknown_custom_property_value::copy_to(const std::shared_ptr<custom_property_value>& target) const
{
    auto* unknown = dynamic_cast<unknown_custom_property_value*>(target.get());
    if (!unknown)
        return false;
    // The target gets its own clone of the blob, never this value's blob.
    unknown->m_content = m_content ? m_content->clone() : nullptr;
    return true;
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
    // A fresh blob replaces the old content before any bytes are read, so a count of 0 leaves an
    // empty blob rather than no blob.
    m_content = core::blob::create(0, core::blob::default_chunk_size);
    if (count > 0)
        blob.read_blob(*m_content, count, error);
    return error == 0;
}

} // namespace vemi
