// The report page's answers: the bytes as UTF-8 text, read as the value a
// page script answers.  Every number read is taken as an int (the range
// check), every string read holds whole characters only (no half of a
// surrogate pair) and is written as JSON again and must read back to itself.

#include "fuzz_support.h"

#include "core/text/text_utils.h"
#include "reports/script_json.h"

#include <cstdlib>
#include <string>

namespace {

void check(const vemi::script_value& v, int depth)
{
    using vemi::script_value;
    // The fall-back must come back for whatever no int holds.
    const int whole = v.as_int(-1);
    if (v.kind != script_value::type::number && whole != -1)
        std::abort();
    if (v.kind == script_value::type::string) {
        for (const wchar_t c : v.text)
            if (c >= 0xD800 && c <= 0xDFFF)
                std::abort();
        script_value again;
        if (!vemi::parse_script_value(vemi::json_string(v.text), again) || again.kind != script_value::type::string ||
            again.text != v.text)
            std::abort();
    }
    if (depth > 70)
        std::abort(); // the reader refuses deeper nesting
    for (const auto& item : v.items)
        check(item, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vemi::script_value value;
    if (vemi::parse_script_value(vemi::from_utf8(bytes), value))
        check(value, 0);
    return 0;
}
