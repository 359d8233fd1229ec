/*
 * Stores a kind's identity data and serves its icons from a cache keyed by exact scale, falling
 * back to lower scale steps. set_icon and load_scale_icon fill the cache and get_icon reads it.
 */
#include "graphics/annotation_type.h"

#include "graphics/annotation.h"
#include "gui/bitmap_makers.h"

#include <utility>

namespace vemi::graphics {

annotation_type::annotation_type(std::shared_ptr<application> app, int category, std::wstring id, std::wstring title,
                                 std::wstring version, int type_flag)
    : m_application(std::move(app)), m_id(std::move(id)), m_title(std::move(title)), m_version(std::move(version)),
      m_category(category), m_type_flag(type_flag)
{
}

annotation_type::~annotation_type() = default;

std::shared_ptr<annotation> annotation_type::create_annotation(const std::wstring&, const std::wstring&, int* status)
{
    // The status pointer is optional.
    if (status)
        *status = status_not_supported;
    return nullptr;
}

std::shared_ptr<bitmap> annotation_type::get_icon(double scale, int which)
{
    // Only slots 0 and 1 exist in each cache entry.
    if (which != 0 && which != 1)
        return nullptr;
    if (const auto exact = m_icon_cache.find(scale); exact != m_icon_cache.end())
        return exact->second[which];
    // Example: scale 2.1 with entries at 1.0 and 2.0 skips 3.0 down to 2.25 and returns the 2.0
    // entry; a scale at or below 1.0 with no exact entry gets none. A slot that was never set
    // gives an empty bitmap.
    static constexpr double steps[] = {3.0, 2.75, 2.5, 2.25, 2.0, 1.75, 1.5, 1.25, 1.0};
    for (const double step : steps) {
        if (step >= scale)
            continue;
        if (const auto lower = m_icon_cache.find(step); lower != m_icon_cache.end())
            return lower->second[which];
    }
    return nullptr;
}

void annotation_type::set_icon(double scale, int which, const std::shared_ptr<bitmap>& icon)
{
    // operator[] creates the entry for this scale when it is missing, with both slots empty.
    if (which == 0 || which == 1)
        m_icon_cache[scale][which] = icon;
}

} // namespace vemi::graphics

namespace vemi::graphics {

void annotation_type::load_scale_icon(double scale, int first_id)
{
    static constexpr double steps[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
    for (int i = 0; i < 9; ++i)
        if (scale == steps[i] && !m_icon_cache.count(scale)) {
            // Example: scale 1.5 is step index 2 and loads resource first_id + 2; a scale not
            // exactly on a step loads nothing.
            set_icon(scale, 0, load_bitmap_from_resource(first_id + i, "PNG"));
            return;
        }
}

} // namespace vemi::graphics
