#include "dicom/media/odicom_dir.h"

#include "dicom/toolkit_guard.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>

namespace vemi {

dicom_dir::~dicom_dir() = default;

odicom_dir::odicom_dir(std::shared_ptr<application> app) : dicom_dir(std::move(app)) {}

odicom_dir::~odicom_dir() = default;

std::wstring odicom_dir::get_path()
{
    const std::lock_guard guard(m_mutex);
    return m_path;
}

std::wstring odicom_dir::get_folder()
{
    const std::lock_guard guard(m_mutex);
    return m_folder;
}

bool odicom_dir::create(const std::wstring& path)
{
    const std::lock_guard guard(m_mutex);
    if (m_toolkit_dir)
        return false;
    auto toolkit_dir = std::make_unique<DicomDirInterface>();
    const std::wstring folder = split_path(path);
    const std::string path_ansi = to_utf8(path);
    // Keys that a record needs and a file lacks are invented rather than
    // written empty; files that even so cannot be added are refused.  The
    // application profile's transfer-syntax rules and the consistency of
    // records with earlier ones are not enforced: exports write what the
    // archive holds.
    toolkit_dir->enableInventMode(OFTrue);
    toolkit_dir->enableInventPatientIDMode(OFTrue);
    toolkit_dir->disableTransferSyntaxCheck(OFFalse);
    toolkit_dir->disableEncodingCheck(OFFalse);
    toolkit_dir->disableResolutionCheck(OFFalse);
    toolkit_dir->disableConsistencyCheck(OFFalse);
    toolkit_dir->disableBackupMode(OFFalse);
    const bool created = guard_toolkit_call("Creating a DICOMDIR", false, [&] {
        return toolkit_dir->createNewDicomDir(DicomDirInterface::AP_GeneralPurposeDVDJPEG,
                                              OFFilename(path_ansi.c_str()), file_set_id)
            .good();
    });
    if (!created)
        return false;
    m_path = path;
    m_folder = folder;
    m_folder_ansi = to_utf8(folder);
    m_toolkit_dir = std::move(toolkit_dir);
    return true;
}

bool odicom_dir::add_file(const std::wstring& file)
{
    const std::lock_guard guard(m_mutex);
    if (!m_toolkit_dir)
        return false;
    const std::string file_ansi = to_utf8(file);
    return guard_toolkit_call("Adding a file to a DICOMDIR", false, [&] {
        return m_toolkit_dir->addDicomFile(OFFilename(file_ansi.c_str()), OFFilename(m_folder_ansi.c_str())).good();
    });
}

bool odicom_dir::write()
{
    const std::lock_guard guard(m_mutex);
    if (!m_toolkit_dir)
        return false;
    return guard_toolkit_call("Writing a DICOMDIR", false,
                              [&] { return m_toolkit_dir->writeDicomDir(EET_UndefinedLength, EGL_withoutGL).good(); });
}

} // namespace vemi
