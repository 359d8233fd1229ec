// The mappings between the cell's window and its picture: millimetre
// positions, the pixel probe, orientation letters and the fitted extent;
// the annotation intersections; and the view questions of the annotation
// texts.

#include "graphics/renderers/renderer_2d.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/lookup_table.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/annotation.h"
#include "graphics/camera.h"
#include "graphics/image.h"

#include <cmath>
#include <cstring>

namespace vemi::graphics {

namespace {

// Converts the camera's z rotation from degrees to radians in get_rotated_image_extent.
constexpr double pi = 3.14159265358979323846;

// The letter of a patient direction: strict comparisons, the earlier
// letter wins a tie.
wchar_t direction_letter(const point3& d)
{
    // Positive x gives L, negative x R, negative y A, positive y P, negative z F and positive z H.
    // Each later test must strictly beat the best so far, so for (0.6, -0.6, 0.5) the tie between
    // x and -y keeps L.
    wchar_t letter = L'L';
    double best = d.x;
    if (-d.x > best) {
        letter = L'R';
        best = -d.x;
    }
    if (-d.y > best) {
        letter = L'A';
        best = -d.y;
    }
    if (d.y > best) {
        letter = L'P';
        best = d.y;
    }
    if (-d.z > best) {
        letter = L'F';
        best = -d.z;
    }
    if (d.z > best)
        letter = L'H';
    return letter;
}

// Swaps each letter with its partner (L/R, A/P, F/H). H and any letter not listed fall to the
// default and give F.
wchar_t opposite(wchar_t letter)
{
    switch (letter) {
    case L'L': return L'R';
    case L'R': return L'L';
    case L'A': return L'P';
    case L'P': return L'A';
    case L'F': return L'H';
    default: return L'F';
    }
}

} // namespace

// Succeeds only with an orthographic camera, a live current image and a non-zero width. The window
// point is unprojected to world space and then into the image's local frame, where the picture
// spans -0.5 to 0.5 on both axes.
bool renderer_2d::window_to_local(double width, double height, double x, double y, point3& local) const
{
    const std::shared_ptr<image> current = m_current_image.lock();
    if (!m_camera || !m_camera->orthographic || !current || width == 0)
        return false;
    point3 world;
    if (!m_camera->unproject_point(x, y, width, height, world))
        return false;
    return current->world_to_local(world, local) != 0;
}

// Maps a window point through the frame's covering region and the image's geometry matrix. Returns
// 0 when frame data, size, region, matrix or the local mapping is missing, or, with inside_only
// set, when the point falls off the picture.
int renderer_2d::window_to_region_point(double width, double height, double x, double y, point3& out,
                                        int inside_only)
{
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<dicom_image> data = current_frame_data();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    if (!data || !source)
        return 0;
    std::int32_t columns = 0, rows = 0;
    if (!data->get_size(&columns, &rows))
        return 0;
    const std::shared_ptr<image_region> region = covering_region(*source, columns, rows, false);
    if (!region)
        return 0;
    // The physical extent is the absolute spacing times the pixel count; the positions below scale
    // it by 10 before the matrix.
    const double width_cm = std::fabs(region->delta_x) * columns;
    const double height_cm = std::fabs(region->delta_y) * rows;
    double m[16];
    if (!source->get_geometry_matrix(m, 0))
        return 0;
    point3 local;
    if (!window_to_local(width, height, x, y, local))
        return 0;
    const bool inside = local.x >= -0.5 && local.x <= 0.5 && local.y >= -0.5 && local.y <= 0.5;
    if (inside_only && !inside)
        return 0;
    // Local x runs left to right but local y runs upward, so y is flipped to measure from the top.
    // With 512 columns at spacing 0.05, local x 0 gives 0.5 * 25.6 * 10 = 128.
    const double px = (local.x + 0.5) * width_cm * 10;
    const double py = (1 - (local.y + 0.5)) * height_cm * 10;
    matrix4 patient;
    std::memcpy(patient.data(), m, sizeof m);
    out = transform_affine(patient, {px, py, 0});
    return 1;
}

// Unlike window_to_region_point, this measures from pixel centres and does not reject points off
// the picture.
int renderer_2d::map_to_patient(double width, double height, double x, double y, point3& out)
{
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    int columns = 0, rows = 0;
    double m[16];
    if (!source || !source->get_size(&columns, &rows) || columns <= 0 || rows <= 0 ||
        !source->get_geometry_matrix(m, 0))
        return 0;
    point3 local;
    if (!window_to_local(width, height, x, y, local))
        return 0;
    // Without a covering region, one unit per pixel is used.
    double spacing_x = 1.0, spacing_y = 1.0;
    if (const std::shared_ptr<image_region> region = covering_region(*source, columns, rows, false)) {
        spacing_x = std::fabs(region->delta_x) * 10;
        spacing_y = std::fabs(region->delta_y) * 10;
    }
    // Local -0.5 is the outer edge of the first pixel, so it maps to -0.5. With 4 columns, local x
    // 0 gives column 1.5, the boundary between the two middle pixels.
    const double column = (local.x + 0.5) * columns - 0.5;
    const double row = (0.5 - local.y) * rows - 0.5;
    matrix4 patient;
    std::memcpy(patient.data(), m, sizeof m);
    out = transform_affine(patient, {column * spacing_x, row * spacing_y, 0});
    // A NaN or infinity in any coordinate makes the sum non-finite, so the result is rejected.
    return std::isfinite(out.x + out.y + out.z) ? 1 : 0;
}

// Finds the frame pixel under a window point. For grey frames it reports the value through the
// Modality LUT or the rescale; for colour frames it reports the colour from planar data or palette
// tables. Returns 1 on success.
int renderer_2d::get_pixel_value(double width, double height, double x, double y, pixel_position& out,
                                 int* is_grey, double* value, unsigned char* rgb)
{
    // Set before any check and never changed below, so callers see this value in third even when
    // the probe fails.
    out.third = 2147483647;
    point3 local;
    if (!window_to_local(width, height, x, y, local))
        return 0;
    const std::shared_ptr<dicom_image> data = current_frame_data();
    std::int32_t w = 0, h = 0;
    if (!data || !data->get_size(&w, &h) || w <= 0 || h <= 0)
        return 0;
    if (local.x < -0.5 || local.x > 0.5 || local.y < -0.5 || local.y > 0.5)
        return 0;
    // Truncation, then clamping, keeps the right and bottom edges inside. With w 512, local x 0.1
    // gives 307, and local x 0.5 gives 512, clamped to 511.
    const int column = std::clamp(static_cast<int>((local.x + 0.5) * w), 0, w - 1);
    const int row = std::clamp(static_cast<int>((1 - (local.y + 0.5)) * h), 0, h - 1);
    out.column = column;
    out.row = row;
    // Computed in size_t so that row times width for large frames does not overflow int.
    const std::size_t at = std::size_t(row) * std::size_t(w) + std::size_t(column);
    const bool palette = data->is_palette_color();
    double factor = 1, offset = 0;
    // A failed rescale read falls back to the identity mapping.
    if (!data->get_rescale(factor, offset)) {
        factor = 1;
        offset = 0;
    }
    std::uint32_t length = 0;
    const void* pixels = data->get_pixel_data(&length);
    std::int32_t is_signed = 0;
    const std::int32_t bits = data->get_pixel_format(is_signed);
    // is_grey is set before the pixel checks, so it stays 1 even when this branch returns 0.
    if (data->is_monochrome() && !palette) {
        if (is_grey)
            *is_grey = 1;
        if (!pixels || factor == 0)
            return 0;
        double raw = 0;
        // Each read first checks that the buffer, counted in bytes, holds the whole sample at
        // index at.
        if (bits == 32 && length >= (at + 1) * 4)
            raw = static_cast<const std::uint32_t*>(pixels)[at];
        else if (bits == 16 && length >= (at + 1) * 2)
            raw = is_signed ? static_cast<const std::int16_t*>(pixels)[at] : static_cast<const std::uint16_t*>(pixels)[at];
        else if (bits == 8 && length >= at + 1)
            raw = is_signed ? static_cast<const std::int8_t*>(pixels)[at] : static_cast<const std::uint8_t*>(pixels)[at];
        else
            return 0;
        // The modality value, as the frame is drawn: through the Modality
        // LUT Sequence when the file has one, else through the rescale.
        if (value) {
            if (const lookup_table* modality = data->get_modality_lut())
                *value = modality->at(raw);
            else
                *value = raw * factor + offset;
        }
        return 1;
    }
    if (is_grey)
        *is_grey = 0;
    // Palette frames count as 24-bit output; other colour frames must report 24 or 32 bits per
    // pixel.
    const std::int32_t colour_bits = palette ? 24 : data->get_bits_per_pixel();
    if (!pixels || (colour_bits != 24 && colour_bits != 32))
        return 0;
    if (!palette) {
        // Non-palette colour data is read as three plane pointers with one byte per pixel each. A
        // null plane gives 0 for that channel.
        const auto planes = static_cast<const std::uint8_t* const*>(pixels);
        for (int i = 0; i < 3; ++i)
            if (rgb)
                rgb[i] = planes[i] ? planes[i][at] : 0;
        return 1;
    }
    if (factor == 0)
        return 0;
    // The stored value indexes the palettes: signed or unsigned for 16 bits, unsigned for 8. Other
    // depths fail.
    long index = 0;
    if (bits == 16)
        index = is_signed ? static_cast<const std::int16_t*>(pixels)[at] : static_cast<const std::uint16_t*>(pixels)[at];
    else if (bits == 8)
        index = static_cast<const std::uint8_t*>(pixels)[at];
    else
        return 0;
    for (int i = 0; i < 3; ++i) {
        const palette_table* table = data->get_palette(i);
        if (!table || !table->has_data())
            return 0;
        // A declared count of 0 is taken as 65536 entries. The count used is capped by the entries
        // actually stored, counting two bytes per 16-bit entry.
        const long declared = table->entries == 0 ? 65536 : table->entries;
        const long stored = table->bits == 16 ? long(table->data.size() / 2) : long(table->data.size());
        const long count = std::min(declared, stored);
        if (count <= 0)
            return 0;
        // Indices below the first mapped value take the first entry, and those past the end take
        // the last.
        const long entry = index - table->first_mapped;
        const long e = entry < 0 ? 0 : entry >= count ? count - 1 : entry;
        int channel = 0;
        // 16-bit entries scale down to 0 to 255, so 65535 gives 255 and 32768 gives 127.
        if (table->bits == 16)
            channel = int(table->word(std::size_t(e)) * 255 / 65535);
        else
            channel = table->data[std::size_t(e)];
        if (rgb)
            rgb[i] = static_cast<unsigned char>(channel);
    }
    return 1;
}

// Recomputes where the annotations of every image on this renderer cross one another, then
// rebuilds each annotation's segments from the result.
void renderer_2d::update_annotation_intersections()
{
    annotation_list all;
    for (const std::shared_ptr<image>& i : get_images())
        i->collect_annotations(all, 2, nullptr);
    // With no annotations nothing is touched, so earlier segments stay as they were.
    if (all.empty())
        return;
    // shared_from_this needs this renderer to be owned by a shared_ptr.
    const std::shared_ptr<renderer> self = std::static_pointer_cast<renderer>(shared_from_this());
    annotation::intersection_list found;
    // Each unordered pair is tested once, with b starting after a, and all crossings gather in one
    // list.
    for (auto a = all.begin(); a != all.end(); ++a)
        for (auto b = std::next(a); b != all.end(); ++b)
            (*a)->intersect_with(self, *b, found);
    // Segments are cleared before the update so that crossings from an earlier pass don't linger.
    // Every annotation sees the whole list.
    for (const std::shared_ptr<annotation>& a : all) {
        a->get_segments(self).clear();
        a->update_segments(self, found);
    }
}

// Labels the four window edges with patient directions by mapping screen right and screen down
// through the camera, the image and the geometry matrix. Returns 0 when anything needed is missing
// or the directions degenerate.
int renderer_2d::get_orientation_labels(double width, double height, std::wstring* left, std::wstring* top,
                                        std::wstring* right, std::wstring* bottom)
{
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    double m[16];
    if (!source || !m_camera || !source->get_geometry_matrix(m, 0))
        return 0;
    matrix4 patient;
    std::memcpy(patient.data(), m, sizeof m);
    // Uses three window points: the origin, 100 units right and 100 units down. Only their
    // normalized differences are used, so the length 100 doesn't affect the letters.
    const double xs[3] = {0, 100, 0}, ys[3] = {0, 0, 100};
    point3 p[3];
    for (int i = 0; i < 3; ++i) {
        point3 world, local;
        if (!m_camera->unproject_point(xs[i], ys[i], width, height, world) || !current->world_to_local(world, local))
            return 0;
        // Local y points up, so it is negated to follow the downward window axis, and z is dropped
        // to stay on the image plane.
        local.y = -local.y;
        local.z = 0;
        p[i] = transform_affine(patient, local);
    }
    point3 to_right{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    point3 down{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    // Written as !(n > 1e-12) so that a NaN length fails just like a near-zero one.
    if (!(normalize_vector3(to_right) > 1e-12) || !(normalize_vector3(down) > 1e-12))
        return 0;
    if (!std::isfinite(to_right.x + to_right.y + to_right.z + down.x + down.y + down.z))
        return 0;
    // Right and bottom take the letters of the two directions, and left and top take their
    // opposites. For right (1, 0, 0) and down (0, 0, -1) this gives R left, L right, H top and F
    // bottom.
    const wchar_t r = direction_letter(to_right), b = direction_letter(down);
    if (right)
        *right = std::wstring(1, r);
    if (bottom)
        *bottom = std::wstring(1, b);
    if (left)
        *left = std::wstring(1, opposite(r));
    if (top)
        *top = std::wstring(1, opposite(b));
    return 1;
}

// Gives the width and height of the axis-aligned box around the frame rotated by the camera's z
// rotation. Sizes are in region units when a covering region exists and in pixels otherwise.
int renderer_2d::get_rotated_image_extent(const std::shared_ptr<image>& i, double size[2])
{
    const std::shared_ptr<opened_image> source = i ? i->get_opened_image() : nullptr;
    if (!source)
        return 0;
    std::shared_ptr<dicom_image> data;
    i->get_frame_data(i->get_current_frame(), data, nullptr);
    int columns = 0, rows = 0;
    if (!frame_size(data, *source, columns, rows))
        return 0;
    double w = columns, h = rows;
    if (const std::shared_ptr<image_region> r = covering_region(*source, columns, rows, true)) {
        w = std::fabs(r->delta_x) * columns;
        h = std::fabs(r->delta_y) * rows;
    }
    // No camera means no rotation.
    const double a = (m_camera ? m_camera->rotation.z : 0.0) * pi / 180.0;
    // The frame's edge vectors are rotated by a, and the box spans the four corners. With w 100, h
    // 50 and 90 degrees, the corners' x are 0, 0, -50, -50 and y are 0, 100, 0, 100, giving 50 by
    // 100.
    const double ax = w * std::cos(a), ay = w * std::sin(a);
    const double bx = -h * std::sin(a), by = h * std::cos(a);
    const double xs[4] = {0, ax, bx, ax + bx}, ys[4] = {0, ay, by, ay + by};
    size[0] = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    size[1] = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    return 1;
}

// ---- db::annotation_view ----

bool renderer_2d::get_frame_size(std::int32_t& columns, std::int32_t& rows) const
{
    // False when there is no frame data or its size can't be read.
    const std::shared_ptr<dicom_image> data = current_frame_data();
    return data && data->get_size(&columns, &rows);
}

// Appends one entry per non-null region without clearing out. Returns true whenever region info
// exists, even if no entry is added.
bool renderer_2d::get_frame_regions(std::vector<db::annotation_frame_region>& out) const
{
    const std::shared_ptr<image> current = m_current_image.lock();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    const std::shared_ptr<image_region_info> info = source ? source->get_region_info() : nullptr;
    if (!info)
        return false;
    for (const std::shared_ptr<image_region>& r : info->regions)
        if (r)
            out.push_back({r->spatial_format, r->min_x, r->min_y, r->max_x, r->max_y, r->units_x, r->units_y,
                           r->delta_x});
    return true;
}

bool renderer_2d::get_window_level(double& center, double& width) const
{
    const std::shared_ptr<image> current = m_current_image.lock();
    return current && current->get_window(center, width);
}

// Any non-zero key mark counts as a key image.
bool renderer_2d::is_key_image() const { return get_key_mark() != 0; }

// extent is the camera's orthographic width, and rotation is its z rotation in degrees.
bool renderer_2d::get_camera(bool& orthographic, double& extent, double& rotation_degrees) const
{
    if (!m_camera)
        return false;
    orthographic = m_camera->orthographic != 0;
    extent = m_camera->ortho_width;
    rotation_degrees = m_camera->rotation.z;
    return true;
}

// Wraps get_pixel_value, which isn't const, hence the cast. The defaults mean a grey pixel reports
// black channels and a colour pixel reports value 0. slice carries whatever get_pixel_value put in
// third.
bool renderer_2d::get_pixel_info(double x, double y, double view_width, double view_height,
                                 db::annotation_pixel_info& out) const
{
    pixel_position at;
    int grey = 1;
    double value = 0;
    unsigned char rgb[3] = {0, 0, 0};
    auto* self = const_cast<renderer_2d*>(this);
    if (!self->get_pixel_value(view_width, view_height, x, y, at, &grey, &value, rgb))
        return false;
    out.column = at.column;
    out.row = at.row;
    out.slice = at.third;
    out.grey = grey != 0;
    out.value = value;
    out.red = rgb[0];
    out.green = rgb[1];
    out.blue = rgb[2];
    return true;
}

// Passes inside_only as 1, so points off the picture give false.
bool renderer_2d::get_physical_position(double x, double y, double view_width, double view_height, double& px,
                                        double& py, double& pz) const
{
    point3 p;
    auto* self = const_cast<renderer_2d*>(this);
    if (!self->window_to_region_point(view_width, view_height, x, y, p, 1))
        return false;
    px = p.x;
    py = p.y;
    pz = p.z;
    return true;
}

// Empty when there is no application or no key.
std::wstring renderer_2d::get_text(const char* key) const
{
    const std::shared_ptr<application> app = get_application();
    return app && key ? app->get_localisation_table()[key] : std::wstring{};
}

namespace {

// Null whenever the weak pointer has expired or the image has no opened image.
std::shared_ptr<opened_image> source_of(const std::weak_ptr<image>& current)
{
    const std::shared_ptr<image> i = current.lock();
    return i ? i->get_opened_image() : nullptr;
}

std::shared_ptr<dicom_file> file_of(const std::weak_ptr<image>& current)
{
    const std::shared_ptr<opened_image> source = source_of(current);
    return source ? source->get_file() : nullptr;
}

} // namespace

// Each getter below walks image, series, study and patient in turn and yields null at the first
// missing link.
std::shared_ptr<const db::series_base> renderer_2d::get_series() const
{
    const std::shared_ptr<opened_image> source = source_of(m_current_image);
    const std::shared_ptr<opened_series> series = source ? source->get_series() : nullptr;
    return series ? series->get_record() : nullptr;
}

std::shared_ptr<const db::study_base> renderer_2d::get_study() const
{
    const std::shared_ptr<opened_image> source = source_of(m_current_image);
    const std::shared_ptr<opened_series> series = source ? source->get_series() : nullptr;
    const std::shared_ptr<opened_study> study = series ? series->get_study() : nullptr;
    return study ? study->get_record() : nullptr;
}

std::shared_ptr<const db::patient_base> renderer_2d::get_patient() const
{
    const std::shared_ptr<opened_image> source = source_of(m_current_image);
    const std::shared_ptr<opened_series> series = source ? source->get_series() : nullptr;
    const std::shared_ptr<opened_study> study = series ? series->get_study() : nullptr;
    const std::shared_ptr<opened_patient> patient = study ? study->get_patient() : nullptr;
    return patient ? patient->get_record() : nullptr;
}

bool renderer_2d::has_dicom_file() const { return file_of(m_current_image) != nullptr; }

std::wstring renderer_2d::get_tag_vr(std::uint32_t tag) const
{
    const std::shared_ptr<application> app = get_application();
    const std::shared_ptr<dicom_manager> manager = app ? app->get_dicom_manager() : nullptr;
    // Empty when there is no application or no DICOM manager.
    return manager ? manager->get_tag_vr(tag) : std::wstring{};
}

bool renderer_2d::get_dicom_string(std::uint32_t tag, const std::wstring& vr, std::wstring& out) const
{
    const std::shared_ptr<dicom_file> file = file_of(m_current_image);
    if (!file)
        return false;
    // Element 0x00080005 is read as CS and passed on as the character set for decoding. Its return
    // value is ignored, and each byte is widened to one wchar_t.
    std::string charset;
    file->get_element_string(charset, 0x00080005, "CS");
    const std::wstring wide_charset(charset.begin(), charset.end());
    return file->get_string_w(out, tag, vr, wide_charset);
}

bool renderer_2d::get_dicom_date(std::uint32_t tag, core::date_time& out) const
{
    const std::shared_ptr<dicom_file> file = file_of(m_current_image);
    return file && file->get_date(tag, out);
}

bool renderer_2d::get_dicom_time(std::uint32_t tag, int& hour, int& minute, int& second) const
{
    const std::shared_ptr<dicom_file> file = file_of(m_current_image);
    std::int32_t h = 0, m = 0, s = 0;
    // The fourth field is not requested, and the outputs are written only when the read succeeds.
    if (!file || !file->get_time(tag, &h, &m, &s, nullptr))
        return false;
    hour = h;
    minute = m;
    second = s;
    return true;
}

} // namespace vemi::graphics
