/*
 * Builds history tree entries and gives typed access to the opened entity each entry points at.
 */
#include "viewer/page/history_element.h"

#include "core/object.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/driver_image.h"
#include "graphics/driver_text.h"

namespace vemi {

history_element::history_element(int k, const std::shared_ptr<object>& e) : entity(e), kind(k) {}

history_element::~history_element() = default;

std::shared_ptr<opened_patient> history_element::patient() const
{
    // Each accessor locks the weak entity and casts it. The result is null when the entity is gone
    // or is of another type, so callers test the result rather than `kind`.
    return std::dynamic_pointer_cast<opened_patient>(entity.lock());
}

std::shared_ptr<opened_study> history_element::study() const
{
    return std::dynamic_pointer_cast<opened_study>(entity.lock());
}

std::shared_ptr<opened_series> history_element::series() const
{
    return std::dynamic_pointer_cast<opened_series>(entity.lock());
}

} // namespace vemi
