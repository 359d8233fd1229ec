// Character-set decoding of one value under each Specific Character Set
// value, to wide text and to UTF-8 with the components used.

#include "fuzz_support.h"

#include "charset_values.h"
#include "core/text/text_utils.h"
#include "dicom/text/dicom_charset_conversion.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    auto app = fuzz::fuzz_application();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (const char* value : fuzz::charset_values) {
        decode_dicom_string_w(app, raw, from_utf8(value));
        dicom_charset_info_list used;
        decode_dicom_string_utf8(app, raw, value, &used);
    }
    return 0;
}
