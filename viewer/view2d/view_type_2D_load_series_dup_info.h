#pragma once

#include "graphics/item_clone_map.h"

#include <memory>

namespace vemi {

class opened_series;

// What a 2D view keeps for one series while it shows it: the series (held
// weakly) and the clone map that every application of the series' image
// states shares, so that annotations linking images of the series are
// cloned into annotations that link the clones.
class view_type_2D_load_series_dup_info
{
public:
    explicit view_type_2D_load_series_dup_info(const std::shared_ptr<opened_series>& s);
    ~view_type_2D_load_series_dup_info();

    std::weak_ptr<opened_series> series;
    graphics::item_clone_map clones;
};

} // namespace vemi
