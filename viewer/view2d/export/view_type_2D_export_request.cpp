/*
 * Builds, on the GUI thread, the record the export worker draws one image from: the shown item's
 * frame, frame count and window, the opened image and its series, the annotation set, both text
 * fonts and the snapshot size. The settings pick the image's template, and export_draws_image
 * decides from it whether the record needs a renderer clone; font_of falls back to the
 * application's fonts where the renderer names no face.
 */
#include "viewer/view2d/export/view_type_2D_export_request.h"

#include "core/application.h"
#include "entities/opened_image.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

namespace vemi {

namespace {

// The renderer's font of `kind`, the application's when it names no face.
view_type_2D_export_font font_of(application* app, graphics::renderer& shown, int kind)
{
    // get_font returns the face and fills size and colour through the pointers; an empty face
    // takes the application's font below, unless there is no application.
    view_type_2D_export_font font;
    font.face = shown.get_font(kind, &font.size, &font.colour);
    if (!font.face.empty() || !app)
        return font;
    if (kind == 0) {
        // The default font takes an unsigned colour, so the int goes through a copy and back.
        std::uint32_t colour = static_cast<std::uint32_t>(font.colour);
        font.face = app->get_default_font(&font.size, &colour);
        font.colour = static_cast<int>(colour);
    } else {
        font.face = app->get_annotation_font(&font.size);
    }
    return font;
}

} // namespace

std::shared_ptr<const view_type_2D_export_request>
make_view_type_2D_export_request(const std::shared_ptr<application>& app,
                                 const std::shared_ptr<graphics::renderer>& shown, int snapshot_width,
                                 int snapshot_height, const view_type_2D_export_info* settings)
{
    if (!shown)
        return nullptr;
    auto request = std::make_shared<view_type_2D_export_request>();
    if (const std::shared_ptr<graphics::image> item = shown->get_current_image()) {
        request->frame = item->get_current_frame();
        request->frame_count = item->get_frame_count();
        request->image = item->get_opened_image();
        double centre = 0, width = 0;
        if (item->get_window(centre, width)) {
            request->window_shown = 1;
            request->window_centre = centre;
            request->window_width = width;
        }
    }
    // The opened image's frame count replaces the item's, so the record counts the image's frames.
    if (request->image) {
        request->series = request->image->get_series();
        request->frame_count = request->image->get_frame_count();
    }
    const std::shared_ptr<view_type_2D_export_template> chosen =
        settings && request->image ? export_template_for(*settings, *request->image) : nullptr;
    // No settings or no image means no template, which always clones; a template that only copies
    // stored pixels leaves renderer empty.
    if (!chosen || export_draws_image(*settings, *chosen)) {
        request->renderer = shown->clone();
        // A clone that fails drops the whole record: the caller gets null, as for no renderer.
        if (!request->renderer)
            return nullptr;
    }
    shown->get_show_dicom_info(&request->annotation_set);
    for (int kind = 0; kind < 2; ++kind)
        request->fonts[kind] = font_of(app.get(), *shown, kind);
    // Either size at 0 or less keeps both defaults; e.g. 512 x 0 stays 256 x 256.
    if (snapshot_width > 0 && snapshot_height > 0) {
        request->snapshot_width = snapshot_width;
        request->snapshot_height = snapshot_height;
    }
    return request;
}

std::shared_ptr<view_type_2D_export_template> export_template_for(const view_type_2D_export_info& settings,
                                                                  opened_image& image)
{
    std::shared_ptr<view_type_2D_export_template> t = find_export_template(settings, image.get_modality());
    // A missing modality template, or one marked same as default, falls back to the default,
    // stored under the empty name.
    if (!t || t->same_as_default)
        t = find_export_template(settings, L"");
    return t;
}

bool export_draws_image(const view_type_2D_export_info& settings, const view_type_2D_export_template& t)
{
    constexpr int format_dicom = 0;
    constexpr int size_original = 0;
    const bool drawn = t.dicom_annotations || t.rulers || t.annotations || t.dicom_overlays;
    // Only a DICOM export at original size with nothing drawn over copies pixels; e.g. format 1,
    // size_mode 1 or rulers on each return true.
    return settings.format != format_dicom || t.size_mode != size_original || drawn;
}

} // namespace vemi
