#pragma once

#include "graphics/responder.h"

namespace vemi::graphics {

// A responder with nothing of its own that groups items under a renderer or
// a page.  Type id 3.
class group : public responder
{
public:
    static std::shared_ptr<group> create(const std::wstring& name);
    explicit group(const std::wstring& name);
    ~group() override;

    std::shared_ptr<item> clone() override;
};

} // namespace vemi::graphics
