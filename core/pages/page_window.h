#pragma once

#include <memory>

namespace vemi {

// What a page asks of the windows its type makes (the window layer's logic
// windows implement it).  GUI thread only.
class page_window
{
public:
    virtual ~page_window();
    // Creates the window inside `parent` (the two words are 0 for pages);
    // 0 when it could not be made.
    virtual int create_modeless(const std::shared_ptr<page_window>& parent, int a, int b) = 0;
    virtual void destroy_window() = 0;
    // The window's page became the shown one; `argument` comes from whoever
    // showed it (0 when the page was just added, 1 from its button).
    virtual void on_show(int /*argument*/) {}
};

// The window that shows a page (a monitor window of the viewer).
class page_host : public page_window
{
public:
    // The area in which a page's second and third windows are made, or empty.
    virtual std::shared_ptr<page_window> get_side_area() = 0;
};

} // namespace vemi
