#pragma once

#include "core/object.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::xml {

class dictionary;
class array;

// A property document: a small XML document in which values are stored under
// keys.  Vocabulary: the root element is the top dictionary; "key" elements
// name the value element that follows them; values are "string" (the text),
// "integer" (decimal text, "%d"), "dict" (key/value children) and "array"
// (one child per entry).  Names are exact and case-sensitive.  A key may
// appear more than once: every lookup takes the first match.
//
// A document starts without a DOM; create, create_default or load makes one.
// Without a DOM every other operation answers false, empty or 0.
//
// Dictionaries and arrays taken from or made by a document are working lists
// of nodes, not live views: changing one shows in the document only once it
// is stored under a key (or into another list).  Storing moves the listed
// nodes into a fresh element, so storing the same list twice empties the
// element made the first time.
//
// Documents are only read from local files (no URLs, no DTD, no entity
// expansion, at most max_file_bytes) and leave the system only through save
// and save_formatted.
//
// Not thread-safe: a document and its lists are used by one thread at a time.
class pdoc : public base, public std::enable_shared_from_this<pdoc>
{
public:
    // Largest file that load accepts.
    static constexpr std::uintmax_t max_file_bytes = 32u * 1024u * 1024u;

    using base::base;
    ~pdoc() override;

    // False when a DOM exists already, the root name is no valid element
    // name or the encoding cannot be written (see save_formatted); else a DOM
    // with an empty root element of that name, preceded by the declaration
    // version='1.0' encoding='<encoding>'.  The document then saves in that
    // encoding.
    virtual bool create(const std::wstring& root_name, const std::wstring& encoding) = 0;
    // create("root", "UTF-8").
    virtual bool create_default() = 0;
    // Replaces any DOM by a new one and parses the file into it; true only
    // when the file was read and parsed.
    virtual bool load(const std::wstring& path) = 0;
    // Replaces any DOM by one parsed from `bytes` (at most max_file_bytes),
    // under the same rules as load; true only when they parsed.  The
    // document then has no file of its own.
    virtual bool load_bytes(const std::string& /*bytes*/) { return false; }
    virtual bool is_valid() const = 0;
    // Writes the declaration (version, `encoding`, standalone) and the tree
    // indented.  Encodings written: UTF-8, UTF-16 and ISO-8859-1, and every
    // other one the C library's iconv can write (characters it cannot hold
    // become character references); an unknown encoding fails.
    virtual bool save_formatted(const std::wstring& path, const std::wstring& encoding) const = 0;
    // Writes the declaration and the tree in the declaration's encoding, to
    // `path` or, when it is empty, to the file the document was loaded from.
    virtual bool save(const std::wstring& path) const = 0;

    // Root keys: stores replace the value node of the first matching key in
    // place, or append a key and a value to the root.
    virtual bool set_string(const std::wstring& key, const std::wstring& text) = 0;
    virtual bool set_integer(const std::wstring& key, std::int32_t value) = 0;
    virtual bool set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value) = 0;
    virtual bool set_array(const std::wstring& key, const std::shared_ptr<array>& value) = 0;
    virtual std::wstring get_string(const std::wstring& key) const = 0;
    virtual std::int32_t get_integer(const std::wstring& key) const = 0;
    virtual std::shared_ptr<array> get_array(const std::wstring& key) const = 0;
    // Comments between the pairs of the root key's "dict" are skipped.
    virtual std::shared_ptr<dictionary> get_dictionary(const std::wstring& key) const = 0;
    virtual bool has_key(const std::wstring& key) const = 0;
    virtual std::shared_ptr<dictionary> new_dictionary() = 0;
    virtual std::shared_ptr<array> new_array() = 0;
    // Compares the two root elements' content (not their names).
    virtual bool equals(const pdoc& other) const = 0;
    // The first child of the root named `name` gets the text, or a new one is
    // appended.
    virtual bool set_element_string(const std::wstring& name, const std::wstring& text) = 0;
    virtual bool set_element_integer(const std::wstring& name, std::int32_t value) = 0;
    // Appends to the root a new element `name` holding the listed nodes.
    virtual bool add_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes) = 0;
};

// A key/value list of a document.  Lookups walk the list in pairs from its
// start.  Holds its document weakly: operations that create elements fail
// once the document is gone, while the getters of strings and integers still
// read the listed nodes.
class dictionary
{
public:
    virtual bool set_string(const std::wstring& key, const std::wstring& text) = 0;
    virtual bool set_integer(const std::wstring& key, std::int32_t value) = 0;
    virtual bool set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value) = 0;
    virtual bool set_array(const std::wstring& key, const std::shared_ptr<array>& value) = 0;
    // Removes the first key of that text and the entry after it.
    virtual bool remove(const std::wstring& key) = 0;
    virtual bool has_key(const std::wstring& key) const = 0;
    // Appends the non-empty keys in list order.
    virtual bool get_keys(std::list<std::wstring>& out) const = 0;
    // The value's element name; empty when the key has no value.
    virtual std::wstring get_type(const std::wstring& key) const = 0;
    virtual std::wstring get_string(const std::wstring& key) const = 0;
    virtual std::int32_t get_integer(const std::wstring& key) const = 0;
    virtual std::shared_ptr<array> get_array(const std::wstring& key) const = 0;
    // Reading stops at the first entry that is not a key (comments included).
    virtual std::shared_ptr<dictionary> get_dictionary(const std::wstring& key) const = 0;
    virtual bool equals(const dictionary& other) const = 0;
    virtual bool set_element_string(const std::wstring& name, const std::wstring& text) = 0;
    virtual bool set_element_integer(const std::wstring& name, std::int32_t value) = 0;
    // A new element `name` holding the nodes listed by `nodes` replaces the
    // first listed element of that name, or is appended.
    virtual bool set_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes) = 0;
    virtual ~dictionary();
};

// An ordered value list of a document; indexes below 0 or not below count()
// select nothing.  Holds its document weakly, as dictionary does.
class array
{
public:
    virtual bool append_string(const std::wstring& text) = 0;
    virtual bool append_integer(std::int32_t value) = 0;
    virtual bool append_dictionary(const std::shared_ptr<dictionary>& value) = 0;
    virtual bool append_array(const std::shared_ptr<array>& value) = 0;
    // Only replaces an entry that is a "dict" element.
    virtual bool set_dictionary(std::int32_t index, const std::shared_ptr<dictionary>& value) = 0;
    virtual bool remove(std::int32_t index) = 0;
    virtual std::int32_t count() const = 0;
    virtual std::wstring get_string(std::int32_t index) const = 0;
    virtual std::int32_t get_integer(std::int32_t index) const = 0;
    virtual std::shared_ptr<array> get_array(std::int32_t index) const = 0;
    virtual std::shared_ptr<dictionary> get_dictionary(std::int32_t index) const = 0;
    virtual ~array();
};

// A new document without a DOM.  `app` may be empty (tools and tests).
std::shared_ptr<pdoc> create_pdoc(std::shared_ptr<application> app);
// The application's document makers: a new document loaded from `path`, or,
// for an empty path, made by create_default (load_pdoc) or by
// create(root_name, encoding) (create_pdoc); empty when that call fails.
std::shared_ptr<pdoc> load_pdoc(std::shared_ptr<application> app, const std::wstring& path);
std::shared_ptr<pdoc> create_pdoc(std::shared_ptr<application> app, const std::wstring& path,
                                  const std::wstring& root_name, const std::wstring& encoding);

} // namespace vemi::xml
