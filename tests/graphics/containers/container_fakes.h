/*
 * Test doubles for the propagation, synchronization and scout items. series_maker writes DICOM
 * files, either through a Python script fed with a JSON description or through the DICOM toolkit
 * with a dataset writer. It loads each file into an opened image of a new series under a study. It
 * then wraps every image in its own test_renderer. container() joins those renderers and series in
 * a fake_controller owned by an item_container, which serves the renderers that have no host as
 * its positions and records the calls it receives. The maker puts a DICOM manager into the
 * application first; open_series depends on it, and the maker's destructor removes it again.
 */
#pragma once

#include "../fake_container.h"
#include "container_test_app.h"
#include "entities/entities_test_support.h"
#include "support/temp_folder.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/controller_load_context.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Test doubles of the containers' side for the per-view items: renderers
// over real cameras and image items, a controller over real opened series,
// and a container that shows its controller's renderers one per position.
// Series are written by the system Python with pydicom and read back as
// opened images.
namespace vemi::graphics::testing {

// The dot product of two 3-vectors (scene and patient directions).
inline double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Each getter returns a public field as it is, so a test sets current, host and frame_visible
// directly. A non-null host keeps the renderer out of item_container::images.
class test_renderer final : public renderer
{
public:
    explicit test_renderer(std::shared_ptr<application> app) : renderer(std::move(app))
    {
        cam = camera::create(L"camera");
        cam->orthographic = 1;
    }
    std::shared_ptr<image> get_current_image() override { return current; }
    void* get_host() override { return host; }
    int get_frame_visible() override { return frame_visible; }
    std::shared_ptr<camera> get_camera() override { return cam; }

    std::shared_ptr<image> current;
    std::shared_ptr<camera> cam;
    void* host = nullptr;
    int frame_visible = 0;
};

// Answers come only from the series and renderers lists; the add, remove and clear calls do
// nothing, so the maker fills the lists directly.
class fake_controller final : public container_controller
{
public:
    void get_type(std::shared_ptr<container_controller_type>& out) override { out.reset(); }
    void set_container(const std::shared_ptr<container_wnd>& c) override { container = c; }
    void get_container(std::shared_ptr<container_wnd>& out) override { out = container.lock(); }
    int get_user_value() override { return 0; }
    void* get_user_pointer() override { return nullptr; }
    void set_user_value(int) override {}
    void set_user_pointer(void*) override {}
    void create_renderer(std::shared_ptr<renderer>& out) override { out.reset(); }
    // An empty list yields null rather than a pointer to an empty list.
    renderer_list* get_renderers() override { return renderers.empty() ? nullptr : &renderers; }
    int supports_series(const series_list&) override { return 1; }
    void add_series(const series_ptr&, int, const void*, int) override {}
    void remove_series(const series_ptr&, int, container_list*) override {}
    void clear(int, int, container_list*) override {}
    // Compares shared pointers, so only the same series object counts, not an equal one.
    int contains_series(const series_ptr& s) override
    {
        return std::find(series.begin(), series.end(), s) != series.end() ? 1 : 0;
    }
    void get_series_list(series_list& out) override { out.insert(out.end(), series.begin(), series.end()); }
    int has_series_in_state() override { return 0; }
    double get_load_progress() override { return 1.0; }
    void on_image_loaded(const std::shared_ptr<renderer>&) override {}
    int on_renderer_ready(const std::shared_ptr<renderer>&, const void*) override { return 0; }
    int preload_next() override { return 0; }
    void set_series_removed_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_series_added_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_image_added_callback(image_callback, const std::weak_ptr<object>&) override {}
    void set_image_order_callback(order_callback, const std::weak_ptr<object>&) override {}
    // A null study never matches, and neither does a series whose study differs.
    int contains_study(const std::shared_ptr<opened_study>& study) override
    {
        for (const auto& s : series)
            if (s && study && s->get_study() == study)
                return 1;
        return 0;
    }
    // The patient is reached through each series' study; a series without a study is skipped.
    int contains_patient(const std::shared_ptr<opened_patient>& patient) override
    {
        for (const auto& s : series)
            if (s && patient && s->get_study() && s->get_study()->get_patient() == patient)
                return 1;
        return 0;
    }
    // Counts every renderer, hosted ones included, unlike item_container::images.
    int has_several_images() override { return renderers.size() > 1 ? 1 : 0; }
    void get_sort_orders(std::list<std::wstring>&, std::list<std::wstring>&) override {}
    void apply_order(const void*) override {}
    int reorder_with_dialog(const void*) override { return 0; }
    int has_annotations(int) override { return 0; }
    int delete_selected_annotations(int, int) override { return 0; }
    int delete_annotations(int, int, int) override { return 0; }
    int supports_calibration() override { return 1; }
    int calibrate(const std::shared_ptr<container_wnd>&) override { return 0; }
    controller_load_context& get_load_context() override { return context; }
    int refresh_load_state() override { return 0; }

    // Held weakly because the container owns the controller through a shared pointer; a strong
    // pointer both ways would keep both alive forever.
    std::weak_ptr<container_wnd> container;
    renderer_list renderers;
    series_list series;
    controller_load_context context;
};

// Shows the renderer of its position in image box 0 (and the next ones in
// the following boxes); the marker, scout line and repositioning calls are
// recorded.
class item_container final : public quiet_container
{
public:
    explicit item_container(std::shared_ptr<application> app) : quiet_container(std::move(app)) {}

    void get_controller(std::shared_ptr<container_controller>& out) override { out = controller; }
    // The origin is fixed at 0 and the height at 100, and the width comes from view_width, so a
    // test can give two containers different widths, such as 400 and 200, to check field-of-view
    // scaling.
    void get_view_viewport(int, double& x, double& y, double& w, double& h) override
    {
        x = y = 0;
        w = view_width;
        h = 100;
    }
    void get_synchro_item(std::shared_ptr<container_synchro_item>& out) override { out = synchro; }
    void get_propagate_item(std::shared_ptr<container_propagate_item>& out) override { out = propagate; }
    void get_scout_item(std::shared_ptr<container_scout_item>& out) override { out = scout_item; }
    int get_position() override { return position; }
    // The number of hostless renderers, but at least 1, so an empty container still reports one
    // position.
    int get_position_count() override { return std::max<int>(1, int(images().size())); }
    void set_position(int p) override { set_position(p, 0); }
    // Every call is recorded as {position, redraw}; the one-argument form records {p, 0}.
    void set_position(int p, int redraw) override
    {
        position = p;
        moves.push_back({p, redraw});
    }
    // Selected means frame-visible, and only hostless renderers are checked.
    int has_selected_renderer() override
    {
        std::list<std::shared_ptr<renderer>> out;
        collect_selected_renderers(out);
        return out.empty() ? 0 : 1;
    }
    void collect_selected_renderers(std::list<std::shared_ptr<renderer>>& out) override
    {
        for (const auto& r : images())
            if (r->get_frame_visible())
                out.push_back(r);
    }
    int has_visible_renderer() override { return images().empty() ? 0 : 1; }
    void get_matrix(int& rows, int& columns) override
    {
        rows = grid_rows;
        columns = grid_columns;
    }
    // The index counts from the current position: at position 1, index 2 gives images()[3]. A
    // negative index, or one past the end, gives null.
    void get_view_renderer(std::shared_ptr<renderer>& out, int index) override
    {
        const auto list = images();
        const std::size_t at = std::size_t(position + index);
        out = index >= 0 && at < list.size() ? list[at] : nullptr;
    }
    void get_action_target(std::shared_ptr<renderer>& out) override { out = action_target; }
    // The matrix must point to 16 values. A null size leaves {0, 0}. Expired study or series
    // pointers are stored as null.
    int set_scout_line(int enabled, const std::weak_ptr<opened_study>& study,
                       const std::weak_ptr<opened_series>& series, const double* matrix, const double* size) override
    {
        scout_line next;
        next.enabled = enabled;
        next.study = study.lock();
        next.series = series.lock();
        std::copy(matrix, matrix + 16, next.matrix.begin());
        if (size)
            next.size = {size[0], size[1]};
        // Returns 1 only when some field differs from the previous call; scout_calls counts every
        // call, changed or not.
        const bool changed = next.enabled != scout.enabled || next.study != scout.study ||
                             next.series != scout.series || next.matrix != scout.matrix || next.size != scout.size;
        scout = next;
        ++scout_calls;
        return changed ? 1 : 0;
    }
    // The colour is 4 bytes; a null colour keeps the previous one, and the third argument is
    // ignored.
    void set_sync_marker(int on, const unsigned char* colour, int) override
    {
        marker = on;
        if (colour)
            std::copy(colour, colour + 4, marker_colour.begin());
    }
    // Copies the 4 stored colour bytes out when a buffer is given, and returns the on flag.
    int get_sync_marker(unsigned char* colour) override
    {
        if (colour)
            std::copy(marker_colour.begin(), marker_colour.end(), colour);
        return marker;
    }
    // Records each notify value in call order.
    void sync_changed(int notify) override { sync_changes.push_back(notify); }

    // The controller's renderers without host.
    std::vector<std::shared_ptr<renderer>> images() const
    {
        std::vector<std::shared_ptr<renderer>> out;
        // Without a controller the list is empty; otherwise it keeps the controller's order.
        if (controller)
            for (const auto& r : controller->renderers)
                if (!r->get_host())
                    out.push_back(r);
        return out;
    }

    // The last scout line that was set. The defaults (disabled, no study or series, identity
    // matrix, zero size) are what the first call is compared against.
    struct scout_line
    {
        int enabled = 0;
        std::shared_ptr<opened_study> study;
        std::shared_ptr<opened_series> series;
        // A 4 x 4 identity matrix written as 16 values.
        std::array<double, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::array<double, 2> size{0, 0};
    };

    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<container_synchro_item> synchro;
    std::shared_ptr<container_propagate_item> propagate;
    std::shared_ptr<container_scout_item> scout_item;
    int position = 0;
    // The image box grid (get_matrix).
    int grid_rows = 1;
    int grid_columns = 1;
    int marker = 0;
    std::array<unsigned char, 4> marker_colour{0, 0, 0, 0};
    // One {position, redraw} pair per set_position call.
    std::vector<std::array<int, 2>> moves;
    std::vector<int> sync_changes;
    double view_width = 100;
    // Returned by get_action_target; null unless a test sets it.
    std::shared_ptr<renderer> action_target;
    scout_line scout;
    // Incremented by every set_scout_line call, including those that change nothing.
    int scout_calls = 0;

private:
    using quiet_container::set_position;
};

// One image to write: where it lies and what it holds.
struct image_spec
{
    std::string position = "[0, 0, 0]";    // JSON: 3 numbers, a text or null
    // Written into the JSON as is, so it must be valid JSON; the default is an axial plane, and a
    // test's sagittal image uses [0, 1, 0, 0, 0, -1].
    std::string orientation = "[1, 0, 0, 0, 1, 0]";
    std::string spacing = "[0.5, 0.5]";    // JSON or null
    // Written inside quotes, so this is plain text, unlike the JSON-valued members.
    std::string photometric = "MONOCHROME2";
    // Pasted before the closing brace of the image's object, for example `, "red_descriptor":
    // [256, 0, 16]`.
    std::string extra;                     // more JSON members, each with a leading comma
    int rows = 8;
    int columns = 8;
};

// Writes series with pydicom and opens them as a patient's studies.
class series_maker
{
public:
    // open_series creates files through m_app->dicom, so the manager must be installed before any
    // series is made.
    explicit series_maker(std::shared_ptr<container_test_app> app) : m_app(std::move(app))
    {
        m_app->dicom = create_dicom_manager(m_app);
    }
    ~series_maker() { m_app->dicom.reset(); }

    // Uses the given patient, or a new one when none is given. The study's 1-based index in
    // m_studies becomes its UID suffix, so the second study made is 1.2.3.2.
    std::shared_ptr<opened_study> study(const std::shared_ptr<opened_patient>& patient = nullptr)
    {
        auto s = opened_study::create();
        auto p = patient ? patient : opened_patient::create();
        p->add_study(s);
        m_patients.push_back(p);
        m_studies.push_back(s);
        return s;
    }

    // A series of the study with one image per description, in order.
    std::shared_ptr<opened_series> series(const std::shared_ptr<opened_study>& owner,
                                          const std::vector<image_spec>& images)
    {
        // Shared by both writers and starting at 1. It gives the series UID 1.2.3.4.<id> and the
        // file names s<id>_<i>.dcm.
        const int id = ++m_series_count;
        std::ostringstream json;
        json << "[";
        // One JSON object per image, joined by commas. Instance numbers are 1-based, so the third
        // image gets instance 3.
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto& s = images[i];
            json << (i ? "," : "") << "{\"path\": \"" << m_folder.narrow(name(id, i)) << "\", \"study\": \"1.2.3."
                 << study_number(owner) << "\", \"series\": \"1.2.3.4." << id << "\", \"instance\": " << i + 1
                 << ", \"position\": " << s.position << ", \"orientation\": " << s.orientation
                 << ", \"spacing\": " << s.spacing << ", \"photometric\": \"" << s.photometric
                 << "\", \"rows\": " << s.rows << ", \"columns\": " << s.columns << s.extra << "}";
        }
        json << "]";
        const std::string description = m_folder.narrow("series" + std::to_string(id) + ".json");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // script reads the file.
        std::ofstream(description) << json.str();
        // VEMI_SOURCE_DIR must be a string literal, since it is joined to the neighbouring
        // literals at compile time.
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/containers/write_series.py\" \"" +
                                    description + "\"";
        // A failed script only records a failure; open_series still runs, and its own loading
        // checks then fail per file.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return open_series(owner, id, images.size());
    }

    // A series of the study with one image per writer, in order: a file the
    // DICOM toolkit writes with the study's and series' identities, 8 x 8
    // MONOCHROME2 of 8 bits unless the writer puts other pixels.
    std::shared_ptr<opened_series> series_written(const std::shared_ptr<opened_study>& owner,
                                                  const std::vector<std::function<void(DcmDataset&)>>& images)
    {
        const int id = ++m_series_count;
        for (std::size_t i = 0; i < images.size(); ++i) {
            // A study not made by this maker gets study number 0, giving 1.2.3.0.
            const std::string study_uid = "1.2.3." + std::to_string(study_number(owner));
            const std::string series_uid = "1.2.3.4." + std::to_string(id);
            test::write_dicom_file(m_folder.narrow(name(id, i)),
                                   {{DCM_StudyInstanceUID, study_uid},
                                    {DCM_SeriesInstanceUID, series_uid},
                                    {DCM_SOPInstanceUID, series_uid + "." + std::to_string(i + 1)},
                                    {DCM_InstanceNumber, std::to_string(i + 1)},
                                    {DCM_Columns, "8"},
                                    {DCM_Rows, "8"}},
                                   {}, true, images[i]);
        }
        return open_series(owner, id, images.size());
    }

    // Renderers over new image items of the series' images, in order.
    std::vector<std::shared_ptr<test_renderer>> renderers_of(const std::shared_ptr<opened_series>& s)
    {
        // Each renderer gets a new image item, so image settings are not shared between renderers
        // even when they show the same opened image.
        std::vector<std::shared_ptr<test_renderer>> out;
        int count = 0;
        const auto* slots = s->get_images(&count);
        for (int i = 0; i < count; ++i) {
            auto r = std::make_shared<test_renderer>(m_app);
            r->current = image::create(L"image");
            r->current->set_application(m_app);
            r->current->set_opened_image(slots[i]);
            out.push_back(r);
        }
        return out;
    }

    // A container that shows the given series, one renderer per image.
    std::shared_ptr<item_container> container(const std::vector<std::shared_ptr<opened_series>>& series)
    {
        // The container owns the controller and the controller points back weakly. Renderers are
        // appended series by series, so series of 2 and 1 images occupy indices 0 to 1 and 2.
        auto c = std::make_shared<item_container>(m_app);
        c->controller = std::make_shared<fake_controller>();
        c->controller->container = c;
        for (const auto& s : series) {
            c->controller->series.push_back(s);
            for (const auto& r : renderers_of(s))
                c->controller->renderers.push_back(r);
        }
        return c;
    }

private:
    std::shared_ptr<opened_series> open_series(const std::shared_ptr<opened_study>& owner, int id,
                                               std::size_t count)
    {
        // The series joins the study before its images are set.
        auto s = opened_series::create();
        owner->add_series(s);
        for (std::size_t i = 0; i < count; ++i) {
            auto file = m_app->dicom->create_file();
            // A failed load still yields an opened image without a file, so slot i always holds
            // the i-th image.
            const bool loaded = file && file->load(m_folder.wide(name(id, i)), 0, 0);
            EXPECT_TRUE(loaded) << name(id, i);
            auto image = opened_image::create();
            if (loaded)
                image->set_file(file, 1, -1, -1, 0);
            image->set_status(operation_result{0, 0, {}});
            // Each image is set at its index, together with the total count.
            s->set_image(image, int(i), int(count));
            // Kept alive for the maker's lifetime, together with the patients and studies.
            m_images.push_back(image);
        }
        return s;
    }
    static std::string name(int id, std::size_t i) { return "s" + std::to_string(id) + "_" + std::to_string(i) + ".dcm"; }
    // Matches by pointer identity; returns 0 for a study this maker did not make.
    int study_number(const std::shared_ptr<opened_study>& s) const
    {
        for (std::size_t i = 0; i < m_studies.size(); ++i)
            if (m_studies[i] == s)
                return int(i) + 1;
        return 0;
    }

    std::shared_ptr<container_test_app> m_app;
    test::temp_folder m_folder;
    std::vector<std::shared_ptr<opened_patient>> m_patients;
    std::vector<std::shared_ptr<opened_study>> m_studies;
    // Declared after m_folder, so destroyed before it.
    std::vector<std::shared_ptr<opened_image>> m_images;
    // Counts the series made by both writers.
    int m_series_count = 0;
};

} // namespace vemi::graphics::testing
