/*
 * Declares the factories that build an editor window for one property set, given the application,
 * the set and a notify flag. editor_property_set names the shared property_set_base<wchar_t>
 * pointer that all four take. The general options and shortcuts factories accept an empty set as
 * well as a set of their own id.
 */
#pragma once

// The factories of the property-set editors; each answers empty for a set
// of another id.

#include <memory>

namespace vemi {

class application;
class wnd;
namespace db {
template <typename Char>
class property_set_base;
}

using editor_property_set = std::shared_ptr<db::property_set_base<wchar_t>>;

std::shared_ptr<wnd> create_general_options_wnd(const std::shared_ptr<application>& app,
                                                const editor_property_set& set, int notify);
std::shared_ptr<wnd> create_database_options_wnd(const std::shared_ptr<application>& app,
                                                 const editor_property_set& set, int notify);
std::shared_ptr<wnd> create_fonts_and_colors_wnd(const std::shared_ptr<application>& app,
                                                 const editor_property_set& set, int notify);
std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<application>& app, const editor_property_set& set,
                                         int notify);

} // namespace vemi
