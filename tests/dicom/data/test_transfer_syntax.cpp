/*
 * Checks transfer_syntax_from_uid against a table of UIDs, each with the toolkit enumerator it
 * should return and the class number it writes out. Unlisted syntaxes, a UID with a trailing space
 * or NUL, and the empty string each give -1 with class 1, so only the exact whole string matches.
 * For each listed row, the toolkit's own UID for the returned enumerator must equal the row's UID.
 * The wide-string variant is checked once at the end.
 */
#include "dicom/data/transfer_syntax.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <gtest/gtest.h>

#include <string>

namespace vemi {
namespace {

TEST(transfer_syntax, table_rows_by_toolkit_enumerator)
{
    struct row { std::string uid; int syntax; int syntax_class; };
    // The NUL row is 20 characters, the 19-character UID followed by a zero byte, kept by the
    // explicit length.
    const row rows[] = {
        {"1.2.840.10008.1.2", EXS_LittleEndianImplicit, 1},
        {"1.2.840.10008.1.2.1", EXS_LittleEndianExplicit, 1},
        {"1.2.840.10008.1.2.2", EXS_BigEndianExplicit, 1},
        {"1.2.840.10008.1.2.4.50", EXS_JPEGProcess1, 2},
        {"1.2.840.10008.1.2.4.51", EXS_JPEGProcess2_4, 2},
        {"1.2.840.10008.1.2.4.57", EXS_JPEGProcess14, 3},
        {"1.2.840.10008.1.2.4.70", EXS_JPEGProcess14SV1, 3},
        {"1.2.840.10008.1.2.5", EXS_RLELossless, 4},
        {"1.2.840.10008.1.2.4.80", EXS_JPEGLSLossless, 3},
        {"1.2.840.10008.1.2.4.81", EXS_JPEGLSLossy, 2},
        {"1.2.840.10008.1.2.1.99", EXS_DeflatedLittleEndianExplicit, 1},
        {"1.2.840.10008.1.2.4.90", EXS_JPEG2000LosslessOnly, 6},
        {"1.2.840.10008.1.2.4.91", EXS_JPEG2000, 5},
        {"1.2.840.10008.1.2.4.92", EXS_JPEG2000MulticomponentLosslessOnly, 3},
        {"1.2.840.10008.1.2.4.93", EXS_JPEG2000Multicomponent, 3},
        {"1.2.840.10008.1.2.4.100", EXS_MPEG2MainProfileAtMainLevel, 7},
        {"1.2.840.10008.1.2.4.102", EXS_MPEG4HighProfileLevel4_1, 7},
        {"1.2.840.10008.1.2.4.103", EXS_MPEG4BDcompatibleHighProfileLevel4_1, 7},
        // Known to the toolkit, unknown to the table.
        {"1.2.840.10008.1.2.4.101", -1, 1},
        {"1.2.840.10008.1.2.4.94", -1, 1},
        {"1.2.840.10008.1.2.1 ", -1, 1},
        {std::string("1.2.840.10008.1.2.1\0", 20), -1, 1},
        {"", -1, 1},
    };
    for (const row& r : rows) {
        // The class starts at 0 before each call, so the expected class 1 for unknown UIDs proves
        // the function wrote it.
        std::int32_t syntax_class = 0;
        EXPECT_EQ(transfer_syntax_from_uid(r.uid, &syntax_class), r.syntax) << r.uid;
        EXPECT_EQ(syntax_class, r.syntax_class) << r.uid;
        // The table's UIDs are the toolkit's UIDs of the same syntax.
        if (r.syntax >= 0) {
            // Only rows with a real enumerator are checked against the toolkit, since -1 names no
            // syntax.
            EXPECT_EQ(std::string(DcmXfer(static_cast<E_TransferSyntax>(r.syntax)).getXferID()), r.uid);
        }
    }
    std::int32_t syntax_class = 0;
    EXPECT_EQ(transfer_syntax_from_wide_uid(L"1.2.840.10008.1.2.4.91", &syntax_class), EXS_JPEG2000);
    EXPECT_EQ(syntax_class, 5);
}

} // namespace
} // namespace vemi
