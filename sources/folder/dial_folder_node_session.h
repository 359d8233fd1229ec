#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <memory>
#include <string>

namespace vemi {

class application;
class folder_node_session_wnd;

// The templates of the folder session window and the panel's controls.
constexpr int folder_session_template = 2910;
constexpr int folder_session_strip_template = 2911;
constexpr int folder_session_panel_template = 2912;
constexpr int folder_session_first_control = 2101; // controls 1 to 5: 2101 to 2105

// The panel: the bold wait text, the folder being searched, "Found:", the
// count and the owner-drawn Cancel, which stops the window's scan.
class dial_folder_node_session_login : public gui_dialog
{
public:
    explicit dial_folder_node_session_login(folder_node_session_wnd& window);
    ~dial_folder_node_session_login() override;

    // Control `index` (1 to 5); null for any other index.
    platform::window* control(int index);
    void set_control_text(int index, const std::wstring& text);
    gui_button& cancel_button() { return m_cancel; }
    // Gives the theme part to the dialog and its controls.
    void apply_theme(gui_theme_dialog* part);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    folder_node_session_wnd& m_window;
    gui_static m_labels[4];
    gui_button m_cancel;
    platform::font m_bold;
};

// The strip across the window: it centres the panel in itself.
class dial_folder_node_session_strip : public gui_dialog
{
public:
    dial_folder_node_session_strip(folder_node_session_wnd& window, double scale, std::uint16_t point_size);
    ~dial_folder_node_session_strip() override;

    dial_folder_node_session_login& panel() { return m_panel; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;

private:
    void centre_panel();

    dial_folder_node_session_login m_panel;
    double m_scale;
    std::uint16_t m_point_size;
};

// The window's dialog: RGB(30, 30, 30), the strip along its left edge, as wide
// as the dialog, 220 pixels times the scale high and centred vertically.
class dial_folder_node_session : public gui_dialog
{
public:
    dial_folder_node_session(folder_node_session_wnd& window, double scale, std::uint16_t point_size);
    ~dial_folder_node_session() override;

    dial_folder_node_session_strip& strip() { return m_strip; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;

private:
    void place_strip();

    dial_folder_node_session_strip m_strip;
    double m_scale;
    std::uint16_t m_point_size;
};

} // namespace vemi
