#pragma once

// The toolkit's file format, except that writing keeps an implementation
// identity the meta header already holds.  Internal to the DICOM layer.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace vemi {

// When the meta header is completed for writing (EWM_fileformat), the toolkit
// puts its own Implementation Class UID (0002,0012) and Implementation Version
// Name (0002,0013) over any value held.  This file format puts a non-empty
// held value back, so that a file that names its maker (a hard-copy image's
// "VEMI30") is written with that name; an absent or empty one is still filled
// by the toolkit.  Other write modes behave as the toolkit's.  Not thread-safe
// on its own: its owner locks.
class identity_keeping_file_format : public DcmFileFormat
{
public:
    identity_keeping_file_format() = default;
    explicit identity_keeping_file_format(const DcmFileFormat& other);

    OFCondition validateMetaInfo(const E_TransferSyntax oxfer, const E_FileWriteMode writeMode) override;
    DcmObject* clone() const override;
};

} // namespace vemi
