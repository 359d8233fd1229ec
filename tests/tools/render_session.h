#pragma once

// One DICOM file shown in one renderer, as a container shows it: an
// application with a graphic manager, the "GDIPLUS" driver, a DICOM manager
// and a preference set holding an annotation set; an opened image; an image
// item in a renderer made by its registered type.  Used by vemi-render, the
// renderer tests and the renderer benchmark (header only: each of them
// compiles it into its own program).

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/ographic_manager.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/renderers/renderer_2d_type.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace vemi::render_tool {

class render_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return user_set;
    }
    double get_time_seconds() const override
    {
        if (clock)
            return clock();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::thread::id get_main_thread_id() const override { return main_thread; }
    void add_mpeg_streaming_queue(const std::shared_ptr<opened_image>&, int) override { ++streaming_requests; }

    int streaming_requests = 0;
    localisation_table table{localisation_table::map_type{
        {"RENDER2D_ERROR_INFO", L"Error"},
        {"RENDER2D_DOWNLOADING_INFO", L"Downloading..."},
        {"RENDER2D_STREAMING_INFO", L"Streaming..."},
        {"RENDER2D_STREAMING_INTERRUPTED", L"Streaming interrupted"},
        {"MOVIE_TOOLBAR_INFO_BUFFERING", L"Buffering"},
        {"RENDER_KEY", L"Key Image"},
    }};
    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<dicom_manager> dicom;
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<preference_set> site_set;
    std::function<double()> clock;
    std::thread::id main_thread = std::this_thread::get_id();
};

using annotation_set = db::oannotation_set_base_1_0_0_0<wchar_t>;
using annotation_line = db::oannotation_item_base_1_0_0_0<wchar_t>;

// A line of one DICOM attribute.
inline std::shared_ptr<annotation_line> tag_line(std::uint32_t tag, const std::wstring& description)
{
    auto line = annotation_line::create();
    auto content = db::annotation_content_dicom_tag_item_base<wchar_t>::create();
    content->set_tag(tag);
    content->set_description(description);
    line->add_content(content);
    return line;
}

// A line of one fixed text.
inline std::shared_ptr<annotation_line> text_line(const std::wstring& text)
{
    auto line = annotation_line::create();
    auto content = db::annotation_content_text_item_base<wchar_t>::create();
    content->set_text(text);
    line->add_content(content);
    return line;
}

// A line of one live value (0 image size ... 7 pixel position).
inline std::shared_ptr<annotation_line> dynamic_line(int code)
{
    auto line = annotation_line::create();
    line->add_content(db::annotation_content_dynamic_text_item_base<wchar_t>::create(code));
    return line;
}

// The layout vemi-render uses without --prefs: patient and study at the
// top, window level and zoom at the bottom, orientation letters.
inline std::shared_ptr<annotation_set> default_annotation_set()
{
    auto set = annotation_set::create(L"AS", L"1.0.0.0", L"render-default", L"Default");
    set->reset_modalities();
    auto layout = set->get_default_modality();
    layout->set_orientation(1);
    layout->get_container(0)->add_item(tag_line(0x00100010, L"Patient's Name"));
    layout->get_container(0)->add_item(tag_line(0x00100020, L"Patient ID"));
    layout->get_container(2)->add_item(tag_line(0x00080020, L"Study Date"));
    layout->get_container(2)->add_item(tag_line(0x00080060, L"Modality"));
    layout->get_container(4)->add_item(dynamic_line(2));
    layout->get_container(4)->add_item(dynamic_line(4));
    layout->get_container(6)->add_item(dynamic_line(0));
    // Mammograms: the marker on both upper corners (the renderer leaves out
    // the one on the breast's side).
    auto mammo = set->get_or_add_modality(L"MG");
    mammo->set_orientation(0);
    mammo->get_container(0)->add_item(text_line(L"Mammo Marker"));
    mammo->get_container(2)->add_item(text_line(L"Mammo Marker"));
    mammo->get_container(1)->add_item(tag_line(0x00100010, L"Patient's Name"));
    mammo->get_container(5)->add_item(dynamic_line(2));
    return set;
}

struct session
{
    std::shared_ptr<render_application> app = std::make_shared<render_application>();
    std::shared_ptr<dicom_file> file;
    std::shared_ptr<opened_image> source;
    std::shared_ptr<graphics::renderer_2d> renderer;
    std::shared_ptr<graphics::image> picture;
    std::string error;

    session()
    {
        app->dicom = create_dicom_manager(app);
        app->manager = create_graphic_manager(app);
        graphics::register_graphics_drivers(app);
        graphics::register_renderer_types(app);
        app->user_set = db::preference_set_base<wchar_t>::create();
    }
    ~session()
    {
        picture.reset();
        renderer.reset();
        source.reset();
        file.reset();
        app->manager.reset();
        app->dicom.reset();
    }
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Puts `set` first in the user set's "AS" items.
    void use_annotation_set(const std::shared_ptr<db::preference_item_base<wchar_t>>& set)
    {
        app->user_set->groups[L"AS"].insert(app->user_set->groups[L"AS"].begin(), set);
    }
    // Loads a preference file as the user set; false when it does not read.
    bool load_preferences(const std::filesystem::path& path)
    {
        auto set = db::load_preference_set_file(path, [](const std::wstring& type, const std::wstring& version) {
            return db::create_preference_item<wchar_t>(type, version);
        });
        if (!set)
            return false;
        app->user_set = set;
        return true;
    }
    // Opens `path` into a renderer of the named type ("2D RENDERER" or
    // "MAMMO RENDERER") with the image item labelled `label`.
    bool open(const std::filesystem::path& path, const std::wstring& type_name = L"2D RENDERER",
              const std::wstring& label = {})
    {
        file = app->dicom->create_file();
        if (!file || !file->load(path.wstring(), 0, 0)) {
            error = "not a DICOM image: " + path.string();
            return false;
        }
        source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        source->set_status(operation_result{0, 0, {}});
        const std::shared_ptr<graphics::renderer_type> type = app->manager->find_renderer_type(type_name);
        renderer = type ? std::dynamic_pointer_cast<graphics::renderer_2d>(type->create_renderer()) : nullptr;
        if (!renderer) {
            error = "no renderer type";
            return false;
        }
        picture = graphics::image::create(L"image");
        picture->set_application(app);
        picture->set_opened_image(source);
        picture->label = label;
        picture->set_parent(renderer->get_images_group());
        renderer->set_main_image(picture);
        renderer->set_current_image(picture);
        const int white = static_cast<int>(0xFFFFFFFFu);
        renderer->set_font(0, L"DejaVu Sans", 10, &white);
        renderer->set_font(1, L"DejaVu Sans", 10, &white);
        return true;
    }
};

} // namespace vemi::render_tool
