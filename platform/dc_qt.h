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

namespace qt {

// The toolkit lets one painter at a time draw into a device, but our dcs,
// graphics and the windows' paint handlers nest freely: a window dc made
// while the window paints, a graphics on a bitmap a memory dc draws into.
// So one painter draws into an image for as long as anything draws into it,
// shared by all of them: the first begins it, each later one saves its
// state on joining and restores it on leaving, and the last to leave ends
// it.  Whoever sets the painter's state (transform, clip) marks itself the
// state's owner, so that another holder sets its own state again before it
// next draws.
struct shared_painter
{
    QPainter painter;
    const void* state_owner = nullptr;
};

// The painter drawing into `image` now, begun on it when nothing draws into
// it (nothing for a null image).  `joined` tells whether it was drawing
// already.  The image must outlive the painter and keep its size while it
// is shared.  One thread per image.
std::shared_ptr<shared_painter> share_painter(QImage& image, bool& joined);
// Whether a painter draws into `image` now.
bool is_being_painted(const QImage& image);

} // namespace qt

struct dc::impl
{
    QPainter* painter = nullptr;            // the painter drawing into the target
    std::shared_ptr<qt::shared_painter> share; // set when the target is an image
    bool borrowed = false;                  // painter drawing before this dc: its state is saved and restored
    QImage* image = nullptr;                // the target pixels; null for a printer
    bool printing = false;
    QTransform base_transform;              // the painter's transform when the dc was made

    pen current_pen;
    brush current_brush;
    font current_font = default_gui_font();
    std::optional<QFont> realised_font;     // made from current_font when text is first drawn or measured
    colorref text_color = 0x000000;
    colorref bk_color = 0xFFFFFF;
    background_mode bk_mode = background_mode::opaque;
    unsigned text_align = ta_left | ta_top;
    stretch_mode stretch = stretch_mode::nearest;
    point window_org;
    point viewport_org;
    point position;                         // current position of move_to / line_to (logical)
    std::optional<QRegion> clip;            // device pixels; none: the whole target

    bool is_active() const { return painter && painter->isActive(); }
    // Whether the dc can draw; on a shared painter whose state another
    // holder set last, this dc's origins and clip are set again first.
    bool active();
    // The toolkit font of current_font (needs the GUI application).
    const QFont& qfont();
    // Device offset of logical coordinates: viewport origin - window origin.
    QPoint offset() const { return {viewport_org.x - window_org.x, viewport_org.y - window_org.y}; }
    QRect device_rect() const;
    // Applies origins and clip to the painter.
    void apply();
    // Starts drawing into an image, with the painter already drawing into
    // it or else a new one.
    void begin(QImage& target);
    // Stops drawing: the painter's state is restored when it drew before this
    // dc, and it ends when nothing else draws with it (the image stays as
    // drawn).
    void end();
};

namespace qt {

// A dc drawing into an image until it is destroyed.  The image must outlive the
// dc; other dcs and graphics may draw into it meanwhile (they share a painter).
std::unique_ptr<dc> make_dc(QImage& target);
// A dc drawing through a painter that is already active (a printer page, or a
// widget's painter); the painter is borrowed and must outlive the dc.  The dc
// restores the painter's state when it is destroyed.
std::unique_ptr<dc> make_dc(QPainter& painter, bool printing);

// The dc's painter, with the dc's origins and clip set (null when it cannot
// draw).
inline QPainter* painter_of(dc& d) { return d.native().active() ? d.native().painter : nullptr; }
inline QImage* image_of(dc& d) { return d.native().image; }

} // namespace qt
} // namespace vemi::platform
