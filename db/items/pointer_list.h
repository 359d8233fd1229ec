#pragma once

// Lists of shared pointers in which an object is listed at most once: the
// criteria and layouts of a hanging protocol, the lines of an annotation
// position and the content items of a line.  Items are compared by pointer.

#include <algorithm>
#include <cstddef>

namespace vemi::db::detail {

// The index of `item`, -1 when it is not listed.
template <typename List, typename Pointer>
int index_in(const List& list, const Pointer& item)
{
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

template <typename List, typename Pointer>
bool is_listed(const List& list, const Pointer& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// False when `item` is not listed.
template <typename List, typename Pointer>
bool remove_listed(List& list, const Pointer& item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Appends `item`; false for a null or already listed item.
template <typename List, typename Pointer>
bool add_once(List& list, const Pointer& item)
{
    if (!item || is_listed(list, item))
        return false;
    list.push_back(item);
    return true;
}

// Inserts `item` at `index`, or appends it when `index` is negative or past
// the last item; false for a null or already listed item.
template <typename List, typename Pointer>
bool insert_once(List& list, const Pointer& item, int index)
{
    if (!item || is_listed(list, item))
        return false;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        list.push_back(item);
    else
        list.insert(list.begin() + index, item);
    return true;
}

// Inserts `item` after the item at `index`: first for a negative index, last
// for the index of the last item or beyond.
template <typename List, typename Pointer>
void insert_after(List& list, const Pointer& item, int index)
{
    const int count = static_cast<int>(list.size());
    if (index < 0)
        list.insert(list.begin(), item);
    else if (index >= count - 1)
        list.push_back(item);
    else
        list.insert(list.begin() + index + 1, item);
}

// Inserts `item` at `index`: first for 0 or below, last past the last item.
template <typename List, typename Pointer>
void insert_at(List& list, const Pointer& item, int index)
{
    const int count = static_cast<int>(list.size());
    if (index <= 0)
        list.insert(list.begin(), item);
    else if (index >= count)
        list.push_back(item);
    else
        list.insert(list.begin() + index, item);
}

} // namespace vemi::db::detail
