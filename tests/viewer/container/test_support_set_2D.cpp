// The "2D" support set: its tools and container actions in registration
// order with titles of the language active at registration, the annotation
// tables, the one announcement of the set, and its removal.

#include "actions/real_container_fixture.h"

#include "core/text/builtin_localisation.h"
#include "graphics/annotation.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/actions/oannotation_2d_action_orthogonal.h"
#include "graphics/annotations/oannotation_2d_parallel.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "viewer/container/container_support_set_2D.h"
#include "support/support_set_2D_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vemi::viewer::testing {
namespace {

// Each test gets a recording application with the French built-in table loaded before the graphic
// manager is created. Tests that want English titles reload the table before registering.
// registered() looks the set up by the name "2D" every time, so it returns null once the set is
// unregistered.
struct support_set_fixture : ::testing::Test
{
    void SetUp() override
    {
        app->table = core::load_builtin_localisation_table(L"FR");
        app->manager = create_graphic_manager(app);
    }
    void TearDown() override { app->manager.reset(); }
    std::shared_ptr<graphics::container_support_set> registered() const
    {
        return app->manager->find_container_support_set(L"2D");
    }
    std::shared_ptr<recording_render_application> app = std::make_shared<recording_render_application>();
};

TEST_F(support_set_fixture, the_eight_tools_in_order_with_titles_of_the_start_up_language)
{
    register_container_support_set_2D(app);
    const auto set = registered();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->get_name(), L"2D");
    struct expected_tool
    {
        const wchar_t* id;
        const wchar_t* title;
        int shortcut;
    };
    const std::vector<expected_tool> expected = {
        {L"IMGTOOL_SELECT_ANNOTATION", L"Sélection", 1},
        {L"IMGTOOL_WINDOW_LEVEL", L"Fenêtrage", 1},
        {L"IMGTOOL_PAN", L"Déplacement", 1},
        {L"IMGTOOL_ROTATE", L"Rotation", 1},
        {L"IMGTOOL_ZOOM", L"Zoom", 1},
        {L"IMGTOOL_SCOPE", L"Loupe", 1},
        {L"IMGTOOL_FRAME", L"Multitrames", 1},
        {L"IMGTOOL_SLIDER", L"Curseur", 0},
    };
    const auto tools = set->get_tools();
    // The size is asserted before walking both lists side by side, so the iterator cannot run past
    // the registered tools.
    ASSERT_EQ(tools.size(), expected.size());
    auto it = tools.begin();
    for (const expected_tool& e : expected) {
        const auto& tool = *it++;
        EXPECT_EQ(tool->get_id(), e.id);
        EXPECT_EQ(tool->get_title(), e.title) << e.id;
        EXPECT_EQ(tool->can_have_shortcut(), e.shortcut) << e.id;
        // The lookup by id must return the very object that stands at that place in the list.
        EXPECT_EQ(set->find_tool(e.id), tool);
    }
    // The titles stay those of the start-up language.
    app->table = core::load_builtin_localisation_table(L"EN");
    EXPECT_EQ(set->find_tool(L"IMGTOOL_WINDOW_LEVEL")->get_title(), L"Fenêtrage");
}

// The English table is loaded before registering, so the titles come out in English. There must be
// exactly 42 actions, and each id and title is compared in order, character for character.
TEST_F(support_set_fixture, the_42_actions_in_order)
{
    app->table = core::load_builtin_localisation_table(L"EN");
    register_container_support_set_2D(app);
    const auto set = registered();
    ASSERT_TRUE(set);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"SELECT_ALL", L"Select All"},
        {L"FLIP_U", L"Flip Horizontally"},
        {L"FLIP_V", L"Flip Vertically"},
        {L"ROTATE", L"Rotate (+90)"},
        {L"ROTATE_INV", L"Rotate (-90)"},
        {L"RESET", L"Reset"},
        {L"RESET_WL", L"Original Window Level"},
        {L"RESET_CL", L"Reset Color Lut"},
        {L"RESET_OT", L"Linear Opacity Table"},
        {L"RESET_CF", L"Reset Convolution Filter"},
        {L"SCALE_FIT", L"Scale to Fit"},
        {L"SCALE_ORIGINAL", L"Scale to Origin"},
        {L"KEY_IMAGE", L"Key Image"},
        {L"MF_PLAY", L"Play multi frame images"},
        {L"MF_PAUSE", L"Pause multi frame images"},
        {L"MF_NEXT", L"Next Frame"},
        {L"MF_PREV", L"Previous Frame"},
        {L"NEAREST_FILTER", L"Nearest Filter"},
        {L"LINEAR_FILTER", L"Linear Filter"},
        {L"ANNOT_SHOW", L"Show/Hide Annotations"},
        {L"ANNOT_DELETE", L"Delete Annotations"},
        {L"ANNOT_PROPAGATE", L"Propagate Annotations"},
        {L"DICOM_FONT_BIGGER", L"Bigger DICOM Font"},
        {L"DICOM_FONT_SMALLER", L"Smaller DICOM Font"},
        {L"ANNOT_FONT_BIGGER", L"Bigger Annotation Font"},
        {L"ANNOT_FONT_SMALLER", L"Smaller Annotation Font"},
        {L"ANNOT_COPY", L"Copy Annotations"},
        {L"ANNOT_PASTE", L"Paste Annotations"},
        {L"NEXT_PATIENT", L"Next Patient"},
        {L"PREVIOUS_PATIENT", L"Previous Patient"},
        {L"NEXT_STUDY", L"Next Study"},
        {L"PREVIOUS_STUDY", L"Previous Study"},
        {L"PREVIOUS_PAGE", L"Previous Page"},
        {L"NEXT_PAGE", L"Next Page"},
        {L"CUSTOM_EXPORT", L"Export Images"},
        {L"TEMPLATE_EXPORT", L"Export Images using templates"},
        {L"INFORMATION", L"Image Information"},
        {L"ZOOM_VIEW", L"Toogle Zoom View"},
        {L"SCOUT", L"Show/Hide Scout Lines"},
        {L"PRINT", L"Print"},
        {L"CLIPBOARD", L" Send Image to Clipboard"},
        {L"SYNCHRO", L"Synchronize"},
    };
    const auto actions = set->get_actions();
    ASSERT_EQ(actions.size(), 42u);
    auto it = actions.begin();
    for (const auto& [id, title] : expected) {
        const auto& action = *it++;
        EXPECT_EQ(action->get_id(), id);
        EXPECT_EQ(action->get_title(), title) << std::string(id.begin(), id.end());
    }
}

TEST_F(support_set_fixture, the_set_is_announced_once_and_removed_at_shut_down)
{
    register_container_support_set_2D(app);
    ASSERT_TRUE(registered());
    // Registration records 2750 exactly once and none of 2760, 2770, 2780 or 2790.
    EXPECT_EQ(app->count(2750), 1);
    for (const int per_entry : {2760, 2770, 2780, 2790})
        EXPECT_EQ(app->count(per_entry), 0) << per_entry;
    EXPECT_EQ(app->manager->get_container_support_sets().size(), 1u);

    // A second registration is refused: the first set stays.
    auto first = registered();
    // Registering again leaves the first set found under "2D" and keeps the count of sets at one.
    register_container_support_set_2D(app);
    EXPECT_EQ(registered(), first);
    EXPECT_EQ(app->manager->get_container_support_sets().size(), 1u);

    const std::weak_ptr<graphics::container_tool> tool = first->find_tool(L"IMGTOOL_PAN");
    // After unregistering, the lookup fails and 2751 is recorded once; a second unregister records
    // nothing more.
    unregister_container_support_set_2D(app);
    EXPECT_FALSE(registered());
    EXPECT_EQ(app->count(2751), 1);
    // Unregistering again does nothing.
    unregister_container_support_set_2D(app);
    EXPECT_EQ(app->count(2751), 1);
    // The tools go with the last reference to the set.
    EXPECT_FALSE(tool.expired());
    first.reset();
    EXPECT_TRUE(tool.expired());
}

// With no graphic manager, and with a null application, registering and unregistering do nothing
// and no broadcast is recorded.
TEST_F(support_set_fixture, without_a_graphic_manager_nothing_is_registered)
{
    app->manager.reset();
    register_container_support_set_2D(app);
    unregister_container_support_set_2D(app);
    register_container_support_set_2D(nullptr);
    EXPECT_TRUE(app->broadcasts.empty());
}

TEST_F(support_set_fixture, the_fourteen_kinds_and_seven_annotation_actions_in_the_tables_order)
{
    register_container_support_set_2D(app);
    const auto set = registered();
    ASSERT_TRUE(set);
    // Every kind is registered under its id, titled in the start-up
    // language, category 1, in the menu or made only by the actions; the
    // lookups of the two lists stay apart.
    struct case_t
    {
        const wchar_t* id;
        const char* title_key;
        int drawn_by_user;
    };
    // Fourteen kinds: the first nine have type flag 1, and the five derived kinds and markers have
    // 0.
    const case_t built[] = {{L"2D_MEASURE", "ANNOT2D_TITLE_MEASURE", 1},
                            {L"2D_ANGLE", "ANNOT2D_TITLE_ANGLE", 1},
                            {L"2D_LINE", "ANNOT2D_TITLE_LINE", 1},
                            {L"2D_POLYLINE", "ANNOT2D_TITLE_POLYLINE", 1},
                            {L"2D_RECTANGLE", "ANNOT2D_TITLE_RECTANGLE", 1},
                            {L"2D_POLYGON", "ANNOT2D_TITLE_POLYGON", 1},
                            {L"2D_ELLIPSE", "ANNOT2D_TITLE_ELLIPSE", 1},
                            {L"2D_ARROW", "ANNOT2D_TITLE_ARROW", 1},
                            {L"2D_TEXT", "ANNOT2D_TITLE_TEXT", 1},
                            {L"2D_ORTHOGONAL", "ANNOT2D_TITLE_ORTHO", 0},
                            {L"2D_PARALLEL", "ANNOT2D_TITLE_PARALLEL", 0},
                            {L"2D_LENGTH_MARKER", "ANNOT2D_TITLE_LENMARKER", 0},
                            {L"2D_ANGLE_MARKER", "ANNOT2D_TITLE_ANGLEMARKER", 0},
                            {L"2D_RATIO_MARKER", "ANNOT2D_TITLE_RATIOMARKER", 0}};
    const auto types = set->get_annotation_types();
    // Asserted before the side-by-side walk through the list.
    ASSERT_EQ(types.size(), std::size(built));
    auto listed = types.begin();
    for (const case_t& k : built) {
        const auto type = set->find_annotation_type(k.id);
        ASSERT_TRUE(type) << std::wstring(k.id);
        EXPECT_EQ(*listed++, type) << std::wstring(k.id) << ": the table's order";
        EXPECT_FALSE(type->get_title().empty()) << std::wstring(k.id);
        // app->table is still the French table from SetUp, which is the one registration used, so
        // the titles must match it.
        EXPECT_EQ(type->get_title(), app->table[k.title_key]);
        EXPECT_EQ(type->get_category(), 1);
        EXPECT_EQ(type->get_type_flag(), k.drawn_by_user);
        EXPECT_EQ(type->get_version(), L"1.0.0");
        int status = -1;
        // Each kind must build an annotation, set status from -1 to 0, and point back to the same
        // type object.
        const auto made = type->create_annotation(L"2D", L"m1", &status);
        ASSERT_TRUE(made);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(made->get_type(), type);
    }
    // The ids in the set's list are checked again against the separate 2D row table.
    EXPECT_EQ(vemi::testing::ids_of_2D_entries(types),
              vemi::testing::ids_of_2D_rows(vemi::testing::expected_2D_annotation_types()));
    for (const auto& type : set->get_annotation_types())
        EXPECT_EQ(set->find_annotation_type(type->get_id()), type);
    // 2D_ORTHOGONAL is looked up again after walking the whole list.
    EXPECT_TRUE(set->find_annotation_type(L"2D_ORTHOGONAL"));
    // The annotation actions in the table's order, titled in the start-up
    // language, in the menu, without container hooks, idle.
    const struct
    {
        const wchar_t* id;
        const char* title_key;
    } actions[] = {{L"2D_PARALLEL", "ANNOT2D_ACTION_TITLE_PARALLEL"},
                   {L"2D_LENGTH", "ANNOT2D_ACTION_TITLE_MEASURE"},
                   {L"2D_ANGLE", "ANNOT2D_ACTION_TITLE_ANGLE"},
                   {L"2D_RATIO", "ANNOT2D_ACTION_TITLE_RATIO"},
                   {L"2D_SINGLE_ORTHOGONAL", "ANNOT2D_ACTION_TITLE_SINGLE_ORTHO"},
                   {L"2D_DOUBLE_ORTHOGONAL", "ANNOT2D_ACTION_TITLE_DOUBLE_ORTHO"},
                   {L"SEGMENT_CALIBRATION", "ANNOT2D_ACTION_TITLE_CALIBRATION"}};
    // Seven actions, compared in the table's order. Each is in the menu, uses no container hooks
    // and starts inactive.
    const auto registered_actions = set->get_annotation_actions();
    ASSERT_EQ(registered_actions.size(), std::size(actions));
    auto action = registered_actions.begin();
    for (const auto& row : actions) {
        ASSERT_TRUE(*action);
        EXPECT_EQ((*action)->get_id(), row.id);
        EXPECT_EQ(set->find_annotation_action(row.id), *action);
        EXPECT_EQ((*action)->get_title(), app->table[row.title_key]);
        EXPECT_EQ((*action)->in_menu, 1);
        EXPECT_EQ((*action)->uses_container_hooks, 0);
        EXPECT_EQ((*action)->active, 0);
        ++action;
    }
    // "2D_PARALLEL" names a kind and an action: each lookup finds its own.
    const auto parallel_type = set->find_annotation_type(L"2D_PARALLEL");
    ASSERT_TRUE(parallel_type);
    // The kind named "2D_PARALLEL" builds an oannotation_2d_parallel, while the action of the same
    // name is an oannotation_2d_action_parallel.
    EXPECT_TRUE(std::dynamic_pointer_cast<graphics::oannotation_2d_parallel>(
        parallel_type->create_annotation(L"2D", L"p", nullptr)));
    EXPECT_TRUE(std::dynamic_pointer_cast<graphics::oannotation_2d_action_parallel>(
        set->find_annotation_action(L"2D_PARALLEL")));
    // Kinds and actions are looked up apart: "2D_ANGLE" names one of each.
    EXPECT_TRUE(set->find_annotation_type(L"2D_ANGLE"));
    EXPECT_TRUE(set->find_annotation_action(L"2D_ANGLE"));
}

// The angle, the markers and the derived lines, made through their rows.
TEST_F(support_set_fixture, angle_and_marker_kinds_are_registered)
{
    // The English table is loaded before registering. The titles below are compared exactly as
    // that table spells them, and each built annotation must report the support set name "2D" that
    // create_annotation was given.
    app->table = core::load_builtin_localisation_table(L"EN");
    register_container_support_set_2D(app);
    const auto set = registered();
    ASSERT_TRUE(set);
    const struct
    {
        const wchar_t* id;
        const wchar_t* title;
        int type_flag;
    } rows[] = {
        {L"2D_ANGLE", L"Angle", 1},
        {L"2D_LENGTH_MARKER", L"Length Marker", 0},
        {L"2D_ANGLE_MARKER", L"Angle Marker", 0},
        {L"2D_ORTHOGONAL", L"Orthogonal", 0},
        {L"2D_PARALLEL", L"Parralel", 0},
        {L"2D_RATIO_MARKER", L"Ratio Marker", 0},
    };
    for (const auto& row : rows) {
        const auto type = set->find_annotation_type(row.id);
        ASSERT_TRUE(type) << std::string(row.id, row.id + std::wcslen(row.id));
        EXPECT_EQ(type->get_title(), row.title);
        EXPECT_EQ(type->get_type_flag(), row.type_flag);
        EXPECT_EQ(type->get_version(), L"1.0.0");
        int status = -1;
        const auto made = type->create_annotation(L"2D", L"m1", &status);
        ASSERT_TRUE(made);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(made->get_type(), type);
        EXPECT_EQ(made->get_support_set_name(), L"2D");
    }
}

} // namespace
} // namespace vemi::viewer::testing
