// The URLs a report page asks for (its pictures' sources, read back as local
// paths): the bytes as UTF-8 text, read as a URL.  A text that is no file
// URL comes back unchanged; the path a file URL names holds whole characters
// only (no half of a surrogate pair) and, made a URL again, reads back to
// itself (the separators it begins with as one), so that a picture's path
// survives the page's round trip.

#include "fuzz_support.h"

#include "core/text/text_utils.h"
#include "platform/web/web_view.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Longer texts teach nothing more and slow the sanitizers down.
constexpr std::size_t longest_url = 4096;

// The path with the separators it begins with made one (the same file).
std::wstring one_leading_separator(const std::wstring& path)
{
    const std::size_t name = path.find_first_not_of(L'/');
    return name == std::wstring::npos ? std::wstring(path.empty() ? 0 : 1, L'/') : L"/" + path.substr(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > longest_url)
        size = longest_url;
    const std::wstring url = vemi::from_utf8(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring path = vemi::platform::web_view::path_of_url(url);
    if (path == url)
        return 0;
    for (const wchar_t c : path)
        if ((c >= 0xD800 && c <= 0xDFFF) || static_cast<std::uint32_t>(c) > 0x10FFFF)
            std::abort();
    // The toolkit writes a noncharacter (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF)
    // into a URL as something else: such a file name does not come back,
    // and no picture is named so.
    const bool noncharacter = std::any_of(path.begin(), path.end(), [](wchar_t c) {
        const auto code = static_cast<std::uint32_t>(c);
        return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    });
    if (!noncharacter && !path.empty() && path.front() == L'/' &&
        one_leading_separator(vemi::platform::web_view::path_of_url(vemi::platform::web_view::file_url(path))) !=
            one_leading_separator(path))
        std::abort();
    return 0;
}
