#include "sources/folder/scan_header.h"

#include "dicom/data/dicom_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include <unistd.h>

namespace vemi::folder_scan_parts {

namespace {

constexpr std::uint32_t undefined_length = 0xFFFFFFFFu;
// The DICOM reader loads values up to this length as it reads; longer ones
// are skipped (they do not count towards its byte limit).
constexpr std::uint32_t loaded_length = 4096;
// Bytes read at a time: a usual header in one read.
constexpr std::size_t window_bytes = 16 * 1024;
// Values taken longer than this are left to the reader.
constexpr std::uint32_t longest_value = 64 * 1024;
constexpr int deepest_sequence = 8;
constexpr std::uint32_t tag_pixel_data = 0x7FE00010;
constexpr std::string_view explicit_little_endian = "1.2.840.10008.1.2.1";
// The compressed syntaxes whose data set is in explicit VR little endian and
// whose Pixel Data is a sequence of fragments: JPEG (baseline, extended,
// lossless), JPEG-LS, JPEG 2000, RLE.
constexpr std::string_view encapsulated_syntaxes[] = {
    "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70",
    "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91",
    "1.2.840.10008.1.2.5"};

struct wanted_element : scan_element
{
    scan_tag which;
};

// By tag.
constexpr wanted_element wanted[] = {
    {0x00080005, "CS", scan_tag::specific_charset},   {0x00080016, "UI", scan_tag::sop_class_uid},
    {0x00080018, "UI", scan_tag::sop_instance_uid},   {0x00080020, "DA", scan_tag::study_date},
    {0x00080021, "DA", scan_tag::series_date},        {0x00080030, "TM", scan_tag::study_time},
    {0x00080031, "TM", scan_tag::series_time},        {0x00080050, "SH", scan_tag::accession_number},
    {0x00080060, "CS", scan_tag::modality},           {0x00080080, "LO", scan_tag::institution},
    {0x00081010, "SH", scan_tag::station_name},       {0x00081030, "LO", scan_tag::study_description},
    {0x0008103E, "LO", scan_tag::series_description}, {0x00100010, "PN", scan_tag::patient_name},
    {0x00100020, "LO", scan_tag::patient_id},         {0x00100030, "DA", scan_tag::birth_date},
    {0x00100032, "TM", scan_tag::birth_time},         {0x00100040, "CS", scan_tag::sex},
    {0x00101010, "AS", scan_tag::patient_age},        {0x00180015, "CS", scan_tag::body_part},
    {0x0020000D, "UI", scan_tag::study_uid},          {0x0020000E, "UI", scan_tag::series_uid},
    {0x00200010, "SH", scan_tag::study_id},           {0x00200011, "IS", scan_tag::series_number},
    {0x00200012, "IS", scan_tag::acquisition_number}, {0x00200013, "IS", scan_tag::instance_number},
    {0x00201041, "DS", scan_tag::slice_location},     {0x00280010, "US", scan_tag::rows},
    {0x00280011, "US", scan_tag::columns},
};
static_assert(std::size(wanted) == static_cast<std::size_t>(scan_tag::count));

const wanted_element* find_wanted(std::uint32_t tag)
{
    const auto* found = std::lower_bound(std::begin(wanted), std::end(wanted), tag,
                                         [](const wanted_element& w, std::uint32_t t) { return w.tag < t; });
    return found != std::end(wanted) && found->tag == tag ? found : nullptr;
}

bool vr_is(const char* vr, const char* name)
{
    return vr[0] == name[0] && vr[1] == name[1];
}

// The VRs with a 32-bit length (UN and the newest ones are left to the reader).
bool long_form(const char* vr)
{
    for (const char* name : {"OB", "OD", "OF", "OL", "OW", "SQ", "UC", "UR", "UT"})
        if (vr_is(vr, name))
            return true;
    return false;
}

bool short_form(const char* vr)
{
    for (const char* name : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN", "SH",
                             "SL", "SS", "ST", "TM", "UI", "UL", "US"})
        if (vr_is(vr, name))
            return true;
    return false;
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The element text as the DICOM reader gives it: UIDs lose their padding
// (only digits and dots are taken), AS its trailing spaces, CS, DS, IS, LO
// and SH the spaces around each value, DA, PN and TM the spaces after each
// value.  False for what is left to the reader: control characters (other
// than the escape of code extensions), a value of spaces among several.
bool normalise(const char* vr, std::string& text)
{
    if (vr_is(vr, "UI")) {
        std::size_t end = text.size();
        while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == ' '))
            --end;
        for (std::size_t i = 0; i < end; ++i)
            if ((text[i] < '0' || text[i] > '9') && text[i] != '.')
                return false;
        text.resize(end);
        return true;
    }
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != 0x1B)
            return false;
    if (vr_is(vr, "AS")) {
        text.erase(text.find_last_not_of(' ') + 1);
        return true;
    }
    const bool leading = vr_is(vr, "CS") || vr_is(vr, "DS") || vr_is(vr, "IS") || vr_is(vr, "LO") || vr_is(vr, "SH");
    if (!leading && !vr_is(vr, "DA") && !vr_is(vr, "PN") && !vr_is(vr, "TM"))
        return false;
    if (text.find_first_not_of(' ') == std::string::npos) {
        text.clear();
        return true;
    }
    const bool several = text.find('\\') != std::string::npos;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        std::string_view part(text.data() + start, end - start);
        if (several && !part.empty() && part.find_first_not_of(' ') == std::string_view::npos)
            return false;
        const std::size_t last = part.find_last_not_of(' ');
        part = part.substr(0, last == std::string_view::npos ? 0 : last + 1);
        if (leading) {
            const std::size_t first = part.find_first_not_of(' ');
            part.remove_prefix(first == std::string_view::npos ? part.size() : first);
        }
        out += part;
        if (end == text.size())
            break;
        out += '\\';
        start = end + 1;
    }
    text = std::move(out);
    return true;
}

struct element_header
{
    std::uint16_t group = 0;
    std::uint16_t element = 0;
    char vr[2] = {};
    std::uint32_t length = 0;
    std::uint32_t size = 0; // of the header itself

    std::uint32_t tag() const { return (std::uint32_t{group} << 16) | element; }
    bool is(std::uint16_t g, std::uint16_t e) const { return group == g && element == e; }
};

// Reads the file through a window of bytes it moves as needed, and counts
// the bytes the DICOM reader would read (headers and values it loads).
class file_reader
{
public:
    file_reader(int descriptor, std::uint64_t size, std::vector<char>& buffer, const std::atomic<bool>& abandon)
        : m_descriptor(descriptor), m_size(size), m_buffer(buffer), m_abandon(abandon)
    {
    }

    std::uint64_t size() const { return m_size; }

    // The `count` bytes at `at`; null beyond the end of the file, on a read
    // error or once the read is abandoned.
    const unsigned char* bytes(std::uint64_t at, std::size_t count)
    {
        if (at >= m_base && count <= m_have && at - m_base <= m_have - count)
            return reinterpret_cast<const unsigned char*>(m_buffer.data()) + (at - m_base);
        if (count > m_size || at > m_size - count || m_abandon.load(std::memory_order_relaxed))
            return nullptr;
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(count, window_bytes), m_size - at));
        if (m_buffer.size() < wanted)
            m_buffer.resize(wanted);
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = ::pread(m_descriptor, m_buffer.data() + done, wanted - done,
                                        static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        m_base = at;
        m_have = done;
        if (done < count)
            return nullptr;
        return reinterpret_cast<const unsigned char*>(m_buffer.data());
    }

    bool header(std::uint64_t at, element_header& out)
    {
        const unsigned char* p = bytes(at, 8);
        if (!p)
            return false;
        out.group = le16(p);
        out.element = le16(p + 2);
        if (out.group == 0xFFFE) {
            out.vr[0] = out.vr[1] = 0;
            out.length = le32(p + 4);
            out.size = 8;
        } else {
            out.vr[0] = static_cast<char>(p[4]);
            out.vr[1] = static_cast<char>(p[5]);
            if (short_form(out.vr)) {
                out.length = le16(p + 6);
                out.size = 8;
            } else if (long_form(out.vr)) {
                p = bytes(at, 12);
                if (!p)
                    return false;
                out.length = le32(p + 8);
                out.size = 12;
            } else {
                return false;
            }
        }
        return count(out.size);
    }

    // Counts bytes read; false at the DICOM reader's limit.
    bool count(std::uint64_t n)
    {
        m_counted += n;
        return m_counted < dicom_file::header_byte_limit - 64;
    }

    bool count_value(std::uint32_t length) { return length > loaded_length || count(length); }

private:
    int m_descriptor;
    std::uint64_t m_size;
    std::vector<char>& m_buffer;
    const std::atomic<bool>& m_abandon;
    std::uint64_t m_base = 0;
    std::size_t m_have = 0;
    std::uint64_t m_counted = 0;
};

bool skip_sequence(file_reader& r, std::uint64_t& at, std::uint32_t length, int depth);

// An element of a sequence item, its header read at `at`.
bool skip_element(file_reader& r, std::uint64_t& at, const element_header& e, int depth)
{
    at += e.size;
    if (vr_is(e.vr, "SQ"))
        return skip_sequence(r, at, e.length, depth + 1);
    if (e.length == undefined_length || e.length % 2 != 0 || e.length > r.size() - std::min(at, r.size()))
        return false;
    at += e.length;
    return r.count_value(e.length);
}

enum class step
{
    next,
    done,
    failed
};

// Runs `take` (which moves `at` past what it takes) over the entries from
// `at`: `length` bytes of them, or, for an undefined length, up to the
// delimiter `take` answers done for.
template <typename Take>
bool walk_entries(file_reader& r, std::uint64_t& at, std::uint32_t length, Take take)
{
    const bool delimited = length == undefined_length;
    if (!delimited && length > r.size() - at)
        return false;
    const std::uint64_t end = delimited ? 0 : at + length;
    for (;;) {
        if (!delimited && at == end)
            return true;
        element_header e;
        if (!r.header(at, e))
            return false;
        const step taken = take(e, delimited);
        if (taken != step::next)
            return taken == step::done && delimited;
        if (!delimited && at > end)
            return false;
    }
}

// A sequence item's elements from `at`, `length` bytes or up to its delimiter.
bool skip_item(file_reader& r, std::uint64_t& at, std::uint32_t length, int depth)
{
    return walk_entries(r, at, length, [&](const element_header& e, bool delimited) {
        if (e.group == 0xFFFE) {
            if (!delimited || !e.is(0xFFFE, 0xE00D) || e.length != 0)
                return step::failed;
            at += e.size;
            return step::done;
        }
        return skip_element(r, at, e, depth) ? step::next : step::failed;
    });
}

// A sequence's items from `at`, `length` bytes or up to its delimiter.
bool skip_sequence(file_reader& r, std::uint64_t& at, std::uint32_t length, int depth)
{
    if (depth > deepest_sequence)
        return false;
    return walk_entries(r, at, length, [&](const element_header& e, bool delimited) {
        if (delimited && e.is(0xFFFE, 0xE0DD)) {
            at += e.size;
            return e.length == 0 ? step::done : step::failed;
        }
        if (!e.is(0xFFFE, 0xE000))
            return step::failed;
        at += e.size;
        return skip_item(r, at, e.length, depth) ? step::next : step::failed;
    });
}

// An element's value, `length` bytes at `at`.
bool value_text(file_reader& r, std::uint64_t at, std::uint32_t length, std::string& out)
{
    if (length == 0) {
        out.clear();
        return true;
    }
    const unsigned char* p = r.bytes(at, length);
    if (!p)
        return false;
    out.assign(reinterpret_cast<const char*>(p), length);
    return true;
}

// The meta header: group 0002 whole, as its group length says, in explicit
// VR little endian; the data set's transfer syntax in `syntax`.  The
// position after it in `at`.
bool read_meta_header(file_reader& r, std::uint64_t& at, std::string& syntax)
{
    const unsigned char* lead = r.bytes(0, 132);
    if (!lead || std::memcmp(lead + 128, "DICM", 4) != 0)
        return false;
    at = 132;
    element_header e;
    if (!r.header(at, e) || !e.is(0x0002, 0x0000) || !vr_is(e.vr, "UL") || e.length != 4)
        return false;
    const unsigned char* p = r.bytes(at + e.size, 4);
    if (!p || !r.count(4))
        return false;
    const std::uint64_t end = at + e.size + 4 + le32(p);
    at += e.size + 4;
    if (end > r.size())
        return false;
    bool has_syntax = false;
    while (at < end) {
        if (!r.header(at, e) || e.group != 0x0002 || vr_is(e.vr, "SQ") || e.length == undefined_length ||
            e.length % 2 != 0 || e.length > r.size() - at - e.size || !r.count_value(e.length))
            return false;
        if (e.element == 0x0010) {
            if (!vr_is(e.vr, "UI") || e.length > longest_value || !value_text(r, at + e.size, e.length, syntax) ||
                !normalise("UI", syntax))
                return false;
            has_syntax = true;
        }
        at += e.size + e.length;
    }
    return at == end && has_syntax;
}

// Encapsulated Pixel Data from `at` (after its header): items of a defined
// length (the offset table, then the fragments), then the sequence's
// delimiter; `at` ends after it.
bool skip_fragments(file_reader& r, std::uint64_t& at)
{
    for (;;) {
        element_header e;
        if (!r.header(at, e) || e.group != 0xFFFE)
            return false;
        at += e.size;
        if (e.element == 0xE0DD)
            return e.length == 0;
        if (e.element != 0xE000 || e.length == undefined_length || e.length % 2 != 0 ||
            e.length > r.size() - at || !r.count_value(e.length))
            return false;
        at += e.length;
    }
}

// After the Pixel Data that ends at `at`: the end of the file, or a whole
// element the reader stops at (a tag above Pixel Data's).
bool ends_after_pixel_data(file_reader& r, std::uint64_t at)
{
    if (at == r.size())
        return true;
    element_header e;
    return r.header(at, e) && e.group != 0xFFFE && e.tag() > tag_pixel_data && e.length != undefined_length &&
           e.length <= r.size() - at - e.size;
}

} // namespace

const scan_element& scan_element_of(scan_tag which)
{
    for (const wanted_element& w : wanted)
        if (w.which == which)
            return w;
    return wanted[0];
}

bool read_scan_header(int descriptor, std::uint64_t size, std::vector<char>& buffer,
                      const std::atomic<bool>& abandon, scan_header& out)
{
    out = scan_header{};
    file_reader r(descriptor, size, buffer, abandon);
    std::uint64_t at = 0;
    std::string syntax;
    if (!read_meta_header(r, at, syntax))
        return false;
    const bool encapsulated = std::find(std::begin(encapsulated_syntaxes), std::end(encapsulated_syntaxes),
                                        syntax) != std::end(encapsulated_syntaxes);
    if (syntax != explicit_little_endian && !encapsulated)
        return false;
    std::uint32_t previous = 0x0002FFFF;
    for (;;) {
        if (at == size)
            return false; // no Pixel Data
        element_header e;
        if (!r.header(at, e) || e.group == 0xFFFE)
            return false;
        const std::uint32_t tag = e.tag();
        if (tag <= previous || tag > tag_pixel_data)
            return false; // out of order, or no Pixel Data at the top level
        previous = tag;
        if (tag == tag_pixel_data) {
            if (encapsulated) {
                // Fragments, each skipped or read as the reader does.
                if (!vr_is(e.vr, "OB") || e.length != undefined_length)
                    return false;
                at += e.size;
                return skip_fragments(r, at) && ends_after_pixel_data(r, at);
            }
            // Uncompressed: one value, skipped as the reader skips it.
            if ((!vr_is(e.vr, "OB") && !vr_is(e.vr, "OW")) || e.length == undefined_length || e.length % 2 != 0 ||
                e.length > size - at - e.size || !r.count_value(e.length))
                return false;
            return ends_after_pixel_data(r, at + e.size + e.length);
        }
        if (vr_is(e.vr, "SQ")) {
            at += e.size;
            if (!skip_sequence(r, at, e.length, 1))
                return false;
            continue;
        }
        if (e.length == undefined_length || e.length % 2 != 0 || e.length > size - at - e.size ||
            !r.count_value(e.length))
            return false;
        if (const wanted_element* w = find_wanted(tag)) {
            if (!vr_is(e.vr, w->vr) || e.length > longest_value)
                return false;
            const int index = static_cast<int>(w->which);
            std::string& text = out.text[index];
            if (!value_text(r, at + e.size, e.length, text))
                return false;
            if (vr_is(w->vr, "US")) {
                if (text.size() < 2)
                    return false;
                const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                out.number[index] = le16(p);
                text.clear();
            } else if (!normalise(w->vr, text)) {
                return false;
            }
            out.present[index] = true;
        }
        at += e.size + e.length;
    }
}

} // namespace vemi::folder_scan_parts
