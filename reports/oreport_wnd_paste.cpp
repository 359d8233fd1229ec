// Pictures of the viewer's image boxes pasted into the report being edited.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "entities/opened_image.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "platform/bitmap.h"
#include "reports/ohtlm_helper.h"
#include "reports/oreport_wnd.h"
#include "reports/report_image_paste.h"
#include "reports/report_page_values.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <system_error>

namespace vemi {

namespace {

// Columns and rows of the image the renderer shows; -1 each when unknown.
void pasted_image_extent(graphics::renderer& source, int& columns, int& rows)
{
    // Starts both at -1 and keeps them there unless every link answers: a shown image, its opened
    // image, and a size that get_size reports as read.
    columns = rows = -1;
    const auto shown = source.get_current_image();
    const auto opened = shown ? shown->get_opened_image() : nullptr;
    int c = 0, r = 0;
    if (opened && opened->get_size(&c, &r)) {
        columns = c;
        rows = r;
    }
}

// One text layer of the copy: its own font (or the application's for an
// empty name) at the asked size or, when automatic, scaled to the picture.
void dress_pasted_font(const std::shared_ptr<application>& app, graphics::renderer& copy, int layer, int asked,
                       int picture_extent, int image_extent)
{
    // The copy's own font for this layer is read first; size and colour keep these defaults only
    // when get_font leaves them unchanged.
    int size = 0;
    int colour = int(0xFF000000u);
    std::wstring face = copy.get_font(layer, &size, &colour);
    // An empty font name falls back to the application: layer 0 takes the default font together
    // with its colour, any other layer takes the annotation font's size and keeps the colour read
    // from the copy.
    if (face.empty() && app) {
        if (layer == 0) {
            std::uint32_t app_colour = 0xFF000000u;
            face = app->get_default_font(&size, &app_colour);
            colour = int(app_colour);
        } else {
            face = app->get_annotation_font(&size);
        }
    }
    // A positive asked size is used as it is; zero or less lets automatic_font_size derive one
    // from the font's own size and the ratio of picture to image extent (the image extent may be
    // -1 when unknown).
    const int final_size = asked > 0 ? asked : automatic_font_size(size, picture_extent, image_extent);
    copy.set_font(layer, face, final_size, &colour);
}

// The answers of the paste question.
constexpr int paste_answer_second = 2;
// show_message returns the number of the chosen button; the first button is always "no", so only
// the second and third can paste.
constexpr int paste_answer_third = 3;

} // namespace

// Copies the page's image settings into a request; the slot size is set only when the page reports
// an empty image slot, otherwise the request keeps its defaults.
report_picture_request read_report_picture_request(ohtlm_helper& page)
{
    report_picture_request request;
    request.size = page.get_image_size();
    request.font_size = page.get_image_font_size();
    request.flags = page.get_image_flags();
    request.type = page.get_image_type();
    int w = 0, h = 0;
    if (page.get_empty_image_size(w, h)) {
        request.slot_width = w;
        request.slot_height = h;
    }
    return request;
}

// Collects the size sources (image extent, the container's first view when its viewport is
// positive, the page slot), then the picture size, fonts and flags from the request. All changes
// go to a clone, so the viewer's own renderer keeps its fonts and display options. Returns null
// when the clone fails.
std::shared_ptr<platform::bitmap> render_report_picture(const std::shared_ptr<application>& app,
                                                        graphics::container_wnd* container,
                                                        graphics::renderer& source,
                                                        const report_picture_request& request)
{
    picture_size_sources sources;
    pasted_image_extent(source, sources.image_width, sources.image_height);
    // Without a container the view size and the shown flags keep their defaults, and
    // picture_flags_of decides from the request alone.
    if (container) {
        double x = 0, y = 0, w = 0, h = 0;
        container->get_view_viewport(0, x, y, w, h);
        if (w > 0 && h > 0) {
            sources.view_width = int(w);
            sources.view_height = int(h);
        }
    }
    sources.slot_width = request.slot_width;
    sources.slot_height = request.slot_height;
    const picture_size size = picture_size_of(request.size, sources);
    const picture_font_sizes fonts = picture_font_sizes_of(request.font_size);
    picture_flags shown;
    if (container) {
        shown.rulers = container->get_rulers_shown() != 0;
        shown.dicom = container->get_dicom_annotations_shown(nullptr) != 0;
        shown.annotations = container->get_graphics_shown() != 0;
    }
    const picture_flags flags = picture_flags_of(request.flags, shown);

    // Any failure to clone ends the paste here with no picture.
    const auto copy = source.clone();
    if (!copy)
        return nullptr;
    // Layer 0 is scaled against the widths and layer 1 against the heights of picture and image.
    dress_pasted_font(app, *copy, 0, fonts.first, size.width, sources.image_width);
    dress_pasted_font(app, *copy, 1, fonts.second, size.height, sources.image_height);
    copy->set_mode(3, 1.0);
    graphics::renderer::annotation_set_ptr set;
    // The DICOM annotation set is taken from the source, so the copy shows the same set when
    // flags.dicom is on.
    source.get_show_dicom_info(&set);
    copy->set_show_dicom_info(flags.dicom ? 1 : 0, set);
    copy->set_show_rulers(flags.rulers ? 1 : 0);
    copy->set_show_annotations(flags.annotations ? 1 : 0);
    // A snapshot keeps the framing copied from the source; every other type is refitted to the
    // picture size before rendering.
    if (!is_snapshot(request.type))
        copy->fit_to_view(size.width, size.height);
    return copy->render_to_bitmap(size.width, size.height);
}

// Returns true only when the picture is saved under the report's "images" folder and fill_slot
// accepts its path; on every later failure the written file is deleted again, so no unused picture
// stays in the report.
bool store_report_picture(const platform::bitmap& picture, const std::wstring& report_folder,
                          const std::function<bool(const std::wstring& path)>& fill_slot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (report_folder.empty() || !fs::is_directory(fs::path(report_folder), error))
        return false;
    // Without its own "images" folder the picture is not written anywhere
    // else (the page would point outside the report).
    const fs::path images = fs::path(report_folder) / L"images";
    // When "images" exists as a plain file, is_directory is false and create_directory fails, so
    // the paste stops.
    if (!fs::is_directory(images, error) && !fs::create_directory(images, error))
        return false;
    // A fresh GUID names each picture, so repeated pastes never overwrite an earlier one.
    const std::wstring guid = create_guid_string();
    if (guid.empty())
        return false;
    const fs::path path = images / (guid + L".png");
    // A failed save may leave a partial file, which is removed.
    if (!picture.save(path, platform::image_file_type::png)) {
        delete_file(path.wstring());
        return false;
    }
    if (fill_slot && fill_slot(path.wstring()))
        return true;
    delete_file(path.wstring());
    return false;
}

// Renders the request read from the page, then stores the picture and fills the page's empty image
// slot with its path; false when rendering gives no picture.
bool paste_report_picture(const std::shared_ptr<application>& app, ohtlm_helper& page,
                          graphics::container_wnd* container, graphics::renderer& source,
                          const std::wstring& report_folder)
{
    const auto picture = render_report_picture(app, container, source, read_report_picture_request(page));
    if (!picture)
        return false;
    return store_report_picture(*picture, report_folder,
                                [&page](const std::wstring& path) { return page.fill_empty_image(path); });
}

void oreport_wnd::offer_paste_images()
{
    std::shared_ptr<graphics::container_wnd> source;
    {
        // paste_source is swapped out under the lock, leaving the member empty, so each pending
        // source is offered once even if another thread sets a new one meanwhile.
        std::lock_guard<std::recursive_mutex> guard(paste_lock);
        source.swap(paste_source);
    }
    if (!source)
        return;
    const bool selected = source->has_selected_renderer() != 0;
    const bool key = source->has_key_images() != 0;
    // No question is asked when the container has neither selected renderers nor key images.
    if (!selected && !key)
        return;
    const auto& app = get_application();
    const localisation_table* texts = app ? &app->get_localisation_table() : nullptr;
    // Without an application every text, the question included, is an empty string.
    const auto text = [texts](const char* name) { return texts ? (*texts)[name] : std::wstring(); };
    const std::wstring none = text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_NO");
    const std::wstring selected_images = text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_CONTANIER_SELECT_IMAGES");
    const std::wstring key_images = text("DIAL_REPORT_CREATE_PASTE_IMAGE_CHOICE_CONTANIER_KEY_IMAGES");
    const std::wstring question = text("DIAL_REPORT_CREATE_PASTE_IMAGE_MSG");
    // The buttons and what the second and third paste.
    int take_selected = 0, take_key = 0;
    int answer = 0;
    // With both choices the buttons are no, selected, key (answers 2 and 3); with one choice only
    // that one sits second.
    if (selected && key) {
        answer = show_message(question, 0, none, selected_images, key_images);
        take_selected = paste_answer_second;
        take_key = paste_answer_third;
    } else if (selected) {
        answer = show_message(question, 0, none, selected_images, std::wstring());
        take_selected = paste_answer_second;
    } else {
        answer = show_message(question, 0, none, key_images, std::wstring());
        take_key = paste_answer_second;
    }
    std::list<std::shared_ptr<graphics::renderer>> chosen;
    if (answer == take_selected)
        source->collect_selected_renderers(chosen);
    else if (answer == take_key)
        source->collect_key_image_renderers(chosen);
    // Pastes in list order and stops at the first picture that fails; the ones before it stay in
    // the report.
    for (const auto& r : chosen)
        if (!paste_image(source, r))
            break;
}

bool oreport_wnd::paste_image(const std::shared_ptr<graphics::container_wnd>& container,
                              const std::shared_ptr<graphics::renderer>& image)
{
    const auto owner = patient.lock();
    // A paste needs a living patient, a current report, the editing mode, a loaded page
    // (page_loaded exactly 1) and an image.
    if (!owner || !current_report || mode != report_mode_editing || page_loaded != 1 || !image)
        return false;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!manager)
        return false;
    std::wstring folder;
    int status = 0;
    manager->get_report_folder(folder, owner, current_report, 0, status);
    // An empty folder from the report manager means there is nowhere to store the picture.
    if (folder.empty())
        return false;
    return paste_report_picture(app, page_binding, container.get(), *image, folder);
}

} // namespace vemi
