#pragma once

#include "preferences/window/user_preference_wnd.h"

#include <memory>
#include <string>

namespace vemi {

namespace db {
template <typename Char>
class property_set_base;
}

// A page of the user preferences window that hosts the page form of one
// property-set editor: shortcuts (kind 6), fonts and colours (7), database
// options (8) or general options (9).  It keeps a copy of the set as last
// loaded or saved, and sends the set to the current session's source when
// the page is left or the session is about to change and the set differs.
// GUI thread only.
class ouser_preference_container_page_wnd : public user_preference_page_wnd
{
public:
    using set_pointer = std::shared_ptr<db::property_set_base<wchar_t>>;

    ouser_preference_container_page_wnd(std::shared_ptr<application> app, int kind);
    ~ouser_preference_container_page_wnd() override;

    // Saves (see save_property_set) and answers 1: a page may always be left.
    int leave_page() override;
    void handle_request(const preference_page_request&) override {}

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

    // The kind's set in the local set (empty without one), with a new saved
    // copy of it.
    set_pointer load_property_set();
    // Sends the edited set when it differs from the saved copy, the local
    // set is not the default set and a session exists.  Answers 1.
    int save_property_set();
    // Brings the window to the front on this page.
    void show_own_page();

    // The set's id and the page's key of a kind; empty for another kind.
    static std::wstring property_set_id(int kind);
    static std::wstring page_key(int kind);

    int kind() const { return m_kind; }
    const std::shared_ptr<wnd>& editor() const { return m_editor; }
    const set_pointer& saved_state() const { return m_saved; }

protected:
    // The kind's editor of `set` in its page form (not made yet).
    virtual std::shared_ptr<wnd> create_editor(const set_pointer& set);
    // The current session's node, session and connection.
    virtual struct session_target request_target();

private:
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);
    set_pointer edited_set() const;
    int m_kind;
    std::shared_ptr<wnd> m_editor;
    set_pointer m_saved;
    bool m_listening = false;
};

// The dialog side (template 2094).
class ouser_preference_container_page_wnd_mfc final : public ouser_preference_container_page_wnd
{
public:
    using ouser_preference_container_page_wnd::ouser_preference_container_page_wnd;
    ~ouser_preference_container_page_wnd_mfc() override;
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
};

} // namespace vemi
