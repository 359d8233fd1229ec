/*
 * Hosts one property-set editor (shortcuts, fonts and colours, database options or general
 * options, picked by kind 6 to 9) inside a preferences page, and keeps a clone of that set as last
 * loaded or saved. on_init takes the set from the local preference set, creates the editor as a
 * modeless child of the page and registers for three application events; on_destroy and the
 * destructor remove them again. Leaving the page and the session-closing event both go through
 * save_property_set, which sends a modify request only when the edited set's groups differ from
 * the clone. The session-changed event reloads the set into the editor, and the item-changed event
 * reloads the editor's values. The _mfc subclass builds the page from dialog template 2094 and
 * applies the current theme.
 */
#include "preferences/window/ouser_preference_container_page_wnd.h"

#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/message.h"
#include "preferences/property_sets/property_set_wnd.h"
#include "preferences/window/preference_sessions.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <span>

namespace vemi {

namespace {

constexpr int event_session_closing = 100;
constexpr int container_page_session_changed = 101;
constexpr int container_page_item_changed = 102;
// Registration and removal both walk this one array, so the two always cover the same events; 101
// and 102 are also the numbers the list page uses, so its item broadcasts reach these pages too.
constexpr int page_events[] = {event_session_closing, container_page_session_changed, container_page_item_changed};

class dial_user_preference_container final : public gui_dialog
{
public:
    static constexpr int template_id = 2094;
    dial_user_preference_container() : gui_dialog(template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        // Enter and Escape close nothing.
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            // Returning 0 here, before the base handler runs, is what keeps the embedded page
            // open.
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
        }
        return gui_dialog::on_message(msg);
    }
};

} // namespace

ouser_preference_container_page_wnd::ouser_preference_container_page_wnd(std::shared_ptr<application> app, int kind)
    : user_preference_page_wnd(std::move(app)), m_kind(kind)
{
}

ouser_preference_container_page_wnd::~ouser_preference_container_page_wnd()
{
    // The destructor removes the listeners only when on_init added them and on_destroy has not
    // already removed them.
    if (m_listening)
        if (const auto& app = get_application())
            for (int e : page_events)
                app->remove_listener(e, this);
}

// An empty id for any other kind is what makes create_user_preference_container_page refuse that
// kind.
std::wstring ouser_preference_container_page_wnd::property_set_id(int kind)
{
    switch (kind) {
    case 6: return L"PS_SHORTCUTS";
    case 7: return L"PS_FONTS_COLORS";
    case 8: return L"PS_DB_VIEWTYPES";
    case 9: return L"PS_GENERAL";
    default: return {};
    }
}

std::wstring ouser_preference_container_page_wnd::page_key(int kind)
{
    switch (kind) {
    case 6: return L"SHORTCUTS";
    case 7: return L"FONT AND COLORS";
    case 8: return L"DATABASES";
    case 9: return L"GENERAL";
    default: return {};
    }
}

session_target ouser_preference_container_page_wnd::request_target()
{
    const auto& app = get_application();
    // Without an application the target is empty, fails complete(), and save_property_set then
    // gives up.
    return app ? current_session_target(*app) : session_target{};
}

ouser_preference_container_page_wnd::set_pointer ouser_preference_container_page_wnd::load_property_set()
{
    const auto& app = get_application();
    const auto local = app ? app->get_preference_set() : nullptr;
    set_pointer set = local ? local->find_property_set(property_set_id(m_kind)) : nullptr;
    // The clone becomes the baseline that save_property_set compares against; when the kind has no
    // set it stays null, and saving does nothing.
    m_saved = set ? std::dynamic_pointer_cast<db::property_set_base<wchar_t>>(set->clone_tree(false, false)) : nullptr;
    return set;
}

std::shared_ptr<wnd> ouser_preference_container_page_wnd::create_editor(const set_pointer& set)
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    switch (m_kind) {
    case 6: return app->create_shortcut_wnd(set, 1);
    case 7: return app->create_fonts_and_colors_wnd(set, 1);
    case 8: return app->create_database_options_wnd(set, 1);
    case 9: return app->create_general_options_wnd(set, 1);
    default: return nullptr;
    }
}

void ouser_preference_container_page_wnd::on_init()
{
    const set_pointer set = load_property_set();
    m_editor = create_editor(set);
    // When modeless creation fails the editor is dropped, so on_size and the event handler see no
    // editor.
    if (m_editor && !m_editor->create_modeless(std::dynamic_pointer_cast<page_window>(shared_from_this()), 0, 1))
        m_editor.reset();
    if (const auto& app = get_application()) {
        // The listeners are added only after the editor exists, so any event handled afterwards
        // finds it.
        for (int e : page_events)
            app->add_listener(e, this, &on_application_event);
        m_listening = true;
    }
}

void ouser_preference_container_page_wnd::on_destroy()
{
    if (m_listening)
        if (const auto& app = get_application())
            for (int e : page_events)
                app->remove_listener(e, this);
    // Cleared so that the destructor does not remove the listeners a second time.
    m_listening = false;
    if (m_editor)
        m_editor->destroy_window();
    m_editor.reset();
}

void ouser_preference_container_page_wnd::on_size(int, double cx, double cy)
{
    if (m_editor)
        m_editor->set_position(0, 0, cx, cy);
}

int ouser_preference_container_page_wnd::leave_page()
{
    // Whatever the save does, the answer is 1, so leaving is never refused.
    return save_property_set();
}

ouser_preference_container_page_wnd::set_pointer ouser_preference_container_page_wnd::edited_set() const
{
    // When the editor is not a property_set_wnd there is no edited set, and save_property_set does
    // nothing.
    const auto editor = std::dynamic_pointer_cast<property_set_wnd>(m_editor);
    return editor ? editor->get_property_set() : nullptr;
}

void ouser_preference_container_page_wnd::show_own_page()
{
    if (const auto window = std::dynamic_pointer_cast<user_preference_wnd>(get_parent())) {
        window->select_page(page_key(m_kind));
        window->show(true, true);
    }
}

int ouser_preference_container_page_wnd::save_property_set()
{
    const set_pointer edited = edited_set();
    // Nothing to send: no edited set, no baseline, or no group differs. The answer is still 1.
    if (!edited || !m_saved || !edited->groups_differ(*m_saved))
        return 1;
    const auto& app = get_application();
    const auto local = app ? app->get_preference_set() : nullptr;
    // Edits to the default preference set are never sent.
    if (!local || local == app->get_default_preference_set())
        return 1;
    session_target target = request_target();
    if (!target.complete())
        return 1;
    const localisation_table& t = app->get_localisation_table();
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    // The loop repeats only after a new sign-in, or when the user asks to try again.
    for (;;) {
        std::list<std::shared_ptr<connection_response_base>> responses;
        {
            connection_request_base request(-1);
            fill_preference_request(request, target, L"modify", edited, local);
            request.parameters().set_int(L"create", 1);
            // The guard's scope covers only the request and the task, and it ends before the
            // response is read.
            set_mask_cleared cleared(*local);
            app->run_connection_task_ex(target.link, request, self, responses, 1);
        }
        if (responses.empty() || !responses.front())
            return 1;
        const connection_response_base& r = *responses.front();
        if (r.status == response_success) {
            // A new baseline after success, so a later save with no further edits sends nothing.
            m_saved = std::dynamic_pointer_cast<db::property_set_base<wchar_t>>(edited->clone_tree(false, false));
            return 1;
        }
        // The window is switched to this page before any prompt, so the message appears over the
        // page it concerns.
        show_own_page();
        if (r.error_code == 502) {
            // target is passed by reference, so a successful sign-in lets the same request be
            // retried with the refreshed session.
            if (!sign_in_again(*this, *app, target, t["PREF_USER_MAIN_CONTAINER_ERR_SAVE"],
                               {"PREF_USER_MAIN_CONTAINER_BUT_SAVE", "PREF_USER_MAIN_CONTAINER_BUT_NO_SAVE"}))
                return 1;
            continue;
        }
        // A zero error code is reported as 1.
        const response_outcome outcome{r.error_code ? r.error_code : 1, r.message};
        // Code 400 selects the timeout text. Only an answer of 1 leads to another attempt, and any
        // other answer ends the save.
        if (format_results_message(*this, *app,
                                   t[r.error_code == 400 ? "PREF_USER_MAIN_CONTAINER_ERR_TIMEOUT"
                                                         : "PREF_USER_MAIN_CONTAINER_ERR_SAVE"],
                                   std::span(&outcome, 1), t["GEN_TRY_AGAIN"],
                                   t["PREF_USER_MAIN_CONTAINER_BUT_NO_SAVE"], L"") != 1)
            return 1;
    }
}

int ouser_preference_container_page_wnd::on_application_event(std::shared_ptr<application>&, int event_id, void* data,
                                                              std::intptr_t a, std::intptr_t)
{
    // data is the page that on_init registered as `this`.
    auto* page = static_cast<ouser_preference_container_page_wnd*>(data);
    if (!page)
        return 0;
    const auto editor = std::dynamic_pointer_cast<property_set_wnd>(page->m_editor);
    switch (event_id) {
    case event_session_closing:
        // The set is saved before the session goes away.
        page->save_property_set();
        break;
    case container_page_session_changed: {
        // Reloading also replaces the baseline, so edits made under the old session are not sent
        // against the new one.
        const set_pointer set = page->load_property_set();
        if (editor)
            editor->set_property_set(set, 1);
        break;
    }
    case container_page_item_changed: {
        const db::item_base<wchar_t>* edited = page->edited_set().get();
        // When a is 0 any change counts. Otherwise only a broadcast naming this page's own edited
        // set reloads the values; an item announced by the list page has a different address and
        // is ignored.
        if (editor && (!a || reinterpret_cast<const db::item_base<wchar_t>*>(a) == edited))
            editor->load_values();
        break;
    }
    default: break;
    }
    return 0;
}

ouser_preference_container_page_wnd_mfc::~ouser_preference_container_page_wnd_mfc() = default;

int ouser_preference_container_page_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int,
                                                             int show)
{
    // The page's dialog comes from template 2094, and any nonzero show value makes it visible.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_user_preference_container>(),
                     0, show != 0, resource_module(nullptr), dial_user_preference_container::template_id);
}

void ouser_preference_container_page_wnd_mfc::on_init()
{
    // The base init runs first so that the editor exists before the theme is set; the theme
    // applies only when the dialog is a gui_dialog and general_100 is present.
    ouser_preference_container_page_wnd::on_init();
    const auto& app = get_application();
    if (auto* d = dynamic_cast<gui_dialog*>(get_dialog()); d && app)
        if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
            d->set_theme(theme->general_100);
}

std::shared_ptr<user_preference_page_wnd> create_user_preference_container_page(
    const std::shared_ptr<application>& app, int kind)
{
    // Kinds outside 6 to 9 get no page.
    if (ouser_preference_container_page_wnd::property_set_id(kind).empty())
        return nullptr;
    return std::make_shared<ouser_preference_container_page_wnd_mfc>(app, kind);
}

} // namespace vemi
