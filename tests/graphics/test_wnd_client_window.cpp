#include "driver_canvas.h"

#include "graphics/wnd_client_window.h"
#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/dc.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <utility>

namespace vemi::graphics {
namespace {

using namespace std::chrono_literals;
using testing::pixel_of;
using testing::rgba;

// The message box's template: its controls sit along the left and the
// bottom, so the middle of the right half shows only what is drawn there.
constexpr int plain_template = 1226;

std::shared_ptr<wnd> make_window()
{
    auto w = std::make_shared<wnd>(nullptr);
    if (!w->create(nullptr, std::make_unique<mfc_dialog>(plain_template), 0, true, nullptr, plain_template, L"", 0,
                   1.0))
        return nullptr;
    vemi::testing::pump_for(20ms);
    return w;
}

TEST(wnd_client_window, answers_the_windows_client_rectangle_and_nothing_once_it_is_gone)
{
    auto w = make_window();
    ASSERT_NE(w, nullptr);
    wnd_client_window adapter(w);
    wnd_rect expected;
    ASSERT_EQ(w->get_client_rect(expected), 1);
    double x = -1, y = -1, width = -1, height = -1;
    ASSERT_EQ(adapter.get_client_rect(x, y, width, height), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, expected.width);
    EXPECT_EQ(height, expected.height);
    EXPECT_GT(width, 0);
    EXPECT_NE(adapter.get_dc(), nullptr);
    EXPECT_EQ(adapter.get_window(), w);

    // Its OS window destroyed: no rectangle (outputs untouched), no dc.
    w->destroy_window();
    x = y = width = height = 7;
    EXPECT_EQ(adapter.get_client_rect(x, y, width, height), 0);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(adapter.get_dc(), nullptr);

    // The logic window released: the adapter kept it not alive.
    std::weak_ptr<wnd> gone = w;
    w.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(adapter.get_client_rect(x, y, width, height), 0);
    EXPECT_EQ(adapter.get_dc(), nullptr);
    EXPECT_EQ(adapter.get_window(), nullptr);
}

TEST(wnd_client_window, the_gdiplus_window_target_presents_into_a_real_window)
{
    auto w = make_window();
    ASSERT_NE(w, nullptr);
    auto adapter = std::make_shared<wnd_client_window>(w);
    double x = 0, y = 0, cw = 0, ch = 0;
    ASSERT_EQ(adapter->get_client_rect(x, y, cw, ch), 1);
    const int width = int(cw), height = int(ch);

    auto d = create_gdi_driver(nullptr);
    ASSERT_EQ(d->get_name(), L"GDIPLUS");
    render_target target;
    target.window = adapter;
    target.handle = adapter.get();
    auto context = d->create_context(target);
    ASSERT_NE(context, nullptr);
    context->set_size(width, height);

    // A 20 x 20 red square centred at (cx, cy) (device pixels, y down) on blue.
    const int cx = width * 7 / 10, cy = height * 4 / 10;
    d->bind_context(context);
    d->set_viewport(0, 0, width, height);
    d->set_clear_color_bytes(0, 0, 255, 255);
    d->clear();
    render_info info(nullptr);
    make_ortho_matrix(info.projection, 0, width, 0, height, -1, 1);
    info.model[12] = cx;          // fill_rect centres the square here
    info.model[13] = height - cy; // model y grows upwards
    d->set_color_bytes(255, 0, 0, 255);
    d->fill_rect(info, 20, 20);

    // Nothing reaches the window before present.
    platform::bitmap before = w->get_dialog()->grab_client();
    ASSERT_EQ(before.width(), width);
    EXPECT_NE(pixel_of(before, cx, cy), (rgba{255, 0, 0, 255}));
    EXPECT_NE(pixel_of(before, cx + 30, cy), (rgba{0, 0, 255, 255}));

    context->present();
    platform::bitmap after = w->get_dialog()->grab_client();
    ASSERT_EQ(after.width(), width);
    ASSERT_EQ(after.height(), height);
    // Inside the square red, a few pixels outside it blue (its exact edges
    // are the driver's own tests).
    for (const auto& [x, y] : {std::pair{cx, cy}, {cx - 8, cy - 8}, {cx + 8, cy + 8}, {cx - 8, cy + 8}})
        EXPECT_EQ(pixel_of(after, x, y), (rgba{255, 0, 0, 255})) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{cx + 13, cy}, {cx - 13, cy}, {cx, cy - 13}, {cx, cy + 13}, {cx + 30, cy}})
        EXPECT_EQ(pixel_of(after, x, y), (rgba{0, 0, 255, 255})) << x << ", " << y;
    EXPECT_EQ(pixel_of(after, width - 1, 0), (rgba{0, 0, 255, 255}));

    // The window gone, present draws nowhere and fails nothing.
    w->destroy_window();
    d->bind_context(context);
    d->clear();
    context->present();
    d->bind_context(nullptr);
}

} // namespace
} // namespace vemi::graphics
