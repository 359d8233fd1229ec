/*
 * Each reader_case pairs a label, a function producing a valid binary form in either byte order,
 * and a function that reads a blob and reports success. reader_cases starts with the property set,
 * unknown item and preference set forms and then appends item_reader_cases, so callers get every
 * reader from one list. Each valid form is built fresh from sample_property_set on every call, so
 * cases share no objects.
 */
#pragma once

// The readers of every binary form, each with a valid form to cut short and
// to prefix random bytes with.

#include "byte_builder.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"

#include <functional>
#include <string>
#include <vector>

namespace vemi::test {

// valid_form takes the swap flag that written uses, and read returns true on success.
struct reader_case
{
    std::string name;
    std::function<std::vector<std::uint8_t>(bool swapped)> valid_form;
    std::function<bool(core::blob&)> read;
};

// A property set with one group of each mode and a few value types.
inline std::shared_ptr<db::oproperty_set_base_1_0_0_0<wchar_t>> sample_property_set()
{
    using map = property_map_base<wchar_t>;
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SAMPLE", L"Sample");
    auto sorted = map::create(L"S", true, -1, 0);
    sorted->set_int(L"i", -2);
    // A non-ASCII character exercises the string encoding.
    sorted->set_string(L"s", L"\u00e9");
    // 1 << 40 needs more than 32 bits, so it checks the 64-bit path.
    sorted->set_int64(L"l", 1LL << 40);
    auto ordered = map::create(L"O", false, -1, 0);
    // A three-byte binary value.
    auto binary = binary_property_value::create();
    binary->bytes() = {1, 2, 3};
    ordered->set_binary_value(L"b", binary);
    ordered->set_float(L"f", 0.5f);
    set->add_group(sorted);
    set->add_group(ordered);
    return set;
}

// Defined in reader_corpus_items.cpp.
std::vector<reader_case> item_reader_cases();

inline std::vector<reader_case> reader_cases()
{
    std::vector<reader_case> cases = {
        {"property set",
         [](bool swapped) { return written(*sample_property_set(), swapped); },
         [](core::blob& blob) {
             // A fresh empty set is made per read, so no state carries over between reads.
             return db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"", L"")->read(blob, -1);
         }},
        {"unknown item",
         [](bool swapped) { return written(*sample_property_set()->make_unknown_copy(-1), swapped); },
         [](core::blob& blob) { return db::unknown_preference_item_base<wchar_t>::create(L"", L"")->read(blob, -1); }},
        {"preference set",
         [](bool swapped) {
             auto set = db::preference_set_base<wchar_t>::create();
             set->groups[L"PS"].push_back(sample_property_set());
             set->unknown_items.push_back(db::unknown_preference_item_base<wchar_t>::create(L"ZZ", L"1"));
             return written(*set, swapped);
         },
         [](core::blob& blob) {
             auto set = db::preference_set_base<wchar_t>::create();
             // Success depends only on the read itself. Resolution's count is ignored, but
             // resolution still runs the item readers over what was read.
             if (!set->read(blob, -1))
                 return false;
             set->resolve_unknown_items(&db::create_preference_item<wchar_t>);
             return true;
         }},
    };
    for (reader_case& c : item_reader_cases())
        cases.push_back(std::move(c));
    return cases;
}

} // namespace vemi::test
