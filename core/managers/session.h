#pragma once

#include "core/object.h"

#include <string>

namespace vemi {

// A session open on a source: what nodes and connections need of it.  The
// sources subsystem holds its content (the folder source's records).
class session : public object
{
public:
    // The session's identifier, the key under which its connection lists it;
    // never empty for a session that a connection accepts.
    virtual std::wstring get_identifier() const = 0;
};

} // namespace vemi
