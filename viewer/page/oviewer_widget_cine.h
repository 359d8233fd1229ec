#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class bitmap;
class menu;
class menu_item;

// The cine widget "CINE" of the viewer toolbar: play/pause, the three play
// modes (forward, backward, swing) and the speed menu, all acting on the
// current container of the page.  The factory owns the button images,
// loaded once at the display scale of its first window.  GUI thread only.
class oviewer_page_type_toolbar_widget_cine : public toolbar_widget
{
public:
    // The images, in the order of `image_bases`.
    enum image
    {
        play,
        play_disabled,
        pause,
        forward,
        backward,
        swing,
        speed,
        forward_disabled,
        backward_disabled,
        swing_disabled,
        speed_disabled,
        image_count
    };
    // The first PNG resource of each image (scale 1.0; + k for the k-th of
    // the nine display scales).
    static constexpr std::array<int, image_count> image_bases = {1606, 1615, 1624, 1633, 1651, 1669,
                                                                 1687, 1642, 1660, 1678, 1696};

    oviewer_page_type_toolbar_widget_cine(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_cine() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;

    // Loads the eleven images for `scale` when the play image is still
    // empty (a scale off the nine steps takes those of 1.0; a missing PNG
    // leaves its image empty).
    void load_images(double scale);

    std::array<std::shared_ptr<bitmap>, image_count> images;
};

// The logic of a cine widget window: commands go to the current container
// of the page (the window's context), and the buttons follow any
// container's change (event 2822).
class oviewer_page_type_toolbar_widget_cine_wnd : public viewer_toolbar_widget_wnd
{
public:
    // The button groups.
    static constexpr int group_play = 1;
    static constexpr int group_mode = 2;
    static constexpr int group_speed = 3;
    // The speeds the menu offers, in images per second.
    static constexpr std::array<int, 8> speeds = {1, 2, 5, 10, 15, 20, 30, 60};

    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_cine_wnd() override;

    // Listens to event 2822 from on_init to on_destroy.
    void on_init() override;
    void on_destroy() override;
    // With a current container: play enabled when it can play its pages
    // or, with one page, when its selected images' frames can play or pause
    // (the container actions "MF_PLAY" and "MF_PAUSE"); the play state
    // from either, the mode from the container, mode and speed enabled.
    // Without: all disabled, the play image, no mode pushed.
    void update_state() override;

    // Implemented by the host over its dialog's buttons.
    virtual void enable_group(int group, std::int32_t enabled) = 0;
    virtual void set_group_state(int group, int value) = 0;
    virtual int get_group_state(int group) = 0;
    virtual void show_speed_menu(menu& m) = 0;

    // The commands; each ends with the host callback.
    // Stops the container (or the synchronized one) that plays, else starts
    // it; a container of one page pauses or plays its selected images'
    // frames instead.
    void on_play();
    // Sets the container's mode (0 forward, 1 backward, 2 swing) and pushes
    // its button.
    void on_mode(int mode);
    // Builds the speed menu and shows it.
    void on_speed();

    // The speed menu: items "PLAY|n" for the eight speeds, this window as
    // their user object; empty without application.
    std::shared_ptr<menu> build_speed_menu();
    // The speed menu's item callbacks (the user object is the window).
    static void update_speed_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);
    static void apply_speed_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);

    // Event 2822 refreshes the window (data: the window); answers 0.
    static int on_container_changed(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a,
                                    std::intptr_t b);

private:
    bool m_listening = false;
};

// The factory of the row-1 widget table (application, localised caption, name).
std::shared_ptr<toolbar_widget> create_cine_toolbar_widget(const std::shared_ptr<application>& app,
                                                           const std::wstring& caption, const std::wstring& name);

} // namespace vemi
