#pragma once

#include "core/managers/base_manager.h"
#include "core/pages/page.h"

namespace vemi {

constexpr int event_page_type_added = 402;
constexpr int event_page_type_removed = 403;

// The registry of page types, keyed by their id ("DATABASE", "VIEWER").
// Every change lets both monitor configurations re-assign their page types
// before it is broadcast (402 added, 403 removed).  GUI thread only.
class opage_type_manager final : public simple_manager<page_type>
{
public:
    explicit opage_type_manager(std::shared_ptr<application> app);
    void on_change(int code, const std::shared_ptr<page_type>& object) override;
};

} // namespace vemi
