#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

class odatabase_page_type_wnd;

// The left column of the database page: its button opens the menu of the
// items other components add to the page window, and shows while the page
// has at least one (the folder source's "Find DICOM Files from a folder").
// Where the column lies is the host's choice (the monitor frame's status
// strip).  GUI thread only.
class odatabase_page_type_left_wnd : public wnd
{
public:
    using wnd::wnd;
    ~odatabase_page_type_left_wnd() override;

    void on_init() override;
    // The page window whose items the menu lists.
    void set_page_window(const std::shared_ptr<odatabase_page_type_wnd>& page);
    // Shows the button while the page has an item, hides it otherwise.
    void update_button();

private:
    std::weak_ptr<odatabase_page_type_wnd> m_page;
};

// Its host: makes the dialog (template 2157) and gives it the theme.
class odatabase_page_type_left_wnd_mfc : public odatabase_page_type_left_wnd
{
public:
    using odatabase_page_type_left_wnd::odatabase_page_type_left_wnd;
    ~odatabase_page_type_left_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);
};

} // namespace vemi
