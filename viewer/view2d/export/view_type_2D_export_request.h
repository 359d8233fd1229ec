#pragma once

// One image to export, taken from a shown renderer on the GUI thread: the
// export worker draws and reads only what this record holds, never the
// renderer, the image item or the fonts that the view goes on painting.

#include <memory>
#include <string>

namespace vemi {

class application;
class opened_image;
class opened_series;
class view_type_2D_export_info;
class view_type_2D_export_template;

namespace db {
template <typename Char>
class annotation_set_base;
}
namespace graphics {
class renderer;
}

// A text font of the export: face, size in points, colour (0x00BBGGRR).
struct view_type_2D_export_font
{
    std::wstring face;
    int size = 0;
    int colour = 0xFFFFFF;
};

// Immutable once made; owned by the worker while it exports the image.
struct view_type_2D_export_request
{
    // A clone, the worker's own; none where the image's stored pixels are
    // copied (see make_view_type_2D_export_request).
    std::shared_ptr<graphics::renderer> renderer;
    std::shared_ptr<opened_image> image;
    std::shared_ptr<opened_series> series;
    int frame = 0;       // the frame the view shows
    int frame_count = 0; // the opened image's frames
    int window_shown = 0; // the item shows window_centre and window_width
    double window_centre = 0;
    double window_width = 0;
    std::shared_ptr<db::annotation_set_base<wchar_t>> annotation_set;
    view_type_2D_export_font fonts[2]; // 0 DICOM annotation texts, 1 annotation texts
    int snapshot_width = 256;
    int snapshot_height = 256;
};

// The record of `shown` (a renderer showing an image); GUI thread only.
// Snapshot sizes of 0 or less keep 256 x 256.  Empty when the renderer
// cannot be cloned; without an image item or opened image the record holds
// none (the worker reports it).  With the export's `settings`, an image
// whose stored pixels the export copies (export_draws_image false) gets no
// clone: the worker draws nothing for it, and the clone was a tenth of the
// GUI thread's work per image.
std::shared_ptr<const view_type_2D_export_request>
make_view_type_2D_export_request(const std::shared_ptr<application>& app,
                                 const std::shared_ptr<graphics::renderer>& shown, int snapshot_width,
                                 int snapshot_height, const view_type_2D_export_info* settings = nullptr);

// The template that exports `image`: its modality's, unless that one stands
// for the default, else the default; empty without either.
std::shared_ptr<view_type_2D_export_template> export_template_for(const view_type_2D_export_info& settings,
                                                                  opened_image& image);

// Whether an image exported with `t` is drawn by a renderer (a picture file,
// a size other than the image's own, anything drawn over it); otherwise its
// stored pixels are copied into a Secondary Capture.
bool export_draws_image(const view_type_2D_export_info& settings, const view_type_2D_export_template& t);

} // namespace vemi
