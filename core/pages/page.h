#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class menu;
class opened_series;
class page;
class page_host;
class page_window;
namespace core {
class blob;
}

// Event broadcast with the new page (a: the vemi::page*, b: 0) by create_page.
constexpr int event_page_created = 500;
// Event broadcast with the page (a: the vemi::page*, b: 0) by page::close.
constexpr int event_page_closed = 501;

// A registered factory of pages ("DATABASE", "VIEWER"), keyed by its id in
// the page-type manager.  Always held by a shared pointer.  GUI thread only.
class page_type : public base, public std::enable_shared_from_this<page_type>
{
public:
    page_type(std::shared_ptr<application> app, std::wstring id, std::wstring name, int setting_1,
              int setting_2);
    ~page_type() override;

    virtual const std::wstring& get_id() const;
    virtual const std::wstring& get_name() const;
    virtual int get_setting_1() const;
    virtual int get_setting_2() const;
    // The type's menu for its pages; the base gives none.
    virtual void get_menu(std::shared_ptr<menu>& out);
    // The type's menu for page `p` (its items target the page); the base
    // gives get_menu's.
    virtual void get_page_menu(std::shared_ptr<menu>& out, const std::shared_ptr<page>& /*p*/) { get_menu(out); }
    // Asked before a page closes; the base answers 1.
    virtual int can_close(const std::shared_ptr<page>& p);
    // Asked before an opened series closes (the viewer offers to save a
    // modified series); 0 refuses.  The base answers 1.
    virtual int can_close_series(const std::shared_ptr<opened_series>& /*series*/) { return 1; }
    virtual void set_id(const std::wstring& id);
    virtual void set_name(const std::wstring& name);
    // Makes a page inside `host` with the windows this type makes for it and
    // broadcasts event 500; `out` stays empty when `host` is empty.
    virtual void create_page(std::shared_ptr<page>& out, const std::shared_ptr<page_host>& host);
    virtual void create_main_window(std::shared_ptr<page_window>& out,
                                    const std::shared_ptr<page>& p,
                                    const std::shared_ptr<page_host>& host) = 0;
    // The base makes no second or third window.
    virtual void create_second_window(std::shared_ptr<page_window>& out,
                                      const std::shared_ptr<page>& p,
                                      const std::shared_ptr<page_window>& area);
    virtual void create_third_window(std::shared_ptr<page_window>& out,
                                     const std::shared_ptr<page>& p,
                                     const std::shared_ptr<page_window>& area);
    // Non-zero: closing the page leaves its windows; the base answers 0.
    virtual int keeps_windows_on_close(const page* p);
    // The series properties that came with a downloaded image; the base
    // answers 1 without reading.
    virtual int read_series_properties(const std::shared_ptr<opened_series>& series,
                                       core::blob& reader);

private:
    std::wstring m_id;
    std::wstring m_name;
    int m_setting_1;
    int m_setting_2;
};

// One page of a type in one host window, with up to three windows.  Held by
// a shared pointer.  GUI thread only.
class page : public base, public std::enable_shared_from_this<page>
{
public:
    page(std::shared_ptr<application> app, std::weak_ptr<page_type> type,
         std::weak_ptr<page_host> host);
    ~page() override;

    virtual std::shared_ptr<page_type> get_type();
    virtual std::shared_ptr<page_host> get_host();
    virtual std::shared_ptr<page_window> get_main_window();
    virtual std::shared_ptr<page_window> get_second_window();
    virtual std::shared_ptr<page_window> get_third_window();
    // Destroys the windows (unless the type keeps them) and broadcasts 501.
    virtual void close();

private:
    friend class page_type;

    std::weak_ptr<page_type> m_type;
    std::weak_ptr<page_host> m_host;
    std::shared_ptr<page_window> m_main_window;
    std::shared_ptr<page_window> m_second_window;
    std::shared_ptr<page_window> m_third_window;
};

} // namespace vemi
