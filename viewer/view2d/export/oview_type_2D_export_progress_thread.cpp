/*
 * Runs 2D export requests one at a time on a worker thread and reports each outcome to the owning
 * window. The owner sets the settings and target folder, queues requests and posts one request
 * message per request. on_message takes the oldest request, runs it, hands its operation_result to
 * add_export_result and posts a reply. A drawn image is rendered frame by frame through a cloned
 * renderer with the worker's own GDIPLUS driver instance, then written as a picture file or a
 * secondary capture. Any other image has its source pixels copied into a capture. The queue is the
 * only member guarded by a lock.
 */
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "dicom/media/dicom_dir_writer.h"
#include "dicom/media/secondary_capture.h"
#include "entities/opened_image.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "viewer/view2d/export/view_type_2D_export_capture.h"
#include "viewer/view2d/export/view_type_2D_export_names.h"
#include "viewer/view2d/export/view_type_2D_export_request.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace vemi {

view_type_2D_export_owner::~view_type_2D_export_owner() = default;

namespace {

// A failure: the localisation key of its message and the status code reported with it.
struct export_error
{
    const char* key;
    int code;
};

// Each message is looked up by key when the failure happens; most failures report status 1.
constexpr export_error error_param{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_PARAM", 1};
constexpr export_error error_image_size{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_IMGSIZE", 1};
constexpr export_error error_driver{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_DRIVER", 1};
constexpr export_error error_context{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_GRAPHIC_CONTEXT", 1};
constexpr export_error error_clone{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_RENDER_CLONE", 1};
constexpr export_error error_save{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_SAVE", 1};
constexpr export_error error_capture{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_CREATE_SC", 717};
constexpr export_error error_dicomdir{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_ADD_DICOMDIR", 1};
constexpr export_error error_no_file{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_DCM_NOT_FOUND", 1};
constexpr export_error error_memory{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_MEMORY", 3};
constexpr export_error error_internal{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_INTERNAL", 101};
constexpr export_error error_extract{"DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_EXTRACT_IMG", 101};

// Format 0 is DICOM; formats 1 to 3 index the BMP, JPEG and PNG types in write_frame.
constexpr int worker_format_dicom = 0;
// Upper bound, in pixels, on either side of a rendered picture or a copied frame.
constexpr int largest_side = 8192;
// Values of a template's size_mode, as chosen in render_path.
constexpr int size_original = 0;
constexpr int size_snapshot = 1;
constexpr int size_fixed = 2;

} // namespace

// Worker state. Only queue is locked; the other members are either the worker's own or written by
// the owner through the setters.
struct oview_type_2D_export_progress_thread::impl
{
    // Locked once per message; when the window is gone, the message is dropped.
    std::weak_ptr<wnd> owner;
    // Written by the owner before the first request (see the class).
    std::shared_ptr<const view_type_2D_export_info> settings;
    // Builds output paths and holds the root folder and the DICOMDIR that the getters expose.
    view_type_2D_export_names names;
    // The requests queued and not begun, oldest first.
    std::mutex queue_lock;
    std::deque<std::shared_ptr<const view_type_2D_export_request>> queue; // guarded by queue_lock
    // The worker's own.
    std::shared_ptr<const view_type_2D_export_request> request; // the one in hand
    std::shared_ptr<graphics::driver> driver; // its own instance, made once
    // Reset before each request. fail overwrites it, so the last failure of a request is the one
    // reported.
    operation_result result;
    // Set per request from the application; while it is null, failure messages stay empty.
    const localisation_table* table = nullptr;
    // What the image in hand leaves to free (its capture, its pixels): freed
    // once the reply is posted, so that the window goes on meanwhile.
    std::vector<std::shared_ptr<void>> freed_after_reply;

    // A failure after the file's name was taken: the empty file made for
    // it goes (without overwrite it was this export's own new file).
    void fail_at(const export_error& e, const std::wstring& path)
    {
        fail(e);
        if (settings && !settings->overwrite && !path.empty())
            delete_file(path);
    }

    void fail(const export_error& e)
    {
        // State 1 marks a failure, and status takes the error's code, for example 717 when a
        // capture could not be built.
        result.state = 1;
        result.status = e.code;
        result.message = table ? (*table)[e.key] : std::wstring();
    }

    void run(application& app);
    void render_path(application& app, const view_type_2D_export_template& t);
    void copy_path(application& app);
    // Names and writes one rendered frame (-1: the image's only file).
    void write_frame(application& app, platform::bitmap& picture, const view_type_2D_export_geometry& geometry,
                     int frame_index);
    // Builds and saves a capture of `pixels`; the geometry of a rendered
    // frame, or none for the copy path.
    void save_capture(dicom_manager& manager, dicom_file& source, dicom_pixel_data_info& pixels,
                      const std::wstring& path, const view_type_2D_export_geometry* rendered);
    void add_to_dicomdir(const std::wstring& path, const std::string& sop_instance_uid);

    // The rendered pictures of the request in hand carry the image's texts
    // (patient, study) drawn into their pixels.
    bool texts_burnt_in = false;
};

// Checks the request and the settings, picks the export template for the image, and sends drawn
// images to render_path and the others to copy_path. Each failed check ends the request with a
// single error.
void oview_type_2D_export_progress_thread::impl::run(application& app)
{
    if (!request || !settings || !request->image) {
        fail(error_param);
        return;
    }
    // The template chosen for this image decides whether the image is drawn; having no template is
    // a parameter failure.
    const std::shared_ptr<view_type_2D_export_template> t = export_template_for(*settings, *request->image);
    // A request for an image that is drawn holds the renderer to draw with.
    const bool drawn = t && export_draws_image(*settings, *t);
    if (!t || (drawn && !request->renderer)) {
        fail(error_param);
        return;
    }
    // Only formats 0 to 3 exist, and write_frame indexes its type table with format minus 1.
    if (settings->format < 0 || settings->format > 3) {
        fail(error_save);
        return;
    }
    // Kept for save_capture, which uses it to mark rendered pictures as burnt in.
    texts_burnt_in = t->dicom_annotations;
    if (drawn)
        render_path(app, *t);
    else
        copy_path(app);
}

// Chooses the picture size from the template's size mode and makes the driver instance on first
// use. It then renders each chosen frame into a new premultiplied BGRA bitmap through a clone of
// the request's renderer and passes the bitmap to write_frame. A failure on one frame skips that
// frame and the loop goes on with the rest.
void oview_type_2D_export_progress_thread::impl::render_path(application& app, const view_type_2D_export_template& t)
{
    // An unknown size mode leaves the size at 0 by 0, which fails the size check below.
    int w = 0, h = 0;
    switch (t.size_mode) {
    case size_fixed:
        w = t.width;
        h = t.height;
        break;
    case size_snapshot:
        w = request->snapshot_width;
        h = request->snapshot_height;
        break;
    case size_original:
        if (!request->image->get_size(&w, &h))
            w = h = 0;
        break;
    default: break;
    }
    // Example: a fixed 9000 by 600 template fails because 9000 exceeds 8192.
    if (w <= 0 || h <= 0 || w > largest_side || h > largest_side) {
        fail(error_image_size);
        return;
    }
    // Made once and kept across requests; if making it failed, the next request tries again.
    if (!driver) {
        const std::shared_ptr<graphic_manager> manager = app.get_graphic_manager();
        const std::shared_ptr<graphics::driver> shared = manager ? manager->find_driver(L"GDIPLUS") : nullptr;
        driver = shared ? shared->create_instance() : nullptr;
    }
    if (!driver) {
        fail(error_driver);
        return;
    }

    // Example: a PNG export with all_frames and a 4-frame request renders frames 0 to 3 and names
    // each file by its frame. A DICOM export, or a request with a single frame, renders
    // request->frame alone and names it as the image's only file.
    std::vector<int> frames;
    bool several = false;
    if (settings->format != worker_format_dicom && settings->all_frames) {
        for (int i = 0; i < request->frame_count; ++i)
            frames.push_back(i);
        several = frames.size() > 1;
    } else {
        frames.push_back(request->frame);
    }

    for (const int frame : frames) {
        // Each frame gets its own bitmap, context and clone; only the driver carries over from one
        // frame to the next.
        auto picture = std::make_shared<platform::bitmap>(w, h, platform::pixel_format::bgra32_premultiplied);
        graphics::render_target target;
        target.bitmap = picture;
        const std::shared_ptr<graphics::driver_context> context = driver->create_context(target);
        if (!context) {
            fail(error_context);
            continue;
        }
        // A new clone for each frame: the settings below are applied to the clone, not to
        // request->renderer.
        const std::shared_ptr<graphics::renderer> clone = request->renderer->clone();
        if (!clone) {
            fail(error_clone);
            continue;
        }
        // Font kinds 0 and 1 come from the request's fonts, and the template's size replaces each
        // size unless it is 255.
        for (int kind = 0; kind < 2; ++kind) {
            const view_type_2D_export_font& font = request->fonts[kind];
            // 255: the dialog chose no size, the view's stays.
            const int size = t.font_size == 255 ? font.size : t.font_size;
            clone->set_font(kind, font.face, size, &font.colour);
        }
        clone->set_show_dicom_info(t.dicom_annotations ? 1 : 0, request->annotation_set);
        clone->set_show_annotations(t.annotations ? 1 : 0);
        clone->set_show_rulers(t.rulers ? 1 : 0);
        clone->set_show_overlays(t.dicom_overlays ? 1 : 0);
        clone->set_smoothing(t.filter);
        const std::shared_ptr<graphics::image> item = clone->get_current_image();
        if (item)
            item->set_current_frame(frame);

        // The context is bound for drawing with an opaque black clear colour, and unbound again
        // before the frame is written.
        driver->bind_context(context);
        driver->set_viewport(0, 0, w, h);
        driver->set_clear_color_bytes(0, 0, 0, 255);
        // For every mode except snapshot, the clone's root translation and scale are reset and the
        // image is fitted to w by h. Its window level, colour table, opacity table and convolution
        // filter are also set to null.
        if (t.size_mode != size_snapshot) {
            if (const std::shared_ptr<graphics::group> root = clone->get_root()) {
                root->translation = {0, 0, 0};
                root->scale = {1, 1, 1};
                root->update_matrix();
            }
            clone->fit_to_view(w, h);
            if (item) {
                item->set_window_level(nullptr, 1);
                item->set_color_lut(nullptr);
                item->set_opacity_table(nullptr);
                item->set_convolution_filter(nullptr);
            }
        }
        driver->enable_clipping(0);
        graphics::render_request drawing;
        drawing.context = context;
        drawing.renderer = clone;
        drawing.width = w;
        drawing.height = h;
        clone->prepare(drawing);
        clone->draw(driver);
        context->present();
        // Read from the clone after drawing; write_frame hands it to save_capture for pixel
        // spacing and orientation.
        const view_type_2D_export_geometry geometry = derive_output_geometry(*clone, w, h);
        driver->bind_context(nullptr);
        // -1 asks for the image's only file name rather than a name per frame.
        write_frame(app, *picture, geometry, several ? frame : -1);
    }
}

// Gets the output path from names, then writes a BMP, JPEG or PNG picture file or, for DICOM,
// turns the picture into pixel data for save_capture.
void oview_type_2D_export_progress_thread::impl::write_frame(application& app, platform::bitmap& picture,
                                                            const view_type_2D_export_geometry& geometry,
                                                            int frame_index)
{
    const std::shared_ptr<dicom_manager> manager = app.get_dicom_manager();
    const std::wstring path =
        manager ? names.make_export_file_path(*manager, *settings, request->series, *request->image, frame_index)
                : std::wstring();
    // With an empty path there is no file to remove, so fail is used rather than fail_at.
    if (path.empty()) {
        fail(error_save);
        return;
    }
    if (settings->format != worker_format_dicom) {
        static constexpr platform::image_file_type types[] = {platform::image_file_type::bmp,
                                                              platform::image_file_type::jpeg,
                                                              platform::image_file_type::png};
        // Every picture file is opaque 24-bit RGB.  BMP and JPEG hold no
        // alpha and are written from the rendered picture itself (over
        // black); a PNG would keep it, and is written from a 24-bit copy.
        const platform::image_file_type type = types[settings->format - 1];
        const platform::bitmap opaque = type == platform::image_file_type::png
                                            ? picture.converted(platform::pixel_format::bgr24)
                                            : platform::bitmap();
        const platform::bitmap& written = type == platform::image_file_type::png ? opaque : picture;
        // Quality 100 is passed. A null PNG copy counts as a save failure and removes the named
        // file.
        if (written.is_null() || !written.save(std::filesystem::path(path), type, 100))
            fail_at(error_save, path);
        return;
    }
    // DICOM output needs the source file, whose dataset the capture is built from.
    const std::shared_ptr<dicom_file> source = request->image->get_file();
    if (!source) {
        fail_at(error_save, path);
        return;
    }
    dicom_pixel_data_info pixels;
    // The rendered picture becomes the capture's pixel data; a refusal is reported as a capture
    // error.
    if (!set_pixel_data_from_bitmap(pixels, picture)) {
        fail_at(error_capture, path);
        return;
    }
    save_capture(*manager, *source, pixels, path, &geometry);
}

// Copies the source file's own pixels into a secondary capture without rendering. It sizes the
// frame from a native grey record or a decoded image, applies the same bounds as render_path,
// extracts the pixels, names the file as the image's only one and saves it. The pixel buffer and
// the decoded image are then held until after the reply.
void oview_type_2D_export_progress_thread::impl::copy_path(application& app)
{
    const std::shared_ptr<dicom_file> source = request->image->get_file();
    if (!source) {
        fail(error_no_file);
        return;
    }
    // A plain native grey frame is taken as stored; any other is decoded.
    native_grey_frame native;
    std::shared_ptr<dicom_image> frame;
    std::int32_t columns = 0, rows = 0;
    if (read_native_grey_frame(*source, native)) {
        columns = native.columns;
        rows = native.rows;
    } else if (frame = create_dicom_image(source, 0, nullptr); !frame || !frame->get_size(&columns, &rows)) {
        fail(error_image_size);
        return;
    }
    if (columns < 1 || rows < 1 || columns > largest_side || rows > largest_side) {
        fail(error_image_size);
        return;
    }
    dicom_pixel_data_info pixels;
    // Each pixel error has its own message. No file has been named yet, so fail is used rather
    // than fail_at.
    switch (copy_source_pixels(*source, frame.get(), &native, pixels)) {
    case export_pixel_error::none: break;
    case export_pixel_error::memory: fail(error_memory); return;
    case export_pixel_error::internal: fail(error_internal); return;
    case export_pixel_error::extract: fail(error_extract); return;
    }
    const std::shared_ptr<dicom_manager> manager = app.get_dicom_manager();
    const std::wstring path =
        manager ? names.make_export_file_path(*manager, *settings, request->series, *request->image, -1)
                : std::wstring();
    if (path.empty()) {
        fail(error_save);
        return;
    }
    save_capture(*manager, *source, pixels, path, nullptr);
    // Pushed even when save_capture failed; both buffers are freed only after the reply is posted.
    freed_after_reply.push_back(std::shared_ptr<std::uint8_t[]>(std::move(pixels.pixel_data)));
    freed_after_reply.push_back(std::move(frame));
}

// Fills the capture description from the series and image and builds the capture from the source
// dataset and the pixels. It writes Burned In Annotation, pixel spacing, and either the rendered
// orientation or the source's rescale type, window and orientation. It then saves the capture in
// the chosen transfer syntax and lists it in the DICOMDIR. Any failure after the path was named
// goes through fail_at.
void oview_type_2D_export_progress_thread::impl::save_capture(dicom_manager& manager, dicom_file& source,
                                                             dicom_pixel_data_info& pixels, const std::wstring& path,
                                                             const view_type_2D_export_geometry* rendered)
{
    dicom_secondary_capture_info info;
    // Null when names does not know the series; it is passed on as it is.
    const view_type_2D_export_series* series = names.find_series(request->series.get());
    if (!fill_secondary_capture_info(info, series, *request->image, manager)) {
        fail_at(error_capture, path);
        return;
    }
    const std::shared_ptr<dicom_dataset> source_set = source.shared_from_this();
    const std::shared_ptr<dicom_file> capture = manager.create_secondary_capture(info, source_set, &pixels);
    // Pushed before the null check, so a capture that was made is always freed after the reply.
    freed_after_reply.push_back(capture);
    // A capture whose pixels were refused is never written.
    if (!capture) {
        fail_at(error_capture, path);
        return;
    }
    write_pixel_spacing(*capture, *request->image, rendered);
    // Burned In Annotation: the pixels carry text when their source says so
    // (resized or drawn over, a picture keeps what its source's pixels
    // show), and a rendered picture also when the image's texts were drawn
    // into it.
    std::string source_value;
    const bool source_burnt =
        source.get_raw_string(source_value, 0x00280301, "CS") && source_value.rfind("YES", 0) == 0;
    // Example: a copied frame whose source says NO is marked NO even when texts_burnt_in is set,
    // since only rendered pictures use that flag.
    const bool burnt = source_burnt || (rendered && texts_burnt_in);
    capture->set_raw_string(0x00280301, "CS", burnt ? "YES" : "NO", 1);
    // A rendered capture takes its orientation and position from its geometry matrix, and only
    // when it has one. A copied capture takes its rescale type, window and orientation from the
    // source and the request.
    if (rendered) {
        if (rendered->has_matrix)
            write_image_orientation_position(source, *capture, rendered->matrix);
    } else {
        // The source's own bytes: the pixel record's text would be encoded
        // again in the capture's character set.
        std::string rescale_type;
        if (source.get_raw_string(rescale_type, 0x00281054, "LO") && !rescale_type.empty())
            capture->set_raw_string(0x00281054, "LO", rescale_type, 1);
        write_window_level(*capture, source, request->window_shown, request->window_centre, request->window_width);
        // A 4 by 4 matrix for frame 0; when it cannot be read, no orientation is written.
        double matrix[16];
        if (request->image->get_geometry_matrix(matrix, 0))
            write_image_orientation_position(source, *capture, matrix);
    }
    // Compression 1 selects JPEG Lossless, first-order prediction; any other value selects
    // Explicit VR Little Endian.
    const std::wstring syntax = settings->compression == 1 ? L"1.2.840.10008.1.2.4.70" : L"1.2.840.10008.1.2.1";
    // The capture is this worker's alone and dropped once written: it is
    // encoded as it stands, not copied first.
    if (!capture->save_in_place(path, syntax, 100)) {
        fail_at(error_save, path);
        return;
    }
    // The capture names its own SOP instance: the DICOMDIR need not read
    // the file's header again to find it.
    std::string instance;
    // A failed read leaves instance empty, and add_to_dicomdir is still called with it.
    capture->get_raw_string(instance, 0x00080018, "UI");
    add_to_dicomdir(path, instance);
}

// Acts only for DICOM output with add_dicomdir equal to exactly 1, and adds the written file under
// its path relative to the DICOMDIR's folder.
void oview_type_2D_export_progress_thread::impl::add_to_dicomdir(const std::wstring& path,
                                                                const std::string& sop_instance_uid)
{
    if (settings->format != worker_format_dicom || settings->add_dicomdir != 1)
        return;
    // A DICOMDIR listing was asked for but none exists: the file stays written and the request
    // fails.
    if (!names.dicomdir) {
        fail(error_dicomdir);
        return;
    }
    std::wstring relative = make_relative_path(path, names.dicomdir->get_folder());
    // The stored relative path uses forward slashes, so S1\IM1.dcm becomes S1/IM1.dcm.
    std::replace(relative.begin(), relative.end(), L'\\', L'/');
    if (!names.dicomdir->add_written_file(relative, sop_instance_uid)) {
        // The file stays written: its row names it and why it is not listed.
        fail(error_dicomdir);
        const std::wstring why = names.dicomdir->get_refusal();
        // Example: the message becomes the localised text followed by " (S1/IM1.dcm: reason)", or
        // by " (S1/IM1.dcm)" when the refusal text is empty.
        result.message += L" (" + relative + (why.empty() ? L"" : L": " + why) + L")";
    }
}

oview_type_2D_export_progress_thread::oview_type_2D_export_progress_thread(std::shared_ptr<application> app,
                                                                           std::weak_ptr<wnd> owner)
    : thread(std::move(app)), m_impl(std::make_unique<impl>())
{
    m_impl->owner = std::move(owner);
}

// stop() runs in the destructor body, before m_impl is destroyed.
oview_type_2D_export_progress_thread::~oview_type_2D_export_progress_thread() { stop(); }

// The worker reads these settings without a lock.
void oview_type_2D_export_progress_thread::set_settings(std::shared_ptr<const view_type_2D_export_info> settings)
{
    m_impl->settings = std::move(settings);
}

void oview_type_2D_export_progress_thread::set_target_folder(const std::wstring& folder)
{
    m_impl->names.target_folder = folder;
}

// Only enqueues. The worker runs one request for each request message it receives.
void oview_type_2D_export_progress_thread::queue_request(std::shared_ptr<const view_type_2D_export_request> request)
{
    const std::lock_guard lock(m_impl->queue_lock);
    m_impl->queue.push_back(std::move(request));
}

// Removes queued requests from the newest end and returns how many were removed. Example: with 3
// unanswered and 3 queued, none is in hand, so the oldest is kept and 2 are taken. With 3
// unanswered and 2 queued, one is in hand, so both are taken.
int oview_type_2D_export_progress_thread::take_back_requests(int unanswered)
{
    const std::lock_guard lock(m_impl->queue_lock);
    const int queued = int(m_impl->queue.size());
    // Every unanswered request still queued: none is in hand, the oldest stays.
    const int kept = unanswered > 0 && queued > 0 && queued >= unanswered ? 1 : 0;
    const int taken = queued - kept;
    m_impl->queue.erase(m_impl->queue.end() - taken, m_impl->queue.end());
    return taken;
}

std::wstring oview_type_2D_export_progress_thread::get_root_folder() const { return m_impl->names.root_folder; }

std::shared_ptr<dicom_dir> oview_type_2D_export_progress_thread::get_dicomdir() const
{
    return m_impl->names.dicomdir;
}

void oview_type_2D_export_progress_thread::on_message(int id, std::intptr_t wparam, std::intptr_t /*lparam*/)
{
    // Only request messages carrying the request or write-DICOMDIR value are handled; anything
    // else is ignored.
    if (id != request_message || (wparam != request_value && wparam != write_dicomdir_value))
        return;
    const std::shared_ptr<application> app = get_application();
    const std::shared_ptr<wnd> window = m_impl->owner.lock();
    // Writing the DICOMDIR needs the window for its reply; with the window gone, nothing is
    // written.
    if (wparam == write_dicomdir_value) {
        if (!window)
            return;
        // Having no DICOMDIR counts as written.
        const bool written = !m_impl->names.dicomdir || m_impl->names.dicomdir->write();
        window->post(dicomdir_reply_value, written ? 1 : 0);
        return;
    }
    // A request needs the window to be an export owner; otherwise the message returns with the
    // request still queued.
    auto* owner = dynamic_cast<view_type_2D_export_owner*>(window.get());
    if (!app || !owner)
        return;
    {
        const std::lock_guard lock(m_impl->queue_lock);
        // An empty queue means take_back_requests removed this message's request, and no reply is
        // posted.
        if (m_impl->queue.empty())
            return; // taken back
        m_impl->request = std::move(m_impl->queue.front());
        m_impl->queue.pop_front();
    }
    // The table is taken from the application afresh for each request.
    m_impl->table = &app->get_localisation_table();
    m_impl->result = {};
    m_impl->run(*app);
    // The result reaches the owner before the reply message is posted.
    owner->add_export_result(std::move(m_impl->result));
    window->post(reply_value, 0);
    // Released only after the reply, so the window is answered before the capture and pixel
    // buffers are freed.
    m_impl->request.reset();
    m_impl->freed_after_reply.clear();
}

// Made shared, since the owner holds the thread through a shared_ptr.
std::shared_ptr<oview_type_2D_export_progress_thread>
create_view_type_2D_export_progress_thread(std::shared_ptr<application> app, std::weak_ptr<wnd> owner)
{
    return std::make_shared<oview_type_2D_export_progress_thread>(std::move(app), std::move(owner));
}

} // namespace vemi
