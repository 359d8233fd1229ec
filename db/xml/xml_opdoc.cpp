/*
 * Implements the pugixml-backed property document and the factories that make it. A document owns
 * a shared DOM: create builds an empty root with an XML declaration, and load or load_bytes parse
 * a file or a buffer. Root-level key and value pairs are read and written directly among the root
 * element's children, while nested "dict" and "array" elements are handed out as odictionary_mfc
 * and oarray_mfc lists that share the DOM and refer back through shared_self. Lists passed to
 * setters give up their listed nodes, which listed_nodes exposes, to a fresh element.
 */
#include "db/xml/xml_opdoc.h"

#include "core/text/text_utils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vemi::xml {

pdoc::~pdoc() = default;
dictionary::~dictionary() = default;
array::~array() = default;

std::shared_ptr<pdoc> create_pdoc(std::shared_ptr<application> app)
{
    // make_shared matters: shared_self uses shared_from_this, which throws std::bad_weak_ptr when
    // the object is not owned by a shared_ptr.
    return std::make_shared<opdoc_mfc>(std::move(app));
}

std::shared_ptr<pdoc> load_pdoc(std::shared_ptr<application> app, const std::wstring& path)
{
    auto document = create_pdoc(std::move(app));
    // An empty path makes a default document with root "root" in UTF-8; a failed create or load
    // returns null, not an invalid document.
    const bool ok = path.empty() ? document->create_default() : document->load(path);
    return ok ? document : nullptr;
}

std::shared_ptr<pdoc> create_pdoc(std::shared_ptr<application> app, const std::wstring& path,
                                  const std::wstring& root_name, const std::wstring& encoding)
{
    auto document = create_pdoc(std::move(app));
    // root_name and encoding are used only when `path` is empty.
    const bool ok = path.empty() ? document->create(root_name, encoding) : document->load(path);
    return ok ? document : nullptr;
}

opdoc_mfc::~opdoc_mfc() = default;

std::shared_ptr<opdoc_mfc> opdoc_mfc::shared_self()
{
    // The static cast holds because this object is an opdoc_mfc.
    return std::static_pointer_cast<opdoc_mfc>(shared_from_this());
}

std::shared_ptr<const opdoc_mfc> opdoc_mfc::shared_self() const
{
    return std::static_pointer_cast<const opdoc_mfc>(shared_from_this());
}

bool opdoc_mfc::create(const std::wstring& root_name, const std::wstring& encoding)
{
    // A document that already has a DOM, from create or load, cannot be created again.
    if (m_dom)
        return false;
    // A document saves in the encoding it was made with: one that cannot be
    // written is refused now rather than at every save.
    if (!detail::can_write_encoding(encoding))
        return false;
    auto dom = std::make_shared<detail::dom>();
    const std::string name = to_utf8(root_name);
    // Parsing the name as markup and checking that it comes back as the root's name rejects any
    // root_name that is not a usable element name.
    const std::string text = "<" + name + "></" + name + ">";
    const pugi::xml_parse_result parsed = dom->doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    if (!parsed || !dom->root() || name != dom->root().name())
        return false;
    pugi::xml_node declaration = dom->doc.insert_child_before(pugi::node_declaration, dom->root());
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = to_utf8(encoding).c_str();
    // m_dom is set only on success, so a failed create leaves the document without a DOM and
    // is_valid false.
    m_dom = std::move(dom);
    return true;
}

bool opdoc_mfc::create_default()
{
    return create(L"root", L"UTF-8");
}

// Unlike create, load replaces any DOM, and a failed load leaves an empty DOM in place, not none.
bool opdoc_mfc::load(const std::wstring& path)
{
    // A new DOM replaces the old one whatever the outcome; lists made from
    // the old one keep it alive for themselves.
    m_dom = std::make_shared<detail::dom>();
    const std::string file_name = to_utf8(path);
    if (file_name.empty())
        return false;

    // Local regular files only: no URL schemes, devices or pipes, and a size
    // cap, so that a command file dropped by another program cannot make the
    // viewer fetch or read without bound.
    std::error_code error;
    const std::filesystem::path file_path(file_name);
    // The error_code overloads of is_regular_file and file_size report failures instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file_path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(file_path, error);
    if (error || size > max_file_bytes)
        return false;
    std::ifstream file(file_path, std::ios::binary);
    if (!file)
        return false;
    // The buffer is sized from file_size; the gcount check rejects a short read, as when the file
    // shrinks between the two calls.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(file.gcount()) != size)
        return false;

    if (!load_bytes(bytes))
        return false;
    // Recorded only on success; save falls back to it when given no path.
    m_dom->source_path = file_name;
    return true;
}

bool opdoc_mfc::load_bytes(const std::string& bytes)
{
    // Starts from a fresh DOM, so a failed parse never leaves half a document.
    m_dom = std::make_shared<detail::dom>();
    if (bytes.size() > max_file_bytes)
        return false;
    // pugixml never expands entities other than the five predefined ones and
    // never fetches anything; a document type declaration is refused outright.
    const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                           pugi::parse_doctype;
    const pugi::xml_parse_result parsed = m_dom->doc.load_buffer(bytes.data(), bytes.size(), flags);
    if (!parsed)
        return false;
    // Only top-level children are checked, as a document type declaration can only stand there.
    for (pugi::xml_node child = m_dom->doc.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_doctype)
        {
            m_dom = std::make_shared<detail::dom>();
            return false;
        }
    return true;
}

bool opdoc_mfc::is_valid() const
{
    return m_dom != nullptr;
}

bool opdoc_mfc::save_formatted(const std::wstring& path, const std::wstring& encoding) const
{
    if (!m_dom || path.empty())
        return false;
    // Both saves catch every failure (memory running out while printing).
    try {
        // Passes true and the chosen encoding where save passes false and none.
        return m_dom->write_file(to_utf8(path), true, encoding);
    }
    catch (...) {
        return false;
    }
}

bool opdoc_mfc::save(const std::wstring& path) const
{
    if (!m_dom)
        return false;
    // An empty path saves back to the loaded file; a created or byte-loaded document has no source
    // path and needs one.
    const std::string target = path.empty() ? m_dom->source_path : to_utf8(path);
    if (target.empty())
        return false;
    try {
        return m_dom->write_file(target, false, {});
    }
    catch (...) {
        return false;
    }
}

// Walks every root child, not pairs, and returns the node right after the first matching "key"
// element, whatever that node's type.
pugi::xml_node opdoc_mfc::find_root_value(const std::wstring& key) const
{
    if (!m_dom)
        return {};
    for (pugi::xml_node child = m_dom->root().first_child(); child; child = child.next_sibling())
        if (detail::is_element(child, "key") && detail::node_text(child) == key && child.next_sibling())
            return child.next_sibling();
    return {};
}

// Requires m_dom: callers check it, since m_dom->root() below would otherwise dereference an empty
// pointer.
bool opdoc_mfc::store_root_value(const std::wstring& key, pugi::xml_node value)
{
    if (pugi::xml_node old_value = find_root_value(key))
    {
        m_dom->replace(old_value, value);
        return true;
    }
    pugi::xml_node root = m_dom->root();
    pugi::xml_node key_element = m_dom->new_text_element(L"key", key);
    // When the root or the key element is missing, `value` is left unattached and false is
    // returned.
    if (!root || !key_element)
        return false;
    root.append_move(key_element);
    root.append_move(value);
    return true;
}

bool opdoc_mfc::set_string(const std::wstring& key, const std::wstring& text)
{
    if (!m_dom)
        return false;
    pugi::xml_node value = m_dom->new_text_element(L"string", text);
    return value && store_root_value(key, value);
}

bool opdoc_mfc::set_integer(const std::wstring& key, std::int32_t value)
{
    if (!m_dom)
        return false;
    pugi::xml_node element = m_dom->new_text_element(L"integer", detail::format_integer(value));
    return element && store_root_value(key, element);
}

bool opdoc_mfc::store_root_list(const std::wstring& key, const char* element_name,
                                const std::vector<pugi::xml_node>* nodes)
{
    if (!m_dom)
        return false;
    // new_element takes a wide name, so the narrow literal goes through from_utf8.
    pugi::xml_node element = m_dom->new_element(from_utf8(element_name));
    if (!element)
        return false;
    if (nodes)
        m_dom->move_into(element, *nodes);
    return store_root_value(key, element);
}

bool opdoc_mfc::set_dictionary(const std::wstring& key, const std::shared_ptr<dictionary>& value)
{
    return store_root_list(key, "dict", listed_nodes(value));
}

bool opdoc_mfc::set_array(const std::wstring& key, const std::shared_ptr<array>& value)
{
    return store_root_list(key, "array", listed_nodes(value));
}

std::wstring opdoc_mfc::get_string(const std::wstring& key) const
{
    pugi::xml_node value = find_root_value(key);
    return detail::is_element(value, "string") ? detail::node_text(value) : std::wstring();
}

std::int32_t opdoc_mfc::get_integer(const std::wstring& key) const
{
    pugi::xml_node value = find_root_value(key);
    return detail::is_element(value, "integer") ? detail::to_integer(value) : 0;
}

std::shared_ptr<array> opdoc_mfc::get_array(const std::wstring& key) const
{
    pugi::xml_node value = find_root_value(key);
    if (!detail::is_element(value, "array"))
        return nullptr;
    return read_array_element(value);
}

std::shared_ptr<dictionary> opdoc_mfc::get_dictionary(const std::wstring& key) const
{
    pugi::xml_node value = find_root_value(key);
    if (!detail::is_element(value, "dict"))
        return nullptr;
    // Passing true lets comments between root-level pairs be skipped instead of ending the
    // dictionary.
    return read_dictionary_element(value, true);
}

bool opdoc_mfc::has_key(const std::wstring& key) const
{
    return static_cast<bool>(find_root_value(key));
}

std::shared_ptr<dictionary> opdoc_mfc::new_dictionary()
{
    if (!m_dom)
        return nullptr;
    // The list shares this DOM and holds the document only weakly.
    return std::make_shared<odictionary_mfc>(shared_self(), m_dom);
}

std::shared_ptr<array> opdoc_mfc::new_array()
{
    if (!m_dom)
        return nullptr;
    return std::make_shared<oarray_mfc>(shared_self(), m_dom);
}

std::shared_ptr<odictionary_mfc> opdoc_mfc::read_dictionary_element(pugi::xml_node element, bool skip_comments) const
{
    // The const cast is needed because lists keep a non-const document for their setters.
    auto self = std::const_pointer_cast<opdoc_mfc>(shared_self());
    auto result = std::make_shared<odictionary_mfc>(self, m_dom);
    pugi::xml_node child = element.first_child();
    // Reads key and value pairs until a key with nothing after it or a node that is neither a key
    // nor a skipped comment. Example: key a, string, comment, key b, integer gives 4 entries with
    // skip_comments and 2 without.
    while (child)
    {
        if (detail::is_element(child, "key"))
        {
            pugi::xml_node value = child.next_sibling();
            if (!value)
                break;
            result->append_entry(child);
            result->append_entry(value);
            child = value.next_sibling();
        }
        else if (child.type() == pugi::node_comment && skip_comments)
            child = child.next_sibling();
        else
            break;
    }
    return result;
}

std::shared_ptr<oarray_mfc> opdoc_mfc::read_array_element(pugi::xml_node element) const
{
    auto self = std::const_pointer_cast<opdoc_mfc>(shared_self());
    auto result = std::make_shared<oarray_mfc>(self, m_dom);
    // Every child node goes in, comments and text nodes included, so indexes count all of them.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        result->append_entry(child);
    return result;
}

bool opdoc_mfc::equals(const pdoc& other) const
{
    const auto* that = dynamic_cast<const opdoc_mfc*>(&other);
    if (!that || !m_dom || !that->m_dom)
        return false;
    pugi::xml_node a = m_dom->root();
    pugi::xml_node b = that->m_dom->root();
    // Compares the two root elements as dictionaries.
    return a && b && detail::compare_dictionary_elements(a, b);
}

bool opdoc_mfc::set_element_string(const std::wstring& name, const std::wstring& text)
{
    if (!m_dom || !m_dom->root())
        return false;
    const std::string narrow = to_utf8(name);
    // Only the first root child of that name is updated; others keep their text.
    if (pugi::xml_node existing = m_dom->root().child(narrow.c_str()))
    {
        m_dom->set_text(existing, text);
        return true;
    }
    pugi::xml_node element = m_dom->new_text_element(name, text);
    return element && m_dom->root().append_move(element);
}

bool opdoc_mfc::set_element_integer(const std::wstring& name, std::int32_t value)
{
    return set_element_string(name, detail::format_integer(value));
}

bool opdoc_mfc::add_element(const std::wstring& name, const std::shared_ptr<dictionary>& nodes)
{
    if (!m_dom || !m_dom->root())
        return false;
    pugi::xml_node element = m_dom->new_element(name);
    if (!element)
        return false;
    if (const auto* listed = listed_nodes(nodes))
        m_dom->move_into(element, *listed);
    // Always appends, even when a child of that name exists, unlike the dictionary's set_element,
    // which replaces.
    return static_cast<bool>(m_dom->root().append_move(element));
}

const std::vector<pugi::xml_node>* listed_nodes(const std::shared_ptr<dictionary>& list)
{
    const auto* holder = dynamic_cast<const odictionary_mfc*>(list.get());
    // dynamic_cast gives null for an empty pointer or another implementation; the returned pointer
    // is valid only while the list object lives.
    return holder ? &holder->entries() : nullptr;
}

const std::vector<pugi::xml_node>* listed_nodes(const std::shared_ptr<array>& list)
{
    const auto* holder = dynamic_cast<const oarray_mfc*>(list.get());
    return holder ? &holder->entries() : nullptr;
}

} // namespace vemi::xml
