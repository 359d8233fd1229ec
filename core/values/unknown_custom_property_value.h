#pragma once

#include "core/values/custom_property_value_of.h"

#include <cstdint>
#include <memory>

namespace vemi {

// The raw bytes of a custom value whose kind the reader did not know
// (property type 17), kept so that they are written back unchanged: a property
// set holding custom values of an unknown kind survives a load and a save.
// Two are equal when both hold no content, or when their contents do not
// differ (same size, chunk size and bytes).
//
// Binary form: int32 count, then the count bytes as read.
class unknown_custom_property_value : public custom_property_value_of<unknown_custom_property_value>
{
public:
    // The bytes as read; empty when the value holds none.
    const std::shared_ptr<core::blob>& content() const { return m_content; }
    void set_content(std::shared_ptr<core::blob> content) { m_content = std::move(content); }

    void write(core::blob& blob, std::int32_t version) const override;
    // Replaces the content by a new blob holding the count bytes that follow
    // the count.  A count of 0 reads nothing more, also at the very end of the
    // content.
    bool read(core::blob& blob, std::int32_t version) override;

private:
    friend class custom_property_value_of<unknown_custom_property_value>;
    bool same_content(const unknown_custom_property_value& other) const;
    // The target's content becomes an independent copy of this content.
    void copy_content_to(unknown_custom_property_value& target) const;

    std::shared_ptr<core::blob> m_content;
};

} // namespace vemi
