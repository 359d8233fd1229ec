/*
 * Specialises the 2D renderer for mammography cells. The side letter of the current image's label
 * decides where the camera puts the image after a fit, a 1:1 fit or a zoom reset, which
 * information positions are dropped, and how the "Mammo Marker" line is laid out. fit_to_view
 * records the camera it sets so that is_fitted can later tell whether the camera has been moved.
 * Frames are stepped without the base playback: start_frame_clock stores a start time and frame,
 * and advance_frame works out the due frame from the frame rate and the elapsed time.
 */
#include "graphics/renderers/renderer_mammo.h"

#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "dicom/data/dicom_dataset.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "graphics/camera.h"
#include "graphics/driver.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/render_request.h"

#include <cmath>

namespace vemi::graphics {

namespace {

// Absolute difference under which is_fitted treats two camera values as equal, so small
// floating-point differences do not count as a move.
constexpr double tolerance = 1e-9;

bool near_fit(double a, double b) { return std::fabs(a - b) < tolerance; }

// Dynamic items blanked in modes 1 to 3: sizes, window level, key image,
// pixel value and pixel position.
bool has_blanked_dynamic(const db::annotation_item_base<wchar_t>& entry)
{
    // Answers true at the first dynamic content whose code is in the listed set; static contents
    // are skipped, and an item without contents answers false.
    for (const auto& content : entry.get_contents()) {
        const auto dynamic = std::dynamic_pointer_cast<db::annotation_content_dynamic_text_item_base<wchar_t>>(content);
        if (!dynamic)
            continue;
        const int code = dynamic->get_code();
        if (code == 0 || code == 1 || code == 2 || code == 3 || code == 6 || code == 7)
            return true;
    }
    return false;
}

// The value without its leading and trailing spaces; empty when missing.
std::wstring text_of(dicom_elements& e, std::uint32_t tag, const wchar_t* vr)
{
    std::wstring out;
    // A missing element or a failed read gives empty text. Trailing spaces and NULs are dropped
    // before leading spaces, so " CC \0" becomes "CC" and an all-space value becomes empty.
    if (!e.get_string_w(out, tag, vr, L""))
        return {};
    while (!out.empty() && (out.back() == L' ' || out.back() == L'\0'))
        out.pop_back();
    const auto first = out.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : out.substr(first);
}

} // namespace

renderer_mammo::renderer_mammo(const std::shared_ptr<renderer_type>& type, std::shared_ptr<application> app)
    : renderer_2d(type, std::move(app))
{
}

renderer_mammo::~renderer_mammo() = default;

// Makes the clone a renderer_mammo that shares this renderer's application, so the clone keeps the
// mammo overrides.
std::shared_ptr<renderer_2d> renderer_mammo::make_clone_target(const std::shared_ptr<renderer_type>& type)
{
    return std::make_shared<renderer_mammo>(type, get_application());
}

void renderer_mammo::copy_variant_state(renderer_2d& target) const
{
    // Only the fit position and the clock frame are copied here, and a target of another class is
    // left alone. The clock start time is not copied, so the new clone keeps its default of -1.
    if (auto* m = dynamic_cast<renderer_mammo*>(&target)) {
        m->m_fitted_camera_x = m_fitted_camera_x;
        m->m_frame_clock_frame = m_frame_clock_frame;
    }
}

wchar_t renderer_mammo::get_side() const
{
    // Reads the weak current image directly. A missing image, an empty label, or a first character
    // other than 'R' or 'L' all give 0, which the callers treat like any side that is not 'R'.
    const std::shared_ptr<image> current = m_current_image.lock();
    if (!current || current->label.empty())
        return 0;
    const wchar_t c = current->label[0];
    return c == L'R' || c == L'L' ? c : 0;
}

void renderer_mammo::align_to_side(double image_width)
{
    // Half the gap between the view width and the image width: ortho_width 2400 and image width
    // 1800 give d 300. For 'R' the camera moves to x -300, so the view spans -1500..900 and the
    // image, centred on 0, touches the right edge at 900. Any other side moves the camera to +300
    // instead, touching the left edge.
    const double d = m_camera->ortho_width * 0.5 - image_width * 0.5;
    if (get_side() == L'R')
        m_camera->translation.x -= d;
    else
        m_camera->translation.x += d;
    m_camera->update_matrix();
}

int renderer_mammo::fit_to_view(double width, double height)
{
    const std::shared_ptr<image> current = get_current_image();
    double size[2] = {0, 0};
    // No current image, no camera or no rotated extent means nothing is fitted, and the previous
    // fit record stays.
    if (!current || !m_camera || !get_rotated_image_extent(current, size))
        return 0;
    // A rotated camera uses the base fit; only the unrotated case fits to the image height and
    // aligns to the side.
    if (m_camera->rotation.z != 0) {
        if (!renderer_2d::fit_to_view(width, height))
            return 0;
    } else {
        if (height == 0)
            return 0;
        // The view height shows the image's full height: extent height 3000 in an 800x1000 view
        // gives ortho_width 2400. A zero height is refused before the division.
        m_camera->ortho_width = size[1] * width / height;
        m_camera->translation = {0, 0, 100};
        m_camera->rotation.x = 0;
        m_camera->rotation.y = 0;
        double frame[2] = {0, 0};
        // Alignment uses the frame calibration width; without a calibration the image stays
        // centred.
        if (current->get_frame_calibration(frame))
            align_to_side(frame[0]);
        m_camera->update_matrix();
    }
    // Records the resulting camera, whichever branch fitted, so that is_fitted can compare against
    // it.
    m_fitted_rotation = m_camera->rotation.z;
    m_fitted_width = m_camera->ortho_width;
    m_fitted_camera_x = m_camera->translation.x;
    return 1;
}

int renderer_mammo::fit_pixel_to_pixel(double width, double height)
{
    // After a successful base 1:1 fit the image is shifted to its side, using the image item's x
    // scale as its width.
    if (!renderer_2d::fit_pixel_to_pixel(width, height))
        return 0;
    if (const std::shared_ptr<image> current = get_current_image())
        align_to_side(current->scale.x);
    return 1;
}

int renderer_mammo::set_zoom(double ortho_width, double a, double b, int reset)
{
    if (!renderer_2d::set_zoom(ortho_width, a, b, reset))
        return 0;
    const std::shared_ptr<image> current = get_current_image();
    // Only a reset zoom with an opened image is re-aligned; any other zoom keeps the base result.
    if (reset && current && current->get_opened_image())
        align_to_side(current->scale.x);
    return 1;
}

int renderer_mammo::get_anchor()
{
    if (!m_current_image.lock())
        return 0;
    return get_side() == L'R' ? 4 : 8;
}

int renderer_mammo::is_fitted()
{
    // not_fitted in m_fitted_width means fit_to_view has not yet succeeded. The camera counts as
    // fitted only when each compared value is within tolerance of the recorded fit, or of the y 0,
    // z 100 and zero x and y rotation that the unrotated fit sets.
    if (!m_camera || m_fitted_width == not_fitted)
        return 0;
    const camera& c = *m_camera;
    return near_fit(c.translation.x, m_fitted_camera_x) && near_fit(c.translation.y, 0) &&
                   near_fit(c.translation.z, 100) && near_fit(c.rotation.x, 0) && near_fit(c.rotation.y, 0) &&
                   near_fit(c.rotation.z, m_fitted_rotation) && near_fit(c.ortho_width, m_fitted_width)
               ? 1
               : 0;
}

void renderer_mammo::prepare(render_request& request)
{
    // Overlays are not drawn into the image and playback preparation is off; every other pass
    // option keeps its default.
    pass_options options;
    options.overlays_to_image = false;
    options.playback = false;
    run_prepare(request, options);
}

void renderer_mammo::draw(const std::shared_ptr<driver>& d)
{
    // Highlights are drawn in any mode, and neither playback nor the scout line is drawn.
    pass_options options;
    options.playback = false;
    options.highlight_in_any_mode = true;
    options.scout_line = false;
    run_draw(d, options);
}

void renderer_mammo::prepare_loading_status(render_request& request)
{
    const std::shared_ptr<image> current = get_current_image();
    if (current) {
        const loading_status s = current->get_loading_status();
        // For the status with code 1 and value -1, the image's status text is removed and only the
        // status list is prepared, bypassing the base handling. Any other status, or no image at
        // all, goes to the base.
        if (s.code == 1 && s.value == -1) {
            remove_status_text(current, L"");
            prepare_status_list(request);
            return;
        }
    }
    renderer_2d::prepare_loading_status(request);
}

bool renderer_mammo::skips_position(int position) const
{
    // Which positions are dropped depends only on the side; with no side every position is filled.
    const wchar_t side = get_side();
    if (side == L'L')
        return position == 0 || position == 6 || position == 7;
    if (side == L'R')
        return position == 2 || position == 3 || position == 4;
    return false;
}

void renderer_mammo::read_view(std::wstring& view, std::wstring& laterality) const
{
    const std::shared_ptr<image> current = m_current_image.lock();
    read_image_view(current ? current->get_opened_image() : nullptr, view, laterality);
}

void renderer_mammo::read_image_view(const std::shared_ptr<opened_image>& source, std::wstring& view,
                                     std::wstring& laterality)
{
    view.clear();
    laterality.clear();
    // No image, no opened image or no file leaves both outputs empty.
    const std::shared_ptr<dicom_file> file = source ? source->get_file() : nullptr;
    if (!file)
        return;
    // When the sequence's first item exists, the view comes only from its code value, scheme and
    // meaning, all matching exactly. Any other code leaves the view empty rather than falling back
    // to the element read in the else branch. Laterality is read in every case.
    if (const std::shared_ptr<dicom_sequence_item> code = file->get_sequence_item(0x00540220, 0)) {
        const std::wstring value = text_of(*code, 0x00080100, L"SH");
        const std::wstring scheme = text_of(*code, 0x00080102, L"SH");
        const std::wstring meaning = text_of(*code, 0x00080104, L"LO");
        const bool known_scheme = scheme == L"SNM3" || scheme == L"SRT";
        if (value == L"R-10226" && known_scheme && meaning == L"medio-lateral oblique")
            view = L"MLO";
        else if (value == L"R-10242" && known_scheme && meaning == L"cranio-caudal")
            view = L"CC";
    } else {
        view = text_of(*file, 0x00185101, L"CS");
    }
    laterality = text_of(*file, 0x00200062, L"CS");
}

void renderer_mammo::fill_position(int p, info_pass& pass)
{
    // Positions dropped for the current side get no lines at all.
    if (skips_position(p))
        return;
    struct entry
    {
        std::shared_ptr<void> owner;
        std::wstring text;
        int flag = 0;
        int size = 0;
    };
    const font& f = m_fonts[0];
    std::vector<entry> entries;
    // The position's letters, when present, come first in the base font size; number_info_lines is
    // told whether they were added.
    if (!pass.letters[std::size_t(p)].empty())
        entries.push_back({text_owner(), pass.letters[std::size_t(p)], 0, f.size});
    const auto container = pass.layout->get_container(p);
    std::vector<std::shared_ptr<db::annotation_item_base<wchar_t>>> items;
    if (container)
        items = container->get_items();
    // Items at positions 4 to 6 are laid out in reverse order.
    if (p >= 4 && p <= 6)
        std::reverse(items.begin(), items.end());
    bool view_read = false;
    std::wstring view, laterality;
    for (const auto& item : items) {
        int dynamic = 0;
        std::wstring text;
        // In modes 1 to 3, an item holding a blanked dynamic content gets empty text without being
        // built, but it still keeps its line.
        if (item && !(m_mode >= 1 && m_mode <= 3 && has_blanked_dynamic(*item)))
            text = item->build_text(&pass.context, &dynamic);
        // Any text other than the exact marker becomes one line, carrying the flag that build_text
        // returned.
        if (text != L"Mammo Marker") {
            entries.push_back({item, text, dynamic, f.size});
            continue;
        }
        // View and laterality are read at most once per call and are shared by every marker at
        // this position.
        if (!view_read) {
            read_view(view, laterality);
            view_read = true;
        }
        // Without both values, the marker keeps a single empty line.
        if (view.empty() || laterality.empty()) {
            entries.push_back({item, L"", 0, f.size});
            continue;
        }
        std::wstring lat = laterality, v = view;
        // Pads laterality and view with one space: a leading space at positions 0 and 6, a
        // trailing space at 2 and 4, none elsewhere.
        if (p == 0 || p == 6) {
            lat = L" " + lat;
            v = L" " + v;
        } else if (p == 2 || p == 4) {
            lat += L" ";
            v += L" ";
        }
        // The marker becomes three lines: a spacer in the base size, then laterality and view in
        // large type. The large size is three times the font size at positions 4 to 6 and twice it
        // elsewhere, so font size 12 at position 5 gives 36.
        const int big = (p >= 4 && p <= 6 ? 3 : 2) * f.size;
        entries.push_back({item, L" ", 0, f.size});
        entries.push_back({item, lat, 0, big});
        entries.push_back({item, v, 0, big});
    }
    // Lines are sized to the entry count before filling, so each entry gets its own line object,
    // in entry order.
    resize_lines(p, entries.size());
    auto line = m_info_lines[std::size_t(p)].begin();
    for (const entry& e : entries) {
        add_info_line(pass.d, *pass.request, e.owner, *line, e.text, e.flag, f.name, e.size, f.colour);
        ++line;
    }
    number_info_lines(p, !pass.letters[std::size_t(p)].empty());
}

void renderer_mammo::draw_magnifier(const std::shared_ptr<driver>& d, const viewport& v, double ref_y, double)
{
    // The magnifier is a band 250 high, centred vertically on ref_y plus the scope's y, across the
    // full view width.
    const double band_y = ref_y + m_scope_y - 125;
    double cx, cy, cw, ch;
    clip_or_viewport(d, v, cx, cy, cw, ch);
    // The band is intersected with the clip rectangle or viewport, and nothing is drawn when the
    // intersection is empty.
    const double x0 = std::max(v.x, cx), x1 = std::min(cx + cw, v.x + v.width);
    const double y0 = std::max(band_y, cy), y1 = std::min(cy + ch, band_y + 250);
    if (x1 - x0 <= 0 || y1 - y0 <= 0)
        return;
    d->set_clip_rect(x0, y0, x1 - x0, y1 - y0);
    d->enable_clipping(1);
    d->set_viewport(v.x, band_y, v.width, 250);
    d->set_clear_color(m_background_color[0], m_background_color[1], m_background_color[2], m_background_color[3]);
    d->clear();
    const double width = m_camera->ortho_width;
    const double tx = m_camera->translation.x, ty = m_camera->translation.y;
    const double gx = std::clamp(static_cast<double>(m_scope_x), 0.0, v.width);
    point3 p;
    // The camera is centred on the world point under the scope and zoomed in by m_scope_zoom. It
    // is then shifted by the world offset between the band's middle x and the scope's x, both
    // unprojected in the 250-high band. If the first unprojection fails, the band is only cleared.
    if (m_camera->unproject_point(gx, m_scope_y, v.width, v.height, p)) {
        m_camera->ortho_width = width / m_scope_zoom;
        m_camera->translation.x = p.x;
        m_camera->translation.y = p.y;
        m_camera->update_matrix();
        point3 c, q;
        if (m_camera->unproject_point(gx, m_scope_y, v.width, 250, c) &&
            m_camera->unproject_point(v.width / 2, m_scope_y, v.width, 250, q)) {
            m_camera->translation.x += q.x - c.x;
            m_camera->translation.y += q.y - c.y;
        }
        m_camera->update_matrix();
        // The scale is band height over view width, or 1 for a zero-width view.
        render_scene(d, v.width == 0 ? 1.0 : 250 / v.width);
    }
    // Viewport, clip rectangle, and camera width and position are put back whether or not the
    // scene was drawn.
    d->set_viewport(v.x, v.y, v.width, v.height);
    d->set_clip_rect(cx, cy, cw, ch);
    restore_camera(width, tx, ty);
}

int renderer_mammo::is_playable()
{
    const std::shared_ptr<image> current = get_current_image();
    // Only images with more than one frame count as playable.
    return current && current->get_frame_count() > 1 ? 1 : 0;
}

int renderer_mammo::step_forward()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    const int frame = current->get_current_frame(), count = current->get_frame_count();
    // At the last frame nothing moves, but 1 is still answered; 0 is answered only without an
    // image or with a frame at or past the count.
    if (frame >= count)
        return 0;
    if (frame + 1 < count)
        current->set_current_frame(frame + 1);
    return 1;
}

int renderer_mammo::get_buffering_state(double* progress)
{
    // Reports loading as complete and answers 0.
    if (progress)
        *progress = 1.0;
    return 0;
}

int renderer_mammo::get_download_progress(std::int64_t* received, std::int64_t* total)
{
    // No download is tracked: both counts are set to zero and 0 is answered.
    if (received)
        *received = 0;
    if (total)
        *total = 0;
    return 0;
}

void renderer_mammo::start_frame_clock(double time)
{
    // A start time of -1 means no clock is running. The recorded start frame is the image's
    // current frame, or 0 without an image.
    m_frame_clock_time = time;
    m_frame_clock_frame = 0;
    if (const std::shared_ptr<image> current = get_current_image())
        m_frame_clock_frame = current->get_current_frame();
}

int renderer_mammo::advance_frame(double now, int dry_run)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    const int frame = current->get_current_frame(), count = current->get_frame_count();
    int next = frame;
    // Without a clock, each call advances one frame, wrapping from the last frame to 0.
    if (m_frame_clock_time == -1.0) {
        next = frame + 1 < count ? frame + 1 : 0;
    } else {
        // A value that is not finite or below 0, or no frames, keeps the frame.
        const double value = m_frame_clock_frame + get_frame_rate() * (now - m_frame_clock_time);
        // The upper bound keeps the value below the largest 64-bit unsigned number, so the
        // conversion stays defined.
        if (count <= 0 || !std::isfinite(value) || value < 0 || value >= 1.8e19)
            return 0;
        // The due frame wraps around the count: start frame 2, rate 10 and now minus start 0.5
        // give 7, which with 5 frames is frame 2, so a current frame of 2 answers 0.
        next = static_cast<int>(static_cast<std::uint64_t>(value) % static_cast<std::uint64_t>(count));
    }
    if (next == frame)
        return 0;
    // With dry_run the change is only reported, not made.
    if (!dry_run)
        current->set_current_frame(next);
    return 1;
}

int renderer_mammo::get_frame_count()
{
    const std::shared_ptr<image> current = get_current_image();
    return current ? current->get_frame_count() : 0;
}

int renderer_mammo::has_missing_frames()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    // Fetches each frame's data in turn and answers 1 at the first frame without data.
    for (int f = 0; f < current->get_frame_count(); ++f) {
        std::shared_ptr<dicom_image> data;
        current->get_frame_data(f, data, nullptr);
        if (!data)
            return 1;
    }
    return 0;
}

void renderer_mammo::set_current_frame(int index)
{
    const std::shared_ptr<image> current = get_current_image();
    // An index outside 0..count-1 is ignored.
    if (current && index >= 0 && index < current->get_frame_count())
        current->set_current_frame(index);
}

int renderer_mammo::get_current_frame()
{
    const std::shared_ptr<image> current = get_current_image();
    return current ? current->get_current_frame() : 0;
}

} // namespace vemi::graphics
