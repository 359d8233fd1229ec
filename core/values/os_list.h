#pragma once

// The program's own doubly linked list.  One element is allocated per value.
// Elements hold their values by value; for pointer types the list never
// deletes what the pointers point to: owners delete their items themselves
// before or while they empty the list.
//
// Callers iterate from `head` along `next` and read `count`, `head`, `tail`
// and the elements' `value` directly.  Not thread-safe: the owner serialises
// every access.

#include <cstdint>
#include <utility>

namespace vemi {

template <typename T>
class OSListElement
{
public:
    explicit OSListElement(T v) : value(std::move(v)) {}
    virtual ~OSListElement() = default;

    OSListElement(const OSListElement&) = delete;
    OSListElement& operator=(const OSListElement&) = delete;

    T value;
    OSListElement* previous = nullptr;   // null for the head
    OSListElement* next = nullptr;       // null for the tail
};

template <typename T>
class OSList
{
public:
    OSList() = default;
    virtual ~OSList() { remove_all(); }

    OSList(const OSList&) = delete;
    OSList& operator=(const OSList&) = delete;

    // Links a new element holding `value` after the tail and returns it; the
    // element belongs to the list.
    OSListElement<T>* append(T value)
    {
        auto* element = new OSListElement<T>(std::move(value));
        element->previous = tail;
        if (tail)
            tail->next = element;
        else
            head = element;
        tail = element;
        ++count;
        return element;
    }

    // Unlinks and deletes `element`, which must belong to this list, and
    // returns the value it held.
    T remove(OSListElement<T>* element)
    {
        if (element->previous)
            element->previous->next = element->next;
        else
            head = element->next;
        if (element->next)
            element->next->previous = element->previous;
        else
            tail = element->previous;
        T value = std::move(element->value);
        delete element;
        --count;
        return value;
    }

    // Deletes every element (never what pointer values point to).
    void remove_all()
    {
        OSListElement<T>* element = head;
        while (element) {
            OSListElement<T>* next = element->next;
            delete element;
            element = next;
        }
        head = nullptr;
        tail = nullptr;
        count = 0;
    }

    std::int32_t count = 0;
    OSListElement<T>* head = nullptr;    // null when empty
    OSListElement<T>* tail = nullptr;    // null when empty
};

} // namespace vemi
