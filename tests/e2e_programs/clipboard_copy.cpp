// A test program: hosts one 2D view in a 300 x 300 window titled "VEMI
// clipboard", shows the DICOM file named by VEMI_CLIPBOARD_IMAGE in its one
// box, selects the box and runs the container's "CLIPBOARD" action.  It
// prints "copied <width>x<height>" (the image the clipboard then holds, as
// this process reads it back; "copied none" without one) and keeps running,
// the clipboard's owner, until Q.  The exit code is 3 when the file does not
// load.

#include "viewer/view2d/view2d_test_support.h"

#include "graphics/container_action.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "viewer/container/actions/container_output_actions.h"
#include "viewer/container/ocontainer_wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class quit_on_q final : public QObject
{
public:
    explicit quit_on_q(platform::application& app) : m_app(app) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Q) {
            m_app.quit(0);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    platform::application& m_app;
};

} // namespace

int main(int argc, char** argv)
{
    platform::application qt(argc, argv);
    const char* path = std::getenv("VEMI_CLIPBOARD_IMAGE");
    auto w = std::make_unique<view_world>();
    w->owner->set_text(L"VEMI clipboard");
    w->owner->set_position(0, 0, 300, 300);
    w->owner->show(true, true);
    const auto view = w->make_view(L"CLIPBOARD");
    const auto image = path ? w->open_image(path) : nullptr;
    if (!view || !image)
        return 3;
    w->layouts.front()->set_rect({0, 0, 300, 300});
    auto series = opened_series::create();
    series->set_image(image, 0, 1);
    view->show_series({series});
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    const auto controller = w->controller_of(view);
    if (!container || !controller || controller->renderers.empty())
        return 3;
    container->select_renderer(controller->renderers.front(), 1, 1, 0, 1, nullptr);
    view->invalidate();
    view->paint();

    const auto action = viewer::create_container_action_clipboard(w->app, L"CLIPBOARD", L"Copy to Clipboard");
    if (action->is_enabled(container))
        action->execute(container, 0);
    const platform::bitmap held = platform::clipboard::get_bitmap();
    say(held.is_null() ? std::string("copied none")
                       : "copied " + std::to_string(held.width()) + "x" + std::to_string(held.height()));

    quit_on_q keys(qt);
    QCoreApplication::instance()->installEventFilter(&keys);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { view->paint(); });
    repaint.start(200);
    const int result = qt.run();
    QCoreApplication::instance()->removeEventFilter(&keys);
    w.reset();
    return result;
}
