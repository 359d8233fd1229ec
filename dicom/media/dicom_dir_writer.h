#pragma once

// Writer of a DICOMDIR for a folder of DICOM files (media export).

#include "core/object.h"

#include <string>

namespace vemi {

// Builds one DICOMDIR: create it, add the files under their names relative
// to its folder, write it (as often as wanted).  Thread-safe: every
// operation holds the writer's own recursive lock.  Made by the manager's
// create_dir.
class dicom_dir : public base
{
public:
    using base::base;
    ~dicom_dir() override;

    // Full path of the DICOMDIR; empty until a create succeeds.
    virtual std::wstring get_path() = 0;
    // The folder that holds it; empty until a create succeeds.
    virtual std::wstring get_folder() = 0;
    // Starts a new DICOMDIR at `path` (an existing file there is replaced
    // when written).  False when this writer already has one or the toolkit
    // refuses; a failed create leaves the writer empty.
    virtual bool create(const std::wstring& path) = 0;
    // Adds the DICOM file `file`, named relative to get_folder.  Missing
    // record keys (patient id, study and series numbers, ...) are invented;
    // false for a file that still cannot be added (no DICOM file, no
    // SOP instance, unsupported class, an SOP instance the DICOMDIR lists
    // already under another file), which the caller reports.
    virtual bool add_file(const std::wstring& file) = 0;
    // As add_file, for a file the caller has just written and whose SOP
    // Instance UID (`sop_instance_uid`, as stored) it knows: the file's
    // header is not read a second time to find it.  An empty UID reads it
    // as add_file does.
    virtual bool add_written_file(const std::wstring& file, const std::string& sop_instance_uid) = 0;
    // Why the last add_file answered false (for the failure list); empty
    // after one that answered true.
    virtual std::wstring get_refusal() = 0;
    // Writes the DICOMDIR with undefined-length sequences, no group lengths.
    // False when it could not be written whole (read back, it must hold its
    // records); a failed write leaves no temporary file behind, and no
    // DICOMDIR that is empty or short of its records.
    virtual bool write() = 0;
};

} // namespace vemi
