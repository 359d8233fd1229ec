#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class base_wnd;
class node;
struct export_options;
namespace db {
template <typename Char>
class item_base;
}

// Runs the export options window modally over `parent` on a copy of
// `options` and copies the choice back: non-zero when the user confirmed.
// The window that edits the options registers itself here; without one the
// export and disc commands of an area do nothing.  GUI thread only.
using export_options_runner = std::function<int(const std::shared_ptr<application>& app,
                                                const std::shared_ptr<base_wnd>& parent, export_options& options)>;
export_options_runner& export_options_window();

// Deletes `items` (records of the area's node `n`) over `parent`, the
// area: the delete confirmation; for a permanent deletion on a source that
// keeps its records in a database, the second warning (Cancel focused);
// then the delete progress window with the node's request identity, the
// flags (2 permanent, 0 keeping the files) and `study_root`.  The list
// shrinks as the records are sent.  Answers 1 when the progress window ran.
// GUI thread only.
int delete_records(const std::shared_ptr<application>& app, const std::shared_ptr<base_wnd>& parent,
                   const std::shared_ptr<node>& n, std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                   int study_root);

} // namespace vemi
