// A test program: hosts one 2D view in a one-cell view layout named "HOST"
// (the way a viewer page hosts it), in a window titled "VEMI 2D view",
// showing pydicom's CT_small.dcm and MR_small.dcm side by side with their
// rulers.  Keys drive it, one line printed and flushed per step:
//   start          "shown <images>"
//   E (edit)       the first image becomes a key image, its region 0 is
//                  calibrated to twice the file's pixel size, and the
//                  second image gets an annotation with a child:
//                  "edited key=<k> delta=<dx> extent=<w> annotations=<n>
//                  children=<c>" (the first image's key mark, region 0's
//                  pixel width and camera width; the second's annotations)
//   S (save)       the view's saved state of the series is written (the
//                  record the viewer page keeps with a series), the series
//                  is unloaded and dropped: "saved <bytes>"
//   O (open)       the two files are opened as a new series, the saved
//                  record is read into it and the series is shown again:
//                  "reopened ..." with the same values
//   Q              quits.
// The exit code is 0 when the files loaded.

#include "viewer/view2d/view2d_test_support.h"

#include "core/values/blob.h"
#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "graphics/annotation.h"
#include "graphics/camera.h"
#include "platform/application.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D_image_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;

const std::filesystem::path data = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Calls `on_key` with the letter of every key pressed in the program.
class key_filter final : public QObject
{
public:
    explicit key_filter(std::function<void(int)> on_key) : m_on_key(std::move(on_key)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            m_on_key(static_cast<QKeyEvent*>(e)->key());
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(int)> m_on_key;
};

struct host
{
    view_world w;
    std::shared_ptr<view_type_2D_wnd> view;
    std::shared_ptr<opened_series> series;
    std::shared_ptr<core::blob> saved;

    std::shared_ptr<series_controller> controller() { return w.controller_of(view); }
    std::shared_ptr<graphics::renderer> renderer(int index)
    {
        const auto c = controller();
        if (!c || index >= static_cast<int>(c->renderers.size()))
            return nullptr;
        return *std::next(c->renderers.begin(), index);
    }

    bool open_series()
    {
        series = opened_series::create();
        int index = 0;
        for (const char* name : {"CT_small.dcm", "MR_small.dcm"}) {
            auto image = w.open_image(data / name);
            if (!image)
                return false;
            // The states of the saved record wait in the series for their
            // images, filed by SOP Instance UID.
            series->set_image(image, index++, 2);
        }
        return true;
    }

    void show()
    {
        view->show_series({series});
        if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container()))
            container->set_grid(1, 2, 0);
        if (const auto c = controller())
            for (const auto& r : c->renderers)
                r->set_show_rulers(1);
        redraw();
    }

    void redraw()
    {
        view->invalidate();
        view->paint();
    }

    double first_delta()
    {
        const auto r = renderer(0);
        const auto image = r ? r->get_main_image()->get_opened_image() : nullptr;
        const auto info = image ? image->get_region_info() : nullptr;
        if (!info || info->regions.empty())
            return 0.0;
        return info->regions.front()->delta_x;
    }

    std::string report()
    {
        const auto first = renderer(0), second = renderer(1);
        const auto annotations = second ? second->get_main_image()->get_annotations() : graphics::image::annotation_list{};
        std::string line = "key=" + std::to_string(first ? first->get_key_mark() : -1) +
                           " delta=" + std::to_string(first_delta()) + " extent=" +
                           std::to_string(first ? first->get_camera()->ortho_width : 0.0) +
                           " annotations=" + std::to_string(annotations.size());
        if (!annotations.empty())
            line += " children=" + std::to_string(annotations.front()->get_children().size());
        return line;
    }

    void edit()
    {
        const auto first = renderer(0), second = renderer(1);
        if (!first || !second)
            return;
        first->set_key_mark(1);
        const auto image = first->get_main_image()->get_opened_image();
        const auto info = image->get_region_info();
        if (info && !info->regions.empty()) {
            const auto region = info->regions.front();
            image->set_region_calibration(0, region->delta_x * 2, region->delta_y * 2, 3, 3);
        }
        auto top = w.support->type->create_annotation(L"2D", L"note", nullptr);
        auto child = w.support->type->create_annotation(L"2D", L"note child", nullptr);
        child->set_parent(top);
        second->get_main_image()->add_annotation(top, nullptr);
        redraw();
        say("edited " + report());
    }

    void save()
    {
        view_type_2D_wnd::image_state_list states;
        view->collect_image_states(series, states, 1);
        saved = core::blob::create(0);
        if (!w.type->write_series_state(view->get_state_key(), *saved, states))
            say("save failed");
        view->clear();
        series.reset();
        redraw();
        say("saved " + std::to_string(saved->size()));
    }

    void reopen()
    {
        auto fresh = opened_series::create();
        saved->seek_read(0);
        if (!w.type->read_series_state(*fresh, view->get_state_key(), *saved)) {
            say("read failed");
            return;
        }
        // The images arrive after the record was read.
        int index = 0;
        for (const char* name : {"CT_small.dcm", "MR_small.dcm"})
            fresh->set_image(w.open_image(data / name), index++, 2);
        series = fresh;
        show();
        say("reopened " + report());
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::application qt(argc, argv);
    auto h = std::make_unique<host>();
    h->w.owner->set_text(L"VEMI 2D view");
    h->w.owner->set_position(0, 0, 640, 360);
    h->w.owner->show(true, true);
    h->view = h->w.make_view(L"HOST");
    if (!h->view || !h->open_series())
        return 3;
    h->w.layouts.front()->set_rect({0, 0, 640, 360});
    h->show();
    say("shown " + std::to_string(h->controller()->renderers.size()));

    key_filter keys([&](int key) {
        switch (key) {
        case Qt::Key_E:
            h->edit();
            break;
        case Qt::Key_S:
            h->save();
            break;
        case Qt::Key_O:
            h->reopen();
            break;
        case Qt::Key_Q:
            qt.quit(0);
            break;
        default:
            break;
        }
    });
    QCoreApplication::instance()->installEventFilter(&keys);
    // Repaint now and then: the container draws outside paint messages.
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { h->view->paint(); });
    repaint.start(200);
    const int result = qt.run();
    QCoreApplication::instance()->removeEventFilter(&keys);
    h.reset();
    return result;
}
