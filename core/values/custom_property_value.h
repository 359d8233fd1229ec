#pragma once

#include <cstdint>
#include <memory>

namespace vemi {

namespace core {
class blob;
}

// Root of every structured value a property can hold (property type 16): a
// value that writes its own binary form into a blob, reads it back, compares,
// copies and clones itself.  Persistent items, request records and export
// settings derive from it.  Values are held by shared pointers and have no
// lock: the property or map that holds one protects it.
//
// `version` is the format version the holder passes on (-1 already replaced
// by 2).
class custom_property_value
{
public:
    virtual ~custom_property_value();

    // A new value of the same class with the same content, sharing nothing.
    virtual std::shared_ptr<custom_property_value> clone() const = 0;
    // Same class and same content.
    virtual bool equals(const custom_property_value& other) const = 0;
    // Not equals (other).
    virtual bool differs(const custom_property_value& other) const;
    // Puts this value's content into `target`; false when the target is
    // absent or of another class.
    virtual bool copy_to(const std::shared_ptr<custom_property_value>& target) const = 0;
    // Writes the value's own binary form at the blob's write position.
    virtual void write(core::blob& blob, std::int32_t version) const = 0;
    // Reads the value's own form at the blob's read position; true when no
    // read failed.
    virtual bool read(core::blob& blob, std::int32_t version) = 0;
};

} // namespace vemi
