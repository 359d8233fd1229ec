// The program's own linked list and growable string.

#include "core/values/os_list.h"
#include "core/text/os_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The values from head to tail, checking the back links on the way.
template <typename T>
std::vector<T> walk(const vemi::OSList<T>& list)
{
    std::vector<T> values;
    const vemi::OSListElement<T>* previous = nullptr;
    // Each element's previous link must be the element visited just before it, so a broken back
    // link fails here without needing a reverse walk.
    for (auto* e = list.head; e; e = e->next) {
        EXPECT_EQ(e->previous, previous);
        values.push_back(e->value);
        previous = e;
    }
    // After the loop previous is the last element, which must be the tail, and count must match
    // the number of elements walked.
    EXPECT_EQ(list.tail, previous);
    EXPECT_EQ(static_cast<std::size_t>(list.count), values.size());
    return values;
}

struct removal_case
{
    std::vector<int> start;
    std::size_t remove_index;
    std::vector<int> left;
};

const removal_case removal_cases[] = {
    {{1}, 0, {}},               // the only element: the list empties
    {{1, 2, 3}, 0, {2, 3}},     // the head
    {{1, 2, 3}, 1, {1, 3}},     // the middle
    {{1, 2, 3}, 2, {1, 2}},     // the tail: its previous becomes the tail
};

TEST(os_list, remove_relinks_neighbours_and_ends)
{
    for (const auto& c : removal_cases) {
        SCOPED_TRACE(c.remove_index);
        vemi::OSList<int> list;
        std::vector<vemi::OSListElement<int>*> elements;
        for (int v : c.start)
            elements.push_back(list.append(v));
        // remove returns the removed element's value and relinks its neighbours; walk then checks
        // the links that remain.
        EXPECT_EQ(list.remove(elements[c.remove_index]), c.start[c.remove_index]);
        EXPECT_EQ(walk(list), c.left);
        // An emptied list must null both ends; otherwise neither end may point past itself.
        if (c.left.empty()) {
            EXPECT_EQ(list.head, nullptr);
            EXPECT_EQ(list.tail, nullptr);
        } else {
            EXPECT_EQ(list.tail->next, nullptr);
            EXPECT_EQ(list.head->previous, nullptr);
        }
    }
}

TEST(os_list, append_to_an_empty_list_makes_head_and_tail)
{
    vemi::OSList<int> list;
    // append returns the new element, which in an empty list becomes both head and tail.
    auto* e = list.append(7);
    EXPECT_EQ(list.head, e);
    EXPECT_EQ(list.tail, e);
    EXPECT_EQ(list.count, 1);
    list.append(8);
    list.append(9);
    EXPECT_EQ(walk(list), (std::vector<int>{7, 8, 9}));
}

TEST(os_list, remove_all_empties_and_leaves_pointees_alone)
{
    vemi::OSList<int> empty;
    empty.remove_all();
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.head, nullptr);
    EXPECT_EQ(empty.tail, nullptr);

    int items[3] = {10, 20, 30};
    {
        // The list holds pointers into the array. Removing, emptying and finally destroying it
        // must leave the pointed-to ints unchanged, as the sum of 60 shows.
        vemi::OSList<int*> pointers;
        for (int& item : items)
            pointers.append(&item);
        pointers.remove(pointers.head);
        pointers.remove_all();
        EXPECT_EQ(pointers.count, 0);
        EXPECT_EQ(pointers.head, nullptr);
        EXPECT_EQ(pointers.tail, nullptr);
        pointers.append(&items[0]);
    }   // the destructor empties the list too
    EXPECT_EQ(items[0] + items[1] + items[2], 60);
}

TEST(os_list, string_values_are_freed_with_their_elements)
{
    vemi::OSList<vemi::OSStringT<wchar_t>> list;
    list.append(vemi::OSStringT<wchar_t>(L"first"));
    list.append(vemi::OSStringT<wchar_t>(L"second"));
    // remove hands back the string by value, so its buffer stays readable after its element is
    // gone, and the next element becomes the head.
    const vemi::OSStringT<wchar_t> taken = list.remove(list.head);
    EXPECT_EQ(std::wstring(taken.buffer), L"first");
    EXPECT_EQ(std::wstring(list.head->value.buffer), L"second");
}

struct os_string_case
{
    const wchar_t* initial;
    std::vector<const wchar_t*> appended;
    std::wstring text;
    int length;
    int capacity;
};

// In each case capacity is length plus one for the terminator, with no spare room. Null or empty
// text gives length 0 and capacity 1. Each of the two escaped wide characters counts as one unit.
const os_string_case os_string_cases[] = {
    {nullptr, {}, L"", 0, 1},
    {L"", {}, L"", 0, 1},
    {L"abc", {}, L"abc", 3, 4},
    {L"abc", {L"\n\n"}, L"abc\n\n", 5, 6},             // grows to exactly the size needed
    {L"abc", {nullptr, L""}, L"abc", 3, 4},            // null and empty add nothing
    {nullptr, {L"x", L"yz"}, L"xyz", 3, 4},
    {L"\x65e5", {L"\x672c"}, L"\x65e5\x672c", 2, 3},
};

TEST(os_string, construction_and_append)
{
    for (const auto& c : os_string_cases) {
        SCOPED_TRACE(c.text.size());
        vemi::OSStringT<wchar_t> s(c.initial);
        for (const wchar_t* part : c.appended)
            s.append(part);
        ASSERT_NE(s.buffer, nullptr);
        EXPECT_EQ(std::wstring(s.buffer), c.text);
        EXPECT_EQ(s.length, c.length);
        EXPECT_EQ(s.capacity, c.capacity);
    }
}

TEST(os_string, append_within_capacity_keeps_the_buffer)
{
    // The interface never leaves spare room, so truncate through the public
    // fields as a caller editing the buffer in place would.
    vemi::OSStringT<wchar_t> spare(L"abcdef");
    // Cutting the text to two characters keeps capacity 7, which is the original six plus the
    // terminator.
    spare.buffer[2] = L'\0';
    spare.length = 2;                         // capacity 7 with room for 4 more
    const wchar_t* before = spare.buffer;
    spare.append(L"XY");
    // append reuses the buffer when the length plus the added text stays below capacity: 2 + 2 = 4
    // is below 7.
    const bool kept_buffer = spare.buffer == before;
    EXPECT_TRUE(kept_buffer);
    EXPECT_EQ(std::wstring(spare.buffer), L"abXY");
    EXPECT_EQ(spare.length, 4);
    EXPECT_EQ(spare.capacity, 7);
    spare.append(L"123");                     // 4 + 3 is not below 7: reallocates
    EXPECT_EQ(std::wstring(spare.buffer), L"abXY123");
    // Growing gives exactly the new length plus one: 7 + 1 = 8.
    EXPECT_EQ(spare.capacity, 8);
}

TEST(os_string, empty_construction)
{
    vemi::OSStringT<wchar_t> s;
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.capacity, 1);
    // Even a default string owns a one-unit buffer holding the terminator, so buffer is not null.
    EXPECT_EQ(s.buffer[0], L'\0');
}

} // namespace
