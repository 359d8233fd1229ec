#pragma once

#include "platform/geometry.h"

#include <memory>

namespace vemi::platform {

// The system's own cursor shapes.
enum class standard_cursor
{
    arrow,
    hand,
    cross,
    ibeam,
    wait,
    app_starting, // arrow with a busy sign
    no,
    help,
    up_arrow,
    size_all,     // four-way arrow
    size_we,      // west-east
    size_ns,      // north-south
    size_nwse,
    size_nesw,
};

// A mouse cursor: a standard shape or an image of ours from the resources.
// A value type (copies share the shape).  Made and used on the GUI thread.
class cursor
{
public:
    struct impl;

    cursor(); // null: no cursor
    cursor(const cursor& other);
    cursor& operator=(const cursor& other);
    ~cursor();

    static cursor standard(standard_cursor shape);
    // The "CURSOR" resource of that id; null when it is missing or cannot be
    // decoded.  Needs the GUI application.
    static cursor from_resource(int id);

    bool is_null() const;
    // The point of the image that is the mouse position (0, 0 for standard shapes).
    point hotspot() const;

    impl& native() { return *m_impl; }
    const impl& native() const { return *m_impl; }

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
