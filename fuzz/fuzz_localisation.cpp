// Localisation blocks: the input as UTF-8 text, parsed as a block, as each
// language's block over the English one, and each entry's text unescaped.

#include "fuzz_support.h"

#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    const std::wstring text = from_utf8(std::string(reinterpret_cast<const char*>(data), size));
    localisation_table::map_type entries;
    parse_localisation_block(text, entries);
    for (auto& [key, value] : entries)
        unescape_localisation_text(value);
    const std::size_t half = text.size() / 2;
    const std::wstring_view whole(text);
    const localisation_blocks blocks{whole.substr(0, half), whole.substr(half), whole};
    for (const wchar_t* language : {L"EN", L"FR", L"JP"})
        load_localisation_table(blocks, language);
    return 0;
}
