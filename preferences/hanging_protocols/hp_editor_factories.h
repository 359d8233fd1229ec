#pragma once

// The factories of the hanging-protocol editors.  Each answers the new
// window (its dialog side), run modally with do_modal (the information
// window is created as a child with create_modeless).

#include <memory>

namespace vemi {

class application;
class wnd;
class hp_criteria_selection_wnd;
class hanging_protocol_layout_info_wnd;
namespace db {
template <typename Char>
class hp_layout_base;
template <typename Char>
class preference_item_base;
template <typename Char>
class preference_set_base;
} // namespace db

// The protocol editor of `item` (a hanging protocol; any other item gives
// no editor), with the texts "PREF_HP_SITE" and "PREF_HP_USER" for the two
// sets.
std::shared_ptr<wnd> create_hanging_protocol_wnd(const std::shared_ptr<application>& app,
                                                 const std::shared_ptr<db::preference_item_base<wchar_t>>& item,
                                                 int site_flag,
                                                 const std::shared_ptr<db::preference_set_base<wchar_t>>& site_set,
                                                 const std::shared_ptr<db::preference_set_base<wchar_t>>& user_set);
// Mode 0 study, 1 series, 2 protocol criteria.
std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(
    int mode, const std::shared_ptr<application>& app);
// `source` is the layout that `layout` was cloned from (empty for a new one).
std::shared_ptr<wnd> create_hanging_protocol_layout_wnd(const std::shared_ptr<application>& app,
                                                        const std::shared_ptr<db::hp_layout_base<wchar_t>>& source,
                                                        const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                                                        int site_flag);
std::shared_ptr<hanging_protocol_layout_info_wnd> create_hanging_protocol_layout_info_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
    int site_flag);

} // namespace vemi
