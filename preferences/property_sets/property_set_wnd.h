#pragma once

#include "core/pages/page_window.h"
#include "gui/wnd.h"

#include <memory>

namespace vemi {

template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class property_set_base;
}

// The base of the editors of one property set.  An editor writes every
// change into its set at once and keeps no undo.  It holds the set weakly:
// the set belongs to the preference set it lives in, and an editor whose set
// has gone edits nothing.  It has a page form (a
// child dialog without OK and Cancel, made by create_modeless inside its
// host, where Enter and Escape close nothing) and a modal form with OK and
// Cancel (do_modal).  GUI thread only.
class property_set_wnd : public wnd
{
public:
    using set_pointer = std::shared_ptr<db::property_set_base<wchar_t>>;

    property_set_wnd(std::shared_ptr<application> app, set_pointer set, int notify);
    ~property_set_wnd() override;

    // The edited set; empty once it no longer exists.
    set_pointer get_property_set() const { return m_set.lock(); }
    // Edits another set (may be empty) with another notify flag.  The base
    // stores both; an editor then brings its controls up to date.
    virtual void set_property_set(set_pointer set, int notify);
    // A part of the edited set (a group, or empty for the whole set) was
    // changed by someone, announced with event 102; nothing here.
    virtual void on_property_set_changed(const std::shared_ptr<property_map_base<wchar_t>>& part);
    // Fills the controls from the edited set; nothing here.
    virtual void load_values() {}

    void on_init() override;
    void on_destroy() override;

    // With notify, changes are announced with event 102 (set, group).
    int notify;

protected:
    // Event 102 with the set and the changed group (may be null).
    void announce_change(const void* group) const;

private:
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);
    std::weak_ptr<db::property_set_base<wchar_t>> m_set;
    std::shared_ptr<std::weak_ptr<base_wnd>> m_listener;
};

// The page form of an editor: `dialog`, made from template `template_id`,
// becomes a child of `parent` owned by `editor`; `page` points at it while it
// exists.  1, or 0 (page empty) when it cannot be made.
template <typename Dialog>
int create_page_form(wnd& editor, const std::shared_ptr<page_window>& parent, std::unique_ptr<Dialog> dialog,
                     int template_id, int show, Dialog*& page)
{
    page = dialog.get();
    if (editor.create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::move(dialog), 0, show != 0,
                         resource_module(nullptr), template_id))
        return 1;
    page = nullptr;
    return 0;
}

// The modal form of an editor: runs `dialog`, made from template
// `template_id`, kept in `modal` while it runs (the caller releases it).
// 1 after OK, else 0.
template <typename Dialog>
int run_modal_form(wnd& editor, const std::shared_ptr<base_wnd>& parent, std::unique_ptr<Dialog> dialog,
                   int template_id, std::unique_ptr<Dialog>& modal)
{
    modal = std::move(dialog);
    return editor.run_modal_in(parent, *modal, resource_module(nullptr), template_id) == 1 ? 1 : 0;
}

} // namespace vemi
