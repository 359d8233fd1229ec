#pragma once

// Private to the db library: callers use vemi::xml::create_pdoc and the
// interfaces of xml_pdoc.h.

#include "db/xml/xml_dom.h"
#include "db/xml/xml_pdoc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vemi::xml {

class odictionary_mfc;
class oarray_mfc;

// The property document on a pugixml DOM.
class opdoc_mfc : public pdoc
{
public:
    using pdoc::pdoc;
    ~opdoc_mfc() override;

    bool create(const std::wstring& root_name, const std::wstring& encoding) override;
    bool create_default() override;
    bool load(const std::wstring& path) override;
    bool load_bytes(const std::string& bytes) override;
    bool is_valid() const override;
    bool save_formatted(const std::wstring& path, const std::wstring& encoding) const override;
    bool save(const std::wstring& path) const override;
    bool set_string(const std::wstring& key, const std::wstring& text) override;
    bool set_integer(const std::wstring& key, std::int32_t value) override;
    bool set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value) override;
    bool set_array(const std::wstring& key, const std::shared_ptr<array>& value) override;
    std::wstring get_string(const std::wstring& key) const override;
    std::int32_t get_integer(const std::wstring& key) const override;
    std::shared_ptr<array> get_array(const std::wstring& key) const override;
    std::shared_ptr<dictionary> get_dictionary(const std::wstring& key) const override;
    bool has_key(const std::wstring& key) const override;
    std::shared_ptr<dictionary> new_dictionary() override;
    std::shared_ptr<array> new_array() override;
    bool equals(const pdoc& other) const override;
    bool set_element_string(const std::wstring& name, const std::wstring& text) override;
    bool set_element_integer(const std::wstring& name, std::int32_t value) override;
    bool add_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes) override;

    // The DOM, empty before create, create_default or load.
    const std::shared_ptr<detail::dom>& get_dom() const { return m_dom; }
    std::shared_ptr<opdoc_mfc> shared_self();
    std::shared_ptr<const opdoc_mfc> shared_self() const;

    // A dictionary of this document holding the pairs of a "dict" element.
    // With `skip_comments` comments between pairs are passed over; without,
    // reading stops at them.
    std::shared_ptr<odictionary_mfc> read_dictionary_element(pugi::xml_node element, bool skip_comments) const;
    // An array of this document listing every child of `element`.
    std::shared_ptr<oarray_mfc> read_array_element(pugi::xml_node element) const;

private:
    pugi::xml_node find_root_value(const std::wstring& key) const;
    // Replaces the root key's value by `value`, or appends key and value.
    bool store_root_value(const std::wstring& key, pugi::xml_node value);
    bool store_root_list(const std::wstring& key, const char* element_name, const std::vector<pugi::xml_node>* nodes);

    std::shared_ptr<detail::dom> m_dom;
};

// The node list shared by dictionaries and arrays.  It names nodes of one
// DOM and keeps that DOM alive.
class node_list_holder
{
public:
    const std::vector<pugi::xml_node>& entries() const { return m_entries; }

protected:
    node_list_holder(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom);
    // The document, when it is alive and has a DOM; else empty.
    std::shared_ptr<opdoc_mfc> live_document() const;

    std::weak_ptr<opdoc_mfc> m_document;
    std::shared_ptr<detail::dom> m_dom; // keeps the listed nodes valid
    std::vector<pugi::xml_node> m_entries;
};

class odictionary_mfc : public dictionary, public node_list_holder
{
public:
    odictionary_mfc(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom);
    ~odictionary_mfc() override;

    bool set_string(const std::wstring& key, const std::wstring& text) override;
    bool set_integer(const std::wstring& key, std::int32_t value) override;
    bool set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value) override;
    bool set_array(const std::wstring& key, const std::shared_ptr<array>& value) override;
    bool remove(const std::wstring& key) override;
    bool has_key(const std::wstring& key) const override;
    bool get_keys(std::list<std::wstring>& out) const override;
    std::wstring get_type(const std::wstring& key) const override;
    std::wstring get_string(const std::wstring& key) const override;
    std::int32_t get_integer(const std::wstring& key) const override;
    std::shared_ptr<array> get_array(const std::wstring& key) const override;
    std::shared_ptr<dictionary> get_dictionary(const std::wstring& key) const override;
    bool equals(const dictionary& other) const override;
    bool set_element_string(const std::wstring& name, const std::wstring& text) override;
    bool set_element_integer(const std::wstring& name, std::int32_t value) override;
    bool set_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes) override;

    void append_entry(pugi::xml_node node)
    {
        m_entries.push_back(node);
        forget_key_positions();
    }

private:
    // Where each key text first stands in a long list, so that lookups and
    // stores need not walk it: made by the first lookup, kept by appended
    // pairs, dropped by any other change to the list and by any text change
    // in the DOM.  Short lists are walked.
    struct key_positions
    {
        std::unordered_map<std::string, std::size_t> first_pair; // even positions only (lookups)
        std::unordered_map<std::string, std::size_t> first_any;  // any position (stores)
        std::uint64_t text_changes = 0;
        bool made = false;
    };
    // The positions, made when missing or stale; null for a short list.
    const key_positions* positions_of_keys() const;
    void forget_key_positions();

    // The value of the first pair whose key matches (pairwise walk).
    pugi::xml_node find_value(const std::wstring& key) const;
    // Stores `value` under the key (entry-by-entry walk).
    void store_value(const std::wstring& key, pugi::xml_node value, detail::dom& dom);
    bool store_list(const std::wstring& key, const char* element_name, const std::vector<pugi::xml_node>* nodes);
    bool store_scalar(const std::wstring& key, std::wstring_view element_name, const std::wstring& text);

    mutable key_positions m_key_positions;
};

class oarray_mfc : public array, public node_list_holder
{
public:
    oarray_mfc(std::weak_ptr<opdoc_mfc> document, std::shared_ptr<detail::dom> dom);
    ~oarray_mfc() override;

    bool append_string(const std::wstring& text) override;
    bool append_integer(std::int32_t value) override;
    bool append_dictionary(const std::shared_ptr<dictionary>& value) override;
    bool append_array(const std::shared_ptr<array>& value) override;
    bool set_dictionary(std::int32_t index, const std::shared_ptr<dictionary>& value) override;
    bool remove(std::int32_t index) override;
    std::int32_t count() const override;
    std::wstring get_string(std::int32_t index) const override;
    std::int32_t get_integer(std::int32_t index) const override;
    std::shared_ptr<array> get_array(std::int32_t index) const override;
    std::shared_ptr<dictionary> get_dictionary(std::int32_t index) const override;

    void append_entry(pugi::xml_node node) { m_entries.push_back(node); }

private:
    pugi::xml_node entry(std::int32_t index) const;
    bool append_list(const char* element_name, const std::vector<pugi::xml_node>* nodes);
};

// The nodes a dictionary or array lists; null for an empty pointer or a list
// of another implementation.
const std::vector<pugi::xml_node>* listed_nodes(const std::shared_ptr<dictionary>& list);
const std::vector<pugi::xml_node>* listed_nodes(const std::shared_ptr<array>& list);

} // namespace vemi::xml
