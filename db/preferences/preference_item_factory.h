#pragma once

#include "db/preferences/preference_item_base.h"

#include <memory>
#include <string>

namespace vemi::db {

// A new preference item of a type code and format version that this library
// knows, linked to an empty parent; null for any other code or version.  The
// application's preference item creator hands its requests here.
template <typename Char>
std::shared_ptr<preference_item_base<Char>> create_preference_item(const std::basic_string<Char>& type,
                                                                   const std::basic_string<Char>& version);

extern template std::shared_ptr<preference_item_base<wchar_t>> create_preference_item(const std::wstring&,
                                                                                      const std::wstring&);
extern template std::shared_ptr<preference_item_base<char>> create_preference_item(const std::string&,
                                                                                   const std::string&);

} // namespace vemi::db
