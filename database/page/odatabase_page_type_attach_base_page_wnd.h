#pragma once

#include "database/page/attach_exchange.h"
#include "gui/wnd.h"

#include <list>
#include <memory>

namespace vemi {

class odatabase_page_type_attach_main_wnd;
namespace db {
template <typename Char>
class item_base;
}

// The data of event 2636 (entities attached): the records the items left
// and the records they went under, and the wizard's item chains.  Listeners
// read it during the broadcast only.
struct attach_notification
{
    db::item_base<wchar_t>* source_parent = nullptr; // not owned
    db::item_base<wchar_t>* target_parent = nullptr; // not owned
    std::list<std::shared_ptr<db::item_base<wchar_t>>> items;
};

// A page of the attach wizard: made hidden inside the wizard, shown and
// hidden by it; its entries survive both.  The page reaches the wizard
// through the reference it was made with.  GUI thread only.
class odatabase_page_type_attach_base_page_wnd : public wnd, public attach_exchange
{
public:
    odatabase_page_type_attach_base_page_wnd(std::shared_ptr<application> app,
                                             const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard);
    ~odatabase_page_type_attach_base_page_wnd() override;

    // Sets the wizard's Back and Next for this page (both enabled here).
    virtual void update_buttons();
    // Moves the wizard forward, as its Next button does.
    virtual void next();
    // Before and after the wizard shows the page.
    virtual void on_showing() {}
    virtual void on_shown() {}
    // Makes the page's dialog inside the wizard's, hidden; 1 on success.
    // Without a host nothing is made.
    virtual int create_page(const std::shared_ptr<base_wnd>& /*wizard*/) { return 1; }

    // Enables the wizard's Next (item 2) with `next`, then Back (item 1).
    void set_wizard_buttons(bool back, bool next);
    std::shared_ptr<odatabase_page_type_attach_main_wnd> wizard() const { return m_wizard.lock(); }

    wnd& exchange_window() override { return *this; }

private:
    std::weak_ptr<odatabase_page_type_attach_main_wnd> m_wizard;
};

} // namespace vemi
