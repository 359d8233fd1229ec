#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class menu;
class node;
class odatabase_page_type_wnd;
class session;
namespace db {
template <typename Char>
class item_base;
}

// The logic of the database page's toolbar: the commands Quit,
// Preferences, Export and Open (Import, Create CD, Download and Transfer
// exist hidden), the "Preference Set" box choosing whose preferences the
// application uses, and the refresh of the current view.  Control indexes
// 0 to 8 are the buttons, 9 the box and 11 its label.  The controls are
// reached only through the virtual operations, which the _mfc class
// implements on the dialog.  GUI thread only.
class odatabase_page_type_toolbar_wnd : public wnd
{
public:
    static constexpr int box_index = 9;
    static constexpr int label_index = 11;
    static constexpr int first_entry_command = 46000;
    static constexpr int import_files_command = 45998;
    static constexpr int import_folder_command = 45999;

    explicit odatabase_page_type_toolbar_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_toolbar_wnd() override;

    // Creates the window inside the page (the _mfc class); 0 here.
    virtual int create_window(const std::shared_ptr<base_wnd>& parent, bool show);

    void on_init() override;
    void on_destroy() override;

    // Asks the user for files to import; the list stays empty when nothing
    // was chosen.
    virtual void choose_import_files(std::list<std::wstring>& paths);
    // Runs the find-files dialog on `folder`; the list holds what was found
    // only when the dialog ended with 1.  Answers 1.
    virtual int find_files_in_folder(std::list<std::wstring>& paths, const std::wstring& folder);
    virtual void update_buttons();
    virtual void enable_control(int /*index*/, bool /*enable*/) {}
    virtual void select_entry(int /*index*/, int /*entry*/) {}
    virtual int reserved_operation() { return 0; }
    virtual void add_entry(int /*index*/, const std::wstring& /*text*/) {}
    virtual void clear_entries(int /*index*/) {}
    virtual void set_control_text(int /*index*/, const std::wstring& /*text*/) {}
    // Shows the menu at the mouse and runs the chosen item's action.
    virtual void show_menu(const std::shared_ptr<menu>& /*m*/) {}

    // Rebuilds the Preference Set box, leaving out the nodes whose session
    // is `left_out`, and selects the entry that follows the application's
    // current session.
    void fill_preference_sets(const std::shared_ptr<session>& left_out);
    // Entry 0: the local computer; entry i: the i-th listed source.
    void select_preference_set(int index);
    const std::list<std::weak_ptr<node>>& listed_sources() const { return m_listed_sources; }

    // ---- commands ----
    void on_quit();
    void on_preferences();
    void on_import();
    void on_export();
    void on_create_cd();
    // `shift`: the Shift key is held (the opened entities stay open).
    void on_open(bool shift);
    void on_transfer();
    // The box was clicked with its small button `pressed` (0 the entries'
    // popup, 1 the refresh).  `chosen_command` is asked for the popup
    // (answers 0 for nothing chosen).
    void on_preference_box(int pressed, const std::function<int(const std::list<std::wstring>&, int)>& choose);
    // The transfer menu: "Transfer to" over the sources that may receive
    // the current selection.
    std::shared_ptr<menu> build_transfer_menu();
    // The chosen paths with every "DICOMDIR" (exact name) replaced by the
    // files it references when it reads as one.
    static void expand_dicomdirs(application& app, const std::list<std::wstring>& chosen,
                                 std::list<std::wstring>& out);

    void set_page(const std::weak_ptr<odatabase_page_type_wnd>& page) { m_page = page; }
    std::shared_ptr<odatabase_page_type_wnd> get_page() const { return m_page.lock(); }

    static int on_toolbar_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                std::intptr_t b);

protected:
    // The current source's selected entities at level -1 (empty when a link
    // is missing).
    void current_selection(std::list<std::shared_ptr<db::item_base<wchar_t>>>& out);

private:
    void add_transfer_node(const std::shared_ptr<menu>& parent, const std::shared_ptr<node>& n,
                           const std::wstring& title);

    std::list<std::weak_ptr<node>> m_listed_sources;
    std::weak_ptr<odatabase_page_type_wnd> m_page;
};

// A new toolbar window (the _mfc class).
std::shared_ptr<odatabase_page_type_toolbar_wnd> create_toolbar_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
