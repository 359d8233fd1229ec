#pragma once

// Internal to platform/ (never included outside it): the toolkit state behind
// platform::dc, and the ways the rest of the platform layer makes dcs over its
// own images and painters.

#include "platform/dc.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <optional>

namespace vemi::platform {

struct dc::impl
{
    QPainter* painter = nullptr;            // the painter drawing into the target
    std::unique_ptr<QPainter> own_painter;  // set when this dc began the painter
    bool borrowed = false;                  // painter lent by the caller: its state is saved and restored
    QImage* image = nullptr;                // the target pixels; null for a printer
    bool printing = false;
    QTransform base_transform;              // the painter's transform when the dc was made

    pen current_pen;
    brush current_brush;
    font current_font = default_gui_font();
    QFont qfont;
    colorref text_color = 0x000000;
    colorref bk_color = 0xFFFFFF;
    background_mode bk_mode = background_mode::opaque;
    unsigned text_align = ta_left | ta_top;
    stretch_mode stretch = stretch_mode::nearest;
    point window_org;
    point viewport_org;
    point position;                         // current position of move_to / line_to (logical)
    std::optional<QRegion> clip;            // device pixels; none: the whole target

    bool active() const { return painter && painter->isActive(); }
    // Device offset of logical coordinates: viewport origin - window origin.
    QPoint offset() const { return {viewport_org.x - window_org.x, viewport_org.y - window_org.y}; }
    QRect device_rect() const;
    // Applies origins and clip to the painter.
    void apply();
    // Starts drawing into an image with a painter of this dc's own.
    void begin(QImage& target);
    // Ends this dc's own painter (the image stays as drawn).
    void end();
};

namespace qt {

// A dc drawing into an image until it is destroyed.  The image must outlive the
// dc, and no other painter may be active on it meanwhile.
std::unique_ptr<dc> make_dc(QImage& target);
// A dc drawing through a painter that is already active (a printer page, or a
// widget's painter); the painter is borrowed and must outlive the dc.  The dc
// restores the painter's state when it is destroyed.
std::unique_ptr<dc> make_dc(QPainter& painter, bool printing);

inline QPainter* painter_of(dc& d) { return d.native().painter; }
inline QImage* image_of(dc& d) { return d.native().image; }

} // namespace qt
} // namespace vemi::platform
