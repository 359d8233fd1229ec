#include "core/text/text_utils.h"
#include "core/text/native_path.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vemi {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_scalar_value(std::uint32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The length of the UTF-8 form of `c`, which must be a Unicode scalar value.
std::size_t utf8_length(std::uint32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 form of `c`, which must be a Unicode scalar value, at
// `p`; returns the end of what was written.
char* put_utf8(char* p, std::uint32_t c)
{
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// Reads the well-formed UTF-8 sequence at `i` into `c` and moves `i` past
// it; on an ill-formed one moves `i` past its maximal ill-formed subpart
// (at least one byte) and returns false.  `p[i]` must not be NUL.
bool next_code_point(const unsigned char* p, std::size_t n, std::size_t& i, std::uint32_t& c)
{
    const unsigned b0 = p[i];
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    }
    int trail = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1; c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2; c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;       // no overlong forms
        if (b0 == 0xED) hi = 0x9F;       // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3; c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;       // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
    } else {
        ++i;
        return false;
    }
    ++i;
    for (int k = 0; k < trail; ++k) {
        if (i >= n || p[i] < lo || p[i] > hi)
            return false;
        c = (c << 6) | (p[i] & 0x3F);
        ++i;
        lo = 0x80;
        hi = 0xBF;
    }
    return true;
}

// Decodes UTF-8 into `out` until the end or the first NUL.  Each maximal
// ill-formed subsequence becomes one U+FFFD (the Unicode Standard's
// recommended practice), so a bad byte never swallows the valid text after it.
void decode_utf8(std::string_view text, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Written in place into room for one character a byte (never fewer
    // bytes than characters), then cut to what was written.
    const std::size_t at = out.size();
    out.resize(at + n);
    wchar_t* w = out.data() + at;
    std::size_t i = 0;
    while (i < n && p[i] != 0) {
        if (p[i] < 0x80) {
            *w++ = static_cast<wchar_t>(p[i++]);
            continue;
        }
        std::uint32_t c = 0;
        *w++ = static_cast<wchar_t>(next_code_point(p, n, i, c) ? c : replacement_character);
    }
    out.resize(std::size_t(w - out.data()));
}

// Appends wide text as UTF-8 to `out` until the end or the first NUL.  The
// length is counted first and the bytes written in place: appending them
// one by one cost more than the encoding (records write many short texts).
void encode_utf8(std::wstring_view text, std::string& out)
{
    const auto scalar = [](std::uint32_t c) {
        return is_scalar_value(c) ? c : static_cast<std::uint32_t>(replacement_character);
    };
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (; count < text.size() && text[count] != 0; ++count) {
        const auto c = static_cast<std::uint32_t>(text[count]);
        bytes += c < 0x80 ? 1 : utf8_length(scalar(c));
    }
    const std::size_t at = out.size();
    out.resize(at + bytes);
    char* p = out.data() + at;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80)
            *p++ = static_cast<char>(c);
        else
            p = put_utf8(p, scalar(c));
    }
}

bool is_utf8_code_page(unsigned code_page)
{
    return code_page == 0 || code_page == 65001;
}

// The iconv name of a Windows code page; null when the code page is not
// supported.  The three ISO-2022-JP code pages share glibc's ISO-2022-JP-2,
// which decodes every designation DICOM uses for Japanese (ESC ( I, ESC ( J,
// ESC $ B, ESC $ ( D).
const char* iconv_name(unsigned code_page)
{
    struct entry { unsigned code_page; const char* name; };
    static constexpr entry table[] = {
        {437, "CP437"}, {850, "CP850"}, {852, "CP852"}, {866, "CP866"},
        {874, "CP874"}, {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "CP950"},
        {1200, "UTF-16LE"}, {1201, "UTF-16BE"},
        {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"},
        {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
        {1258, "CP1258"},
        {12000, "UTF-32LE"}, {12001, "UTF-32BE"},
        {20127, "ASCII"}, {20866, "KOI8-R"}, {20932, "EUC-JP"}, {21866, "KOI8-U"},
        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"},
        {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},
        {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
        {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
        {50220, "ISO-2022-JP-2"}, {50221, "ISO-2022-JP-2"}, {50222, "ISO-2022-JP-2"},
        {50225, "ISO-2022-KR"}, {50227, "ISO-2022-CN"},
        {51932, "EUC-JP"}, {51936, "EUC-CN"}, {51949, "EUC-KR"},
        {54936, "GB18030"}, {65000, "UTF-7"},
    };
    for (const entry& e : table)
        if (e.code_page == code_page)
            return e.name;
    return nullptr;
}

// The descriptors a thread has opened, kept open for the thread's life.
// Opening one loads its converter module and closing the last unloads it,
// which costs far more than a conversion: a folder scan would pay it per file
// and per value.  Each use starts from the initial shift state.
class iconv_cache
{
public:
    iconv_cache() = default;
    iconv_cache(const iconv_cache&) = delete;
    iconv_cache& operator=(const iconv_cache&) = delete;
    ~iconv_cache()
    {
        for (const entry& e : m_entries)
            iconv_close(e.cd);
    }

    // An invalid descriptor when iconv knows no such conversion.
    iconv_t get(const char* to, const char* from)
    {
        for (const entry& e : m_entries) {
            if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        const iconv_t cd = iconv_open(to, from);
        if (cd != invalid())
            m_entries.push_back({to, from, cd});
        return cd;
    }

    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    // The names are the static texts of iconv_name and the literals below.
    struct entry { const char* to; const char* from; iconv_t cd; };
    std::vector<entry> m_entries;
};

iconv_t thread_converter(const char* to, const char* from)
{
    thread_local iconv_cache cache;
    return cache.get(to, from);
}

// Windows-1252 leaves five bytes unassigned; the platform converter maps them
// to the C1 controls of the same value, glibc refuses them.
bool is_cp1252_unassigned(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

std::wstring decode_with_iconv(std::string_view bytes, unsigned code_page)
{
    std::wstring out;
    const char* name = iconv_name(code_page);
    if (!name)
        return out;
    const iconv_t cd = thread_converter("WCHAR_T", name);
    if (cd == iconv_cache::invalid())
        return out;

    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    wchar_t buffer[256];
    while (in_left > 0) {
        char* dst = reinterpret_cast<char*>(buffer);
        std::size_t dst_left = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
        out.append(buffer, reinterpret_cast<wchar_t*>(dst) - buffer);
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ) {
            const auto b = static_cast<unsigned char>(*in);
            if (code_page == 1252 && is_cp1252_unassigned(b))
                out.push_back(static_cast<wchar_t>(b));
            else
                out.push_back(static_cast<wchar_t>(replacement_character));
            ++in;
            --in_left;
            continue;
        }
        // EINVAL: the input ends inside a character.
        out.push_back(static_cast<wchar_t>(replacement_character));
        break;
    }
    const std::size_t nul = out.find(L'\0');
    if (nul != std::wstring::npos)
        out.resize(nul);
    return out;
}

void encode_with_iconv(std::wstring_view text, unsigned code_page, std::string& out)
{
    const char* name = iconv_name(code_page);
    if (!name)
        return;
    const iconv_t cd = thread_converter(name, "WCHAR_T");
    if (cd == iconv_cache::invalid())
        return;

    // Stop at the first NUL, as the result would.
    const std::size_t nul = text.find(L'\0');
    if (nul != std::wstring_view::npos)
        text = text.substr(0, nul);

    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    std::size_t in_left = text.size() * sizeof(wchar_t);
    char buffer[1024];
    for (;;) {
        char* dst = buffer;
        std::size_t dst_left = sizeof buffer;
        // A null input flushes a stateful encoder back to its initial shift.
        const bool flushing = in_left == 0;
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dst_left)
                                       : iconv(cd, &in, &in_left, &dst, &dst_left);
        out.append(buffer, dst - buffer);
        if (r != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ || errno == EINVAL) {
            // A character the code page cannot hold: the default character.
            // Encoding it through iconv keeps a stateful encoder's shift
            // right; the ASCII fallback covers code pages without "?".
            wchar_t question[] = {L'?'};
            char* q = reinterpret_cast<char*>(question);
            std::size_t q_left = sizeof question;
            dst = buffer;
            dst_left = sizeof buffer;
            if (iconv(cd, &q, &q_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
                out.push_back('?');
            else
                out.append(buffer, dst - buffer);
            in += sizeof(wchar_t);
            in_left -= sizeof(wchar_t);
            continue;
        }
        break;
    }
    // No NUL character can appear in the result: the input was cut at its
    // first one.  (A zero byte may: UTF-16 and UTF-32 results hold many.)
}

} // namespace

std::string& to_utf8_into(std::wstring_view text, std::string& out)
{
    out.clear();
    encode_utf8(text, out);
    return out;
}

std::wstring& utf8_to_wide(std::string_view text, std::wstring& out)
{
    out.clear();
    decode_utf8(text, out);
    return out;
}

namespace {

// The by-value form of a conversion that refills the string it is given.
template <typename Out, typename In>
Out converted(In text, Out& (*into)(In, Out&))
{
    Out out;
    into(text, out);
    return out;
}

} // namespace

std::string to_utf8(std::wstring_view text)
{
    return converted(text, to_utf8_into);
}

std::wstring from_utf8(std::string_view text)
{
    return converted(text, utf8_to_wide);
}

bool code_page_needs_zero_flags(unsigned code_page)
{
    switch (code_page) {
    case 932: case 50220: case 50221: case 50222: case 50225: case 50227:
    case 50229: case 52936: case 54936: case 65000: case 65001:
        return true;
    default:
        return code_page >= 57002 && code_page <= 57011;
    }
}

std::wstring code_page_to_wide(std::string_view bytes, unsigned code_page)
{
    if (bytes.empty())
        return {};
    if (is_utf8_code_page(code_page))
        return from_utf8(bytes);
    return decode_with_iconv(bytes, code_page);
}

std::string code_page_to_utf8(std::string_view bytes, unsigned code_page)
{
    return to_utf8(code_page_to_wide(bytes, code_page));
}

std::string& wide_to_code_page(std::wstring_view text, unsigned code_page, std::string& out)
{
    out.clear();
    if (text.empty())
        return out;
    if (is_utf8_code_page(code_page))
        encode_utf8(text, out);
    else
        encode_with_iconv(text, code_page, out);
    return out;
}

std::string ansi_to_utf8(std::string_view text)
{
    return code_page_to_utf8(text, 0);
}

std::string& utf8_to_ansi(std::string_view text, std::string& out)
{
    return wide_to_code_page(from_utf8(text), 0, out);
}

// ---- file names ------------------------------------------------------------

namespace {

// A byte of a file name that is not part of valid UTF-8 is kept as one of
// these 128 values, which no UTF-8 text decodes to.
constexpr std::uint32_t name_byte_first = 0xDC80;
constexpr std::uint32_t name_byte_last = 0xDCFF;
constexpr std::uint32_t name_byte_base = 0xDC00;

bool is_name_byte(wchar_t w)
{
    const auto c = static_cast<std::uint32_t>(w);
    return c >= name_byte_first && c <= name_byte_last;
}

} // namespace

std::wstring path_from_native(std::string_view bytes)
{
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n && p[i] != 0) {
        const std::size_t start = i;
        std::uint32_t c = 0;
        if (next_code_point(p, n, i, c)) {
            out.push_back(static_cast<wchar_t>(c));
            continue;
        }
        for (std::size_t k = start; k < i; ++k)
            out.push_back(static_cast<wchar_t>(name_byte_base + p[k]));
    }
    return out;
}

std::string native_path(std::wstring_view path)
{
    std::string out;
    for (const wchar_t w : path) {
        if (w == 0)
            break;
        if (is_name_byte(w))
            out.push_back(static_cast<char>(static_cast<std::uint32_t>(w) - name_byte_base));
        else
            encode_utf8(std::wstring_view(&w, 1), out);
    }
    return out;
}

std::wstring path_display_text(std::wstring_view path)
{
    std::wstring out;
    std::string run;
    for (std::size_t i = 0; i < path.size() && path[i] != 0; ++i) {
        if (!is_name_byte(path[i])) {
            out.push_back(path[i]);
            continue;
        }
        run.clear();
        for (; i < path.size() && is_name_byte(path[i]); ++i)
            run.push_back(static_cast<char>(static_cast<std::uint32_t>(path[i]) - name_byte_base));
        out += code_page_to_wide(run, 1252);
        --i;
    }
    return out;
}

} // namespace vemi
