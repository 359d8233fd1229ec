#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

namespace db {
template <typename Char>
class hp_layout_base;
template <typename Char>
class hp_viewport_base;
template <typename Char>
class preference_set_base;
} // namespace db

namespace graphics {

// What a hanging-protocol editor hands to a view type's viewport editor:
// the cell's viewport with the layout it belongs to, and the preference
// sets whose presets the editor offers.
struct hp_viewport_edit
{
    std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
    int number = 0; // the viewport's number in the layout, 1 to 8
    std::shared_ptr<db::hp_viewport_base<wchar_t>> viewport;
    int site_only = 0; // non-zero for a protocol of the site preference set
    std::wstring personal_label;
    std::shared_ptr<db::preference_set_base<wchar_t>> personal_set;
    std::wstring site_label;
    std::shared_ptr<db::preference_set_base<wchar_t>> site_set;
};

// The editor window of a view type's hanging-protocol viewports, created as
// a hidden child of the layout editor's information window and shown by it.
// What the user changes goes into the viewport (and its layout) at once.
// GUI thread.
class hp_viewport_wnd : public wnd
{
public:
    using wnd::wnd;

    // Takes the viewport to edit and shows its settings; called each time
    // the host shows the editor for a cell, after the window was created.
    virtual void set_viewport(hp_viewport_edit edit) = 0;
    // The client height (pixels) the editor needs to show every control of
    // its tallest page; 0 when it shows them at any height.  The host gives
    // it at least this height.
    virtual int needed_height() const { return 0; }
};

} // namespace graphics
} // namespace vemi
