/*
 * Builds the 2D container support set: a named set of tools, actions, annotation kinds and
 * annotation actions, each made by a factory from a static row table and titled through the
 * application's localisation table. register_container_support_set_2D creates the set, fills it
 * through the four register_* functions in table order, and only then hands it to the
 * application's graphic manager. unregister_container_support_set_2D finds the set again by the
 * same name. Each register_* function first recovers the application from the set itself, so a set
 * that is not of that holder type gets no entries. Adding an entry means adding a row; the loops
 * need no change.
 */
#include "viewer/container/container_support_set_2D.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/actions/oannotation_2d_action_angle.h"
#include "graphics/annotations/actions/oannotation_2d_action_length.h"
#include "graphics/annotations/actions/oannotation_2d_action_orthogonal.h"
#include "graphics/annotations/actions/oannotation_2d_action_ratio.h"
#include "graphics/annotations/oannotation_2d_action_segment_calibration.h"
#include "graphics/annotations/oannotation_2d_angle.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/annotations/oannotation_2d_arrow.h"
#include "graphics/annotations/oannotation_2d_ellipse.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_measure.h"
#include "graphics/annotations/oannotation_2d_orthogonal.h"
#include "graphics/annotations/oannotation_2d_parallel.h"
#include "graphics/annotations/oannotation_2d_polygon.h"
#include "graphics/annotations/oannotation_2d_polyline.h"
#include "graphics/annotations/oannotation_2d_ratio_marker.h"
#include "graphics/annotations/oannotation_2d_rectangle.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/container_action.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/graphic_manager.h"
#include "viewer/container/actions/container_annotation_actions.h"
#include "viewer/container/actions/container_annotation_propagate.h"
#include "viewer/container/actions/container_geometry_actions.h"
#include "viewer/container/actions/container_navigation_actions.h"
#include "viewer/container/actions/container_output_actions.h"
#include "viewer/container/actions/container_selection_actions.h"
#include "viewer/container/actions/container_toggle_actions.h"
#include "viewer/container/tools/container_tools.h"

#include <string>

namespace vemi::viewer {

namespace {

using app_ptr = std::shared_ptr<application>;
using tool_factory = std::shared_ptr<graphics::container_tool> (*)(app_ptr, const std::wstring&, const std::wstring&);
using action_factory = std::shared_ptr<graphics::container_action> (*)(app_ptr, std::wstring, std::wstring);
// A kind's factory: application, id, title, in_menu.
using type_factory = std::shared_ptr<graphics::annotation_type> (*)(app_ptr, const std::wstring&,
                                                                     const std::wstring&, int);
using annotation_action_factory = std::shared_ptr<graphics::annotation_action> (*)(app_ptr, const std::wstring&,
                                                                                   const std::wstring&);

// One tool entry; tools are registered in the order of these rows.
struct tool_row
{
    // Passed to the factory as the tool's id; it is used as given, with no check for duplicates.
    const wchar_t* id;
    // Narrow key looked up in the application's localisation table to get the title handed to the
    // factory.
    const char* title_key;
    // Called once per registration, so each call to register_container_tools_2D builds fresh tool
    // objects.
    tool_factory make;
    // Copied onto the tool only when the built tool is an ocontainer_tool; a tool of any other
    // type keeps its own value.
    int has_shortcut;
};

// One container action entry, registered in row order; same id and title rules as tool_row.
struct action_row
{
    // Passed to the factory as the action's id.
    const wchar_t* id;
    // Key into the localisation table; several rows share one naming pattern, but any key the
    // table holds may be used.
    const char* title_key;
    // Factory taking id and title by value, which is why the propagate action needs the adapter
    // below.
    action_factory make;
};

// One annotation kind, registered in row order when its factory is set.
struct type_row
{
    // Kind id; an annotation action row may reuse the same text (for example 2D_PARALLEL and
    // 2D_ANGLE), since kinds and actions are registered through different calls.
    const wchar_t* id;
    // Localisation key for the kind's title.
    const char* title_key;
    // Passed as the factory's fourth argument; the rows holding 0 are the kinds the table comments
    // say are made only by annotation actions.
    int in_menu;
    // Empty until the kind is built; the row is then skipped.
    type_factory make;
};

// One annotation action, registered in row order when its factory is set.
struct annotation_action_row
{
    // Action id handed to the factory.
    const wchar_t* id;
    // Localisation key for the action's title.
    const char* title_key;
    // Empty until the action is built; the row is then skipped.
    annotation_action_factory make;
};

// Forwards to create_container_action_annotation_propagate, moving all three arguments, so the
// action table can hold a pointer of the action_factory type for it.
std::shared_ptr<graphics::container_action> make_annotation_propagate(app_ptr app, std::wstring id,
                                                                      std::wstring title)
{
    return create_container_action_annotation_propagate(std::move(app), std::move(id), std::move(title));
}

// The order of these rows is the order in which the tools reach the set.
const tool_row tool_rows[] = {
    {L"IMGTOOL_SELECT_ANNOTATION", "CONT_TOOL_TITLE_SEL", &create_container_tool_create_annotation, 1},
    {L"IMGTOOL_WINDOW_LEVEL", "CONT_TOOL_TITLE_WL", &create_container_tool_window_level, 1},
    {L"IMGTOOL_PAN", "CONT_TOOL_TITLE_PAN", &create_container_tool_pan, 1},
    {L"IMGTOOL_ROTATE", "CONT_TOOL_TITLE_ROTATE", &create_container_tool_rotate, 1},
    {L"IMGTOOL_ZOOM", "CONT_TOOL_TITLE_ZOOM", &create_container_tool_zoom, 1},
    {L"IMGTOOL_SCOPE", "CONT_TOOL_TITLE_SCOPE", &create_container_tool_scope, 1},
    {L"IMGTOOL_FRAME", "CONT_TOOL_TITLE_MF", &create_container_tool_frame, 1},
    // The page slider's tool cannot be bound to a shortcut.
    {L"IMGTOOL_SLIDER", "CONT_TOOL_TITLE_SLIDER", &create_container_tool_slider, 0},
};

// Registration order for the container actions; any row's factory must match action_factory
// exactly, or it needs an adapter like make_annotation_propagate.
const action_row action_rows[] = {
    {L"SELECT_ALL", "CONT_ACTION_TITLE_SELECT_ANNOT", &create_container_action_select_all},
    {L"FLIP_U", "CONT_ACTION_TITLE_FLIPU", &create_container_action_flip_u},
    {L"FLIP_V", "CONT_ACTION_TITLE_FLIPV", &create_container_action_flip_v},
    {L"ROTATE", "CONT_ACTION_TITLE_ROTATE", &create_container_action_rotate},
    {L"ROTATE_INV", "CONT_ACTION_TITLE_ROTATE_INV", &create_container_action_rotate_inv},
    {L"RESET", "CONT_ACTION_TITLE_RESET", &create_container_action_reset},
    {L"RESET_WL", "CONT_ACTION_TITLE_RESET_WL", &create_container_action_reset_window_level},
    {L"RESET_CL", "CONT_ACTION_TITLE_RESET_CL", &create_container_action_reset_color_lut},
    {L"RESET_OT", "CONT_ACTION_TITLE_RESET_OT", &create_container_action_reset_opacity_table},
    {L"RESET_CF", "CONT_ACTION_TITLE_RESET_CF", &create_container_action_reset_convolution_filter},
    {L"SCALE_FIT", "CONT_ACTION_TITLE_SCALE_FIT", &create_container_action_scale_fit},
    {L"SCALE_ORIGINAL", "CONT_ACTION_TITLE_SCALE_ORIGIN", &create_container_action_scale_original},
    {L"KEY_IMAGE", "CONT_ACTION_TITLE_KEY", &create_container_action_key},
    {L"MF_PLAY", "CONT_ACTION_TITLE_PLAY_MF", &create_container_action_multi_frame_play},
    {L"MF_PAUSE", "CONT_ACTION_TITLE_PAUSE_MF", &create_container_action_multi_frame_pause},
    {L"MF_NEXT", "CONT_ACTION_TITLE_NEXT_MF", &create_container_action_multi_frame_next_frame},
    {L"MF_PREV", "CONT_ACTION_TITLE_PREV_MF", &create_container_action_multi_frame_previous_frame},
    {L"NEAREST_FILTER", "CONT_ACTION_TITLE_NEAR_FILTER", &create_container_action_nearest_filter},
    {L"LINEAR_FILTER", "CONT_ACTION_TITLE_LINEAR_FILTER", &create_container_action_linear_filter},
    {L"ANNOT_SHOW", "CONT_ACTION_TITLE_ANNOT_SHOW", &create_container_action_annotation_show},
    {L"ANNOT_DELETE", "CONT_ACTION_TITLE_ANNOT_DEL", &create_container_action_annotation_delete},
    {L"ANNOT_PROPAGATE", "CONT_ACTION_TITLE_ANNOT_PROPAG", &make_annotation_propagate},
    {L"DICOM_FONT_BIGGER", "CONT_ACTION_TITLE_DICOM_BIG_FONT", &create_container_action_font_bigger},
    {L"DICOM_FONT_SMALLER", "CONT_ACTION_TITLE_DICOM_SMALL_FONT", &create_container_action_font_smaller},
    {L"ANNOT_FONT_BIGGER", "CONT_ACTION_TITLE_ANNOT_BIG_FONT", &create_container_action_annotation_font_bigger},
    {L"ANNOT_FONT_SMALLER", "CONT_ACTION_TITLE_ANNOT_SMALL_FONT", &create_container_action_annotation_font_smaller},
    {L"ANNOT_COPY", "CONT_ACTION_TITLE_ANNOT_COPY", &create_container_action_annotation_copy},
    {L"ANNOT_PASTE", "CONT_ACTION_TITLE_ANNOT_PASTE", &create_container_action_annotation_paste},
    {L"NEXT_PATIENT", "CONT_ACTION_TITLE_NEXT_PATIENT", &create_container_action_next_patient},
    {L"PREVIOUS_PATIENT", "CONT_ACTION_TITLE_PREV_PATIENT", &create_container_action_previous_patient},
    {L"NEXT_STUDY", "CONT_ACTION_TITLE_NEXT_STUDY", &create_container_action_next_study},
    {L"PREVIOUS_STUDY", "CONT_ACTION_TITLE_PREV_STUDY", &create_container_action_previous_study},
    {L"PREVIOUS_PAGE", "CONT_ACTION_TITLE_PREV_PAGE", &create_container_action_previous_page},
    {L"NEXT_PAGE", "CONT_ACTION_TITLE_NEXT_PAGE", &create_container_action_next_page},
    {L"CUSTOM_EXPORT", "CONT_ACTION_TITLE_CUSTOM_EXPORT", &create_container_action_custom_export},
    {L"TEMPLATE_EXPORT", "CONT_ACTION_TITLE_TEMPLATE_EXPORT", &create_container_action_template_export},
    {L"INFORMATION", "CONT_ACTION_TITLE_IMG_INFO", &create_container_action_information},
    {L"ZOOM_VIEW", "CONT_ACTION_TITLE_ZOOM_VIEW", &create_container_action_view_zoom},
    {L"SCOUT", "CONT_ACTION_TITLE_SCOUT", &create_container_action_scout},
    {L"PRINT", "CONT_ACTION_TITLE_PRINT", &create_container_action_print},
    {L"CLIPBOARD", "CONT_ACTION_TITLE_CLIPBOARD", &create_container_action_clipboard},
    // Shares the title of the 2D view's sync toolbar widget.
    {L"SYNCHRO", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_SYNC", &create_container_action_sync},
};

// The annotation kinds, category 1, version "1.0.0".  Each kind fills in
// its factory here when it is built; until then its row is skipped.
const type_row type_rows[] = {
    // Measure (distance line).
    {L"2D_MEASURE", "ANNOT2D_TITLE_MEASURE", 1, &graphics::create_annotation_2d_measure_type},
    // Angle.
    {L"2D_ANGLE", "ANNOT2D_TITLE_ANGLE", 1, &graphics::create_annotation_2d_angle_type},
    // Line.
    {L"2D_LINE", "ANNOT2D_TITLE_LINE", 1, &graphics::create_annotation_2d_line_type},
    // Polyline.
    {L"2D_POLYLINE", "ANNOT2D_TITLE_POLYLINE", 1, &graphics::create_annotation_2d_polyline_type},
    // Rectangle.
    {L"2D_RECTANGLE", "ANNOT2D_TITLE_RECTANGLE", 1, &graphics::create_annotation_2d_rectangle_type},
    // Polygon.
    {L"2D_POLYGON", "ANNOT2D_TITLE_POLYGON", 1, &graphics::create_annotation_2d_polygon_type},
    // Ellipse.
    {L"2D_ELLIPSE", "ANNOT2D_TITLE_ELLIPSE", 1, &graphics::create_annotation_2d_ellipse_type},
    // Arrow.
    {L"2D_ARROW", "ANNOT2D_TITLE_ARROW", 1, &graphics::create_annotation_2d_arrow_type},
    // Text.
    {L"2D_TEXT", "ANNOT2D_TITLE_TEXT", 1, &graphics::create_annotation_2d_text_type},
    // Orthogonal (made by the orthogonal actions; not in the menu).
    {L"2D_ORTHOGONAL", "ANNOT2D_TITLE_ORTHO", 0, &graphics::create_annotation_2d_orthogonal_type},
    // Parallel (made by the parallel action; not in the menu).
    {L"2D_PARALLEL", "ANNOT2D_TITLE_PARALLEL", 0, &graphics::create_annotation_2d_parallel_type},
    // Length marker (made by the length action; not in the menu).
    {L"2D_LENGTH_MARKER", "ANNOT2D_TITLE_LENMARKER", 0, &graphics::create_annotation_2d_length_marker_type},
    // Angle marker (made by the angle action; not in the menu).
    {L"2D_ANGLE_MARKER", "ANNOT2D_TITLE_ANGLEMARKER", 0, &graphics::create_annotation_2d_angle_marker_type},
    // Ratio marker (made by the ratio action; not in the menu).
    {L"2D_RATIO_MARKER", "ANNOT2D_TITLE_RATIOMARKER", 0, &graphics::create_annotation_2d_ratio_marker_type},
};

// The annotation actions, category 1.  Each action fills in its factory
// here when it is built; until then its row is skipped.
const annotation_action_row annotation_action_rows[] = {
    // Parallel.
    {L"2D_PARALLEL", "ANNOT2D_ACTION_TITLE_PARALLEL", &graphics::create_annotation_2d_action_parallel},
    // Length (measure).
    {L"2D_LENGTH", "ANNOT2D_ACTION_TITLE_MEASURE", &graphics::create_annotation_2d_action_length},
    // Angle.
    {L"2D_ANGLE", "ANNOT2D_ACTION_TITLE_ANGLE", &graphics::create_annotation_2d_action_angle},
    // Ratio.
    {L"2D_RATIO", "ANNOT2D_ACTION_TITLE_RATIO", &graphics::create_annotation_2d_action_ratio},
    // Single orthogonal.
    {L"2D_SINGLE_ORTHOGONAL", "ANNOT2D_ACTION_TITLE_SINGLE_ORTHO",
     &graphics::create_annotation_2d_action_single_orthogonal},
    // Double orthogonal.
    {L"2D_DOUBLE_ORTHOGONAL", "ANNOT2D_ACTION_TITLE_DOUBLE_ORTHO",
     &graphics::create_annotation_2d_action_double_orthogonal},
    // Segment calibration.
    {L"SEGMENT_CALIBRATION", "ANNOT2D_ACTION_TITLE_CALIBRATION",
     &graphics::create_annotation_2d_action_segment_calibration},
};

// The application the set holds (empty for a set of another kind).
app_ptr application_of(const std::shared_ptr<graphics::container_support_set>& set)
{
    // A set created by ocontainer_support_set::create is expected to cast here; any other set
    // yields an empty application, and every register_* function then returns before touching the
    // set.
    const auto holder = std::dynamic_pointer_cast<base>(set);
    return holder ? holder->get_application() : nullptr;
}

// Requires a non-empty app; every caller checks it first. The title is fetched once per row, at
// registration time.
std::wstring title_of(const app_ptr& app, const char* key) { return app->get_localisation_table()[key]; }

// The one name used both to create the set and to find it again on unregister; changing it in one
// place only would leave unregister finding nothing.
constexpr const wchar_t* set_name = L"2D";

} // namespace

void register_container_tools_2D(const std::shared_ptr<graphics::container_support_set>& set)
{
    // No application means no entries at all, not a partly filled set.
    const app_ptr app = application_of(set);
    if (!app)
        return;
    for (const tool_row& row : tool_rows) {
        // The id is converted from wchar_t* to std::wstring for the factory's const reference
        // parameter.
        auto tool = row.make(app, row.id, title_of(app, row.title_key));
        // A tool of another type still gets registered, just without its shortcut flag being set
        // from the row.
        if (auto* own = dynamic_cast<graphics::ocontainer_tool*>(tool.get()))
            own->has_shortcut = row.has_shortcut;
        // The tool is registered even if its flag could not be set.
        set->register_tool(tool, 1);
    }
}

void register_container_actions_2D(const std::shared_ptr<graphics::container_support_set>& set)
{
    // Same early return as the tools.
    const app_ptr app = application_of(set);
    if (!app)
        return;
    // The factory result is passed on as it is, with no check for an empty pointer.
    for (const action_row& row : action_rows)
        set->register_action(row.make(app, row.id, title_of(app, row.title_key)), 1);
}

void register_annotation_types_2D(const std::shared_ptr<graphics::container_support_set>& set)
{
    // Same early return as the tools.
    const app_ptr app = application_of(set);
    if (!app)
        return;
    // The row's in_menu value is forwarded unchanged to the kind's factory.
    for (const type_row& row : type_rows)
        if (row.make)
            set->register_annotation_type(row.make(app, row.id, title_of(app, row.title_key), row.in_menu), 1);
}

void register_annotation_actions_2D(const std::shared_ptr<graphics::container_support_set>& set)
{
    // Same early return as the tools.
    const app_ptr app = application_of(set);
    if (!app)
        return;
    // Rows whose factory is empty are skipped without any message.
    for (const annotation_action_row& row : annotation_action_rows)
        if (row.make)
            set->register_annotation_action(row.make(app, row.id, title_of(app, row.title_key)), 1);
}

// Does nothing without an application, a graphic manager or a created set; in those cases no set
// is registered.
void register_container_support_set_2D(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // The set is created under set_name, which is how unregister_container_support_set_2D finds it
    // later.
    const std::shared_ptr<graphics::container_support_set> set = graphics::ocontainer_support_set::create(app, set_name, 0);
    if (!set)
        return;
    // Filled before the graphic manager knows the set, so that none of the
    // per-entry notifications goes out: only 2750, once.
    register_container_tools_2D(set);
    // Container actions come after the tools; each group fills in its own table order.
    register_container_actions_2D(set);
    // Annotation kinds come before the annotation actions, matching the table comments that say
    // some kinds are made by those actions.
    register_annotation_types_2D(set);
    // The last group added before the set is handed over.
    register_annotation_actions_2D(set);
    // The same call with 0 is what unregister_container_support_set_2D uses to withdraw the set.
    manager->register_container_support_set(set, 1);
}

// Withdraws the set through the graphic manager; the set's own entries are left as they are.
void unregister_container_support_set_2D(const std::shared_ptr<application>& app)
{
    // A missing application or graphic manager makes this a no-op.
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // When no set of that name is known, for example if registration stopped early, nothing
    // happens.
    if (const auto set = manager->find_container_support_set(set_name))
        manager->register_container_support_set(set, 0);
}

} // namespace vemi::viewer
