#pragma once

#include "../containers/container_fakes.h"
#include "marker_fixture.h"

#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "entities/opened_series.h"
#include "graphics/annotations/oannotation_2d_action_segment_calibration.h"
#include "graphics/annotations/windows/dial_annotation_2d_action_segment_calibration.h"
#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"
#include "platform/control.h"
#include "platform/host_widget.h"
#include "platform/message.h"
#include "platform/window.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The segment calibration's surroundings: the images of
// write_calibration_images.py (pydicom) opened for real, shown in the boxes
// of a container whose controller lists their renderers, with test-kind
// annotations laid over them in pixel coordinates.
namespace vemi::graphics::testing {

// Shows one renderer per box; the action target is the first box holding
// selected annotations, else box 0.
class calibration_container final : public quiet_container
{
public:
    using quiet_container::quiet_container;

    void get_view_renderer(std::shared_ptr<renderer>& out, int view_index) override
    {
        out = view_index >= 0 && view_index < int(boxes.size()) ? boxes[std::size_t(view_index)] : nullptr;
    }
    void get_controller(std::shared_ptr<container_controller>& out) override { out = controller; }
    void get_action_target(std::shared_ptr<renderer>& out) override
    {
        out.reset();
        if (!has_target)
            return;
        for (const auto& r : boxes)
            if (r && r->has_annotations(1)) {
                out = r;
                return;
            }
        if (!boxes.empty())
            out = boxes.front();
    }
    void set_current_annotation_action(const std::shared_ptr<annotation_action>& a) override { current = a; }
    void get_current_annotation_action(std::shared_ptr<annotation_action>& out) override { out = current.lock(); }
    void redraw_cell(int view_index) override { redraws.push_back(view_index); }

    std::vector<std::shared_ptr<renderer>> boxes;
    std::shared_ptr<fake_controller> controller = std::make_shared<fake_controller>();
    bool has_target = true;
    std::weak_ptr<annotation_action> current;
    std::vector<int> redraws;
};

struct segment_calibration_fixture : marker_images
{
    std::shared_ptr<annotation_action> action =
        create_annotation_2d_action_segment_calibration(app, L"SEGMENT_CALIBRATION", L"Calibration");
    std::shared_ptr<calibration_container> c = std::make_shared<calibration_container>(app);

    void SetUp() override
    {
        marker_images::SetUp();
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_calibration_images.py\" \"" +
                                    folder.narrow("") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A new box (the next index) showing `name`, listed by the controller.
    std::shared_ptr<cell_renderer> box(const std::string& name)
    {
        auto r = show(name);
        c->boxes.push_back(r);
        c->controller->renderers.push_back(r);
        return r;
    }

    // A test-kind annotation of `segments` on `r`, selected there when
    // `selected`, with the segments of `flagged` (indices) selected.
    std::shared_ptr<annotation> laid(const std::shared_ptr<cell_renderer>& r, const std::vector<pixel_segment>& segments,
                                     const std::vector<int>& flagged, bool selected = true)
    {
        auto a = lay(r, segments);
        a->update_segments(r, {});
        if (selected)
            a->select(1, r);
        auto& list = a->get_segments(r);
        for (const int i : flagged)
            if (i < int(list.size()))
                (*std::next(list.begin(), i))->selected = 1;
        return a;
    }

    // Region `index` of the record of `r`'s opened image.
    static std::shared_ptr<image_region> region_of(const std::shared_ptr<cell_renderer>& r, int index = 0)
    {
        const auto source = r->picture->get_opened_image();
        const auto info = source ? source->get_region_info() : nullptr;
        if (!info || index >= int(info->regions.size()))
            return nullptr;
        return *std::next(info->regions.begin(), index);
    }

    // The measured length (region units) of segment `index` of `a` in `r`;
    // -1 when it does not measure.
    static double length_of(const std::shared_ptr<cell_renderer>& r, const std::shared_ptr<annotation>& a,
                            int index = 0)
    {
        auto& list = a->get_segments(r);
        if (index >= int(list.size()))
            return -1;
        double length = -1;
        int kind = -1;
        if (!(*std::next(list.begin(), index))->measure_in_region(r, &length, nullptr, nullptr, kind, nullptr))
            return -1;
        return length;
    }
};

// The window of the running modal loop (null when none).
inline platform::window* modal_window()
{
    auto* host = dynamic_cast<platform::host_widget*>(QApplication::activeModalWidget());
    return host ? host->owner() : nullptr;
}

// The calibration dialog around the focused control, else the modal one
// (null when none).
inline dial_annotation_2d_action_segment_calibration* calibration_dialog_shown()
{
    for (platform::window_handle h = platform::get_focus(); h; h = platform::get_parent(h))
        if (auto* d = dynamic_cast<dial_annotation_2d_action_segment_calibration*>(platform::window_from_handle(h)))
            return d;
    return dynamic_cast<dial_annotation_2d_action_segment_calibration*>(modal_window());
}

// Runs `body` on the calibration dialog once the next modal run shows it;
// `body` ends the run.  Another modal window is closed, failing the test.
inline void when_calibration_dialog_shows(std::function<void(dial_annotation_2d_action_segment_calibration&)> body)
{
    using namespace std::chrono_literals;
    vemi::testing::soon([b = std::move(body)] {
        vemi::testing::pump_until([] { return calibration_dialog_shown() != nullptr; }, 2000ms);
        auto* d = calibration_dialog_shown();
        if (!d) {
            ADD_FAILURE() << "no calibration dialog shows";
            if (platform::window* other = modal_window())
                platform::send_message(other->handle(), platform::wm::close);
            return;
        }
        b(*d);
    });
}

// Types `text` into the new-length edit and presses Enter there.
inline void enter_new_length(dial_annotation_2d_action_segment_calibration& d, const std::wstring& text)
{
    using w = oannotation_2d_action_segment_calibration_wnd;
    d.edit(w::new_edit)->set_text(text);
    d.edit(w::new_edit)->set_focus();
    platform::send_message(d.handle(), platform::wm::command, platform::make_wparam(platform::id_ok, 0),
                           platform::lparam(0));
}

} // namespace vemi::graphics::testing
