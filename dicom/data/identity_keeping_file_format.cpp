/*
 * Wraps the toolkit's file format so that completing the meta header for a file write keeps a
 * non-empty implementation class UID and version name already held. It saves them, lets the
 * toolkit validate, puts them back, and then recomputes the group length.
 */
#include "dicom/data/identity_keeping_file_format.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>

namespace vemi {

identity_keeping_file_format::identity_keeping_file_format(const DcmFileFormat& other) : DcmFileFormat(other)
{
}

OFCondition identity_keeping_file_format::validateMetaInfo(const E_TransferSyntax oxfer,
                                                           const E_FileWriteMode writeMode)
{
    DcmMetaInfo* meta = getMetaInfo();
    // Other write modes, or a format without a meta header, are left entirely to the toolkit.
    if (writeMode != EWM_fileformat || !meta)
        return DcmFileFormat::validateMetaInfo(oxfer, writeMode);

    const DcmTagKey identity_tags[] = {DCM_ImplementationClassUID, DCM_ImplementationVersionName};
    OFString held[2];
    // A missing element leaves its string empty, and an empty string is not restored later.
    for (int i = 0; i < 2; ++i)
        meta->findAndGetOFStringArray(identity_tags[i], held[i]);

    const OFCondition status = DcmFileFormat::validateMetaInfo(oxfer, writeMode);
    if (status.bad())
        return status;
    bool restored = false;
    for (int i = 0; i < 2; ++i) {
        if (held[i].empty())
            continue;
        meta->putAndInsertString(identity_tags[i], held[i].c_str());
        restored = true;
    }
    // The group length was worked out over the toolkit's values.
    if (restored)
        return meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, META_HEADER_DEFAULT_TRANSFERSYNTAX,
                                                  EET_ExplicitLength);
    return status;
}

// Returns this class rather than the base, so that copies made by the toolkit keep the
// identity-preserving write.
DcmObject* identity_keeping_file_format::clone() const
{
    return new identity_keeping_file_format(*this);
}

} // namespace vemi
