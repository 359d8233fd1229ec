// The ratio action: markers waiting for their reference, the earlier
// references offered with them, and the click that picks one (or none).

#include "../driver_canvas.h"
#include "derived_action_fixture.h"

#include "core/text/builtin_localisation.h"
#include "graphics/annotations/actions/oannotation_2d_action_ratio.h"
#include "graphics/annotations/oannotation_2d_ratio_marker.h"
#include "graphics/camera.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi::graphics::testing {
namespace {

using ratio_ptr = std::shared_ptr<oannotation_2d_ratio_marker>;

// The ratio markers' application: its texts are the English ones.
class english_ratio_app final : public container_test_app
{
public:
    // The ratio markers read their texts through this table, which lets the first test compare a
    // marker's waiting text with the English "ANNOT2D_RATIO_CLICK_HERE" entry.
    const localisation_table& get_localisation_table() const override { return english; }
    localisation_table english = core::load_builtin_localisation_table(L"EN");
};

struct ratio_action_fixture : derived_action_fixture
{
    // The action is built on `app`, but the marker type registered in SetUp takes `texts`; the
    // cast gives the tests the ratio members such as `active`, `get_chosen` and the two marker
    // lists.
    std::shared_ptr<oannotation_2d_action_ratio> action = std::dynamic_pointer_cast<oannotation_2d_action_ratio>(
        create_annotation_2d_action_ratio(app, L"2D_RATIO", L"Ratio"));
    std::shared_ptr<english_ratio_app> texts = std::make_shared<english_ratio_app>();
    canvas surface{200, 100};

    void SetUp() override
    {
        derived_action_fixture::SetUp();
        // This runs after the base SetUp, so `set` already exists when the marker type is
        // registered on it; markers the action creates take their texts from `texts`.
        set->register_annotation_type(
            create_annotation_2d_ratio_marker_type(texts, L"2D_RATIO_MARKER", L"Ratio Marker", 0), 1);
    }

    // Draws every annotation of the picture as box 0 would, so that the
    // markers' labels can be hit.
    void draw_box()
    {
        render_request request;
        request.context = surface.context;
        request.renderer = r;
        request.width = surface.width;
        request.height = surface.height;
        render_info info(r);
        r->cam->get_inverse_world_matrix(info.view, nullptr);
        // The aspect passed is height over width, 100 / 200 = 0.5, matching the canvas.
        info.projection = r->cam->get_projection_matrix(double(surface.height) / surface.width);
        for (const auto& a : r->picture->get_annotations()) {
            // Each annotation is prepared and then rendered, so its label boxes for `r` exist
            // before `press_on` looks them up.
            a->prepare(request, 1);
            a->render(surface.d, info);
        }
        surface.present();
    }

    // Presses the left button on the centre of `m`'s label (rows from the top).
    void press_on(const ratio_ptr& m)
    {
        draw_box();
        ASSERT_TRUE(m->is_label_drawn());
        // The box is looked up for renderer `r`; a label that was never drawn has none, hence the
        // two checks.
        const marker_label_box* box = m->get_label_boxes().find(r);
        ASSERT_NE(box, nullptr);
        // The box's y is flipped into window rows on the 100-row canvas; for example, a box y of
        // 30 becomes row 100 - 30 - 1 = 69.
        action->on_left_button_down(c, 0, box->x, 100 - box->y - 1, 0, 0);
    }

    // This returns the first ratio marker whose parent is `a`, or null when `a` has none.
    ratio_ptr marker_under(const std::shared_ptr<annotation>& a) const
    {
        for (const auto& m : all_of<oannotation_2d_ratio_marker>())
            if (m->get_parent_annotation() == a)
                return m;
        return nullptr;
    }

    void expect_waiting()
    {
        // While waiting, the action is active, holds the canvas as its current action and refuses
        // the context menu.
        EXPECT_EQ(action->active, 1);
        EXPECT_EQ(c->current_action.lock(), action);
        EXPECT_EQ(action->allows_context_menu(), 0);
    }
    void expect_idle()
    {
        EXPECT_EQ(action->active, 0);
        EXPECT_EQ(c->current_action.lock(), nullptr);
        // Once the action is idle, both the pending new markers and the offered candidates have
        // been cleared.
        EXPECT_TRUE(action->get_new_markers().empty());
        EXPECT_TRUE(action->get_reference_candidates().empty());
    }
};

TEST_F(ratio_action_fixture, a_click_on_a_new_marker_makes_it_the_reference)
{
    auto a = polyline({{10, 20}, {110, 20}});
    auto b = polyline({{10, 70}, {60, 70}});
    select_in_order({{a, {0}}, {b, {0}}});
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    expect_waiting();
    const ratio_ptr ma = marker_under(a);
    const ratio_ptr mb = marker_under(b);
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(ma->awaiting_reference, 1);
    EXPECT_EQ(mb->awaiting_reference, 1);
    EXPECT_EQ(ma->get_text(r), texts->english["ANNOT2D_RATIO_CLICK_HERE"]);
    EXPECT_FALSE(ma->get_text(r).empty());
    // The new markers are selected in the order their parents were selected.
    EXPECT_EQ(selected(), (renderer::annotation_list{ma, mb}));
    EXPECT_EQ(c->redraws, std::vector<int>{0});
    press_on(mb);
    EXPECT_EQ(action->get_chosen(), mb);
    EXPECT_EQ(mb->is_reference, 1);
    EXPECT_EQ(mb->awaiting_reference, 0);
    // The marker chosen as reference measures itself, hence 100%.
    EXPECT_EQ(mb->get_text(r), L"100%");
    EXPECT_EQ(ma->is_reference, 0);
    EXPECT_EQ(ma->awaiting_reference, 0);
    EXPECT_EQ(ma->get_reference(), mb);
    EXPECT_EQ(all_of<oannotation_2d_ratio_marker>().size(), 2u);
    // The click adds a second redraw of box 0 after the one made by `execute`.
    EXPECT_EQ(c->redraws, (std::vector<int>{0, 0}));
    expect_idle();
}

TEST_F(ratio_action_fixture, a_miss_or_a_cancel_removes_the_new_markers)
{
    auto a = polyline({{10, 20}, {110, 20}});
    // Both ways of ending are run on the same polyline: pass 0 clicks beside every label, and pass
    // 1 cancels through `finish`.
    for (const int cancel : {0, 1}) {
        select_in_order({{a, {0}}});
        EXPECT_EQ(action->execute(c, 0), 1);
        ASSERT_EQ(all_of<oannotation_2d_ratio_marker>().size(), 1u);
        expect_waiting();
        if (cancel) {
            action->finish(c, 0, 1);
        } else {
            draw_box();
            // Window point (190, 95) lies near the bottom-right corner, away from the label of the
            // only marker, so nothing is chosen.
            action->on_left_button_down(c, 0, 190, 95, 0, 0);
            EXPECT_EQ(action->get_chosen(), nullptr);
        }
        EXPECT_TRUE(all_of<oannotation_2d_ratio_marker>().empty()) << cancel;
        EXPECT_EQ(all_annotations(), renderer::annotation_list{a});
        expect_idle();
    }
}

TEST_F(ratio_action_fixture, earlier_references_are_offered_and_can_be_picked)
{
    auto a = polyline({{10, 20}, {110, 20}});
    auto b = polyline({{10, 70}, {60, 70}});
    select_in_order({{a, {0}}, {b, {0}}});
    action->execute(c, 0);
    const ratio_ptr reference = marker_under(a);
    press_on(reference);
    ASSERT_EQ(reference->is_reference, 1);
    const ratio_ptr measured = marker_under(b);

    // A third line is measured after `a`'s marker has become a reference, and `b`'s marker refers
    // to it.
    auto d = polyline({{130, 50}, {190, 90}});
    select_in_order({{d, {0}}});
    action->execute(c, 0);
    expect_waiting();
    const ratio_ptr fresh = marker_under(d);
    ASSERT_TRUE(fresh);
    // Only the earlier reference is offered, selected while the action
    // waits and showing the click-here text.
    EXPECT_EQ(action->get_reference_candidates(), oannotation_2d_action_ratio::marker_list{reference});
    EXPECT_EQ(reference->awaiting_reference, 1);
    EXPECT_TRUE(reference->is_selected_by(r));
    EXPECT_EQ(measured->awaiting_reference, 0);
    EXPECT_FALSE(measured->is_selected_by(r));
    // Picking an earlier reference attaches `fresh` to it; no new reference is made, and the
    // selection goes back to the new marker.
    press_on(reference);
    EXPECT_EQ(action->get_chosen(), reference);
    EXPECT_EQ(fresh->get_reference(), reference);
    EXPECT_EQ(fresh->is_reference, 0);
    EXPECT_EQ(reference->is_reference, 1);
    EXPECT_EQ(reference->awaiting_reference, 0);
    EXPECT_FALSE(reference->is_selected_by(r));
    EXPECT_TRUE(fresh->is_selected_by(r));
    expect_idle();
}

TEST_F(ratio_action_fixture, without_a_chain_it_still_waits_for_one_click)
{
    // A polyline of type "OTHER" gets no ratio marker, yet `execute` still succeeds and waits.
    auto foreign = polyline({{10, 20}, {110, 20}}, L"OTHER");
    select_in_order({{foreign, {0}}});
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    expect_waiting();
    EXPECT_TRUE(all_of<oannotation_2d_ratio_marker>().empty());
    EXPECT_TRUE(selected().empty());
    // Any click ends the wait, here one on the line itself, and nothing is added.
    action->on_left_button_down(c, 0, 60, 20, 0, 0);
    EXPECT_EQ(all_annotations(), renderer::annotation_list{foreign});
    expect_idle();
}

} // namespace
} // namespace vemi::graphics::testing
