#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dicom_charset;

// Asks the user to confirm the DICOM character set that edited values are
// stored with: the caller's explanation, up to three value lines and a
// drop-down whose popup lists the display names of the DICOM manager's
// character sets (commands 47000 + index).  Confirming needs a name that
// is exactly one of them.  The host implements the item operations on the
// dialog (template 2107).  GUI thread only.
class odatabase_page_type_confirm_charset_wnd : public wnd
{
public:
    enum item
    {
        message_item = 0,
        info1_item = 1,
        info2_item = 2,
        info3_item = 3,
        label_item = 4,
        charset_item = 5,
        ok_item = 6,
        cancel_item = 7,
    };
    static constexpr int first_command = 47000;

    using wnd::wnd;
    ~odatabase_page_type_confirm_charset_wnd() override;

    virtual std::wstring get_item_text(int item) = 0;
    virtual void set_item_text(int item, const std::wstring& text) = 0;

    void on_init() override;
    // The display names of the popup, in the DICOM manager's order.
    std::vector<std::wstring> charset_names() const;
    // A popup command: the name at command - 47000 becomes the drop-down's
    // text when it is not empty.
    void choose(int command);
    // OK: 1 (chosen_charset set) when the drop-down names a character set
    // exactly; an empty text shows "DB_EDIT_CHARSET_MSG" and answers 0, and
    // so does an unknown name.
    int confirm();

    // Set by the caller.
    std::wstring message;
    std::wstring info1;
    std::wstring info2;
    std::wstring info3;
    std::list<std::wstring> values;
    const dicom_charset* suggested_charset = nullptr;
    // Set when the user confirmed.
    const dicom_charset* chosen_charset = nullptr;

protected:
    // The message over the window (button "OK" only).
    virtual void tell(const std::wstring& text);
};

class dial_database_page_type_confirm_charset;

// The confirmation on its dialog (template 2107), run inside the parent.
class odatabase_page_type_confirm_charset_wnd_mfc : public odatabase_page_type_confirm_charset_wnd
{
public:
    using odatabase_page_type_confirm_charset_wnd::odatabase_page_type_confirm_charset_wnd;
    ~odatabase_page_type_confirm_charset_wnd_mfc() override;

    // 1 when a character set was confirmed (chosen_charset), 2 for Cancel.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The dialog without a modal run (shown), for a look at it.
    int create_window(const std::shared_ptr<base_wnd>& parent);
    void on_init() override;

    // Item operations; no item is check-able (-1).
    void set_item_check(int item, int state);
    int get_item_check(int item);
    std::wstring get_item_text(int item) override;
    void set_item_text(int item, const std::wstring& text) override;
    void enable_item(int item, bool enable);
    void set_item_focus(int item);
    void show_item(int item, bool show);

private:
    dial_database_page_type_confirm_charset* dialog() const;
};

// A new confirmation with every field empty.
std::shared_ptr<odatabase_page_type_confirm_charset_wnd> create_confirm_charset_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
