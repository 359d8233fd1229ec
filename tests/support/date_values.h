#pragma once

#include "core/values/date_time.h"

// Test helpers that make date values in one expression.
namespace vemi::test {

// A date without a time.
inline core::date_time make_date(int y, int m, int d)
{
    core::date_time v;
    v.set_date(y, m, d);
    return v;
}

// A date with a time of day.
inline core::date_time make_date_time(int y, int m, int d, int h, int mi, int s)
{
    core::date_time v;
    v.set_date_and_time(y, m, d, h, mi, s);
    return v;
}

} // namespace vemi::test
