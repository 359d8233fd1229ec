#pragma once

#include "core/pages/page.h"

#include <memory>
#include <string>

namespace vemi {

class opened_study;
class viewer_page_wnd;
namespace db {
template <typename Char>
class annotation_set_base;
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
} // namespace db
namespace graphics {
class annotation_type;
class container_support_set;
class container_tool;
} // namespace graphics

// The viewer page type ("VIEWER"): the defaults its pages share (display
// switches, mouse tool, hanging protocol) and the saving of series states.
// Declared here with the operations its menus call; the defaults answer
// "nothing shown, nothing to save" and change nothing.  GUI thread only.
class oviewer_page_type : public page_type
{
public:
    using annotation_set = db::annotation_set_base<wchar_t>;
    using hanging_protocol = db::hanging_protocol_base<wchar_t>;
    using hp_layout = db::hp_layout_base<wchar_t>;

    using page_type::page_type;

    // 1 when a series shown in `wnd` has states worth saving.
    virtual int has_series_to_save(const std::shared_ptr<viewer_page_wnd>& /*wnd*/) { return 0; }
    // Saves the states of the series shown in `wnd`.
    virtual void save_series(const std::shared_ptr<viewer_page_wnd>& /*wnd*/) {}

    // The display switches the type applies to the containers of its pages;
    // `apply` set: every container of every viewer page takes the change.
    // `set` (when given) receives the annotation set in use.
    virtual int get_dicom_annotations_shown(std::shared_ptr<annotation_set>* set)
    {
        if (set)
            set->reset();
        return 0;
    }
    virtual int get_graphics_shown() { return 0; }
    virtual int get_rulers_shown() { return 0; }
    virtual void show_dicom_annotations(int /*show*/, const std::shared_ptr<annotation_set>& /*set*/, int /*apply*/) {}
    virtual void show_graphics(int /*show*/, int /*apply*/) {}
    virtual void show_rulers(int /*show*/, int /*apply*/) {}

    // Makes `tool` (may be empty: none) with the annotation kind `type` (may
    // be empty) the mouse tool of the containers that use `set`.
    virtual void set_mouse_tool(const std::shared_ptr<graphics::container_support_set>& /*set*/,
                                const std::shared_ptr<graphics::container_tool>& /*tool*/,
                                const std::shared_ptr<graphics::annotation_type>& /*type*/)
    {
    }

    // The hanging protocol and layout in force (either may be empty).
    virtual void get_current_hanging_protocol(std::shared_ptr<hanging_protocol>& protocol,
                                              std::shared_ptr<hp_layout>& layout)
    {
        protocol.reset();
        layout.reset();
    }
    // Shows `study` with `protocol`, at `layout` (empty: the protocol's
    // first); `apply` set: the pages follow at once.
    virtual void open_with_hanging_protocol(const std::shared_ptr<hanging_protocol>& /*protocol*/,
                                            const std::shared_ptr<hp_layout>& /*layout*/,
                                            const std::shared_ptr<opened_study>& /*study*/, int /*apply*/)
    {
    }
};

} // namespace vemi
