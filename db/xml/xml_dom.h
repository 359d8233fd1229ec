#pragma once

// Private to the property-document implementation.

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemi::xml::detail {

// The DOM behind one document.  No node is ever freed while the DOM lives:
// a node taken out of the tree (replaced, or whose text was set) is parked
// under a hidden holder element, and new elements are made there too, so
// that every list that still names a node keeps a valid handle.  Lists share
// ownership of the DOM for that reason; it goes when the document and every
// list made from it are gone.  The holder is never saved or compared.
class dom
{
public:
    pugi::xml_document doc;
    std::string source_path; // the file it was loaded from, UTF-8
    // How many times set_text changed an element's text: lists that keep
    // positions of key texts know theirs are stale.
    std::uint64_t text_changes = 0;

    // The first element of the document other than the holder; empty when
    // there is none.
    pugi::xml_node root() const;
    // A new element without parent (under the holder); empty when `name` is
    // no valid element name.
    pugi::xml_node new_element(std::wstring_view name);
    // A new element holding `text`.
    pugi::xml_node new_text_element(std::wstring_view name, std::wstring_view text);
    // Takes the node out of wherever it is.
    void detach(pugi::xml_node node);
    // `new_node` takes `old_node`'s place among its parent's children.
    void replace(pugi::xml_node old_node, pugi::xml_node new_node);
    // Moves every listed node into `element`, in order; nodes of another DOM
    // stay where they are.
    void move_into(pugi::xml_node element, const std::vector<pugi::xml_node>& nodes);
    // Replaces the element's children by one text node.
    void set_text(pugi::xml_node element, std::wstring_view text);
    // Prints the document's nodes (without the holder): the declaration
    // first.  False when the encoding cannot be written or the file fails.
    bool write_file(const std::string& path, bool formatted, std::wstring_view encoding) const;

private:
    // write_file for an encoding the XML library cannot write: the text is
    // printed as UTF-8 and converted with iconv.
    bool write_file_converted(const std::string& path, bool formatted, const std::wstring& encoding) const;
    // The document's nodes but the holder and the declaration, printed in
    // `encoding`, indented when `formatted`.
    std::string print_nodes(bool formatted, pugi::xml_encoding encoding) const;
    pugi::xml_node holder();
    pugi::xml_node m_holder;
};

// True for the encodings a document can be saved in: UTF-8, UTF-16 and
// ISO-8859-1 directly, every other one that the C library's iconv can
// convert UTF-8 into.  An empty name means UTF-8.
bool can_write_encoding(std::wstring_view encoding);

// "#comment", "#text", "#cdata-section", "xml" for the declaration, the
// element name or the processing instruction's target.
std::wstring node_name(pugi::xml_node node);
bool is_element(pugi::xml_node node, const char* name);
// An element's concatenated descendant text; a text or comment's value.
std::wstring node_text(pugi::xml_node node);
// node_text(node) == the text whose UTF-8 form is `utf8`, without making
// the wide text (lookups compare many keys).
bool node_text_is(pugi::xml_node node, const std::string& utf8);
// The UTF-8 text node_text_is compares with.
std::string node_text_utf8(pugi::xml_node node);
std::int32_t to_integer(pugi::xml_node node);
std::wstring format_integer(std::int32_t value);
std::size_t child_count(pugi::xml_node node);
pugi::xml_node child_at(pugi::xml_node node, std::size_t index);

bool compare_dictionary_elements(pugi::xml_node a, pugi::xml_node b);
bool compare_array_elements(pugi::xml_node a, pugi::xml_node b);
// Compares two value nodes named alike: texts for "string" and "integer",
// arrays, anything else as dictionary elements.
bool compare_values(pugi::xml_node a, pugi::xml_node b);

} // namespace vemi::xml::detail
