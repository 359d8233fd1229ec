/*
 * Drives the cine toolbar widget: the factory loads the button images once and creates the
 * platform window, and the logic window sends play, mode and speed commands to the page's active
 * container. The window registers for event 2822 in on_init and drops it in on_destroy, and each
 * such event runs update_state, which sets the button groups through the host's pure virtual group
 * methods. When the container cannot play its pages, the play button uses the container actions
 * MF_PLAY and MF_PAUSE on the selected images' frames instead. The speed menu is rebuilt on each
 * click, and each item carries the window so the static callbacks can reach the container.
 */
#include "viewer/page/oviewer_widget_cine.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/toolbar_widget_dialog.h"
#include "viewer/page/oviewer_widget_cine_mfc.h"

#include <algorithm>
#include <string>

namespace vemi {

namespace {

// The event id used to register the listener; on_container_changed checks it again.
constexpr int event_container_changed = 2822;
// Prefix of the speed items' ids, so the item for 15 is "PLAY|15"; both callbacks rebuild this
// string to recognise an item.
constexpr const wchar_t* speed_prefix = L"PLAY|";

std::shared_ptr<oviewer_page_type_toolbar_widget_cine_wnd> cine_window_of(const std::shared_ptr<void>& user_object)
{
    // The cast is unchecked, so the user object must be the window that build_speed_menu stores in
    // each item.
    return std::static_pointer_cast<oviewer_page_type_toolbar_widget_cine_wnd>(user_object);
}

// The container's action `id` when it can run now: "MF_PLAY" plays the
// frames of the selected multi-frame images, "MF_PAUSE" stops them.
std::shared_ptr<graphics::container_action> enabled_frame_action(const std::shared_ptr<graphics::container_wnd>& c,
                                                                 const wchar_t* id)
{
    std::shared_ptr<graphics::container_support_set> set;
    c->get_support_set(set);
    // Yields null when the container has no support set, lacks the action, or has the action but
    // it is disabled.
    const auto action = set ? set->find_action(id) : nullptr;
    return action && action->is_enabled(c) ? action : nullptr;
}

} // namespace

// ---- the factory ----

oviewer_page_type_toolbar_widget_cine::oviewer_page_type_toolbar_widget_cine(std::shared_ptr<application> app,
                                                                             std::wstring caption)
    : toolbar_widget(std::move(app), L"CINE", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_cine::~oviewer_page_type_toolbar_widget_cine() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_cine::create_window()
{
    return std::make_shared<oviewer_page_type_toolbar_widget_cine_wnd_mfc>(shared_from_this());
}

void oviewer_page_type_toolbar_widget_cine::load_images(double scale)
{
    // The play image serves as the loaded marker; if its PNG failed to load it stays empty, and
    // the next call loads all eleven again.
    if (images[play])
        return;
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i] = load_toolbar_widget_image(image_bases[i], scale);
}

// ---- the logic window ----

oviewer_page_type_toolbar_widget_cine_wnd::~oviewer_page_type_toolbar_widget_cine_wnd()
{
    // The qualified call runs this class's version, not a virtual one, and removes the listener
    // before the window is freed.
    oviewer_page_type_toolbar_widget_cine_wnd::on_destroy();
}

void oviewer_page_type_toolbar_widget_cine_wnd::on_init()
{
    // m_listening stops a second registration if on_init runs again; a zero return from
    // add_listener leaves it false, so on_destroy removes nothing.
    if (const auto& app = get_application(); app && !m_listening)
        m_listening = app->add_listener(event_container_changed, this, &on_container_changed) != 0;
}

void oviewer_page_type_toolbar_widget_cine_wnd::on_destroy()
{
    // The flag is cleared in every case, so a later call, such as the destructor's after an
    // explicit on_destroy, does nothing.
    if (m_listening && get_application())
        get_application()->remove_listener(event_container_changed, this);
    m_listening = false;
}

int oviewer_page_type_toolbar_widget_cine_wnd::on_container_changed(std::shared_ptr<application>& app, int id,
                                                                    void* data, std::intptr_t, std::intptr_t)
{
    // data is the `this` given to add_listener; events with another id, no data or no application
    // are ignored.
    if (app && id == event_container_changed && data)
        static_cast<oviewer_page_type_toolbar_widget_cine_wnd*>(data)->update_state();
    return 0;
}

void oviewer_page_type_toolbar_widget_cine_wnd::update_state()
{
    const auto c = get_active_container();
    // With no container every group is disabled, state 0 brings back the play image, and -1
    // releases all three mode buttons.
    if (!c) {
        enable_group(group_play, 0);
        enable_group(group_mode, 0);
        enable_group(group_speed, 0);
        set_group_state(group_play, 0);
        set_group_state(group_mode, -1);
        return;
    }
    // A container of one page plays the frames of its selected images (a
    // cine loop), as Image > Play does.
    const bool pages = c->can_play() != 0;
    // Frames are checked only when the container cannot play pages; an enabled MF_PAUSE means
    // frames are running, and that shows the pause image.
    const bool frames_play = !pages && enabled_frame_action(c, L"MF_PAUSE");
    const bool frames = frames_play || (!pages && enabled_frame_action(c, L"MF_PLAY"));
    enable_group(group_play, pages || frames ? 1 : 0);
    // Example: a one-page container with frames running gives pages false and frames_play true, so
    // play is enabled and shows pause.
    set_group_state(group_play, c->is_playing() || frames_play ? 1 : 0);
    const int mode = c->get_play_mode();
    enable_group(group_mode, 1);
    set_group_state(group_mode, mode);
    enable_group(group_speed, 1);
}

void oviewer_page_type_toolbar_widget_cine_wnd::on_play()
{
    if (const auto c = get_active_container()) {
        // Order matters: a playing container is stopped first. An idle one tries page play, then
        // pausing frames, then starting them, and with none of these it still calls play(1).
        if (c->is_playing()) {
            c->stop(1);
        } else if (c->can_play()) {
            c->play(1);
        } else if (const auto pause = enabled_frame_action(c, L"MF_PAUSE")) {
            pause->execute(c, 0);
        } else if (const auto play = enabled_frame_action(c, L"MF_PLAY")) {
            play->execute(c, 0);
        } else {
            c->play(1);
        }
    }
    // The host callback runs even when there is no container.
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_cine_wnd::on_mode(int mode)
{
    if (const auto c = get_active_container()) {
        c->set_play_mode(mode, 1);
        // Pushes the chosen mode at once instead of waiting for the next container event.
        set_group_state(group_mode, mode);
    }
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_cine_wnd::on_speed()
{
    // A null menu (no application, or the menu could not be created) shows nothing, but the
    // callback still runs.
    if (const auto m = build_speed_menu())
        show_speed_menu(*m);
    call_host_callback();
}

std::shared_ptr<menu> oviewer_page_type_toolbar_widget_cine_wnd::build_speed_menu()
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    const auto& text = app->get_localisation_table();
    auto m = app->create_menu(L"", text["PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_SPEED"]);
    if (!m)
        return nullptr;
    // The window as shared_ptr<void>, stored in each item so the static callbacks can cast it
    // back.
    const std::shared_ptr<void> self =
        std::static_pointer_cast<oviewer_page_type_toolbar_widget_cine_wnd>(shared_from_this());
    for (const int s : speeds) {
        // Caption keys follow the speed, for example PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_30 for 30.
        const std::string key = "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_" + std::to_string(s);
        auto item = app->create_menu_item(speed_prefix + std::to_wstring(s), text[key.c_str()], 0, 0, nullptr);
        // An item that could not be created is skipped, and the other speeds still go into the
        // menu.
        if (!item)
            continue;
        item->set_update_callback(&update_speed_item);
        item->set_execute_callback(&apply_speed_item);
        item->set_user_object(self);
        m->append_item(item);
    }
    // Command ids are assigned only after every item has been appended.
    m->assign_command_ids();
    return m;
}

void oviewer_page_type_toolbar_widget_cine_wnd::update_speed_item(const std::shared_ptr<menu_item>& item,
                                                                  const std::shared_ptr<void>& window)
{
    if (!item)
        return;
    // Each item is first enabled and unchecked, so with no window or container no item is checked.
    item->set_enabled(1);
    item->set_check(0);
    const auto w = cine_window_of(window);
    const auto c = w ? w->get_active_container() : nullptr;
    if (!c)
        return;
    const int s = c->get_play_speed();
    // A current speed outside the eight, for example 25, checks no item.
    if (std::find(speeds.begin(), speeds.end(), s) != speeds.end() && item->get_id() == speed_prefix + std::to_wstring(s))
        item->set_check(1);
}

void oviewer_page_type_toolbar_widget_cine_wnd::apply_speed_item(const std::shared_ptr<menu_item>& item,
                                                                 const std::shared_ptr<void>& window)
{
    const auto w = cine_window_of(window);
    if (!item || !w)
        return;
    const auto c = w->get_active_container();
    // Only an id that matches one of the eight speeds changes anything; with no container the
    // match just ends the loop.
    for (const int s : speeds) {
        if (item->get_id() != speed_prefix + std::to_wstring(s))
            continue;
        if (c)
            c->set_play_speed(s, 1);
        return;
    }
}

std::shared_ptr<toolbar_widget> create_cine_toolbar_widget(const std::shared_ptr<application>& app,
                                                           const std::wstring& caption, const std::wstring&)
{
    // The third argument, the name, is not used.
    return std::make_shared<oviewer_page_type_toolbar_widget_cine>(app, caption);
}

} // namespace vemi
