/*
 * Four lists hold the ids, English titles and flags the "2D" set should have after registration.
 * Each list is a function-local static vector, built on its first call and then handed out by
 * reference. A test turns the registered objects into ids with ids_of_2D_entries and the expected
 * rows with ids_of_2D_rows, so both sides become vectors of wide strings that can be compared in
 * order.
 */
#pragma once

// The "2D" support set as the start-up must leave it: the four lists in
// registration order with their English titles, for the tests that check
// a registration (the set's own and the application's start-up).

#include <cstddef>
#include <string>
#include <vector>

namespace vemi::testing {

// One expected entry; the two pointers refer to wide string literals, which live as long as the
// program, so rows may be held by reference anywhere.
struct support_set_2D_row
{
    const wchar_t* id;
    const wchar_t* title;
    // Tools: can have a shortcut; annotation kinds: offered in the menu;
    // annotation actions: unused (0).
    int flag;
};

inline const std::vector<support_set_2D_row>& expected_2D_tools()
{
    // Eight tools in registration order; only the slider has flag 0, so it is the one tool that
    // takes no shortcut.
    static const std::vector<support_set_2D_row> rows = {
        {L"IMGTOOL_SELECT_ANNOTATION", L"Selection", 1}, {L"IMGTOOL_WINDOW_LEVEL", L"Window Level", 1},
        {L"IMGTOOL_PAN", L"Pan", 1},                     {L"IMGTOOL_ROTATE", L"Rotate", 1},
        {L"IMGTOOL_ZOOM", L"Zoom", 1},                   {L"IMGTOOL_SCOPE", L"Scope", 1},
        {L"IMGTOOL_FRAME", L"Multi-frames", 1},          {L"IMGTOOL_SLIDER", L"Slider", 0},
    };
    return rows;
}

inline const std::vector<support_set_2D_row>& expected_2D_container_actions()
{
    // Forty-two container actions, all with flag 0; the titles are kept exactly as written, the
    // leading space of the clipboard title included.
    static const std::vector<support_set_2D_row> rows = {
        {L"SELECT_ALL", L"Select All", 0},
        {L"FLIP_U", L"Flip Horizontally", 0},
        {L"FLIP_V", L"Flip Vertically", 0},
        {L"ROTATE", L"Rotate (+90)", 0},
        {L"ROTATE_INV", L"Rotate (-90)", 0},
        {L"RESET", L"Reset", 0},
        {L"RESET_WL", L"Original Window Level", 0},
        {L"RESET_CL", L"Reset Color Lut", 0},
        {L"RESET_OT", L"Linear Opacity Table", 0},
        {L"RESET_CF", L"Reset Convolution Filter", 0},
        {L"SCALE_FIT", L"Scale to Fit", 0},
        {L"SCALE_ORIGINAL", L"Scale to Origin", 0},
        {L"KEY_IMAGE", L"Key Image", 0},
        {L"MF_PLAY", L"Play multi frame images", 0},
        {L"MF_PAUSE", L"Pause multi frame images", 0},
        {L"MF_NEXT", L"Next Frame", 0},
        {L"MF_PREV", L"Previous Frame", 0},
        {L"NEAREST_FILTER", L"Nearest Filter", 0},
        {L"LINEAR_FILTER", L"Linear Filter", 0},
        {L"ANNOT_SHOW", L"Show/Hide Annotations", 0},
        {L"ANNOT_DELETE", L"Delete Annotations", 0},
        {L"ANNOT_PROPAGATE", L"Propagate Annotations", 0},
        {L"DICOM_FONT_BIGGER", L"Bigger DICOM Font", 0},
        {L"DICOM_FONT_SMALLER", L"Smaller DICOM Font", 0},
        {L"ANNOT_FONT_BIGGER", L"Bigger Annotation Font", 0},
        {L"ANNOT_FONT_SMALLER", L"Smaller Annotation Font", 0},
        {L"ANNOT_COPY", L"Copy Annotations", 0},
        {L"ANNOT_PASTE", L"Paste Annotations", 0},
        {L"NEXT_PATIENT", L"Next Patient", 0},
        {L"PREVIOUS_PATIENT", L"Previous Patient", 0},
        {L"NEXT_STUDY", L"Next Study", 0},
        {L"PREVIOUS_STUDY", L"Previous Study", 0},
        {L"PREVIOUS_PAGE", L"Previous Page", 0},
        {L"NEXT_PAGE", L"Next Page", 0},
        {L"CUSTOM_EXPORT", L"Export Images", 0},
        {L"TEMPLATE_EXPORT", L"Export Images using templates", 0},
        {L"INFORMATION", L"Image Information", 0},
        {L"ZOOM_VIEW", L"Toogle Zoom View", 0},
        {L"SCOUT", L"Show/Hide Scout Lines", 0},
        {L"PRINT", L"Print", 0},
        {L"CLIPBOARD", L" Send Image to Clipboard", 0},
        {L"SYNCHRO", L"Synchronize", 0},
    };
    return rows;
}

inline const std::vector<support_set_2D_row>& expected_2D_annotation_types()
{
    // Fourteen annotation kinds: the first nine (measure to text) have flag 1 and are offered in
    // the menu, while the last five have flag 0.
    static const std::vector<support_set_2D_row> rows = {
        {L"2D_MEASURE", L"Measure", 1},
        {L"2D_ANGLE", L"Angle", 1},
        {L"2D_LINE", L"Line", 1},
        {L"2D_POLYLINE", L"Polyline", 1},
        {L"2D_RECTANGLE", L"Rectangle", 1},
        {L"2D_POLYGON", L"Polygon", 1},
        {L"2D_ELLIPSE", L"Ellipse", 1},
        {L"2D_ARROW", L"Arrow", 1},
        {L"2D_TEXT", L"Text", 1},
        {L"2D_ORTHOGONAL", L"Orthogonal", 0},
        {L"2D_PARALLEL", L"Parralel", 0},
        {L"2D_LENGTH_MARKER", L"Length Marker", 0},
        {L"2D_ANGLE_MARKER", L"Angle Marker", 0},
        {L"2D_RATIO_MARKER", L"Ratio Marker", 0},
    };
    return rows;
}

inline const std::vector<support_set_2D_row>& expected_2D_annotation_actions()
{
    // Seven actions; an id such as 2D_ANGLE also appears among the kinds, but the lists are
    // checked separately, so this is not a duplicate.
    static const std::vector<support_set_2D_row> rows = {
        {L"2D_PARALLEL", L"Parallel", 0},
        {L"2D_LENGTH", L"Measure", 0},
        {L"2D_ANGLE", L"Angle", 0},
        {L"2D_RATIO", L"Ratio", 0},
        {L"2D_SINGLE_ORTHOGONAL", L"Single Orthogonal", 0},
        {L"2D_DOUBLE_ORTHOGONAL", L"Double Orthogonal", 0},
        {L"SEGMENT_CALIBRATION", L"Segment Calibration", 0},
    };
    return rows;
}

// The ids of a list of entries (tools, actions, kinds), in list order.
template <class List> std::vector<std::wstring> ids_of_2D_entries(const List& entries)
{
    std::vector<std::wstring> out;
    // A null entry gives an empty id instead of being skipped, so the result keeps the list's
    // length and positions; for example, a null third entry leaves out[2] empty and the mismatch
    // appears at that index.
    for (const auto& e : entries)
        out.push_back(e ? e->get_id() : std::wstring());
    return out;
}

inline std::vector<std::wstring> ids_of_2D_rows(const std::vector<support_set_2D_row>& rows)
{
    std::vector<std::wstring> out;
    // Each literal becomes a std::wstring, so the result has the same type as ids_of_2D_entries
    // and the two can be compared with ==.
    for (const auto& r : rows)
        out.push_back(r.id);
    return out;
}

} // namespace vemi::testing
