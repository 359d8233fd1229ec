#pragma once

// The transfer syntaxes the DICOM layer knows: UID text to the toolkit's
// transfer-syntax value and to the class that tells the save operations which
// compression parameters to use.  UIDs outside the table are unknown to the
// layer, even where the toolkit knows them.

#include <cstdint>
#include <string_view>

namespace vemi {

enum transfer_syntax_class : std::int32_t
{
    transfer_syntax_uncompressed = 1,    // uncompressed or deflated
    transfer_syntax_lossy_jpeg = 2,      // lossy JPEG, JPEG-LS near-lossless
    transfer_syntax_lossless_jpeg = 3,   // other JPEG processes, JPEG-LS lossless, JPEG 2000 multi-component
    transfer_syntax_rle = 4,
    transfer_syntax_jpeg2000 = 5,        // lossy allowed
    transfer_syntax_jpeg2000_lossless = 6,
    transfer_syntax_mpeg = 7,            // video: no representation change
};

// The toolkit's transfer-syntax value (its E_TransferSyntax) of the UID, or
// -1 (unknown) when the table lacks it.  `syntax_class` is set to 1 first,
// then to the row's class.  Exact, whole-string comparison: no trimming.
std::int32_t transfer_syntax_from_uid(std::string_view uid, std::int32_t* syntax_class = nullptr);
std::int32_t transfer_syntax_from_wide_uid(std::wstring_view uid, std::int32_t* syntax_class = nullptr);

} // namespace vemi
