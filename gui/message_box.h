#pragma once

#include "gui/alpha_button.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"
#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class application;

// The template of both message boxes and its controls.
constexpr int message_box_template = 1226;
constexpr int message_box_icon_id = 2014;
constexpr int message_box_label_id = 2015;
constexpr int message_box_button1_id = 2016;

// The themed message box: sized to its text and the display scale, a
// warning icon and one to three buttons; answers 1, 2 or 3 through its
// logic window.  Escape and the close box do nothing.  GUI thread.
class message_box : public gui_dialog
{
public:
    message_box(std::shared_ptr<application> app, std::wstring text, std::wstring button1, std::wstring button2,
                std::wstring button3, int default_button, platform::window_handle parent);
    ~message_box() override;

    int button_count() const { return m_button_count; }
    gui_static& label() { return m_label; }
    alpha_button& icon() { return m_icon; }
    gui_button& button(int index) { return m_buttons[std::size_t(index)]; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    void finish(int answer);

    std::shared_ptr<application> m_application;
    std::wstring m_text;
    std::wstring m_button_texts[3];
    int m_button_count = 1;
    int m_default_button = 0;
    platform::window_handle m_parent;
    gui_static m_label;
    alpha_button m_icon;
    gui_button m_buttons[3];
};

// The logic window of one question: run with do_modal, answers 1, 2 or 3.
class message_box_wnd : public wnd
{
public:
    message_box_wnd(std::shared_ptr<application> app, std::wstring text, std::wstring button1, std::wstring button2,
                    std::wstring button3, int default_button);
    // Runs the box modally over `parent` (may be empty) at its scale and font
    // size; -1 when the template is missing.
    int do_modal(const std::shared_ptr<base_wnd>& parent);

    std::wstring text, button1, button2, button3;
    int default_button = 0;
};

std::shared_ptr<message_box_wnd> make_message_box_wnd(std::shared_ptr<application> app, const std::wstring& text,
                                                      const std::wstring& button1, const std::wstring& button2,
                                                      const std::wstring& button3, int default_button);

// The box whose two buttons stay disabled for three seconds (timer 1).
// Answers 1 or 2 from its modal run.
class disapproval_message_box : public gui_dialog
{
public:
    static constexpr std::uint32_t enable_timer = 1;

    disapproval_message_box(std::shared_ptr<application> app, std::wstring text, std::wstring button1,
                            std::wstring button2, platform::window_handle parent);
    ~disapproval_message_box() override;

    gui_button& button(int index) { return m_buttons[std::size_t(index)]; }
    gui_static& label() { return m_label; }
    alpha_button& icon() { return m_icon; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    std::shared_ptr<application> m_application;
    std::wstring m_text;
    std::wstring m_button1, m_button2, m_button4;
    platform::window_handle m_parent;
    gui_static m_label;
    alpha_button m_icon;
    gui_button m_buttons[3];
};

// What the application's show_message_box and show_disapproval_message_box
// do; the application only forwards to these.
int show_message_box(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                     const std::wstring& text, const std::wstring& button1, const std::wstring& button2,
                     const std::wstring& button3, int default_button);
int show_disapproval_message_box(const std::shared_ptr<application>& app, mfc_dialog* parent, const std::wstring& text,
                                 const std::wstring& button1, const std::wstring& button2);

} // namespace vemi
