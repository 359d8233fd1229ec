#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// A kind of view a cell of a view layout can show, registered in the graphic
// manager under its id.  Only what the registry needs is declared here; the
// view-type base fills in the rest.  GUI thread only.
class view_type : public base, public std::enable_shared_from_this<view_type>
{
public:
    explicit view_type(std::shared_ptr<application> app) : base(std::move(app)) {}
    ~view_type() override = default;

    // The identifier the registry compares exactly (such as "VIEWTYPE_2D").
    virtual void get_id(std::wstring& out) = 0;
};

} // namespace vemi::graphics
