/*
 * Tests the life of a window in the platform layer: the messages at creation and destruction and
 * their order, and messages aimed at dead handles. It also covers close and create refusals,
 * geometry and parent queries, and enable, text and show state. Further tests cover painting into
 * each host widget's back buffer, window_from_point, transient parents and focus and capture
 * notifications. Each test builds recording_window objects and reads their logs through of, for
 * one message number, and numbers, for the order. A reply can answer a message itself or return
 * nullopt to leave it to the default processing.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/dc.h"
#include "platform/bitmap.h"
#include "platform/host_widget.h"
#include "platform/image_list.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

// For each kind, the log starts with wm::create and then a wm::size sent while the handle is live.
// The size carries size_restored and the created width and height, so the overlapped case, (10,
// 20) to (210, 120), reports 200 by 100.
TEST(window_lifecycle, the_first_size_arrives_after_creation_for_each_kind)
{
    struct kind_case
    {
        window_kind kind;
        rect position;
    };
    static constexpr kind_case cases[] = {
        {window_kind::overlapped, {10, 20, 210, 120}},
        {window_kind::popup, {0, 0, 64, 32}},
        {window_kind::child, {5, 6, 45, 36}},
    };
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 300, 300})));
    for (const kind_case& c : cases) {
        recording_window w;
        // Only a child needs the parent's handle; p.kind then overrides whatever kind the helper
        // set.
        window_create_params p = c.kind == window_kind::child ? child_params(parent.handle(), c.position)
                                                               : top_params(c.position);
        p.kind = c.kind;
        ASSERT_TRUE(w.create(p)) << int(c.kind);
        ASSERT_GE(w.log.size(), 2u) << int(c.kind);
        EXPECT_EQ(w.log[0].msg.number, wm::create) << int(c.kind);
        EXPECT_EQ(w.log[1].msg.number, wm::size) << int(c.kind);
        EXPECT_EQ(w.log[1].msg.w, size_restored);
        EXPECT_EQ(get_x_lparam(w.log[1].msg.l), c.position.width()) << int(c.kind);
        EXPECT_EQ(get_y_lparam(w.log[1].msg.l), c.position.height()) << int(c.kind);
        EXPECT_TRUE(w.log[1].handle_live);
        EXPECT_EQ(w.client_rect(), (rect{0, 0, c.position.width(), c.position.height()}));
        // Showing at the same size says nothing new.
        w.show(sw_show_na);
        pump_for(20ms);
        // Still only the size from creation.
        EXPECT_EQ(w.of(wm::size).size(), 1u) << int(c.kind);
    }
}

// A recording window that also adds its handle to a list shared by several
// windows when it is destroyed, to show the order of destruction.
struct ordered_window : recording_window
{
    // Must point to a live vector before the window gets wm::destroy; each test shares one vector
    // among its windows.
    std::vector<window_handle>* order = nullptr;
    lresult on_message(message& m) override
    {
        if (m.number == wm::destroy)
            order->push_back(m.target);
        return recording_window::on_message(m);
    }
};

// Destroying the parent sends wm::destroy to it first and then down the tree, each while its
// handle is live. Afterwards every old handle fails each query: it is no window, has no object and
// no parent, a post is refused and a send answers 0.
TEST(window_lifecycle, destroy_reaches_parent_then_children_while_their_handles_live)
{
    std::vector<window_handle> order;
    ordered_window parent, child, grandchild;
    parent.order = child.order = grandchild.order = &order;
    ASSERT_TRUE(parent.create(top_params({0, 0, 200, 200})));
    ASSERT_TRUE(child.create(child_params(parent.handle(), {0, 0, 100, 100})));
    ASSERT_TRUE(grandchild.create(child_params(child.handle(), {0, 0, 50, 50})));
    const window_handle handles[] = {parent.handle(), child.handle(), grandchild.handle()};

    parent.destroy();

    // The handles were copied before destroy because handle() is empty afterwards.
    EXPECT_EQ(order, (std::vector<window_handle>{handles[0], handles[1], handles[2]}));
    for (recording_window* w : {static_cast<recording_window*>(&parent), static_cast<recording_window*>(&child),
                                static_cast<recording_window*>(&grandchild)}) {
        ASSERT_FALSE(w->of(wm::destroy).empty());
        EXPECT_TRUE(w->of(wm::destroy).back().handle_live);
        EXPECT_FALSE(w->is_window());
        EXPECT_FALSE(w->handle());
    }
    for (const window_handle h : handles) {
        EXPECT_FALSE(is_window(h));
        EXPECT_EQ(window_from_handle(h), nullptr);
        EXPECT_FALSE(get_parent(h));
        EXPECT_FALSE(post(h, wm::wnd_post_message, 0, 0));
        EXPECT_EQ(send(h, wm::user, 0, 0), 0);
    }
    // The objects are reusable.
    EXPECT_TRUE(parent.create(top_params({0, 0, 10, 10})));
}

// The popup owned by owner is not its child, yet destroying owner takes owned and owned's child
// first, and then owner and its own child.
TEST(window_lifecycle, owned_windows_are_destroyed_before_their_owner)
{
    std::vector<window_handle> order;
    ordered_window owner, child, owned, owned_child;
    owner.order = child.order = owned.order = owned_child.order = &order;
    ASSERT_TRUE(owner.create(top_params({0, 0, 200, 200})));
    ASSERT_TRUE(child.create(child_params(owner.handle(), {0, 0, 100, 100})));
    window_create_params popup = top_params({10, 10, 60, 60});
    popup.kind = window_kind::popup;
    popup.parent = owner.handle();
    ASSERT_TRUE(owned.create(popup));
    ASSERT_TRUE(owned_child.create(child_params(owned.handle(), {0, 0, 5, 5})));
    EXPECT_EQ(owned.parent(), owner.handle());
    EXPECT_FALSE(is_child(owner.handle(), owned.handle()));
    // Built before destroy, while the handles can still be read.
    const std::vector<window_handle> expected{owned.handle(), owned_child.handle(), owner.handle(), child.handle()};

    owner.destroy();

    EXPECT_EQ(order, expected);
    EXPECT_FALSE(owned.is_window());
}

// Ten posts are queued, but none is pumped before destroy. So none may reach the log, whose last
// entry stays wm::destroy.
TEST(window_lifecycle, posted_messages_to_a_destroyed_window_are_dropped)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 50, 50})));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(post(w.handle(), wm::wnd_post_message, wparam(i), 0));
    w.destroy();
    pump_for(30ms);
    EXPECT_TRUE(w.of(wm::wnd_post_message).empty());
    EXPECT_EQ(w.log.back().msg.number, wm::destroy);
}

TEST(window_lifecycle, close_asks_and_the_default_processing_destroys)
{
    struct close_case
    {
        bool refuse;
        bool alive_after;
    };
    // Without a refusal, the default close processing destroys the window. Answering 0 to
    // wm::close skips it and leaves the window alive with no wm::destroy.
    static constexpr close_case cases[] = {{false, false}, {true, true}};
    for (const close_case& c : cases) {
        recording_window w;
        ASSERT_TRUE(w.create(top_params({0, 0, 50, 50})));
        if (c.refuse)
            w.reply = [](message& m) -> std::optional<lresult> {
                if (m.number == wm::close)
                    return 0;
                return std::nullopt;
            };
        send(w.handle(), wm::close, 0, 0);
        EXPECT_EQ(w.is_window(), c.alive_after) << c.refuse;
        EXPECT_EQ(w.of(wm::destroy).size(), c.alive_after ? 0u : 1u) << c.refuse;
    }
}

TEST(window_lifecycle, a_create_handler_answering_minus_one_fails_the_creation)
{
    recording_window w;
    w.reply = [](message& m) -> std::optional<lresult> {
        if (m.number == wm::create)
            return -1;
        return std::nullopt;
    };
    // Answering -1 to wm::create makes create return false. The log then shows wm::destroy
    // straight after, with no wm::size between.
    EXPECT_FALSE(w.create(top_params({0, 0, 50, 50})));
    EXPECT_FALSE(w.is_window());
    EXPECT_EQ(w.numbers(), (std::vector<std::uint32_t>{wm::create, wm::destroy}));
}

TEST(window_lifecycle, a_window_destroyed_from_its_own_handler_goes_safely)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 50, 50})));
    // The first posted message destroys the window from inside its handler. The second must then
    // be dropped, so exactly one is logged.
    w.reply = [&](message& m) -> std::optional<lresult> {
        if (m.number == wm::wnd_post_message)
            w.destroy();
        return std::nullopt;
    };
    ASSERT_TRUE(post(w.handle(), wm::wnd_post_message, 1, 0));
    ASSERT_TRUE(post(w.handle(), wm::wnd_post_message, 2, 0));
    pump_for(30ms);
    EXPECT_EQ(w.of(wm::wnd_post_message).size(), 1u);
    EXPECT_FALSE(w.is_window());
}

TEST(window_lifecycle, geometry_parents_and_positions)
{
    recording_window top, child, grandchild;
    ASSERT_TRUE(top.create(top_params({100, 50, 400, 350})));
    ASSERT_TRUE(child.create(child_params(top.handle(), {10, 20, 110, 70})));
    ASSERT_TRUE(grandchild.create(child_params(child.handle(), {1, 2, 11, 12})));

    // The child rect (10, 20) to (110, 70) gives a 100 by 50 client area. origin is top's client
    // origin on screen, so origin + (15, 27) is (5, 7) in the child.
    EXPECT_EQ(child.client_rect(), (rect{0, 0, 100, 50}));
    const point origin = top.client_to_screen({0, 0});
    EXPECT_EQ(child.window_rect(), (rect{origin.x + 10, origin.y + 20, origin.x + 110, origin.y + 70}));
    EXPECT_EQ(child.screen_to_client({origin.x + 15, origin.y + 27}), (point{5, 7}));
    EXPECT_EQ(child.client_to_screen({5, 7}), (point{origin.x + 15, origin.y + 27}));

    EXPECT_EQ(get_parent(child.handle()), top.handle());
    EXPECT_EQ(grandchild.parent(), child.handle());
    EXPECT_FALSE(top.parent());
    // is_child reaches a grandchild, but it works neither upward nor on a window and itself.
    EXPECT_TRUE(is_child(top.handle(), grandchild.handle()));
    EXPECT_FALSE(is_child(grandchild.handle(), top.handle()));
    EXPECT_FALSE(is_child(child.handle(), child.handle()));

    struct move_case
    {
        int x, y, cx, cy;
        std::uint32_t flags;
        rect expected; // in the parent's client coordinates
        bool sized;
    };
    // swp_no_size keeps 100 by 50 while moving to (30, 40), with no wm::size. swp_no_move then
    // keeps (30, 40) and sizes to 60 by 25. The last case moves and sizes together.
    static constexpr move_case moves[] = {
        {30, 40, 0, 0, swp_no_size | swp_no_zorder, {30, 40, 130, 90}, false},
        {0, 0, 60, 25, swp_no_move | swp_no_zorder, {30, 40, 90, 65}, true},
        {5, 5, 20, 30, swp_no_zorder, {5, 5, 25, 35}, true},
    };
    for (const move_case& m : moves) {
        const std::size_t sizes_before = child.of(wm::size).size();
        ASSERT_TRUE(child.set_position(m.x, m.y, m.cx, m.cy, m.flags));
        const rect r = child.window_rect();
        // Subtracting origin turns the screen rectangle into top's client coordinates, which
        // expected uses.
        EXPECT_EQ((rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y}), m.expected)
            << m.x << "," << m.y << " " << m.cx << "x" << m.cy;
        // A sized case adds exactly one wm::size, carrying the new width and height.
        ASSERT_EQ(child.of(wm::size).size(), sizes_before + (m.sized ? 1 : 0));
        if (m.sized) {
            EXPECT_EQ(get_x_lparam(child.of(wm::size).back().msg.l), m.expected.width());
            EXPECT_EQ(get_y_lparam(child.of(wm::size).back().msg.l), m.expected.height());
        }
    }
}

TEST(window_lifecycle, enable_text_and_show_state)
{
    recording_window top, child;
    ASSERT_TRUE(top.create(top_params({0, 0, 100, 100})));
    ASSERT_TRUE(child.create(child_params(top.handle(), {0, 0, 10, 10})));

    EXPECT_FALSE(child.enable(false)); // was enabled
    EXPECT_FALSE(child.is_enabled());
    // One wm::enable arrives, with wparam 0 for disabling.
    ASSERT_EQ(child.of(wm::enable).size(), 1u);
    EXPECT_EQ(child.of(wm::enable)[0].msg.w, 0u);
    EXPECT_TRUE(child.enable(true)); // was disabled
    EXPECT_TRUE(child.is_enabled());
    // Disabling the parent leaves the child's own flag alone.
    top.enable(false);
    EXPECT_TRUE(child.is_enabled());
    top.enable(true);

    top.set_text(L"Fenêtre 窓");
    EXPECT_EQ(top.get_text(), L"Fenêtre 窓");
    child.set_text(L"label");
    EXPECT_EQ(child.get_text(), L"label");

    // A child not shown stays hidden when its parent appears.
    EXPECT_FALSE(top.show(sw_show_na));
    EXPECT_TRUE(top.is_visible());
    EXPECT_FALSE(child.is_visible());
    // show answers whether the window was visible before: false for the hidden child, and true
    // when the shown child is hidden again.
    EXPECT_FALSE(child.show(sw_show_na));
    EXPECT_TRUE(child.is_visible());
    EXPECT_TRUE(child.show(sw_hide));
    EXPECT_FALSE(child.is_visible());

    // Minimising reports a zero size; restoring reports the size again.
    top.log.clear();
    top.show(sw_minimize);
    pump_for(20ms);
    EXPECT_TRUE(top.is_minimized());
    top.show(sw_restore);
    pump_for(20ms);
    EXPECT_FALSE(top.is_minimized());
    EXPECT_TRUE(top.is_visible());
    // Only the minimise and restore sizes remain in the cleared log. The restored 100 by 100 is
    // the size top was created with.
    const auto sizes = top.of(wm::size);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].msg.w, size_minimized);
    EXPECT_EQ(sizes[0].msg.l, make_lparam(0, 0));
    EXPECT_EQ(sizes[1].msg.w, size_restored);
    EXPECT_EQ(sizes[1].msg.l, make_lparam(100, 100));
}

TEST(window_lifecycle, invalidate_with_erase_paints_background_then_window)
{
    recording_window top;
    window_create_params p = top_params({0, 0, 40, 30});
    p.background = rgb(10, 200, 30);
    ASSERT_TRUE(top.create(p));
    top.show(sw_show_na);
    pump_for(20ms);

    struct paint_case
    {
        bool erase;
        rect area;
    };
    // Each case invalidates an area, with or without erase, and then forces an update. Erase adds
    // wm::erase_background before wm::paint. The paint's update area must contain the invalidated
    // one, though it may be larger.
    static constexpr paint_case cases[] = {
        {true, {0, 0, 40, 30}},
        {false, {5, 5, 15, 10}},
        {true, {20, 0, 40, 30}},
    };
    for (const paint_case& c : cases) {
        // Cleared for each case, so numbers lists only this update's messages.
        top.log.clear();
        top.invalidate_rect(c.area, c.erase);
        top.update_now();
        const std::vector<std::uint32_t> expected =
            c.erase ? std::vector<std::uint32_t>{wm::erase_background, wm::paint}
                    : std::vector<std::uint32_t>{wm::paint};
        EXPECT_EQ(top.numbers(), expected) << c.erase;
        ASSERT_FALSE(top.of(wm::paint).empty());
        const rect painted = top.of(wm::paint).back().msg.update_area;
        EXPECT_TRUE(painted.left <= c.area.left && painted.top <= c.area.top && painted.right >= c.area.right &&
                    painted.bottom >= c.area.bottom);
    }
    // The default erase filled the back buffer with the background colour.
    host_widget* host = find_host(top.handle());
    ASSERT_NE(host, nullptr);
    // Pixel (25, 15) lies in the last case's erased area, (20, 0) to (40, 30), and top has no
    // reply drawing, so the colour is the default erase's.
    EXPECT_EQ(host->back_buffer().pixelColor(25, 15), QColor(10, 200, 30));
}

// A window holds a back buffer of its size only once it is drawn: the
// windows a program makes and sizes but never shows (a dialog's pages, its
// preferences) would otherwise hold megabytes each from the start.  Shown,
// and sized again, it paints whole into a buffer of its new size.
TEST(window_lifecycle, a_window_holds_its_back_buffer_only_once_drawn)
{
    recording_window top;
    window_create_params p = top_params({0, 0, 40, 30});
    p.background = rgb(10, 200, 30);
    ASSERT_TRUE(top.create(p));
    recording_window child;
    ASSERT_TRUE(child.create(child_params(top.handle(), {0, 0, 20, 10})));
    host_widget* top_host = find_host(top.handle());
    host_widget* child_host = find_host(child.handle());
    ASSERT_NE(top_host, nullptr);
    ASSERT_NE(child_host, nullptr);
    struct size_case
    {
        int top_width, top_height, child_width, child_height;
    };
    static constexpr size_case sizes[] = {{1200, 900, 1100, 800}, {60, 50, 30, 20}};
    for (const size_case& c : sizes) {
        ASSERT_TRUE(top.resize(c.top_width, c.top_height));
        ASSERT_TRUE(child.resize(c.child_width, c.child_height));
        pump_for(20ms);
        // Even at 1200 by 900 and 1100 by 800, both buffers stay null while the windows are
        // hidden.
        EXPECT_TRUE(top_host->back_buffer().isNull()) << "hidden, " << c.top_width << " x " << c.top_height;
        EXPECT_TRUE(child_host->back_buffer().isNull()) << "hidden, " << c.child_width << " x " << c.child_height;
    }
    top.show(sw_show_na);
    child.show(sw_show_na);
    pump_for(20ms);
    top.update_now();
    // The buffer matches the host widget's actual size, and its last pixel holds the background,
    // so the whole buffer was painted.
    EXPECT_EQ(top_host->back_buffer().size(), top_host->size());
    EXPECT_EQ(top_host->back_buffer().pixelColor(top_host->width() - 1, top_host->height() - 1), QColor(10, 200, 30));
    const QSize before = top_host->size();
    ASSERT_TRUE(top.resize(90, 80));
    pump_for(20ms);
    top.update_now();
    // Confirms that the resize took effect, so the size comparison after it means something.
    EXPECT_NE(top_host->size(), before);
    EXPECT_EQ(top_host->back_buffer().size(), top_host->size());
    EXPECT_EQ(top_host->back_buffer().pixelColor(top_host->width() - 1, top_host->height() - 1), QColor(10, 200, 30));
}

TEST(window_lifecycle, paint_handlers_draw_through_a_dc_clipped_to_the_update_area)
{
    recording_window top;
    window_create_params p = top_params({0, 0, 40, 30});
    p.background = rgb(0, 0, 0);
    ASSERT_TRUE(top.create(p));
    // Stays true only while every erase and paint message seen by the first handler carries a dc.
    bool dcs_given = true;
    // The handler paints the whole client area; only the update area changes.
    top.reply = [&](message& m) -> std::optional<lresult> {
        if (m.number == wm::erase_background || m.number == wm::paint)
            dcs_given = dcs_given && m.paint_dc != nullptr;
        if (m.number == wm::paint && m.paint_dc)
            m.paint_dc->fill_solid_rect({0, 0, 40, 30}, rgb(0, 0, 255));
        return std::nullopt;
    };
    top.show(sw_show_na);
    pump_for(20ms);
    top.update_now();
    host_widget* host = find_host(top.handle());
    ASSERT_NE(host, nullptr);
    // The first update painted the whole client area blue, so any pixel left untouched later reads
    // blue.
    ASSERT_EQ(host->back_buffer().pixelColor(0, 0), QColor(0, 0, 255));

    top.reply = [&](message& m) -> std::optional<lresult> {
        if (m.number == wm::paint && m.paint_dc)
            m.paint_dc->fill_solid_rect({0, 0, 40, 30}, rgb(255, 0, 0));
        return std::nullopt;
    };
    // Only (10, 10) to (20, 20) is invalid, so the red fill of the whole client area lands on x
    // and y 10 to 19. The cases probe both sides of the edges and the far corner.
    top.invalidate_rect({10, 10, 20, 20}, false);
    top.update_now();
    EXPECT_TRUE(dcs_given);
    struct pixel_case
    {
        int x, y;
        QColor expected;
    };
    const pixel_case pixels[] = {
        {10, 10, QColor(255, 0, 0)}, {19, 19, QColor(255, 0, 0)}, {9, 10, QColor(0, 0, 255)},
        {20, 19, QColor(0, 0, 255)}, {39, 29, QColor(0, 0, 255)},
    };
    for (const pixel_case& c : pixels)
        EXPECT_EQ(host->back_buffer().pixelColor(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// A window whose first paint showed only part of it (a child covered the
// rest, or its parent clipped it) is erased where it shows later: a child
// moved away, or a child scrolled into view, shows its background there
// rather than a never-painted buffer.
TEST(window_lifecycle, areas_shown_after_the_first_paint_are_erased_too)
{
    struct move_case
    {
        const char* what;
        rect child_before;
        point child_after;
        bool covered;  // a sibling lies over the child until it moves
        bool in_child; // the pixel is the child's (else the parent's)
        point pixel;   // in that window's client coordinates
    };
    // In the first two cases, the parent's pixel lay under the child at the first paint. In the
    // third, the child started at y 60 to 100, past the parent's 80-pixel height, so its pixel
    // (25, 35) was clipped. In the fourth, the cover hid the child's (5, 5).
    static constexpr move_case cases[] = {
        {"the parent under a child moved away", {10, 10, 60, 50}, {50, 10}, false, false, {20, 30}},
        {"the parent under a child scrolled up", {10, 10, 60, 50}, {10, -30}, false, false, {30, 40}},
        {"a child scrolled into view", {10, 60, 60, 100}, {10, 20}, false, true, {25, 35}},
        {"a child moved out from under a sibling", {10, 10, 60, 50}, {40, 30}, true, true, {5, 5}},
    };
    const colorref parent_colour = rgb(10, 200, 30), child_colour = rgb(200, 40, 90), cover_colour = rgb(0, 0, 250);
    for (const move_case& c : cases) {
        recording_window top, child, cover;
        window_create_params p = top_params({0, 0, 100, 80});
        p.background = parent_colour;
        ASSERT_TRUE(top.create(p)) << c.what;
        window_create_params q = child_params(top.handle(), c.child_before);
        q.background = child_colour;
        ASSERT_TRUE(child.create(q)) << c.what;
        // A sibling made after the child lies over it at (10, 10)-(30, 30).
        window_create_params o = child_params(top.handle(), {0, 0, 40, 40});
        o.background = cover_colour;
        ASSERT_TRUE(cover.create(o)) << c.what;
        child.show(sw_show_na);
        // The cover is shown at the first paint only when the case needs it, and it is hidden
        // again before the move.
        cover.show(c.covered ? sw_show_na : sw_hide);
        top.show(sw_show_na);
        pump_for(20ms);
        top.update_now();
        child.update_now();
        cover.show(sw_hide);
        child.move_to(c.child_after.x, c.child_after.y);
        pump_for(20ms);
        top.update_now();
        child.update_now();
        // The back buffer checked is the one of the window that owns the pixel.
        host_widget* host = find_host((c.in_child ? child : top).handle());
        ASSERT_NE(host, nullptr) << c.what;
        const colorref colour = c.in_child ? child_colour : parent_colour;
        const QColor expected(get_r(colour), get_g(colour), get_b(colour));
        EXPECT_EQ(host->back_buffer().pixelColor(c.pixel.x, c.pixel.y), expected) << c.what;
        // What the top-level window shows there, children included.
        host_widget* shown = find_host(top.handle());
        // grab renders top with its children, so the composed picture is checked too. A child's
        // pixel is shifted by child_after into top's coordinates.
        const QImage screen = shown->grab().toImage();
        const point at = c.in_child ? point{c.child_after.x + c.pixel.x, c.child_after.y + c.pixel.y} : c.pixel;
        EXPECT_EQ(screen.pixelColor(at.x, at.y).rgb(), expected.rgb()) << c.what;
    }
}

TEST(window_lifecycle, window_from_point_finds_the_deepest_enabled_window)
{
    recording_window top, child, disabled;
    ASSERT_TRUE(top.create(top_params({200, 150, 300, 250})));
    ASSERT_TRUE(child.create(child_params(top.handle(), {10, 10, 60, 60})));
    window_create_params off = child_params(top.handle(), {70, 10, 90, 30});
    off.disabled = true;
    // This window, (70, 10) to (90, 30), is created disabled, and a point inside it answers top.
    ASSERT_TRUE(disabled.create(off));
    child.show(sw_show_na);
    disabled.show(sw_show_na);
    top.show(sw_show_na);
    pump_for(20ms);

    struct point_case
    {
        point client; // in top's client coordinates
        window_handle expected;
    };
    const point_case cases[] = {
        {{30, 30}, child.handle()},
        {{5, 80}, top.handle()},
        {{75, 15}, top.handle()},
    };
    for (const point_case& c : cases)
        EXPECT_EQ(window_from_point(top.client_to_screen(c.client)), c.expected) << c.client.x << "," << c.client.y;
}

TEST(window_lifecycle, window_from_point_looks_through_a_drag_picture_under_the_pointer)
{
    recording_window top, child;
    ASSERT_TRUE(top.create(top_params({200, 150, 300, 250})));
    ASSERT_TRUE(child.create(child_params(top.handle(), {10, 10, 90, 90})));
    child.show(sw_show_na);
    top.show(sw_show_na);
    image_list pictures(60, 20);
    ASSERT_EQ(pictures.add(bitmap(60, 20, pixel_format::bgra32_premultiplied)), 0);
    // The picture's hot spot lies inside it: the pointer is over the
    // picture, as a dragged row's picture follows it.
    ASSERT_TRUE(pictures.begin_drag(0, {30, 10}));
    // A blank 60 by 20 picture with hotspot (30, 10) entered at top's (40, 40) covers the pointer,
    // yet the child beneath is found. (95, 95) lies past the child's (90, 90) edge and answers
    // top.
    const point pointer = top.client_to_screen({40, 40});
    ASSERT_TRUE(pictures.drag_enter(pointer));
    pump_for(20ms);
    ASSERT_TRUE(pictures.drag_image_rect().contains(pointer));
    EXPECT_EQ(window_from_point(pointer), child.handle());
    EXPECT_EQ(window_from_point(top.client_to_screen({95, 95})), top.handle());
    pictures.end_drag();
}

TEST(window_lifecycle, owned_top_level_windows_are_transient_to_the_window_system)
{
    recording_window owner, owned_popup, owned_frame, alone;
    ASSERT_TRUE(owner.create(top_params({0, 0, 200, 200})));
    window_create_params popup = top_params({10, 10, 60, 60});
    popup.kind = window_kind::popup;
    popup.parent = owner.handle();
    ASSERT_TRUE(owned_popup.create(popup));
    window_create_params framed = top_params({20, 20, 80, 80});
    framed.parent = owner.handle();
    ASSERT_TRUE(owned_frame.create(framed));
    ASSERT_TRUE(alone.create(top_params({30, 30, 90, 90})));
    for (window* w : {&owner, &owned_popup, &owned_frame, &alone})
        w->show(sw_show_na);
    pump_for(20ms);
    struct kind_case
    {
        window* w;
        bool transient;
    };
    // owner and alone are plain top-level windows. owned_popup and owned_frame have owner as
    // parent, and both are expected to be dialog-type widgets whose native window has owner's as
    // transient parent.
    const kind_case cases[] = {{&owner, false}, {&owned_popup, true}, {&owned_frame, true}, {&alone, false}};
    for (const kind_case& c : cases) {
        QWidget* widget = find_host(c.w->handle());
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isWindow());
        // Only the dialog types make the owner the window system's
        // transient parent (on X11 WM_TRANSIENT_FOR).
        EXPECT_EQ(widget->windowType() == Qt::Dialog, c.transient) << (c.w == &owner ? "owner" : "other");
        const QWindow* native = widget->windowHandle();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->transientParent() == find_host(owner.handle())->windowHandle(), c.transient);
    }
}

TEST(window_lifecycle, focus_moves_with_set_and_kill_focus_naming_each_other)
{
    recording_window top, a, b;
    ASSERT_TRUE(top.create(top_params({0, 0, 100, 100})));
    ASSERT_TRUE(a.create(child_params(top.handle(), {0, 0, 10, 10})));
    ASSERT_TRUE(b.create(child_params(top.handle(), {20, 0, 30, 10})));
    a.show(sw_show_na);
    b.show(sw_show_na);
    top.show(sw_show);
    // sw_show activates top; the wait ends when Qt reports it active, or fails after 2 s.
    ASSERT_TRUE(pump_until([&] { return find_host(top.handle())->isActiveWindow(); }, 2s));

    ASSERT_FALSE(top.of(wm::activate).empty());
    EXPECT_EQ(loword(top.of(wm::activate).back().msg.w), wa_active);
    EXPECT_TRUE(a.of(wm::activate).empty()); // only top-level windows are activated

    a.set_focus();
    ASSERT_TRUE(pump_until([&] { return get_focus() == a.handle(); }, 2s));
    // set_focus answers the window that had focus before, a here.
    EXPECT_EQ(b.set_focus(), a.handle());
    ASSERT_TRUE(pump_until([&] { return get_focus() == b.handle(); }, 2s));

    ASSERT_FALSE(a.of(wm::kill_focus).empty());
    // kill_focus names the window gaining focus, and set_focus names the one losing it.
    EXPECT_EQ(a.of(wm::kill_focus).back().msg.other, b.handle());
    ASSERT_FALSE(b.of(wm::set_focus).empty());
    EXPECT_EQ(b.of(wm::set_focus).back().msg.other, a.handle());
}

TEST(window_lifecycle, capture_changes_tell_the_window_that_loses_it)
{
    recording_window top, a, b;
    ASSERT_TRUE(top.create(top_params({0, 0, 100, 100})));
    ASSERT_TRUE(a.create(child_params(top.handle(), {0, 0, 10, 10})));
    ASSERT_TRUE(b.create(child_params(top.handle(), {20, 0, 30, 10})));

    // set_capture answers the previous holder: none at first, then a.
    EXPECT_FALSE(a.set_capture());
    EXPECT_EQ(get_capture(), a.handle());
    EXPECT_EQ(b.set_capture(), a.handle());
    ASSERT_EQ(a.of(wm::capture_changed).size(), 1u);
    EXPECT_EQ(a.of(wm::capture_changed)[0].msg.other, b.handle());
    release_capture();
    EXPECT_FALSE(get_capture());
    ASSERT_EQ(b.of(wm::capture_changed).size(), 1u);
    // release_capture tells b, with no new holder named.
    EXPECT_FALSE(b.of(wm::capture_changed)[0].msg.other);
}

} // namespace
} // namespace vemi::platform::testing
