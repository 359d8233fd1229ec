// The program's shell until the application core takes over start-up: one
// empty main window; closing it ends the process with 0.

#include "platform/application.h"
#include "platform/message.h"
#include "platform/window.h"

namespace {

using namespace vemi::platform;

class main_window final : public window
{
public:
    lresult on_message(message& msg) override
    {
        if (msg.number == wm::destroy)
            application::instance()->quit(0);
        return default_message(msg);
    }
};

} // namespace

int main(int argc, char** argv)
{
    application app(argc, argv);
    main_window frame;
    window_create_params params;
    params.kind = window_kind::overlapped;
    params.position = {0, 0, 1024, 768};
    params.text = L"VEMI";
    params.background = rgb(0, 0, 0);
    if (!frame.create(params))
        return 1;
    frame.show(sw_show);
    return app.run();
}
