#pragma once

#include "core/values/custom_property_value.h"

#include <memory>

namespace vemi {

// What every concrete custom value does alike, written once in terms of its
// own class `Derived` (which derives from custom_property_value_of<Derived>):
// - `create`: a new, empty value;
// - `clone`: a new empty value filled by `copy_to`;
// - `equals`: true for the value itself, false for a value of another class,
//   otherwise Derived's `same_content`;
// - `copy_to`: false for an absent target or one of another class, otherwise
//   Derived's `copy_content_to` and true.
// Derived declares this class a friend and supplies, privately:
//   bool same_content(const Derived& other) const;
//   void copy_content_to(Derived& target) const;   // target may be *this
template <class Derived>
class custom_property_value_of : public custom_property_value
{
public:
    static std::shared_ptr<Derived> create() { return std::make_shared<Derived>(); }

    std::shared_ptr<custom_property_value> clone() const override
    {
        auto copy = create();
        copy_to(copy);
        return copy;
    }

    bool equals(const custom_property_value& other) const override
    {
        if (&other == this)
            return true;
        const auto* same = dynamic_cast<const Derived*>(&other);
        return same && self().same_content(*same);
    }

    bool copy_to(const std::shared_ptr<custom_property_value>& target) const override
    {
        auto* same = dynamic_cast<Derived*>(target.get());
        if (!same)
            return false;
        self().copy_content_to(*same);
        return true;
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace vemi
