/*
 * Implements the dictionary and array lists of a property document, each a flat vector of pugixml
 * node handles in one DOM: a dictionary holds alternating key and value entries, an array one
 * entry per item. Setters first reach the owning document through live_document, make new elements
 * in that document's DOM, and put them into the vector; a nested list passed in has its listed
 * nodes moved into a fresh "dict" or "array" element through listed_nodes. Getters read the vector
 * and wrap a nested element in a new list object made by the document's read_array_element or
 * read_dictionary_element. Long dictionaries keep a cache of key positions that structural changes
 * and the DOM's text_changes counter invalidate.
 */
#include "core/text/text_utils.h"
#include "db/xml/xml_opdoc.h"

#include <algorithm>

namespace vemi::xml {

using detail::is_element;
using detail::node_text;
using detail::node_text_is;

namespace {

// A new element named `element_name` ("dict" or "array") holding `nodes`,
// which move into it; null when it could not be made.
pugi::xml_node new_list_element(detail::dom& dom, const char* element_name, const std::vector<pugi::xml_node>* nodes)
{
    // new_element takes a wide name, so the narrow literal goes through from_utf8; with null
    // `nodes` (an empty pointer or a list of another implementation) the element is returned with
    // no children.
    pugi::xml_node element = dom.new_element(from_utf8(element_name));
    if (element && nodes)
        dom.move_into(element, *nodes);
    return element;
}

} // namespace

// The weak reference lets the document be destroyed while lists of it remain; from then on every
// setter that needs the document returns false through live_document.
node_list_holder::node_list_holder(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom)
    : m_document(std::move(document)), m_dom(std::move(dom))
{
}

std::shared_ptr<opdoc_mfc> node_list_holder::live_document() const
{
    auto document = m_document.lock();
    // Both tests are needed: the document may be gone, or alive but never created or loaded, in
    // which case get_dom is empty.
    if (!document || !document->get_dom())
        return nullptr;
    return document;
}

// ---- dictionary ------------------------------------------------------------

odictionary_mfc::odictionary_mfc(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom)
    : node_list_holder(std::move(document), std::move(dom))
{
}

odictionary_mfc::~odictionary_mfc() = default;

// Lists shorter than this are walked: making the positions costs more than
// the few lookups such a list gets.
constexpr std::size_t dictionary_entries_walked = 64;

// Builds the cache lazily from a const method, which is why m_key_positions is mutable. With 63
// entries it returns null and callers walk; with 64 or more it is built once and reused until the
// DOM's text_changes counter moves, since a key's text edited in place would leave a stale map.
const odictionary_mfc::key_positions* odictionary_mfc::positions_of_keys() const
{
    if (m_entries.size() < dictionary_entries_walked || !m_dom)
        return nullptr;
    key_positions& positions = m_key_positions;
    if (positions.made && positions.text_changes == m_dom->text_changes)
        return &positions;
    positions.first_pair.clear();
    positions.first_any.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        // Only "key" elements are indexed; a value element whose text happens to equal a key is
        // never found by text.
        if (!is_element(m_entries[i], "key"))
            continue;
        std::string text = detail::node_text_utf8(m_entries[i]);
        // Lookups walk pairs, so only keys at even positions go into first_pair; emplace never
        // overwrites, so for duplicate keys both maps keep the earliest index. Example: [key a,
        // string, key a, integer] gives first_pair {a: 0} and first_any {a: 0}.
        if (i % 2 == 0)
            positions.first_pair.emplace(text, i);
        positions.first_any.emplace(std::move(text), i);
    }
    positions.text_changes = m_dom->text_changes;
    positions.made = true;
    return &positions;
}

void odictionary_mfc::forget_key_positions()
{
    if (!m_key_positions.made)
        return;
    m_key_positions.first_pair.clear();
    m_key_positions.first_any.clear();
    m_key_positions.made = false;
}

// Finds the value by stepping two entries at a time, so a key standing at an odd position is never
// matched; with the cache, first_pair gives the same answer.
pugi::xml_node odictionary_mfc::find_value(const std::wstring& key) const
{
    const std::string wanted = to_utf8(key);
    if (const key_positions* positions = positions_of_keys())
    {
        const auto found = positions->first_pair.find(wanted);
        // A key in the last slot has no value: with three entries and key "a" at index 2, 2 + 1 <
        // 3 fails and the result is empty.
        return found != positions->first_pair.end() && found->second + 1 < m_entries.size()
                   ? m_entries[found->second + 1]
                   : pugi::xml_node();
    }
    for (std::size_t i = 0; i + 1 < m_entries.size(); i += 2)
        if (is_element(m_entries[i], "key") && node_text_is(m_entries[i], wanted))
            return m_entries[i + 1];
    return {};
}

// Unlike find_value, the key is searched at any position, so a key at an odd index has its
// following entry replaced; if the key is absent, or found in the last slot with no entry after
// it, a new key and value pair is appended instead.
void odictionary_mfc::store_value(const std::wstring& key, pugi::xml_node value, detail::dom& dom)
{
    const std::string wanted = to_utf8(key);
    // The first key of that text, at any position.
    std::size_t at = m_entries.size();
    if (const key_positions* positions = positions_of_keys())
    {
        if (const auto found = positions->first_any.find(wanted); found != positions->first_any.end())
            at = found->second;
    }
    else
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (is_element(m_entries[i], "key") && node_text_is(m_entries[i], wanted))
            {
                at = i;
                break;
            }
    }
    if (at + 1 < m_entries.size())
    {
        // A key in the value's place (a list out of step) stands there no
        // more.
        if (is_element(m_entries[at + 1], "key"))
            forget_key_positions();
        // Replacing a value entry leaves every key text and index as they were, so the cache stays
        // valid.
        m_entries[at + 1] = value;
        return;
    }
    pugi::xml_node key_element = dom.new_text_element(L"key", key);
    // If the key element cannot be made, nothing is appended and `value` is left out of the list.
    if (!key_element)
        return;
    // The new key lands at an odd index when the list length is odd (e.g. after set_element_string
    // appended a lone element); first_pair then skips it, matching the pairwise walk.
    const std::size_t appended = m_entries.size();
    m_entries.push_back(key_element);
    m_entries.push_back(value);
    // An unbuilt cache is left unbuilt; a built one is extended instead of rebuilt, and emplace
    // keeps an earlier index for the same text.
    if (m_key_positions.made)
    {
        m_key_positions.first_any.emplace(wanted, appended);
        if (appended % 2 == 0)
            m_key_positions.first_pair.emplace(wanted, appended);
    }
}

// Elements are made in the document's current DOM, taken from live_document rather than from
// m_dom. Only a missing document makes it return false.
bool odictionary_mfc::store_scalar(const std::wstring& key, std::wstring_view element_name, const std::wstring& text)
{
    auto document = live_document();
    if (!document)
        return false;
    detail::dom& dom = *document->get_dom();
    if (pugi::xml_node value = dom.new_text_element(element_name, text))
        store_value(key, value, dom);
    return true;
}

bool odictionary_mfc::set_string(const std::wstring& key, const std::wstring& text)
{
    return store_scalar(key, L"string", text);
}

bool odictionary_mfc::set_integer(const std::wstring& key, std::int32_t value)
{
    return store_scalar(key, L"integer", detail::format_integer(value));
}

bool odictionary_mfc::store_list(const std::wstring& key, const char* element_name,
                                 const std::vector<pugi::xml_node>* nodes)
{
    auto document = live_document();
    if (!document)
        return false;
    detail::dom& dom = *document->get_dom();
    pugi::xml_node element = new_list_element(dom, element_name, nodes);
    if (!element)
        return false;
    // Equal size before and after means either a value was replaced or the new key could not be
    // made; find_value tells these apart by whether the key now yields this very element.
    const std::size_t before = m_entries.size();
    store_value(key, element, dom);
    // A new key that could not be made adds nothing and fails.
    return m_entries.size() != before || find_value(key) == element;
}

bool odictionary_mfc::set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value)
{
    // listed_nodes gives null for a list of another implementation, which stores an empty "dict".
    return store_list(key, "dict", listed_nodes(value));
}

bool odictionary_mfc::set_array(const std::wstring& key, const std::shared_ptr<array>& value)
{
    return store_list(key, "array", listed_nodes(value));
}

// Walks every entry, ignoring the cache, and removes the first matching key together with the
// entry after it. A key in the last slot is removed alone: with size 3 and the key at 2, end =
// min(4, 3) = 3.
bool odictionary_mfc::remove(const std::wstring& key)
{
    const std::string wanted = to_utf8(key);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        if (is_element(m_entries[i], "key") && node_text_is(m_entries[i], wanted))
        {
            const std::size_t end = std::min(i + 2, m_entries.size());
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                            m_entries.begin() + static_cast<std::ptrdiff_t>(end));
            // Erasing shifts later indexes, so the cached positions no longer hold.
            forget_key_positions();
            return true;
        }
    }
    return false;
}

bool odictionary_mfc::has_key(const std::wstring& key) const
{
    // A key with no entry after it counts as absent.
    return static_cast<bool>(find_value(key));
}

// Takes the text of every even entry without checking that it is a "key" element; entries with
// empty text are skipped, and `out` is appended to, not cleared.
bool odictionary_mfc::get_keys(std::list<std::wstring>& out) const
{
    for (std::size_t i = 0; i < m_entries.size(); i += 2)
    {
        std::wstring text = node_text(m_entries[i]);
        if (!text.empty())
            out.push_back(std::move(text));
    }
    return true;
}

std::wstring odictionary_mfc::get_type(const std::wstring& key) const
{
    pugi::xml_node value = find_value(key);
    // The value's element name, such as "string" or "dict"; empty when the key is absent.
    return value ? detail::node_name(value) : std::wstring();
}

std::wstring odictionary_mfc::get_string(const std::wstring& key) const
{
    pugi::xml_node value = find_value(key);
    return is_element(value, "string") ? node_text(value) : std::wstring();
}

std::int32_t odictionary_mfc::get_integer(const std::wstring& key) const
{
    pugi::xml_node value = find_value(key);
    // A missing key and a value of another type both give 0, the same as a stored 0.
    return is_element(value, "integer") ? detail::to_integer(value) : 0;
}

std::shared_ptr<array> odictionary_mfc::get_array(const std::wstring& key) const
{
    pugi::xml_node value = find_value(key);
    auto document = live_document();
    if (!document || !is_element(value, "array"))
        return nullptr;
    return document->read_array_element(value);
}

std::shared_ptr<dictionary> odictionary_mfc::get_dictionary(const std::wstring& key) const
{
    pugi::xml_node value = find_value(key);
    auto document = live_document();
    if (!document || !is_element(value, "dict"))
        return nullptr;
    // Passing false stops reading at the first comment between pairs, unlike the document's
    // root-level get_dictionary.
    return document->read_dictionary_element(value, false);
}

bool odictionary_mfc::equals(const dictionary& other) const
{
    const auto* that = dynamic_cast<const odictionary_mfc*>(&other);
    // Only this implementation compares, and only this side's document must be live; pairs are
    // compared in order, so equal pairs in a different order are unequal.
    if (!that || !live_document() || m_entries.size() != that->m_entries.size())
        return false;
    for (std::size_t i = 0; i < m_entries.size(); i += 2)
    {
        // An odd entry count leaves a trailing unpaired entry, which makes the lists unequal: with
        // 3 entries, i = 2 and 3 >= 3.
        if (i + 1 >= m_entries.size())
            return false;
        const pugi::xml_node ka = m_entries[i], kb = that->m_entries[i];
        const pugi::xml_node va = m_entries[i + 1], vb = that->m_entries[i + 1];
        if (!ka || !kb || !va || !vb || !is_element(ka, "key") || !is_element(kb, "key"))
            return false;
        if (node_text(ka) != node_text(kb) || detail::node_name(va) != detail::node_name(vb))
            return false;
        if (!detail::compare_values(va, vb))
            return false;
    }
    return true;
}

// Works on named elements among the entries, not on key and value pairs: the first entry whose
// element name matches has its text set, else a lone element is appended. Only a missing document
// makes it return false.
bool odictionary_mfc::set_element_string(const std::wstring& name, const std::wstring& text)
{
    auto document = live_document();
    if (!document)
        return false;
    detail::dom& dom = *document->get_dom();
    const std::string narrow = to_utf8(name);
    for (pugi::xml_node entry : m_entries)
        if (is_element(entry, narrow.c_str()))
        {
            dom.set_text(entry, text);
            return true;
        }
    if (pugi::xml_node element = dom.new_text_element(name, text))
    {
        m_entries.push_back(element);
        // A lone appended entry changes the parity of later pairs, so the cache is dropped.
        forget_key_positions();
    }
    return true;
}

bool odictionary_mfc::set_element_integer(const std::wstring& name, std::int32_t value)
{
    return set_element_string(name, detail::format_integer(value));
}

// The new element is filled with the listed nodes first, then replaces the first other entry of
// that name or is appended. Only a missing document makes it return false.
bool odictionary_mfc::set_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes)
{
    auto document = live_document();
    if (!document)
        return false;
    detail::dom& dom = *document->get_dom();
    pugi::xml_node element = dom.new_element(name);
    if (!element)
        return true;
    if (const auto* listed = listed_nodes(nodes))
        dom.move_into(element, *listed);
    const std::string narrow = to_utf8(name);
    // The vector is about to change in place or grow, so cached positions are dropped beforehand.
    forget_key_positions();
    for (pugi::xml_node& entry : m_entries)
        if (entry != element && is_element(entry, narrow.c_str()))
        {
            entry = element;
            return true;
        }
    m_entries.push_back(element);
    return true;
}

// ---- array -----------------------------------------------------------------

oarray_mfc::oarray_mfc(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom)
    : node_list_holder(std::move(document), std::move(dom))
{
}

oarray_mfc::~oarray_mfc() = default;

pugi::xml_node oarray_mfc::entry(std::int32_t index) const
{
    // Negative and past-the-end indexes both give an empty node, which every caller relies on for
    // its bounds check.
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return {};
    return m_entries[static_cast<std::size_t>(index)];
}

bool oarray_mfc::append_string(const std::wstring& text)
{
    auto document = live_document();
    if (!document)
        return false;
    // Only a missing document makes it return false; an element that cannot be made is simply not
    // appended.
    if (pugi::xml_node element = document->get_dom()->new_text_element(L"string", text))
        m_entries.push_back(element);
    return true;
}

bool oarray_mfc::append_integer(std::int32_t value)
{
    auto document = live_document();
    if (!document)
        return false;
    if (pugi::xml_node element = document->get_dom()->new_text_element(L"integer", detail::format_integer(value)))
        m_entries.push_back(element);
    return true;
}

bool oarray_mfc::append_list(const char* element_name, const std::vector<pugi::xml_node>* nodes)
{
    auto document = live_document();
    if (!document)
        return false;
    if (pugi::xml_node element = new_list_element(*document->get_dom(), element_name, nodes))
        m_entries.push_back(element);
    return true;
}

bool oarray_mfc::append_dictionary(const std::shared_ptr<dictionary>& value)
{
    return append_list("dict", listed_nodes(value));
}

bool oarray_mfc::append_array(const std::shared_ptr<array>& value)
{
    return append_list("array", listed_nodes(value));
}

// Replaces only an entry that already exists and is a "dict"; any other index or type returns
// false and the vector is untouched.
bool oarray_mfc::set_dictionary(std::int32_t index, const std::shared_ptr<dictionary>& value)
{
    auto document = live_document();
    if (!document || !is_element(entry(index), "dict"))
        return false;
    detail::dom& dom = *document->get_dom();
    pugi::xml_node element = dom.new_element(L"dict");
    if (!element)
        return false;
    if (const auto* listed = listed_nodes(value))
        dom.move_into(element, *listed);
    // entry() has already checked the index, so the cast and the subscript are in range.
    m_entries[static_cast<std::size_t>(index)] = element;
    return true;
}

bool oarray_mfc::remove(std::int32_t index)
{
    // entry() rejects out-of-range indexes, so the erase below stays within the vector.
    if (!entry(index))
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

std::int32_t oarray_mfc::count() const
{
    return static_cast<std::int32_t>(m_entries.size());
}

std::wstring oarray_mfc::get_string(std::int32_t index) const
{
    pugi::xml_node value = entry(index);
    return is_element(value, "string") ? node_text(value) : std::wstring();
}

std::int32_t oarray_mfc::get_integer(std::int32_t index) const
{
    pugi::xml_node value = entry(index);
    return is_element(value, "integer") ? detail::to_integer(value) : 0;
}

std::shared_ptr<array> oarray_mfc::get_array(std::int32_t index) const
{
    pugi::xml_node value = entry(index);
    auto document = live_document();
    if (!document || !is_element(value, "array"))
        return nullptr;
    return document->read_array_element(value);
}

std::shared_ptr<dictionary> oarray_mfc::get_dictionary(std::int32_t index) const
{
    pugi::xml_node value = entry(index);
    auto document = live_document();
    if (!document || !is_element(value, "dict"))
        return nullptr;
    return document->read_dictionary_element(value, false);
}

} // namespace vemi::xml
