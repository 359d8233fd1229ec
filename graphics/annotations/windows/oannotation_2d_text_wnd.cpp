/*
 * Keeps the text annotation editor's logic. set_target records the container, cell and annotation
 * weakly, and commit writes the edited text back and redraws. may_start_creation uses the commit's
 * cell and time to swallow a text-tool press that belongs to that commit. on_init registers for
 * the hiding events once, and on_destroy, also run by the destructor, removes them.
 */
#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"

#include "core/application.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/container_wnd.h"

namespace vemi::graphics {

namespace {

// The container notifications that hide the editor: annotations or their
// selection changed, the page turned, the layout changed, the series changed.
constexpr int hiding_events[] = {2820, 2821, 2822, 2823};

} // namespace

oannotation_2d_text_wnd::oannotation_2d_text_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oannotation_2d_text_wnd::~oannotation_2d_text_wnd()
{
    // The listeners hold this window's address: never leave them behind.
    on_destroy();
}

// Without a host subclass no editor can be made.
int oannotation_2d_text_wnd::create_editor(const std::shared_ptr<container_wnd>& /*container*/) { return 0; }

void oannotation_2d_text_wnd::on_init()
{
    wnd::on_init();
    const auto& app = get_application();
    // m_listening keeps a second on_init from registering the listeners twice.
    if (!app || m_listening)
        return;
    for (const int id : hiding_events)
        app->add_listener(id, this, &on_container_event);
    m_listening = 1;
}

void oannotation_2d_text_wnd::on_destroy()
{
    const auto& app = get_application();
    if (app && m_listening)
        for (const int id : hiding_events)
            app->remove_listener(id, this);
    m_listening = 0;
}

int oannotation_2d_text_wnd::on_container_event(std::shared_ptr<application>& app, int /*event_id*/, void* data,
                                                std::intptr_t /*a*/, std::intptr_t /*b*/)
{
    if (app && data)
        static_cast<oannotation_2d_text_wnd*>(data)->show(false, false);
    return 0;
}

void oannotation_2d_text_wnd::set_target(const std::shared_ptr<container_wnd>& container, int cell,
                                         const std::shared_ptr<oannotation_2d_text>& annotation)
{
    m_container = container;
    m_cell = cell;
    m_annotation = annotation;
}

void oannotation_2d_text_wnd::commit(const std::wstring& text)
{
    if (const auto container = m_container.lock()) {
        const auto annotation = m_annotation.lock();
        if (annotation && annotation->set_text(text))
            container->set_position(container->get_position(), 1);
        int rows = 1;
        int columns = 1;
        // A 2 by 3 matrix redraws cells 0 to 5; if get_matrix leaves the values at 1, only cell 0
        // is redrawn.
        container->get_matrix(rows, columns);
        for (int cell = 0; cell < rows * columns; ++cell)
            container->redraw_cell(cell);
    }
    // Set even when the container or annotation is gone, so the guard in may_start_creation still
    // applies.
    m_committed = 1;
    const auto& app = get_application();
    m_commit_time = app ? app->get_time_seconds() : 0.0;
}

int oannotation_2d_text_wnd::may_start_creation(const std::shared_ptr<container_wnd>& container, int cell) const
{
    if (!m_committed || cell != m_cell)
        return 1;
    const auto& app = get_application();
    const double now = app ? app->get_time_seconds() : 0.0;
    // A commit at 10.00 s blocks a press at 10.05 s but not one at 10.10 s. Without an application
    // both times are 0, so only the container check decides.
    if (now - m_commit_time >= commit_guard)
        return 1;
    const auto own = m_container.lock();
    return own && own == container ? 0 : 1;
}

} // namespace vemi::graphics
