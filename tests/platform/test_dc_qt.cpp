// The platform layer's own ways of making dcs over toolkit images and
// painters, which its window and printing code paint through.
#include "platform/dc_qt.h"

#include <gtest/gtest.h>

namespace vemi::platform {
namespace {

TEST(dc_qt, dc_over_an_image_draws_into_it)
{
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        const std::unique_ptr<dc> d = qt::make_dc(image);
        EXPECT_FALSE(d->is_printing());
        EXPECT_EQ(d->device_size(), (size{6, 4}));
        EXPECT_EQ(qt::image_of(*d), &image);
        d->fill_solid_rect({1, 1, 3, 2}, rgb(255, 0, 0));
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(x, y), (x >= 1 && x < 3 && y == 1) ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    // The dc's painter has ended: the image can be painted again.
    QPainter again(&image);
    EXPECT_TRUE(again.isActive());
}

TEST(dc_qt, dc_over_a_lent_painter_leaves_its_state_as_found)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        const std::unique_ptr<dc> d = qt::make_dc(painter, true);
        EXPECT_TRUE(d->is_printing());
        d->set_viewport_org({2, 2});
        d->intersect_clip_rect({0, 0, 3, 3});
        d->fill_solid_rect({0, 0, 10, 10}, 0);
    }
    EXPECT_TRUE(painter.worldTransform().isIdentity());
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

} // namespace
} // namespace vemi::platform
