/*
 * Tests the default history bar window made by its type. It lays out a header scaled by the host
 * above a strip, fills the header from patients broadcast through the application, draws header
 * text literally, and hands a dragged series to a platform drop target as an encoded token. Each
 * test builds a viewer_application and a host or target window, then the bar from
 * create_default_history_bar_type. Windows are destroyed before the application is released. Pixel
 * checks read a grabbed bitmap at 4 bytes per pixel, with rows found through its stride.
 */
#include "viewer_test_support.h"

#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "gui/dragged_entities.h"
#include "gui/gui_dialog.h"
#include "platform/bitmap.h"
#include "platform/drag_drop.h"
#include "platform/input_simulation.h"
#include "support/gui_loop.h"
#include "viewer/page/history_strip.h"
#include "viewer/page/history_tree.h"
#include "viewer/page/oviewer_default_history_bar_wnd.h"
#include "viewer/page/oviewer_default_history_bar_type.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <list>

namespace vemi::test {
namespace {

using test::in_parent;

// Overload for a raw handle: it resolves the platform window and reuses the window-based
// in_parent. An unknown handle yields an empty rect, so the comparison fails instead of
// dereferencing null.
platform::rect in_parent(platform::window_handle h)
{
    const platform::window* w = platform::window_from_handle(h);
    return w ? vemi::test::in_parent(*w) : platform::rect{};
}

TEST(history_bar, header_layout_events_and_the_tree_height)
{
    auto app = std::make_shared<viewer_application>();
    app->theme = new gui_dark_black_theme();
    auto host = std::make_shared<watched_page_wnd>(app);
    // The last argument, 1.5, is the scale that every pixel expectation below is derived from;
    // create reports success as 1.
    ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, 1.5), 1);
    host->get_dialog()->resize(300, 800);

    auto type = create_default_history_bar_type(app, L"DEFAULT", L"DEFAULT");
    EXPECT_EQ(type->get_id(), L"DEFAULT");
    auto bar = std::dynamic_pointer_cast<oviewer_default_history_bar_wnd>(type->create_window(host));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->get_owner(), type);
    ASSERT_EQ(bar->create_modeless(host, 0, 1), 1);
    bar->set_position(0, 0, 300, 800);
    // Asking for 0.8 must read back as 0.5: the bar does not keep the requested fraction as given.
    bar->set_tree_height(0.8f);
    EXPECT_EQ(bar->get_tree_height(), 0.5);

    // Scale 1.5: a header 150 high; line 0 at (7, 37), 37 high; line 1 at
    // y 77 and line 2 at y 100, 30 high; the button 24 square at y 7.
    EXPECT_EQ(bar->get_header_height(), 150);
    mfc_dialog* dialog = bar->get_dialog();
    EXPECT_EQ(in_parent(dialog->item(2063)), (platform::rect{7, 37, 7 + 285, 37 + 37}));
    EXPECT_EQ(in_parent(dialog->item(2064)).top, 77);
    EXPECT_EQ(in_parent(dialog->item(2064)).height(), 30);
    EXPECT_EQ(in_parent(dialog->item(2065)).top, 100);
    // x = trunc(300 - 7.5 - 24) = 268.
    EXPECT_EQ(in_parent(dialog->item(2066)), (platform::rect{268, 7, 268 + 24, 31}));
    // The strip takes the rest of the bar below the header: from y 150, the header height, down to
    // the full 800.
    EXPECT_EQ(in_parent(bar->get_strip_wnd()->get_dialog()->handle()), (platform::rect{0, 150, 300, 800}));
    // 81 is the strip's 54-pixel study header at scale 1 times the 1.5 scale.
    EXPECT_EQ(bar->strip()->study_header_height, 81);

    // Opening shows the first patient; closing it empties the header.
    auto patient = opened_patient::create();
    auto record = db::patient_base::create();
    record->header().id = L"ID-7";
    record->name_alphabetic = L"Doe^Jane";
    record->sex = L"F";
    patient->set_record(record);
    auto study = opened_study::create();
    study->set_record(db::study_base::create());
    patient->add_study(study);
    const std::list<std::shared_ptr<opened_patient>> opened{patient};
    // The list's address travels as the integer parameter, so the list must outlive the call; here
    // it is a local of the test.
    app->broadcast(2700, reinterpret_cast<std::intptr_t>(&opened), 0);
    EXPECT_EQ(bar->get_header_line(0), L"ID-7");
    // The caret between name components is shown as a space: "Doe^Jane" becomes "Doe Jane".
    EXPECT_EQ(bar->get_header_line(1), L"Doe Jane");
    EXPECT_EQ(bar->get_header_line(2), L"F");
    ASSERT_TRUE(bar->tree().get_current_patient());
    // The picture of the bar, kept beside the test output.
    bar->get_dialog()->update_now();
    bar->get_strip_wnd()->get_dialog()->update_now();
    platform::bitmap shot = host->get_dialog()->grab_client();
    shot.save(std::string(VEMI_BINARY_DIR) + "/history_bar.png", platform::image_file_type::png);
    ASSERT_TRUE(shot.lock());
    const std::uint8_t* header = shot.bits() + 10 * shot.stride() + 150 * 4;
    EXPECT_EQ(header[0] + header[1] + header[2], 0) << "the header is black";
    int white = 0;
    for (int y = 37; y < 74; ++y)
        for (int x = 7; x < 100; ++x) {
            const std::uint8_t* p = shot.bits() + y * shot.stride() + x * 4;
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 50) << "line 0 in white";
    shot.unlock();
    // A patient ID is data: its "&" is drawn, never taken for a mnemonic
    // marker (which would draw "W&W" as wide as "WW", the second W
    // underlined).
    const auto right_edge_of_line_0 = [&](const std::wstring& text) {
        bar->set_header_line(0, text);
        bar->get_dialog()->update_now();
        platform::bitmap picture = host->get_dialog()->grab_client();
        int right = -1;
        if (!picture.lock())
            return right;
        for (int y = 37; y < 74; ++y)
            for (int x = 7; x < 292; ++x) {
                const std::uint8_t* p = picture.bits() + y * picture.stride() + x * 4;
                if (p[0] > 128 && p[1] > 128 && p[2] > 128)
                    right = std::max(right, x);
            }
        picture.unlock();
        return right;
    };
    const int without = right_edge_of_line_0(L"WW");
    const int with = right_edge_of_line_0(L"W&W");
    EXPECT_GT(without, 7);
    // Were "&" a mnemonic marker, "W&W" would end where "WW" ends; at least 8 more pixels show
    // that the ampersand is drawn.
    EXPECT_GE(with - without, 8) << "the '&' of \"W&W\" takes its room";
    bar->set_header_line(0, L"ID-7");
    // With the study's address, the study leaves the current patient's children while the patient
    // stays shown.
    app->broadcast(2702, reinterpret_cast<std::intptr_t>(study.get()), 0);
    EXPECT_TRUE(bar->tree().get_current_patient()->children.empty());
    app->broadcast(2701, reinterpret_cast<std::intptr_t>(patient.get()), 0);
    EXPECT_EQ(bar->tree().get_current_patient(), nullptr);
    EXPECT_EQ(bar->get_header_line(0), L"");

    bar->destroy_window();
    host->destroy_window();
    app->release();
}

} // namespace
} // namespace vemi::test


namespace vemi::test {
namespace {

// A drop target that turns the dropped token back into its entity.
struct resolving_target final : platform::drag_drop::target
{
    // Every enter and hover answers with copy, so the drag loop lets the drop happen over this
    // window.
    std::uint32_t drag_enter(const platform::drag_drop::data&, std::uint32_t, platform::point, std::uint32_t) override
    {
        return platform::drag_drop::effect::copy;
    }
    std::uint32_t drag_over(std::uint32_t, platform::point, std::uint32_t) override
    {
        return platform::drag_drop::effect::copy;
    }
    void drag_leave() override {}
    // Records the data format and decodes the bytes back into the entity and its kind.
    std::uint32_t drop(const platform::drag_drop::data& d, std::uint32_t, platform::point, std::uint32_t) override
    {
        format = d.format;
        entity = decode_dragged_entity(d.bytes, &kind);
        return platform::drag_drop::effect::copy;
    }
    std::string format;
    std::shared_ptr<void> entity;
    // Starts at 99, so an untouched value shows that drop never ran.
    std::uint32_t kind = 99;
};

TEST(history_bar, a_dragged_series_reaches_a_drop_target_as_a_token)
{
    auto app = std::make_shared<viewer_application>();
    auto target_window = std::make_shared<watched_page_wnd>(app);
    ASSERT_EQ(target_window->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, 1.0),
              1);
    // Puts the 200 x 200 target at (300, 0) without changing its z-order; the simulated mouse aims
    // at its client points.
    target_window->get_dialog()->set_position(300, 0, 200, 200, platform::swp_no_zorder);
    // Pumps messages briefly so the move is applied before client points are turned into screen
    // points.
    vemi::testing::pump_for(std::chrono::milliseconds(20));
    auto target = std::make_shared<resolving_target>();
    platform::drag_drop::register_target(target_window->get_dialog()->handle(), target);

    auto patient = opened_patient::create();
    patient->set_record(db::patient_base::create());
    auto study = opened_study::create();
    patient->add_study(study);
    auto series = opened_series::create();
    study->add_series(series);
    auto type = create_default_history_bar_type(app, L"DEFAULT", L"DEFAULT");
    // The bar's own window is never created: start_drag only needs the tree's element.
    auto bar = std::dynamic_pointer_cast<oviewer_default_history_bar_wnd>(type->create_window(nullptr));
    bar->tree().add_patients({patient});
    const auto element = bar->tree().find_series_element(series.get());
    ASSERT_TRUE(element);

    platform::window* drop_here = target_window->get_dialog();
    // start_drag does not return until the drag ends, so the input is queued to run inside its
    // loop: two moves over the target, then the release at (50, 50) that drops.
    vemi::testing::soon([&] {
        namespace simulate = platform::simulate;
        simulate::mouse(simulate::mouse_action::move, drop_here->client_to_screen({40, 50}));
        simulate::mouse(simulate::mouse_action::move, drop_here->client_to_screen({50, 50}));
        simulate::mouse(simulate::mouse_action::left_up, drop_here->client_to_screen({50, 50}));
    });
    EXPECT_EQ(bar->start_drag(element), 1);
    EXPECT_EQ(target->format, "OSDragOpenedEntity");
    // The token resolves to the very series object, compared as a shared_ptr<void> taken through
    // object.
    EXPECT_EQ(target->entity, std::static_pointer_cast<void>(std::static_pointer_cast<object>(series)));
    EXPECT_EQ(target->kind, 2u);
    // The target is revoked while its window still exists, before that window is destroyed.
    platform::drag_drop::revoke_target(target_window->get_dialog()->handle());
    target_window->destroy_window();
    app->release();
}

} // namespace
} // namespace vemi::test
