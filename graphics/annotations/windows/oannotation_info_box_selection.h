#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class annotation;
class container_wnd;
class renderer;

using info_box_annotation_list = std::list<std::shared_ptr<annotation>>;
using info_box_container_list = std::list<std::shared_ptr<container_wnd>>;

// The selection the annotation information box describes: the selected
// annotations of the first shown renderer (views in the container's order)
// of the first of `active` that has any.  1 when found; otherwise the
// outputs are empty and the answer is 0.
int collect_info_box_selection(const info_box_container_list& active, std::shared_ptr<container_wnd>& container,
                               std::shared_ptr<renderer>& r, info_box_annotation_list& out);

// The finder of the information box's selection the sub-pages are given:
// the container and the first shown renderer of the page's active container
// that has selected annotations, and those annotations in order.  1 when
// found.
using info_box_selection_finder = std::function<int(std::shared_ptr<container_wnd>& container,
                                                    std::shared_ptr<renderer>& r, info_box_annotation_list& out)>;

// Where the sub-pages of the box go for a selection.
struct info_box_page_layout
{
    int height = 0;         // the box's total height
    int show_basic = 0;
    int show_surface = 0;
    int show_export = 0;
    int surface_top = 0;
    int export_top = 0;
};

// Stacks the basic page, the surface page (only when every annotation is a
// surface) and the export page (when one is measurable) from the top with
// 1-pixel gaps; nothing shows and the height is 0 for an empty selection.
info_box_page_layout plan_info_box_pages(const info_box_annotation_list& selection, int basic_height,
                                         int surface_height, int export_height);

// The properties the basic page compares and writes.
enum class info_box_property
{
    colour = 0,
    line_width = 2,
    name = 3,
};

// What the selection has in common for one property: the first
// annotation's values; `all_equal` 0 when another differs.  Differing
// colours report the bytes 0, 0, 0, 1.
struct info_box_comparison
{
    int all_equal = 1;
    int use_default = 0;
    std::uint32_t colour = 0;
    double width = 0.0;
    std::wstring name;
};

// 0 for an empty list, else 1 with `out` filled.
int compare_info_box_selection(info_box_property property, const info_box_annotation_list& list,
                               info_box_comparison& out);

// Writes the property into every annotation of `list`: the colour (`flag`
// 1 back to the default; 0 with a colour: that colour; 0 without: the
// effective colour is frozen), the line width (flag 1 default; else a width
// in 1..10) or the name.  The number of annotations that changed.
int apply_info_box_property(info_box_property property, const info_box_annotation_list& list, int flag,
                            const std::uint32_t* colour, double width, const std::wstring& text);

// The values the basic page's controls show for a selection.
struct info_box_basic_values
{
    int check_state = 0;     // 0 clear, 1 set, 2 mixed
    std::uint32_t colour = 0;
    int width_value = -1;    // -1 empty, 0 default, else the width
    int name_enabled = 0;
    std::wstring name;
};

// 0 for an empty selection.
int info_box_basic_values_of(const info_box_annotation_list& list, info_box_basic_values& out);

// The width selector's value of its text: 0 for `default_text`, -1 for an
// empty text, else the leading base-10 digits (-1 when there are none).
int info_box_width_value(const std::wstring& text, const std::wstring& default_text);

} // namespace vemi::graphics
