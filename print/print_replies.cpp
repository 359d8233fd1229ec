#include "print/print_replies.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>

namespace vemi {

std::vector<std::string> image_box_uids(DcmDataset* answer, int boxes)
{
    std::vector<std::string> uids;
    DcmSequenceOfItems* sequence = nullptr;
    if (boxes <= 0 || !answer || answer->findAndGetSequence(DCM_ReferencedImageBoxSequence, sequence).bad() ||
        !sequence)
        return uids;
    uids.reserve(std::min<unsigned long>(sequence->card(), static_cast<unsigned long>(boxes)));
    // nextInContainer follows the list from the item given (getItem(i)
    // walks it from the start each time: quadratic in a long answer).
    for (DcmObject* item = sequence->nextInContainer(nullptr);
         item && uids.size() < static_cast<std::size_t>(boxes); item = sequence->nextInContainer(item)) {
        OFString uid;
        if (auto* box = dynamic_cast<DcmItem*>(item))
            box->findAndGetOFString(DCM_ReferencedSOPInstanceUID, uid);
        uids.emplace_back(uid.c_str());
    }
    return uids;
}

} // namespace vemi
