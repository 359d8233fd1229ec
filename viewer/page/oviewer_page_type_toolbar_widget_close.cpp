/*
 * Builds the "STUDIES" toolbar widget from three parts. The factory creates the window and caches
 * the button pictures. The window works out enable states and runs the commands. The host class
 * wraps the dialog that owns the three buttons. A button click goes through the dialog's on_click
 * to the logic window, which calls close_all or step_study. update_state reads the opened patients
 * and the two study actions, then sends enable states through enable_group, which the host applies
 * to the dialog's buttons. The pictures load once, in the first window's on_init, and stay on the
 * factory for reuse by later windows.
 */
#include "viewer/page/oviewer_page_type_toolbar_widget_close.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"

#include <list>

namespace vemi {

namespace {

using close_widget = oviewer_page_type_toolbar_widget_close;
using close_wnd = oviewer_page_type_toolbar_widget_close_wnd;

// The dialog of "STUDIES": Close All int(32s) square at (int(7s), y), then
// Previous and Next int(26s) wide touching it, y = (H - int(32s)) / 2.
class odial_viewer_toobar_close final : public toolbar_widget_dialog
{
public:
    // The dialog resource is chosen by the factory's template id, so the controls found in
    // do_data_exchange come from that template.
    odial_viewer_toobar_close() : toolbar_widget_dialog(close_widget::template_id) {}

    gui_button& close_all() { return m_close_all; }
    gui_button& previous() { return m_previous; }
    gui_button& next() { return m_next; }

    void layout() override
    {
        if (!m_close_all.is_window())
            return;
        const double s = scale();
        const int a = int(32 * s), m = int(7 * s), w = int(26 * s);
        const int y = (client_rect().height() - a) / 2;
        place(m_close_all, m, y, a, a);
        place(m_previous, m + a, y, w, a);
        place(m_next, m + a + w, y, w, a);
    }

protected:
    void do_data_exchange() override
    {
        // Each button is subclassed only when the template yields a handle for its id; a missing
        // control leaves that button unattached.
        if (const platform::window_handle h = item(close_widget::close_all_id))
            m_close_all.subclass(h);
        if (const platform::window_handle h = item(close_widget::previous_id))
            m_previous.subclass(h);
        if (const platform::window_handle h = item(close_widget::next_id))
            m_next.subclass(h);
    }
    void on_click(int id) override
    {
        // A click whose logic window is not the close window is ignored.
        auto* w = dynamic_cast<close_wnd*>(get_logic_window());
        if (!w)
            return;
        if (id == close_widget::close_all_id)
            w->close_all();
        else if (id == close_widget::previous_id)
            w->step_study(false);
        else if (id == close_widget::next_id)
            w->step_study(true);
    }

private:
    gui_button m_close_all;
    gui_button m_previous;
    gui_button m_next;
};

// The action `id` of the current container's support set (and that
// container), or empty.
std::shared_ptr<graphics::container_action> study_action(const close_wnd& w, const wchar_t* id,
                                                         std::shared_ptr<graphics::container_wnd>& container)
{
    // The container is written before any lookup, so callers receive it even when no action is
    // found, and pass it to is_enabled or execute.
    container = w.get_active_container();
    if (!container)
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    // A container without a support set gives no action.
    return set ? set->find_action(id) : nullptr;
}

} // namespace

oviewer_page_type_toolbar_widget_close::oviewer_page_type_toolbar_widget_close(std::shared_ptr<application> app,
                                                                               std::wstring caption)
    : toolbar_widget(std::move(app), L"STUDIES", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_close::~oviewer_page_type_toolbar_widget_close() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_close::create_window()
{
    // The window is handed this factory, which on_init later casts back to reach the cached
    // pictures.
    return std::make_shared<oviewer_page_type_toolbar_widget_close_wnd_mfc>(shared_from_this());
}

// ---- the window ----

oviewer_page_type_toolbar_widget_close_wnd::~oviewer_page_type_toolbar_widget_close_wnd() = default;

void oviewer_page_type_toolbar_widget_close_wnd::update_state()
{
    std::list<std::shared_ptr<opened_patient>> patients;
    // With no application the list stays empty, so Close All is disabled.
    if (const auto& app = get_application())
        app->get_opened_patients(patients);
    enable_group(1, patients.empty() ? 0 : 1);
    // The group numbers match the mapping in enable_group: 2 is Previous, 3 is Next.
    const std::pair<int, const wchar_t*> steps[] = {{2, L"PREVIOUS_STUDY"}, {3, L"NEXT_STUDY"}};
    for (const auto& [group, id] : steps) {
        std::shared_ptr<graphics::container_wnd> container;
        // When the action cannot be found, the group is not touched and keeps its previous state.
        if (const auto action = study_action(*this, id, container))
            enable_group(group, action->is_enabled(container) ? 1 : 0);
    }
}

void oviewer_page_type_toolbar_widget_close_wnd::close_all()
{
    const auto& app = get_application();
    if (!app)
        return;
    std::list<std::shared_ptr<opened_patient>> patients;
    app->get_opened_patients(patients);
    // close_patients is called only with a non-empty list.
    if (!patients.empty())
        app->close_patients(&patients, 1);
    // The broadcast also goes out when no patient was open.
    app->broadcast(close_widget::event_close_all_requested, 0, 0);
}

void oviewer_page_type_toolbar_widget_close_wnd::step_study(bool next)
{
    std::shared_ptr<graphics::container_wnd> container;
    // The container filled in by study_action is the one the action executes on.
    if (const auto action = study_action(*this, next ? L"NEXT_STUDY" : L"PREVIOUS_STUDY", container))
        action->execute(container, 0);
}

// ---- the host ----

oviewer_page_type_toolbar_widget_close_wnd_mfc::~oviewer_page_type_toolbar_widget_close_wnd_mfc() = default;

int oviewer_page_type_toolbar_widget_close_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent,
                                                                    int flag, int show)
{
    // The dialog is moved into create_in by unique_ptr, so the host does not keep its own owning
    // pointer.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_close>(), flag,
                     show != 0, nullptr, close_widget::template_id);
}

void oviewer_page_type_toolbar_widget_close_wnd_mfc::on_init()
{
    // If the dialog is not this widget's dialog type, the theme, tooltips and icons are all
    // skipped.
    auto* d = dynamic_cast<odial_viewer_toobar_close*>(get_dialog());
    if (!d)
        return;
    apply_toolbar_theme(*d);
    // Without a localisation table each tooltip gets an empty string.
    const auto text = [&](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    d->set_tooltip(close_widget::close_all_id, text("PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_ALL"));
    d->set_tooltip(close_widget::previous_id, text("PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_PREV_STUDY"));
    d->set_tooltip(close_widget::next_id, text("PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_NEXT_STUDY"));
    d->layout();
    const auto widget = std::dynamic_pointer_cast<close_widget>(get_widget());
    if (!widget)
        return;
    // close_all_normal marks that all six pictures are loaded; they use the first window's scale,
    // and later windows reuse them even at another scale.
    if (!widget->close_all_normal) {
        const double s = get_scale();
        widget->close_all_normal = load_toolbar_widget_image(close_widget::close_all_images[0], s);
        widget->close_all_disabled = load_toolbar_widget_image(close_widget::close_all_images[1], s);
        widget->next_normal = load_toolbar_widget_image(close_widget::next_images[0], s);
        widget->next_disabled = load_toolbar_widget_image(close_widget::next_images[1], s);
        widget->previous_normal = load_toolbar_widget_image(close_widget::previous_images[0], s);
        widget->previous_disabled = load_toolbar_widget_image(close_widget::previous_images[1], s);
    }
    // Slot 0 holds the normal picture and slot 2 the disabled one; slot 1 is not set here.
    d->close_all().icons[0] = widget->close_all_normal;
    d->close_all().icons[2] = widget->close_all_disabled;
    d->previous().icons[0] = widget->previous_normal;
    d->previous().icons[2] = widget->previous_disabled;
    d->next().icons[0] = widget->next_normal;
    d->next().icons[2] = widget->next_disabled;
}

double oviewer_page_type_toolbar_widget_close_wnd_mfc::get_preferred_width()
{
    // For example, a scale of 1.5 gives 144.
    return 96 * get_scale();
}

void oviewer_page_type_toolbar_widget_close_wnd_mfc::enable_group(int group, std::int32_t enabled)
{
    auto* d = dynamic_cast<odial_viewer_toobar_close*>(get_dialog());
    if (!d)
        return;
    // Any group other than 1, 2 or 3 finds no button and does nothing.
    gui_button* b = group == 1 ? &d->close_all() : group == 2 ? &d->previous() : group == 3 ? &d->next() : nullptr;
    // The button is only touched when its state actually changes, so repeated updates with the
    // same value do no work.
    if (b && b->is_window() && b->is_enabled() != (enabled != 0))
        b->enable(enabled != 0);
}

std::shared_ptr<toolbar_widget> create_studies_toolbar_widget(const std::shared_ptr<application>& app,
                                                              const std::wstring& caption, const std::wstring&)
{
    // The name argument is ignored.
    return std::make_shared<oviewer_page_type_toolbar_widget_close>(app, caption);
}

} // namespace vemi
