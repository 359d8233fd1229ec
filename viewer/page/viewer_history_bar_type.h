#pragma once

#include "core/object.h"
#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class viewer_history_bar_type;

// A history bar window of a viewer page: a logic window made by its bar
// type (kept weakly).  GUI thread only.
class viewer_history_bar_wnd : public wnd
{
public:
    explicit viewer_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner);
    ~viewer_history_bar_wnd() override;

    std::shared_ptr<viewer_history_bar_type> get_owner() const { return m_owner.lock(); }
    // The share of the bar the tree takes: always 0.5 here.
    virtual double get_tree_height() const { return 0.5; }
    virtual void set_tree_height(float /*height*/) {}

private:
    std::weak_ptr<viewer_history_bar_type> m_owner;
};

// A kind of history bar that viewer pages find by id.  Held by a shared
// pointer.  GUI thread only.
class viewer_history_bar_type : public base, public std::enable_shared_from_this<viewer_history_bar_type>
{
public:
    viewer_history_bar_type(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~viewer_history_bar_type() override;

    std::wstring get_id() const { return m_id; }
    std::wstring get_title() const { return m_title; }
    // A new bar window for `page` (no dialog yet).
    virtual std::shared_ptr<viewer_history_bar_wnd> create_window(const std::shared_ptr<wnd>& page) = 0;

private:
    std::wstring m_id;
    std::wstring m_title;
};

// The system's one bar type ("DEFAULT"): its windows list the opened
// patients, one at a time, in a strip of study headers and thumbnails.
class oviewer_default_history_bar_type final : public viewer_history_bar_type
{
public:
    using viewer_history_bar_type::viewer_history_bar_type;
    std::shared_ptr<viewer_history_bar_wnd> create_window(const std::shared_ptr<wnd>& page) override;
};

std::shared_ptr<viewer_history_bar_type> create_default_history_bar_type(const std::shared_ptr<application>& app,
                                                                         const std::wstring& id,
                                                                         const std::wstring& title);

} // namespace vemi
