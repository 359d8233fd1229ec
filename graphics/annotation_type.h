#pragma once

#include <string>

namespace vemi::graphics {

// The factory of one annotation kind, as far as the container support sets
// need it: identified by its id, with a title and a version.  Implemented by
// the annotations subsystem.
class annotation_type
{
public:
    virtual ~annotation_type() = default;
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_title() const = 0;
    virtual int get_version() const { return 0; }
};

} // namespace vemi::graphics
