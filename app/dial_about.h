#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}
class application;

// The dialog of the About window (template 1327): three texts, the visit
// and close buttons, the logo (PNG 1329) painted at (15, 20) at its own
// size over the theme's background.  The visit button asks the logic window
// (oabout_wnd) to open the web page; Enter and the close button end the run
// through it.  GUI thread.
class dial_about final : public gui_dialog
{
public:
    static constexpr int template_id = 1327;
    static constexpr int first_text_id = 2015;
    static constexpr int second_text_id = 1075;
    static constexpr int notice_id = 2507;
    static constexpr int visit_id = 2387;
    static constexpr int close_id = 2;
    static constexpr int logo_id = 1329;
    static constexpr int logo_x = 15;
    static constexpr int logo_y = 20;

    explicit dial_about(std::shared_ptr<application> app);
    ~dial_about() override;

    // The text of a control by logic-window item number (oabout_wnd::item);
    // another number sets nothing and reads an empty text.
    void set_item_text(int number, const std::wstring& text);
    std::wstring get_item_text(int number);
    // Null when the resource is missing.
    const platform::bitmap* logo() const { return m_logo.get(); }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    platform::window* control(int number);
    void finish(int result);

    std::shared_ptr<application> m_application;
    gui_static m_first_text;
    gui_static m_second_text;
    gui_static m_notice;
    gui_button m_visit;
    gui_button m_close;
    std::unique_ptr<platform::bitmap> m_logo;
};

} // namespace vemi
