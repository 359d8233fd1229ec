/*
 * Converts DICOM string bytes to wide text and back for a code page of the charset table. ISO 2022
 * Japanese (50221, 50222) goes through a local state machine. Decoding walks escapes and shift
 * out/in, tracks the set in force, and batches JIS X 0208/0212 pairs as EUC-JP for
 * code_page_to_wide. Encoding picks a set for each character and writes a designation only when
 * the set changes. Every other code page goes straight to the general conversions, with 0 taken as
 * Windows-1252.
 */
#include "dicom/text/dicom_code_pages.h"

#include "core/text/text_utils.h"

namespace vemi {

namespace {

constexpr unsigned char escape_byte = 0x1B;
constexpr unsigned euc_jp = 20932;
constexpr unsigned windows_1252 = 1252;

bool is_iso2022_japanese(int code_page)
{
    return code_page == 50221 || code_page == 50222;
}

enum class jis_set { ascii, katakana, jis0208, jis0212 };

// Maps a 7-bit byte of the half-width katakana set to Unicode: 0x31 gives 0xFF61 + 0x10 = 0xFF71.
wchar_t katakana_from_7bit(unsigned char b)
{
    return static_cast<wchar_t>(0xFF61 + (b - 0x21));
}

std::wstring decode_iso2022_japanese(std::string_view bytes)
{
    std::wstring out;
    std::string euc; // pending JIS X 0208/0212 bytes, as EUC-JP
    jis_set set = jis_set::ascii;
    jis_set before_shift_out = jis_set::ascii;

    // Converts the pending pairs before any other character or a set change, so the output keeps
    // the input order.
    auto flush = [&] {
        if (!euc.empty()) {
            out += code_page_to_wide(euc, euc_jp);
            euc.clear();
        }
    };

    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == escape_byte) {
            const std::string_view rest = bytes.substr(i);
            jis_set next = set;
            std::size_t length = 0;
            // ESC ( B and ESC ( J both return to single bytes read as ASCII; the G0 and G1 forms
            // of each set are treated alike.
            if (rest.starts_with("\x1b(B") || rest.starts_with("\x1b(J")) {
                next = jis_set::ascii;
                length = 3;
            } else if (rest.starts_with("\x1b(I") || rest.starts_with("\x1b)I")) {
                next = jis_set::katakana;
                length = 3;
            } else if (rest.starts_with("\x1b$B") || rest.starts_with("\x1b$@")) {
                next = jis_set::jis0208;
                length = 3;
            } else if (rest.starts_with("\x1b$(B") || rest.starts_with("\x1b$)B")) {
                next = jis_set::jis0208;
                length = 4;
            } else if (rest.starts_with("\x1b$(D") || rest.starts_with("\x1b$)D")) {
                next = jis_set::jis0212;
                length = 4;
            }
            if (length == 0)
                continue; // an escape of no Japanese set: only escape_byte is dropped
            flush();
            set = next;
            // Skips the rest of the escape; the loop's own increment passes its last byte.
            i += length - 1;
            continue;
        }
        if (b == 0x0E) { // shift out: katakana
            flush();
            // Shift in returns to the set that was in force before the last shift out, which is
            // not always ASCII.
            before_shift_out = set;
            set = jis_set::katakana;
            continue;
        }
        if (b == 0x0F) { // shift in
            flush();
            set = before_shift_out;
            continue;
        }
        // 8-bit katakana are read whatever set is in force: 0xB1 gives 0xFF61 + 0x10 = 0xFF71.
        if (b >= 0xA1 && b <= 0xDF) {
            flush();
            out.push_back(static_cast<wchar_t>(0xFF61 + (b - 0xA1)));
            continue;
        }
        switch (set) {
        case jis_set::katakana:
            if (b >= 0x21 && b <= 0x5F) {
                out.push_back(katakana_from_7bit(b));
                continue;
            }
            break;
        case jis_set::jis0208:
        case jis_set::jis0212:
            // A pair needs both bytes in 0x21..0x7E; a lead byte with no such second byte falls
            // through and is emitted on its own.
            if (b >= 0x21 && b <= 0x7E && i + 1 < bytes.size()) {
                const auto b2 = static_cast<unsigned char>(bytes[i + 1]);
                if (b2 >= 0x21 && b2 <= 0x7E) {
                    // EUC-JP marks a JIS X 0212 pair with a leading 0x8F; both bytes get the high
                    // bit, so 0x30 0x21 becomes 0xB0 0xA1.
                    if (set == jis_set::jis0212)
                        euc.push_back(static_cast<char>(0x8F));
                    euc.push_back(static_cast<char>(b | 0x80));
                    euc.push_back(static_cast<char>(b2 | 0x80));
                    ++i;
                    continue;
                }
            }
            break;
        case jis_set::ascii:
            break;
        }
        flush();
        // Bytes the set in force did not take: ASCII bytes pass through and all others become
        // U+FFFD.
        out.push_back(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFFFD));
    }
    flush();
    // The result ends at the first NUL, whether it came from the bytes or from the EUC-JP
    // conversion.
    const std::size_t nul = out.find(L'\0');
    if (nul != std::wstring::npos)
        out.resize(nul);
    return out;
}

std::string encode_iso2022_japanese(std::wstring_view text)
{
    std::string out;
    jis_set set = jis_set::ascii;
    // Writes a designation only on a change of set, so a run of characters in one set carries one
    // escape.
    auto designate = [&](jis_set next) {
        if (set == next)
            return;
        switch (next) {
        case jis_set::ascii: out += "\x1b(B"; break;
        case jis_set::katakana: out += "\x1b(I"; break;
        case jis_set::jis0208: out += "\x1b$B"; break;
        case jis_set::jis0212: out += "\x1b$(D"; break;
        }
        set = next;
    };

    std::string euc;
    for (wchar_t c : text) {
        if (c == 0)
            break;
        if (c < 0x80) {
            designate(jis_set::ascii);
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Half-width katakana go out as 7-bit bytes under ESC ( I: U+FF71 gives 0x31.
        if (c >= 0xFF61 && c <= 0xFF9F) {
            designate(jis_set::katakana);
            out.push_back(static_cast<char>(c - 0xFF61 + 0x21));
            continue;
        }
        // Other characters are looked up through EUC-JP; a two-byte result with both bytes at 0xA1
        // or above is a JIS X 0208 pair, written with the high bits cleared.
        wide_to_code_page(std::wstring_view(&c, 1), euc_jp, euc);
        if (euc.size() == 2 && static_cast<unsigned char>(euc[0]) >= 0xA1 &&
            static_cast<unsigned char>(euc[1]) >= 0xA1) {
            designate(jis_set::jis0208);
            out.push_back(static_cast<char>(euc[0] & 0x7F));
            out.push_back(static_cast<char>(euc[1] & 0x7F));
            continue;
        }
        // Not in JIS X 0201 or JIS X 0208: the code page's default character.
        designate(jis_set::ascii);
        out.push_back('?');
    }
    // A value that switched sets closes with ESC ( B.
    designate(jis_set::ascii);
    return out;
}

} // namespace

std::wstring dicom_bytes_to_wide(std::string_view bytes, int code_page)
{
    if (is_iso2022_japanese(code_page))
        return decode_iso2022_japanese(bytes);
    return code_page_to_wide(bytes, code_page == 0 ? windows_1252 : static_cast<unsigned>(code_page));
}

std::string dicom_wide_to_bytes(std::wstring_view text, int code_page)
{
    if (is_iso2022_japanese(code_page))
        return encode_iso2022_japanese(text);
    std::string out;
    wide_to_code_page(text, code_page == 0 ? windows_1252 : static_cast<unsigned>(code_page), out);
    return out;
}

} // namespace vemi
