/*
 * Implements the document DOM on pugixml. Removed nodes and new elements are parked under a holder
 * element that `root()`, printing and saving skip. Saving writes its own declaration, then prints
 * the other top-level nodes. UTF-8, UTF-16 little-endian and Latin-1 are printed directly; other
 * encodings are printed as UTF-8 and converted through iconv. Text helpers gather an element's
 * descendant text. The comparison functions walk value trees in which a dictionary is a flat run
 * of key and value pairs.
 */
#include "db/xml/xml_dom.h"

#include "core/text/text_utils.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <fstream>

#include <iconv.h>

namespace vemi::xml::detail {

namespace {

// Never a valid name of the property vocabulary, so no lookup can find it.
constexpr const char* holder_name = "vemi.detached";

// ASCII letters, underscore, colon and every code unit at or above 0x80 can start a name.
bool is_name_start(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c >= 0x80;
}

bool is_valid_name(std::wstring_view name)
{
    // Later characters may also be digits, hyphens or dots. For example, "a-1" passes, while "1a"
    // fails on its first character.
    if (name.empty() || !is_name_start(name.front()))
        return false;
    for (wchar_t c : name)
        if (!is_name_start(c) && !(c >= L'0' && c <= L'9') && c != L'-' && c != L'.')
            return false;
    return true;
}

// Collects what pugixml prints into one byte string, already in the encoding given to print.
class string_writer : public pugi::xml_writer
{
public:
    std::string bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), size);
    }
};

// Compares by `towupper` per character, so L"utf-8" matches L"UTF-8".
bool equals_ascii_nocase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// The encodings a file can be written in.
bool to_pugi_encoding(std::wstring_view name, pugi::xml_encoding& out)
{
    // Only the plain name "UTF-16" maps here, and it is written little-endian. Names like
    // "UTF-16BE" go to iconv.
    if (equals_ascii_nocase(name, L"UTF-8"))
        out = pugi::encoding_utf8;
    else if (equals_ascii_nocase(name, L"UTF-16"))
        out = pugi::encoding_utf16_le;
    else if (equals_ascii_nocase(name, L"ISO-8859-1"))
        out = pugi::encoding_latin1;
    else
        return false;
    return true;
}

// An iconv conversion from UTF-8, closed with the object.
class utf8_converter
{
public:
    // `iconv_open` returns `(iconv_t)-1` on failure, which `valid()` tests; such a handle is never
    // closed.
    explicit utf8_converter(const std::string& target) : m_handle(iconv_open(target.c_str(), "UTF-8")) {}
    ~utf8_converter()
    {
        if (valid())
            iconv_close(m_handle);
    }
    utf8_converter(const utf8_converter&) = delete;
    utf8_converter& operator=(const utf8_converter&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts `text` (UTF-8), appending to `out`; a character the target
    // cannot hold is written as a character reference.  False when the text
    // is no valid UTF-8 or the conversion fails otherwise.
    bool convert(std::string_view text, std::string& out)
    {
        std::size_t offset = 0;
        // Each call converts until the input ends, the buffer fills or a character fails, and it
        // advances `offset`.
        while (offset < text.size()) {
            if (!convert_some(text, offset, out))
                return false;
        }
        // A null input makes iconv write any shift sequence the target needs to end in its initial
        // state.
        return flush(out);
    }

private:
    bool convert_some(std::string_view text, std::size_t& offset, std::string& out)
    {
        char* in = const_cast<char*>(text.data() + offset);
        std::size_t in_left = text.size() - offset;
        char buffer[4096];
        char* target = buffer;
        std::size_t target_left = sizeof buffer;
        const std::size_t result = iconv(m_handle, &in, &in_left, &target, &target_left);
        // `errno` is saved at once, before the append below can change it.
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        offset = text.size() - in_left;
        // E2BIG only means the buffer is full. The converted part is kept, and the loop calls
        // again from the new offset.
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            return true;
        if (error != EILSEQ)
            return false;
        // One UTF-8 character the target lacks: its code point as a
        // reference, itself converted.
        std::size_t length = 0;
        // `offset` is at the failing character. For U+00E9 (bytes C3 A9) into a target without it,
        // `code` is 233, "&#233;" is written and `offset` moves two bytes on. Input that is no
        // valid UTF-8 gives length 0 and fails.
        const char32_t code = decode_utf8(text.substr(offset), length);
        if (length == 0)
            return false;
        char reference[24];
        std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(code));
        std::size_t reference_offset = 0;
        const std::string_view reference_text(reference);
        // Repeats only when the reference overflows the buffer.
        while (reference_offset < reference_text.size()) {
            char* r = const_cast<char*>(reference_text.data() + reference_offset);
            std::size_t r_left = reference_text.size() - reference_offset;
            target = buffer;
            target_left = sizeof buffer;
            if (iconv(m_handle, &r, &r_left, &target, &target_left) == static_cast<std::size_t>(-1) &&
                errno != E2BIG)
                return false;
            out.append(buffer, static_cast<std::size_t>(target - buffer));
            reference_offset = reference_text.size() - r_left;
        }
        offset += length;
        return true;
    }

    bool flush(std::string& out)
    {
        char buffer[64];
        char* target = buffer;
        std::size_t target_left = sizeof buffer;
        if (iconv(m_handle, nullptr, nullptr, &target, &target_left) == static_cast<std::size_t>(-1))
            return false;
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        return true;
    }

    // The code point at the start of `text` and its length in bytes; length
    // 0 for an invalid sequence.
    static char32_t decode_utf8(std::string_view text, std::size_t& length)
    {
        length = 0;
        if (text.empty())
            return 0;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char first = byte(0);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
        // is 4. A continuation byte or any other lead gives 0, and so does a sequence running past
        // the text.
        std::size_t count = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
        if (count == 0 || count > text.size())
            return 0;
        // The lead keeps its payload bits. For count 3, 0x7F >> 3 is 0x0F, which keeps four bits.
        // Each continuation byte must be 10xxxxxx and adds six bits.
        char32_t code = count == 1 ? first : first & (0x7F >> count);
        for (std::size_t i = 1; i < count; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return 0;
            code = (code << 6) | (byte(i) & 0x3F);
        }
        length = count;
        return code;
    }

    iconv_t m_handle;
};

// Creates or truncates the file and writes the bytes; false on any error.
bool write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // `close` flushes, so an error while writing the last bytes shows in `fail()`.
    return !file.fail();
}

// ASCII text in the output encoding.
std::string encode_ascii(std::string_view text, pugi::xml_encoding encoding)
{
    // Kept as is for UTF-8 and Latin-1. For UTF-16 little-endian, each byte is followed by a zero
    // byte.
    if (encoding != pugi::encoding_utf16_le)
        return std::string(text);
    std::string out;
    for (char c : text)
    {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Depth first, in document order. Comments and processing instructions add nothing.
void append_text(pugi::xml_node node, std::string& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            append_text(child, out);
    }
}

} // namespace

pugi::xml_node dom::root() const
{
    // The holder is skipped by identity, since it may precede the root when it was made before the
    // root existed.
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && child != m_holder)
            return child;
    return {};
}

pugi::xml_node dom::holder()
{
    // Made on first use, after the root element, so that root() and the
    // saved output never see it first.
    if (!m_holder)
        m_holder = doc.append_child(holder_name);
    return m_holder;
}

pugi::xml_node dom::new_element(std::wstring_view name)
{
    if (!is_valid_name(name))
        return {};
    // An invalid name is refused before pugixml sees it. The element is created parked under the
    // holder.
    return holder().append_child(to_utf8(name).c_str());
}

pugi::xml_node dom::new_text_element(std::wstring_view name, std::wstring_view text)
{
    // A new element is in no list yet: no list's key positions change.
    pugi::xml_node element = new_element(name);
    if (element && !text.empty())
        element.append_child(pugi::node_pcdata).set_value(to_utf8(text).c_str());
    return element;
}

void dom::detach(pugi::xml_node node)
{
    // A node already parked stays put. Appending to the holder moves the node out of its parent
    // without freeing it.
    if (node && node.parent() != m_holder)
        holder().append_move(node);
}

void dom::replace(pugi::xml_node old_node, pugi::xml_node new_node)
{
    pugi::xml_node parent = old_node.parent();
    // When `old_node` has no parent or the insert is refused, neither node moves.
    if (!parent || !parent.insert_move_before(new_node, old_node))
        return;
    detach(old_node);
}

void dom::move_into(pugi::xml_node element, const std::vector<pugi::xml_node>& nodes)
{
    for (pugi::xml_node node : nodes)
        if (node && node != element)
            element.append_move(node); // refuses nodes of another DOM and ancestors
}

void dom::set_text(pugi::xml_node element, std::wstring_view text)
{
    // Counted even when the text is the same, so lists recheck key positions after every call.
    ++text_changes;
    // Old children are parked, not freed, so handles to them stay valid.
    while (pugi::xml_node child = element.first_child())
        holder().append_move(child);
    if (!text.empty())
        element.append_child(pugi::node_pcdata).set_value(to_utf8(text).c_str());
}

bool dom::write_file(const std::string& path, bool formatted, std::wstring_view encoding) const
{
    // With no encoding given, UTF-8 is used. An unformatted save instead takes the document's own
    // declared encoding, the last one if there are several.
    std::wstring declared = encoding.empty() ? std::wstring(L"UTF-8") : std::wstring(encoding);
    if (!formatted)
    {
        for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_declaration)
            {
                const char* e = child.attribute("encoding").value();
                if (*e)
                    declared = from_utf8(e);
            }
    }
    pugi::xml_encoding target{};
    // Other encodings take the iconv path, which fails for names iconv does not know.
    if (!to_pugi_encoding(declared, target))
        return write_file_converted(path, formatted, declared);

    std::string out;
    // A mark is prepended for UTF-8 on formatted saves and for UTF-16 on every save; Latin-1 gets
    // none.
    if (formatted || target == pugi::encoding_utf16_le)
    {
        if (target == pugi::encoding_utf8)
            out += "\xEF\xBB\xBF";
        else if (target == pugi::encoding_utf16_le)
            out += "\xFF\xFE";
    }
    // The declaration is built rather than printed from the tree, so it names the encoding
    // actually written. "standalone" is added only when formatted.
    const std::string declaration = "<?xml version='1.0' encoding='" + to_utf8(declared) + "'" +
                                    (formatted ? " standalone='yes'" : "") + "?>\n";
    out += encode_ascii(declaration, target);

    out += print_nodes(formatted, target);
    return write_bytes(path, out);
}

std::string dom::print_nodes(bool formatted, pugi::xml_encoding encoding) const
{
    // Attributes use single quotes like the declaration. Raw output adds no whitespace, and
    // indented output uses a tab per level.
    const unsigned flags = pugi::format_attribute_single_quote |
                           (formatted ? pugi::format_indent : pugi::format_raw);
    string_writer writer;
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling())
        if (child != m_holder && child.type() != pugi::node_declaration)
            child.print(writer, "\t", flags, encoding);
    return std::move(writer.bytes);
}

bool dom::write_file_converted(const std::string& path, bool formatted, const std::wstring& encoding) const
{
    const std::string name = to_utf8(encoding);
    utf8_converter converter(name);
    if (!converter.valid())
        return false;
    std::string text;
    // Unicode encodings of a given byte order carry no mark of their own.
    std::string upper;
    for (char c : name)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // Only on formatted saves and only for names like "UTF-16BE" or "UCS-4LE": the three UTF-8
    // bytes are converted with the text and become the target's leading mark.
    if (formatted && (upper.starts_with("UTF-16") || upper.starts_with("UTF-32") || upper.starts_with("UCS-")) &&
        (upper.ends_with("BE") || upper.ends_with("LE")))
        text += "\xEF\xBB\xBF";
    text += "<?xml version='1.0' encoding='" + name + "'" + (formatted ? " standalone='yes'" : "") + "?>\n";
    // Nodes are printed as UTF-8, the converter's input, and converted together with the
    // declaration as one text.
    text += print_nodes(formatted, pugi::encoding_utf8);
    std::string out;
    // A conversion failure returns before `write_bytes`, so the file is not touched.
    return converter.convert(text, out) && write_bytes(path, out);
}

bool can_write_encoding(std::wstring_view encoding)
{
    pugi::xml_encoding target{};
    // An empty name means UTF-8. Any other name is tested by opening a converter and closing it
    // again.
    if (encoding.empty() || to_pugi_encoding(encoding, target))
        return true;
    return utf8_converter(to_utf8(encoding)).valid();
}

std::wstring node_name(pugi::xml_node node)
{
    switch (node.type())
    {
    case pugi::node_comment:
        return L"#comment";
    case pugi::node_pcdata:
        return L"#text";
    case pugi::node_cdata:
        return L"#cdata-section";
    case pugi::node_declaration:
        return L"xml";
    default:
        return from_utf8(node.name());
    }
}

bool is_element(pugi::xml_node node, const char* name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

std::wstring node_text(pugi::xml_node node)
{
    if (!node)
        return {};
    if (node.type() != pugi::node_element)
        return from_utf8(node.value());
    std::string text;
    append_text(node, text);
    return from_utf8(text);
}

bool node_text_is(pugi::xml_node node, const std::string& utf8)
{
    // A missing node matches only empty text, which is what `node_text` gives for it.
    if (!node)
        return utf8.empty();
    if (node.type() != pugi::node_element)
        return utf8 == node.value();
    // The common element: one text child.
    const pugi::xml_node first = node.first_child();
    // A single text or CDATA child is compared in place, without building a concatenated copy.
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return utf8 == first.value();
    std::string text;
    append_text(node, text);
    return utf8 == text;
}

std::string node_text_utf8(pugi::xml_node node)
{
    if (!node)
        return {};
    if (node.type() != pugi::node_element)
        return node.value();
    const pugi::xml_node first = node.first_child();
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    std::string text;
    append_text(node, text);
    return text;
}

std::int32_t to_integer(pugi::xml_node node)
{
    return wstring_to_int(node_text(node));
}

std::wstring format_integer(std::int32_t value)
{
    // Sixteen bytes hold any int32: "-2147483648" is eleven characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return from_utf8(text);
}

std::size_t child_count(pugi::xml_node node)
{
    std::size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

pugi::xml_node child_at(pugi::xml_node node, std::size_t index)
{
    pugi::xml_node child = node.first_child();
    // An index past the end gives an empty node; index 0 is the first child.
    for (; child && index > 0; --index)
        child = child.next_sibling();
    return child;
}

bool compare_values(pugi::xml_node a, pugi::xml_node b)
{
    // The kind is taken from `a` alone. Callers pass nodes they have already matched by name.
    const std::wstring name = node_name(a);
    if (name == L"string" || name == L"integer")
        return node_text(a) == node_text(b);
    if (name == L"array")
        return compare_array_elements(a, b);
    return compare_dictionary_elements(a, b);
}

bool compare_dictionary_elements(pugi::xml_node a, pugi::xml_node b)
{
    // Equal child counts are checked first, so dictionaries of different sizes differ without a
    // walk.
    if (child_count(a) != child_count(b))
        return false;
    pugi::xml_node ca = a.first_child();
    pugi::xml_node cb = b.first_child();
    while (ca || cb)
    {
        // Children are walked two at a time, a key and the node after it. Both sides must show the
        // same node kinds in the same order, so key order matters.
        if (!ca || !cb || node_name(ca) != node_name(cb))
            return false;
        pugi::xml_node va = ca.next_sibling();
        pugi::xml_node vb = cb.next_sibling();
        // A child that is not a key is compared by name only, and the node after it is skipped
        // unchecked.
        if (is_element(ca, "key"))
        {
            if (node_text(ca) != node_text(cb))
                return false;
            if (!va || !vb || node_name(va) != node_name(vb) || !compare_values(va, vb))
                return false;
        }
        // The pair is passed over as a whole.
        ca = va ? va.next_sibling() : pugi::xml_node();
        cb = vb ? vb.next_sibling() : pugi::xml_node();
    }
    return true;
}

bool compare_array_elements(pugi::xml_node a, pugi::xml_node b)
{
    if (child_count(a) != child_count(b))
        return false;
    // Children are compared position by position, so arrays are equal only in the same order.
    for (pugi::xml_node ca = a.first_child(), cb = b.first_child(); ca && cb;
         ca = ca.next_sibling(), cb = cb.next_sibling())
    {
        if (node_name(ca) != node_name(cb) || !compare_values(ca, cb))
            return false;
    }
    return true;
}

} // namespace vemi::xml::detail
