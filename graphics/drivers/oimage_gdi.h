#pragma once

#include "graphics/driver_image.h"

namespace vemi::graphics {

// A picture of the driver on a platform bitmap (32-bit premultiplied or
// 24-bit), drawn as the unit square centred on the model origin.
class oimage_gdi final : public driver_image
{
public:
    oimage_gdi();
    ~oimage_gdi() override;

    void set_bitmap(const std::shared_ptr<dicom_image>& image) override;
    int create(int width, int height, int format, const void* pixels) override;
    int assign_bitmap(const std::shared_ptr<platform::bitmap>& source, int share) override;
    int is_valid() override;
    int is_ready() override;
    int query_option(const render_request& request) override;
    // Placed at exactly (-w/2, -h/2) in pixels of the picture, so that an
    // odd-sized picture covers the unit square that annotations assume;
    // pixel corners, not centres.
    void draw(const std::shared_ptr<driver>& d, render_info& info, int blend) override;
    void set_smooth(int smooth) override;
    int is_smooth() override;

    const std::shared_ptr<platform::bitmap>& get_bitmap() const { return m_bitmap; }

private:
    std::shared_ptr<platform::bitmap> m_bitmap;
    int m_smooth = 0;
};

} // namespace vemi::graphics
