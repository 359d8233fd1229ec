#pragma once

#include <memory>
#include <string>

namespace vemi {

template <typename Char>
class property_base;
template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class property_set_base;
}

namespace graphics {

// Rules over the shortcut property set "PS_SHORTCUTS", whose groups are the
// categories ("GENERAL", "IMGTOOL", "IMGACTION", "ANNOTACTION").  Missing
// groups or properties give the neutral answers.  (Refreshing a loaded set's
// labels from the defaults is db::merge_shortcut_sets.)
using shortcut_group = std::shared_ptr<property_map_base<wchar_t>>;
using shortcut_property = std::shared_ptr<property_base<wchar_t>>;
using shortcut_set = std::shared_ptr<db::property_set_base<wchar_t>>;

// 1 when the group's "MOUSE" reads as unsigned char 1: the one category
// whose shortcuts carry mouse buttons.
int shortcut_is_mouse(const shortcut_group& group);
// 1 when the two shortcuts clash: the same key (not -1) and modifiers, or,
// between two mouse categories, the same non-zero buttons, modifiers and
// key.  0 when either cannot be read.
int shortcuts_conflict(const shortcut_group& group_a, const shortcut_property& a, const shortcut_group& group_b,
                       const shortcut_property& b);
// "MAP" of group "GENERAL" (0 when either is missing).
int get_shortcut_map_flag(const shortcut_set& set);
// Stores "MAP" in "GENERAL" (nothing when the group is missing).
void set_shortcut_map_flag(const shortcut_set& set, int value);
// The group's "NAME" text; empty when missing.
std::wstring get_shortcut_category_name(const shortcut_group& group);

} // namespace graphics
} // namespace vemi
