#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class base_wnd;
class node;
class wnd;
struct export_options;
namespace db {
template <typename Char>
class item_base;
}

// Runs the export options window modally over `parent` on a copy of
// `options` and copies the choice back: non-zero when the user confirmed.
// The export options window unless replaced (as tests do); without one the
// export and disc commands of an area do nothing.  GUI thread only.
using export_options_runner = std::function<int(const std::shared_ptr<application>& app,
                                                const std::shared_ptr<base_wnd>& parent, export_options& options)>;
export_options_runner& export_options_window();

// What a confirmed deletion hands to the delete progress window.
struct delete_order
{
    // The key of the node whose requests to prefer among the nodes of a
    // source.
    std::wstring preferred_node_key;
    // The records, kept alive by the caller during the run; the list shrinks
    // as the records are sent.
    std::list<std::shared_ptr<db::item_base<wchar_t>>>* items = nullptr;
    // 2: delete the files too; 0: keep them.
    int del_flags = 0;
    int study_root = 1;
};

// Runs the delete progress window modally over `parent` (the page's own
// window unless replaced, as tests do); without one a confirmed deletion
// stops after the confirmations.  GUI thread only.
using delete_progress_runner = std::function<int(const std::shared_ptr<application>& app,
                                                 const std::shared_ptr<base_wnd>& parent, const delete_order& order)>;
delete_progress_runner& delete_progress_window();

// Runs the modify window of the record's kind (0 patient, 1 study, 2 series,
// 3 image) modally over `parent`: the record the source sent back, or empty.
// Any other kind runs nothing.
std::shared_ptr<db::item_base<wchar_t>> run_modify_window(const std::shared_ptr<application>& app,
                                                          const std::shared_ptr<wnd>& parent,
                                                          const std::shared_ptr<db::item_base<wchar_t>>& record,
                                                          const std::shared_ptr<node>& source, int notify);

// Runs the attach wizard modally over `parent` for `items` of `source`.  A
// selection whose items do not all share the first item's parents is
// refused with a message before the wizard shows (answer 0).  The wizard's
// answer otherwise: 1 after a successful attach.
int run_attach_wizard_window(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                             const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                             const std::shared_ptr<node>& source, int study_root, int notify);

} // namespace vemi
