#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The common dialogs: open one or several files, save a file, choose a
// folder, choose a colour.  Each runs modally over its owner and answers
// the user's choice, or nothing when cancelled.  An installed responder
// answers instead of the user (tests; nothing is shown then).  GUI thread.
namespace vemi::platform::common_dialogs {

enum class kind
{
    open_file,
    open_files,
    save_file,
    folder,
    colour,
};

struct request
{
    kind what = kind::open_file;
    window_handle owner;
    std::wstring title;
    std::wstring initial_folder;
    std::wstring initial_name;    // save: the name proposed
    // File dialogs: "name|pattern;pattern|name|pattern||" (patterns as
    // "*.dcm"); the first pair is chosen first.
    std::wstring filter;
    std::wstring default_extension; // save: added when the name has none
    colorref initial_colour = 0;
};

// Answers the dialogs in place of the user: paths (empty: cancelled) for
// the file and folder dialogs, a colour (nothing: cancelled) for the colour
// dialog.
class responder
{
public:
    virtual ~responder();
    virtual std::vector<std::wstring> answer_paths(const request& r) = 0;
    virtual std::optional<colorref> answer_colour(const request& r) = 0;
};

// Installs the responder (empty to remove it).
void set_responder(std::shared_ptr<responder> r);

// The (name, patterns) pairs of a filter text; patterns separated by ';'.
std::vector<std::pair<std::wstring, std::wstring>> parse_filter(std::wstring_view filter);

// Open: one path (kind::open_file) or several (kind::open_files); empty when
// cancelled.
std::vector<std::wstring> open_files(const request& r);
// Save: the path, empty when cancelled.
std::wstring save_file(const request& r);
// A folder, empty when cancelled.
std::wstring choose_folder(const request& r);

// Texts of the program's own tables that these dialogs show where the
// toolkit's translations have none; an empty text keeps the toolkit's.
struct own_texts
{
    std::wstring folder_type; // the type column's word for a folder
};

// The toolkit's own texts of these dialogs (labels, buttons, menus) in the
// user-interface language ("EN", "FR" or "JP"), with `texts` in place of
// the ones they name; English when the system holds no translation.  GUI
// thread, once the toolkit application exists.
void use_language(std::wstring_view language_code, const own_texts& texts = {});
std::optional<colorref> choose_colour(const request& r);

} // namespace vemi::platform::common_dialogs
