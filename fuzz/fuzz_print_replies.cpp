// A print server's film box answer: the first byte gives the image boxes the
// film's layout asks (1 to 64), the second's low bit the transfer syntax
// (implicit or explicit VR little endian, as negotiated), the rest is the
// data set as it arrives.  The image box UIDs are read from it; never more
// than the layout asks.
//
// A data set of more than 16 KiB is passed over: a film box answer of the
// 64 boxes a layout may ask, each with a UID of 64 characters, is under
// 8 KiB, and past that size the toolkit's reading alone, not the reading of
// the answer, takes the time (it inserts each element by a search of those
// before it, so that elements in falling order cost the square of their
// number: 20,000 took 1.4 s, and far more under the sanitizers).

#include "fuzz_support.h"

#include "print/print_replies.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcistrmb.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t largest_answer = 16 * 1024;
    if (size < 2 || size - 2 > largest_answer)
        return 0;
    (void)vemi::fuzz::fuzz_application(); // the toolkit's messages go to no console
    const int boxes = 1 + data[0] % 64;
    const E_TransferSyntax syntax = (data[1] & 1) ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
    DcmDataset answer;
    DcmInputBufferStream stream;
    stream.setBuffer(data + 2, static_cast<offile_off_t>(size - 2));
    stream.setEos();
    answer.transferInit();
    const OFCondition read = answer.read(stream, syntax, EGL_noChange, DCM_MaxReadLength);
    answer.transferEnd();
    // A data set read in part is what a lenient peer would hand over too.
    (void)read;
    const auto uids = vemi::image_box_uids(&answer, boxes);
    if (uids.size() > static_cast<std::size_t>(boxes))
        std::abort();
    if (!vemi::image_box_uids(&answer, 0).empty() || !vemi::image_box_uids(nullptr, boxes).empty())
        std::abort();
    return 0;
}
