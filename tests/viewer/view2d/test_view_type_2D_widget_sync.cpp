// The synchronization widget: geometry and icons, the state box's text and
// the popup per mode, its commands, and the toggle button.

#include "gui/gui_button.h"
#include "support/gui_loop.h"
#include "viewer/view2d/oview_type_2D_widget_sync.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"
#include "viewer/view2d/view_type_2D_widgets.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace vemi;
using namespace vemi::widget_testing;
using sync_wnd = on_container<oview_type_2D_widget_sync_wnd_mfc>;

// Fixture for one synchronization widget: each test builds a fresh one, so no group, entry or
// host-call count carries over between cases.
struct sync_world
{
    // The scale goes to make_host, so the window is created at that display scale and the geometry
    // test can compare rectangles and icons per scale.
    explicit sync_world(double scale = 1.0)
    {
        app = std::make_shared<view2d_testing::view_application>();
        // The widget takes its captions from this table, so every expected text in the tests below
        // is built from these strings, e.g. the state text "Ref + 3" from the COMBO_REF_OFFSET
        // entry and the offset 3.
        app->table = localisation_table(localisation_table::map_type{
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_POS_ABS", L"Slice Position - Absolute"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_POS_OFF", L"Slice Position - Offset"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_ID_ABS", L"Slice ID - Absolute"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_ID_OFF", L"Slice ID - Offset"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_REF", L"Reference"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_CUSTOM", L"Custom"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_LIMIT_SAME_STUDY", L"Limit to the Same Study"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_ABSPOS", L"Absolute pos"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_ABSID", L"Absolute id"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_UNRESOLVED", L"Unresolved"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_REF", L"Reference"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_REF_OFFSET", L"Ref"},
            {"DIAL_VIEWTYPE_2D_WIDGET_SYNC_TOOLTIP", L"Synchronize Series"},
        });
        host = make_host(app, scale);
        container = std::make_shared<widget_container>(app);
        // The second container is only a target for a non-reference entry's reference field in
        // join.
        other = std::make_shared<widget_container>(app);
        widget = create_view_type_2D_widget(app, L"SYNC");
        window = std::make_shared<sync_wnd>(widget);
        window->container = container;
        window->set_host_callback(&count_host_call);
        // Records whether create_modeless returned nonzero; each test asserts this before reaching
        // any dialog item.
        made = window->create_modeless(host, 0, 1) != 0;
        // Calls made while the window is created are discarded, so the command test counts only
        // calls caused by its clicks.
        host_calls = 0;
    }
    ~sync_world() { host->destroy_window(); }

    // The container in a group in `mode`: a member with its entry as given.
    void join(int mode, bool member, bool resolved, bool reference, double offset)
    {
        // Each call replaces the container's group, so a case gets exactly one group in the
        // requested mode, even when it adds no entry.
        container->group = graphics::create_container_synchro_item(app, L"VIEWTYPE_2D");
        container->group->set_mode(mode);
        if (!member)
            return;
        auto mine = std::make_shared<graphics::container_synchro_entry>();
        mine->container = container;
        mine->resolved = resolved ? 1 : 0;
        mine->offset = offset;
        // A reference entry stores 0 here and gets no reference container; a following entry
        // stores 1 and points at `other`.
        mine->has_reference = reference ? 0 : 1;
        if (!reference)
            mine->reference = other;
        // get_entries returns a const list, so the cast lets the test append the entry directly.
        auto& entries =
            const_cast<std::list<graphics::container_synchro_item::entry_ptr>&>(container->group->get_entries());
        entries.push_back(mine);
    }
    // The popup after its items' updates.
    std::wstring popup()
    {
        // The menu is rebuilt on each call and every item is updated before the dump, so flags
        // reflect the current group; a null model leaves the loop and gives an empty dump.
        const auto model = window->build_sync_widget_menu();
        for (int i = 0; model && i < model->get_item_count(); ++i)
            model->get_item(i)->update();
        std::wstring out;
        dump_menu(model, out);
        return out;
    }

    std::shared_ptr<view2d_testing::view_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<widget_container> container, other;
    std::shared_ptr<toolbar_widget> widget;
    std::shared_ptr<sync_wnd> window;
    bool made = false;
};

// Control 2377 is the toggle button and 2378 the state box; icon slot 0 is checked against the
// normal image, slot 2 against the disabled one and slot 1 against the checked one.
TEST(widget_sync, geometry_and_icons_by_display_scale)
{
    struct scale_case
    {
        double scale;
        platform::rect button, box;
        double width;
        int normal, disabled, checked;
    };
    // From 1.25 upward the preferred width is 157 times the scale (2.0 gives 314), but 1.1 gives
    // 172.5 rather than 172.7, and it expects the same icons as 1.0 while its rectangles grow.
    const scale_case cases[] = {
        {1.0, {7, 5, 37, 29}, {42, 7, 152, 27}, 157, 8054, 8063, 8072},
        {1.25, {8, 6, 45, 36}, {52, 8, 189, 33}, 195.25, 8055, 8064, 8073},
        {1.5, {10, 7, 55, 43}, {63, 10, 228, 40}, 235.5, 8056, 8065, 8074},
        {2.0, {14, 10, 74, 58}, {84, 14, 304, 54}, 314, 8058, 8067, 8076},
        {2.5, {17, 12, 92, 72}, {105, 17, 380, 67}, 392.5, 8060, 8069, 8078},
        {1.1, {7, 5, 40, 31}, {46, 7, 167, 29}, 172.5, 8054, 8063, 8072},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        sync_world world(c.scale);
        ASSERT_TRUE(world.made);
        EXPECT_EQ(control_rect(*world.window, 2377), c.button);
        EXPECT_EQ(control_rect(*world.window, 2378), c.box);
        EXPECT_DOUBLE_EQ(world.window->get_preferred_width(), c.width);
        auto* b = dynamic_cast<gui_button*>(platform::window_from_handle(world.window->get_dialog()->item(2377)));
        ASSERT_TRUE(b);
        EXPECT_TRUE(is_resource(b->icons[0], c.normal));
        EXPECT_TRUE(is_resource(b->icons[2], c.disabled));
        EXPECT_TRUE(is_resource(b->icons[1], c.checked));
    }
}

// The button is enabled only once a group exists; the box is enabled and the button checked only
// when the container has an entry in that group.
TEST(widget_sync, state_box_by_mode)
{
    struct state_case
    {
        const char* what;
        bool group;
        int mode;
        bool member, resolved, reference;
        double offset;
        bool button_enabled, checked, box_enabled;
        const wchar_t* text;
    };
    // Modes 1 and 3 show a fixed text whatever the offset. For an entry that is resolved and is
    // not the reference, mode 4 shows the offset as a whole number and mode 2 in millimetres with
    // three decimals. The sign is written apart from the magnitude, so -1.25 gives "Ref - 1.250
    // mm".
    const state_case cases[] = {
        {"no group", false, 4, false, false, false, 0, false, false, false, L""},
        {"not a member", true, 4, false, false, false, 0, true, false, false, L""},
        {"mode 1", true, 1, true, true, false, 0, true, true, true, L"Absolute pos"},
        {"mode 3", true, 3, true, true, false, 0, true, true, true, L"Absolute id"},
        {"unresolved", true, 4, true, false, false, 0, true, true, true, L"Unresolved"},
        {"reference", true, 4, true, true, true, 0, true, true, true, L"Reference"},
        {"mode 4, 3 slices", true, 4, true, true, false, 3, true, true, true, L"Ref + 3"},
        {"mode 4, -2 slices", true, 4, true, true, false, -2, true, true, true, L"Ref - 2"},
        {"mode 2, -1.25 mm", true, 2, true, true, false, -1.25, true, true, true, L"Ref - 1.250 mm"},
        {"mode 2, 0.5 mm", true, 2, true, true, false, 0.5, true, true, true, L"Ref + 0.500 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sync_world world;
        ASSERT_TRUE(world.made);
        if (c.group)
            world.join(c.mode, c.member, c.resolved, c.reference, c.offset);
        world.window->update_state();
        auto* d = world.window->get_dialog();
        EXPECT_EQ(platform::window_from_handle(d->item(2377))->is_enabled(), c.button_enabled);
        EXPECT_EQ(world.window->is_part_checked(), c.checked);
        EXPECT_EQ(platform::window_from_handle(d->item(2378))->is_enabled(), c.box_enabled);
        EXPECT_EQ(world.window->get_part_text(), c.text);
    }
}

// In each dump the last digit of the mode item matches the group's mode: POSABS for 1, POSOFF for
// 2, IDABS for 3 and IDOFF for 4. The reference and offset items appear only for a member in mode
// 2 or 4.
TEST(widget_sync, popups_by_mode)
{
    struct popup_case
    {
        const char* what;
        int mode;
        bool member, reference;
        double offset;
        const wchar_t* dump;
    };
    // Mode 3 adds no reference items, so its two SEPARATOR3 lines sit next to each other; the test
    // pins that layout. In mode 2 the offset -1.25 matches none of the listed offsets 0, 1, 2, 3,
    // 5, 7 and 10, so CUSTOM is marked and shows the value. In mode 4 the offset 3 marks item 3
    // and leaves Custom with its plain caption.
    const popup_case cases[] = {
        {"mode 3 member: two separators in a row", 3, true, false, 0,
         L"POSABS 'Slice Position - Absolute' 10\nPOSOFF 'Slice Position - Offset' 10\nSEPARATOR1 '' 00\n"
         L"IDABS 'Slice ID - Absolute' 11\nIDOFF 'Slice ID - Offset' 10\nSEPARATOR3 '' 00\nSEPARATOR3 '' 00\n"
         L"LIMIT 'Limit to the Same Study' 11\n"},
        {"mode 4 reference: reference checked, no offsets", 4, true, true, 0,
         L"POSABS 'Slice Position - Absolute' 10\nPOSOFF 'Slice Position - Offset' 10\nSEPARATOR1 '' 00\n"
         L"IDABS 'Slice ID - Absolute' 10\nIDOFF 'Slice ID - Offset' 11\nSEPARATOR3 '' 00\n"
         L"SYNCREF 'Reference' 11\nSEPARATOR3 '' 00\nLIMIT 'Limit to the Same Study' 11\n"},
        {"mode 2 at -1.25 mm", 2, true, false, -1.25,
         L"POSABS 'Slice Position - Absolute' 10\nPOSOFF 'Slice Position - Offset' 11\nSEPARATOR1 '' 00\n"
         L"IDABS 'Slice ID - Absolute' 10\nIDOFF 'Slice ID - Offset' 10\nSEPARATOR3 '' 00\n"
         L"SYNCREF 'Reference' 10\nSYNCOFFSET|0 'Reference + 0 mm' 10\nSYNCOFFSET|1 'Reference + 1 mm' 10\n"
         L"SYNCOFFSET|2 'Reference + 2 mm' 10\nSYNCOFFSET|3 'Reference + 3 mm' 10\n"
         L"SYNCOFFSET|5 'Reference + 5 mm' 10\nSYNCOFFSET|7 'Reference + 7 mm' 10\n"
         L"SYNCOFFSET|10 'Reference + 10 mm' 10\nSYNCOFFSET|CUSTOM 'Custom (Reference - 1.250 mm)' 11\n"
         L"SEPARATOR3 '' 00\nLIMIT 'Limit to the Same Study' 11\n"},
        {"mode 4 at 3 slices", 4, true, false, 3,
         L"POSABS 'Slice Position - Absolute' 10\nPOSOFF 'Slice Position - Offset' 10\nSEPARATOR1 '' 00\n"
         L"IDABS 'Slice ID - Absolute' 10\nIDOFF 'Slice ID - Offset' 11\nSEPARATOR3 '' 00\n"
         L"SYNCREF 'Reference' 10\nSYNCOFFSET|0 'Reference + 0' 10\nSYNCOFFSET|1 'Reference + 1' 10\n"
         L"SYNCOFFSET|2 'Reference + 2' 10\nSYNCOFFSET|3 'Reference + 3' 11\nSYNCOFFSET|5 'Reference + 5' 10\n"
         L"SYNCOFFSET|7 'Reference + 7' 10\nSYNCOFFSET|10 'Reference + 10' 10\nSYNCOFFSET|CUSTOM 'Custom' 10\n"
         L"SEPARATOR3 '' 00\nLIMIT 'Limit to the Same Study' 11\n"},
        {"not a member", 4, false, false, 0,
         L"POSABS 'Slice Position - Absolute' 10\nPOSOFF 'Slice Position - Offset' 10\nSEPARATOR1 '' 00\n"
         L"IDABS 'Slice ID - Absolute' 10\nIDOFF 'Slice ID - Offset' 11\nSEPARATOR3 '' 00\n"
         L"LIMIT 'Limit to the Same Study' 11\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sync_world world;
        ASSERT_TRUE(world.made);
        world.join(c.mode, c.member, true, c.reference, c.offset);
        EXPECT_EQ(world.popup(), c.dump);
    }
}

// In mode 4 the offset is truncated toward zero: -4.9 becomes -4. The value is shown only when it
// matches no listed offset, so 3.7 becomes 3 and gives the plain "Custom". Offsets of ±1e300 clamp
// to the int limits, and mode 1 gives an empty caption.
TEST(widget_sync, custom_captions_clamp_to_the_int_range)
{
    struct caption_case
    {
        int mode;
        double offset;
        const wchar_t* caption;
    };
    const caption_case cases[] = {
        {4, 4.0, L"Custom (Reference + 4)"},
        {4, -4.9, L"Custom (Reference - 4)"},
        {4, 3.7, L"Custom"},
        {4, 1e300, L"Custom (Reference + 2147483647)"},
        {4, -1e300, L"Custom (Reference - 2147483648)"},
        {2, 2.5, L"Custom (Reference + 2.500 mm)"},
        {2, 5.0, L"Custom"},
        {1, 2.5, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sync_widget_custom_caption(L"Custom", L"Reference", c.mode, c.offset), c.caption)
            << c.mode << " " << c.offset;
}

TEST(widget_sync, commands_change_the_group_and_tell_the_host)
{
    sync_world world;
    ASSERT_TRUE(world.made);
    // The group exists in mode 4, but the container is not yet in it.
    world.join(4, false, false, false, 0);
    // The group is kept here so it can still be checked after the container's own pointer is reset
    // further down.
    const auto group = world.container->group;
    // The button adds the container without making the group follow it.
    world.window->on_button_clicked();
    EXPECT_NE(group->find_entry(world.container), nullptr);
    EXPECT_EQ(host_calls, 1);
    world.window->update_state();
    EXPECT_TRUE(world.window->is_part_checked());
    // Popup commands: the mode, then the limit.
    const auto run = [&](const wchar_t* id) {
        const auto model = world.window->build_sync_widget_menu();
        const auto item = model ? model->find_item(id) : nullptr;
        ASSERT_TRUE(item);
        item->execute();
    };
    run(L"POSOFF");
    EXPECT_EQ(group->get_mode(), 2);
    const int limit = group->get_option();
    run(L"LIMIT");
    // The expected option is taken from the value read before the command, so the check holds
    // whatever the option starts at.
    EXPECT_EQ(group->get_option(), limit ? 0 : 1);
    // The button again takes it out.
    world.window->on_button_clicked();
    EXPECT_EQ(group->find_entry(world.container), nullptr);
    EXPECT_EQ(host_calls, 2);
    // Without a group only the host hears of the click.
    world.container->group.reset();
    // The click still reaches the host and raises the count to 3, even with no group to change.
    world.window->on_button_clicked();
    EXPECT_EQ(host_calls, 3);
}

} // namespace
