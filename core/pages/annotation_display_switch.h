#pragma once

namespace vemi {

// The annotation display flag that a page type keeps for every view of its
// pages (the viewer page type implements it).  The image containers'
// show/hide command finds it through the page of a viewer page window above
// the container.  GUI thread only.
class annotation_display_switch
{
public:
    virtual ~annotation_display_switch() = default;
    // 1 while the annotations are shown.
    virtual int get_show_annotations() = 0;
    // Stores the flag; `apply` set: every view of the type's pages shows or
    // hides its annotations at once.
    virtual void set_show_annotations(int show, int apply) = 0;
};

} // namespace vemi
