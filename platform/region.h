#pragma once

#include "platform/geometry.h"

#include <memory>
#include <vector>

namespace vemi::platform {

// A set of device pixels made of rectangles (clip regions).  A value type:
// copies are independent.  Rectangles are half-open like rect.
class region
{
public:
    struct impl;

    region();                         // empty
    explicit region(const rect& r);
    region(const region& other);
    region(region&& other) noexcept;
    region& operator=(const region& other);
    region& operator=(region&& other) noexcept;
    ~region();

    region united(const region& other) const;
    region intersected(const region& other) const;
    region subtracted(const region& other) const; // the difference: this minus other
    region xored(const region& other) const;

    void offset(int dx, int dy);
    bool empty() const;
    bool contains(point p) const;
    rect bounding_box() const;        // all zero when empty
    std::vector<rect> rects() const;  // disjoint rectangles covering the region

    friend bool operator==(const region& a, const region& b);

    impl& native() { return *m_impl; }
    const impl& native() const { return *m_impl; }

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
