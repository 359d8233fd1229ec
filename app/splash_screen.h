#pragma once

#include "platform/bitmap.h"
#include "platform/brush.h"
#include "platform/dialog.h"

#include <memory>
#include <string>

namespace vemi {

class application;

// The version line of the splash: "<DIAL_SPLASH_VERSION> <file version>",
// then " <DIAL_SPLASH_BUILD> <build date>" when the build date is not empty.
std::wstring splash_version_text(const application& app, const std::wstring& file_version,
                                 const std::wstring& build_date);

// The splash: template 1353 resized to the 594 x 320 picture 1354, the
// start-up text on the left half of the bottom row and the version on the
// right half, light grey (0xDCDCDC) on black.  Disabled, no task-bar entry,
// shown without activation; Enter and Escape never close it.  Made on the
// GUI thread during the start-up and presented after each step
// (`present`); closed once the main frame shows.
class splash_screen final : public platform::dialog
{
public:
    static constexpr int template_id = 1353;
    static constexpr int picture_id = 1354;
    static constexpr int picture_width = 594;
    static constexpr int picture_height = 320;
    static constexpr int info_id = 2015;
    static constexpr int version_id = 2016;
    // How long `open` lets the new window come up on the display.
    static constexpr int settle_ms = 150;

    explicit splash_screen(std::shared_ptr<application> app);
    ~splash_screen() override;

    // Creates and shows the window and lets it come up on the display
    // (settle_ms of queued messages); false when the template does not build.
    bool open();
    // Paints the window now and delivers what waits in the queue.
    void present();

    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;
    void on_ok() override {}
    void on_cancel() override {}

private:
    std::shared_ptr<application> m_app;
    platform::bitmap m_picture;
    platform::brush m_black = platform::brush::solid(0);
};

} // namespace vemi
