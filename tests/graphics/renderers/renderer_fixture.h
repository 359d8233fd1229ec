#pragma once

// Helpers of the renderer tests: DICOM files written with the toolkit, a
// render session over one of them (tests/tools/render_session.h), and a
// frame drawn through prepare and draw into a bitmap read back pixel by
// pixel.

#include "driver_canvas.h"
#include "entities/entities_test_support.h"
#include "tools/render_session.h"

#include "graphics/camera.h"
#include "graphics/render_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi::graphics::testing {

// 8- or 16-bit grey pixels (rows x columns x frames) replacing the default
// pattern of write_dicom_file.
inline std::function<void(DcmDataset&)> grey_pixels(int columns, int rows, int frames,
                                                    const std::function<int(int x, int y, int frame)>& value,
                                                    int bits = 8, bool is_signed = false)
{
    return [=](DcmDataset& d) {
        d.putAndInsertUint16(DCM_Columns, Uint16(columns));
        d.putAndInsertUint16(DCM_Rows, Uint16(rows));
        if (frames > 1)
            d.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
        d.putAndInsertUint16(DCM_BitsAllocated, Uint16(bits));
        d.putAndInsertUint16(DCM_BitsStored, Uint16(bits));
        d.putAndInsertUint16(DCM_HighBit, Uint16(bits - 1));
        d.putAndInsertUint16(DCM_PixelRepresentation, is_signed ? 1 : 0);
        const std::size_t count = std::size_t(columns) * std::size_t(rows) * std::size_t(frames);
        if (bits == 16) {
            std::vector<Uint16> pixels(count);
            std::size_t i = 0;
            for (int f = 0; f < frames; ++f)
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < columns; ++x)
                        pixels[i++] = static_cast<Uint16>(static_cast<std::int16_t>(value(x, y, f)));
            d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(count));
        } else {
            std::vector<Uint8> pixels(count + count % 2);
            std::size_t i = 0;
            for (int f = 0; f < frames; ++f)
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < columns; ++x)
                        pixels[i++] = static_cast<Uint8>(value(x, y, f));
            d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        }
    };
}

// Patient position and orientation of an image.
inline std::function<void(DcmDataset&)> placed(const std::string& position, const std::string& orientation)
{
    return [=](DcmDataset& d) {
        d.putAndInsertString(DCM_ImagePositionPatient, position.c_str());
        d.putAndInsertString(DCM_ImageOrientationPatient, orientation.c_str());
    };
}

inline std::function<void(DcmDataset&)> both(std::function<void(DcmDataset&)> a, std::function<void(DcmDataset&)> b)
{
    return [=](DcmDataset& d) {
        a(d);
        b(d);
    };
}

// A frame drawn by a renderer into a width x height bitmap, pre-filled
// white: prepare with a request of the whole bitmap, then draw.
struct drawn_box
{
    drawn_box(renderer& r, int width, int height, double cursor_x = 0, double cursor_y = 0,
              bool clipping = false)
        : c(width, height)
    {
        render_request request;
        request.context = c.context;
        request.renderer = std::static_pointer_cast<renderer>(r.shared_from_this());
        request.width = width;
        request.height = height;
        request.cursor_x = cursor_x;
        request.cursor_y = cursor_y;
        r.prepare(request);
        c.d->set_viewport(0, 0, width, height);
        c.d->enable_clipping(clipping ? 1 : 0);
        if (clipping)
            c.d->set_clip_rect(0, 0, width, height);
        r.draw(c.d);
        c.present();
    }
    rgba at(int x, int y) { return c.at(x, y); }
    canvas c;
};

// A session over a file written in `folder` with the given elements.
struct renderer_case
{
    renderer_case(const test::temp_folder& folder, const std::string& name, const test::element_values& values,
                  const std::function<void(DcmDataset&)>& extra = {}, const std::wstring& type = L"2D RENDERER",
                  const std::wstring& label = {})
    {
        test::write_dicom_file(folder.narrow(name), values, {}, true, extra);
        opened = s.open(folder.path(name), type, label);
        EXPECT_TRUE(opened) << s.error;
    }
    renderer_2d& r() { return *s.renderer; }
    render_tool::session s;
    bool opened = false;
};

inline bool is_white(const rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
inline bool is_black(const rgba& c) { return c.r < 30 && c.g < 30 && c.b < 30; }

} // namespace vemi::graphics::testing
