#pragma once

#include "platform/control.h"
#include "preferences/window/user_preference_wnd.h"
#include "gui/owner_drawing.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace platform {
class bitmap;
}
class dial_user_preference;

// The logic of the user preferences window: its pages and its caption.
class ouser_preference_wnd : public user_preference_wnd
{
public:
    // One row of the page table, in toolbar order.
    struct page_row
    {
        const wchar_t* key;
        const char* title_key;
        int kind;       // list pages 0 to 5, container pages 6 to 9
        bool container;
    };
    static const std::vector<page_row>& page_table();

    ouser_preference_wnd(std::shared_ptr<application> app, std::wstring name);
    ~ouser_preference_wnd() override;

    void on_init() override;
    void on_destroy() override;
    // "User Preferences - " and the session's source (with its parent in
    // brackets), or "Local computer" without a session.
    void update_title();
    std::wstring make_title() const;

    std::wstring name;

protected:
    // Makes the page of a row with its dialog, hidden, inside this window;
    // empty when the dialog cannot be made.
    virtual std::shared_ptr<user_preference_page_wnd> create_page(const page_row& row);

private:
    static int on_application_event(void* data, int event_id, std::intptr_t a, std::intptr_t b);
    bool m_listening = false;
};

// A flat text button of the toolbar, drawn by itself: the caption centred
// on RGB(46, 46, 46), amber when pressed, hovered or marking the current
// page, light grey otherwise, grey when disabled.
class ouser_preference_toolbar_button : public platform::control
{
public:
    ouser_preference_toolbar_button();
    ~ouser_preference_toolbar_button() override;

    // 0 normal, 1 pushed, 2 hovered, 3 disabled.
    int draw_state(unsigned item_state) const;
    platform::colorref caption_colour(int state) const;
    // The picture of the button in a WM_DRAWITEM state.
    std::unique_ptr<platform::bitmap> render(unsigned item_state);
    // Sets the current-page mark; true when it changed (repainted then).
    bool set_active(bool active);
    bool is_active() const { return m_active; }
    int is_hovered() const { return m_hover.hover; }

    platform::lresult on_message(platform::message& msg) override;

    // Asked to come to the front when the pointer rests on a button.
    std::weak_ptr<base_wnd> owner;

private:
    bool m_active = false;
    owner_drawing::hover_state m_hover;
};

// The window's dialog side: the dialogs, the toolbar buttons and the page
// records.
class ouser_preference_wnd_mfc final : public ouser_preference_wnd
{
public:
    struct page_record
    {
        std::wstring key;
        std::shared_ptr<user_preference_page_wnd> page;
        std::unique_ptr<ouser_preference_toolbar_button> button;
    };

    using ouser_preference_wnd::ouser_preference_wnd;
    ~ouser_preference_wnd_mfc() override;

    // Without a parent the window is owned by the database page's window,
    // whose scale and font size it takes.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void on_size(int type, double cx, double cy) override;
    void on_destroy() override;

    int add_page(const std::wstring& key, const std::wstring& title,
                 const std::shared_ptr<user_preference_page_wnd>& page) override;
    void remove_page(const std::wstring& key) override;
    int select_page(const std::wstring& key) override;
    std::wstring get_current_page_key() const override;
    std::vector<std::wstring> get_page_keys() const override;
    std::shared_ptr<user_preference_page_wnd> find_page(const std::wstring& key) const override;

    // A toolbar button was clicked.
    void on_toolbar_command(int id);
    void layout_toolbar_buttons();
    void layout_pages();

    const std::vector<page_record>& records() const { return m_records; }
    int toolbar_height() const { return m_toolbar_height; }
    platform::window* toolbar() const;

protected:
    std::shared_ptr<user_preference_page_wnd> create_page(const page_row& row) override;

private:
    dial_user_preference* dialog() const;
    std::vector<page_record> m_records;
    int m_toolbar_height = 43;
    int m_next_button_id = 1234;
};

} // namespace vemi
