/*
 * Maps transfer-syntax UID text to the toolkit's enumerator and the layer's compression class
 * through one fixed table searched from the top. The wide overload converts to UTF-8 and reuses
 * the same search.
 */
#include "dicom/data/transfer_syntax.h"

#include "core/text/text_utils.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace vemi {

namespace {

// A row pairs exact UID text with a toolkit enumerator and a class; a UID appearing twice would
// only ever find its first row.
struct transfer_syntax_row
{
    // Views of string literals, so the table needs no storage of its own and can be constexpr.
    std::string_view uid;
    E_TransferSyntax syntax;
    transfer_syntax_class syntax_class;
};

// In the order the UIDs are compared.  The toolkit values are named by their
// enumerators: their numbers differ between toolkit versions.
constexpr transfer_syntax_row transfer_syntax_table[] = {
    {"1.2.840.10008.1.2", EXS_LittleEndianImplicit, transfer_syntax_uncompressed},
    {"1.2.840.10008.1.2.1", EXS_LittleEndianExplicit, transfer_syntax_uncompressed},
    {"1.2.840.10008.1.2.2", EXS_BigEndianExplicit, transfer_syntax_uncompressed},
    {"1.2.840.10008.1.2.4.50", EXS_JPEGProcess1, transfer_syntax_lossy_jpeg},
    {"1.2.840.10008.1.2.4.51", EXS_JPEGProcess2_4, transfer_syntax_lossy_jpeg},
    {"1.2.840.10008.1.2.4.52", EXS_JPEGProcess3_5, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.53", EXS_JPEGProcess6_8, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.54", EXS_JPEGProcess7_9, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.55", EXS_JPEGProcess10_12, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.56", EXS_JPEGProcess11_13, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.57", EXS_JPEGProcess14, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.58", EXS_JPEGProcess15, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.59", EXS_JPEGProcess16_18, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.60", EXS_JPEGProcess17_19, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.61", EXS_JPEGProcess20_22, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.62", EXS_JPEGProcess21_23, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.63", EXS_JPEGProcess24_26, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.64", EXS_JPEGProcess25_27, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.65", EXS_JPEGProcess28, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.66", EXS_JPEGProcess29, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.70", EXS_JPEGProcess14SV1, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.5", EXS_RLELossless, transfer_syntax_rle},
    {"1.2.840.10008.1.2.4.80", EXS_JPEGLSLossless, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.81", EXS_JPEGLSLossy, transfer_syntax_lossy_jpeg},
    {"1.2.840.10008.1.2.1.99", EXS_DeflatedLittleEndianExplicit, transfer_syntax_uncompressed},
    {"1.2.840.10008.1.2.4.90", EXS_JPEG2000LosslessOnly, transfer_syntax_jpeg2000_lossless},
    {"1.2.840.10008.1.2.4.91", EXS_JPEG2000, transfer_syntax_jpeg2000},
    {"1.2.840.10008.1.2.4.100", EXS_MPEG2MainProfileAtMainLevel, transfer_syntax_mpeg},
    {"1.2.840.10008.1.2.4.92", EXS_JPEG2000MulticomponentLosslessOnly, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.93", EXS_JPEG2000Multicomponent, transfer_syntax_lossless_jpeg},
    {"1.2.840.10008.1.2.4.102", EXS_MPEG4HighProfileLevel4_1, transfer_syntax_mpeg},
    {"1.2.840.10008.1.2.4.103", EXS_MPEG4BDcompatibleHighProfileLevel4_1, transfer_syntax_mpeg},
};

} // namespace

// Linear scan of the 32 rows; the first exact match wins, so table order matters only if a UID
// were duplicated.
std::int32_t transfer_syntax_from_uid(std::string_view uid, std::int32_t* syntax_class)
{
    // The class is set before the search so an unknown UID still leaves a defined class. Example:
    // "1.2.840.10008.1.2.4.91" gives EXS_JPEG2000 and class 5, while the same text with a trailing
    // space matches no row, leaving class 1 and returning EXS_Unknown.
    if (syntax_class)
        *syntax_class = transfer_syntax_uncompressed;
    for (const transfer_syntax_row& row : transfer_syntax_table) {
        if (row.uid == uid) {
            if (syntax_class)
                *syntax_class = row.syntax_class;
            return row.syntax;
        }
    }
    return EXS_Unknown;
}

std::int32_t transfer_syntax_from_wide_uid(std::wstring_view uid, std::int32_t* syntax_class)
{
    // The converted string is a temporary that lives until the call returns, which is enough
    // because the search keeps no reference to it.
    return transfer_syntax_from_uid(to_utf8(uid), syntax_class);
}

} // namespace vemi
