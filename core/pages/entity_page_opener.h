#pragma once

#include <list>
#include <memory>

namespace vemi {

class opened_study;
class opened_series;
namespace db {
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
} // namespace db

// A page type that shows opened entities (the "VIEWER" page type derives
// from it beside page_type): the application hands it what to show once
// the entities are open.  GUI thread.
class entity_page_opener
{
public:
    virtual ~entity_page_opener() = default;

    // Shows the opened entities under `protocol` and `layout`, starting
    // with `study` (may be empty); `flag` is 1 when entities were just
    // opened.  `chosen` holds the series the user picked to open (may be
    // empty): when the protocol shows none of them, they take the place of
    // what it put in the active view.
    virtual void open_entities(const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                               const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                               const std::shared_ptr<opened_study>& study, int flag,
                               const std::list<std::shared_ptr<opened_series>>& chosen) = 0;
};

} // namespace vemi
