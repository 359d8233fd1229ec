#pragma once

// The one rule both exports (the database page's and the viewer's) follow
// for their DICOMDIR: an export never replaces the DICOMDIR of an earlier
// one.

#include <functional>
#include <memory>
#include <string>

namespace vemi {

class dicom_dir;

// Starts a DICOMDIR for an export into `folder`.  A folder that holds an
// earlier export (a "DICOMDIR", or the "DICOMIMG" folder of the database
// page's layout) keeps it: this export then goes into a new folder made
// inside it ("Export", else the first free "Export0000" ... "Export9999").
// The new DICOMDIR's name is taken by a file created exclusively before its
// writer starts, and held until the writer replaces it, so that an export
// started meanwhile (in this process or another) sees it and goes
// elsewhere.  `make_dir` makes an empty writer.  Answers the writer, with
// `used_folder` the folder it belongs to; empty when none could be started
// (`used_folder` then stays `folder`).  Thread-safe.
std::shared_ptr<dicom_dir> start_export_dicom_dir(const std::function<std::shared_ptr<dicom_dir>()>& make_dir,
                                                  const std::wstring& folder, std::wstring& used_folder);

} // namespace vemi
