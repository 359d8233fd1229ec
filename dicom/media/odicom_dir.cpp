#include "dicom/media/odicom_dir.h"

#include "dicom/toolkit_guard.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <cstdio>

#include <sys/stat.h>

namespace vemi {

namespace {

// The first tag after the SOP Instance UID's: a file's header is read up to it.
const DcmTagKey after_sop_instance_uid(0x0008, 0x0019);

// What a path held before a DICOMDIR write: a file found afterwards that
// differs from it (or was not there) is the write's own.
struct dicomdir_path_state
{
    bool present = false;
    bool folder = false;
    struct stat info{};
};

dicomdir_path_state dicomdir_path_state_of(const std::string& path)
{
    dicomdir_path_state state;
    state.present = ::lstat(path.c_str(), &state.info) == 0;
    state.folder = state.present && S_ISDIR(state.info.st_mode);
    return state;
}

// Removes the file (or link) the failed write left at `path`: never a
// folder, nor a file that was there before and is untouched.
void remove_dicomdir_leftover(const std::string& path, const dicomdir_path_state& before)
{
    const dicomdir_path_state after = dicomdir_path_state_of(path);
    if (!after.present || after.folder)
        return;
    const struct stat& a = after.info;
    const struct stat& b = before.info;
    // An empty file (the name an export took for its DICOMDIR) is no
    // DICOMDIR anybody keeps.
    const bool untouched = before.present && b.st_size > 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
                           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    if (!untouched)
        std::remove(path.c_str());
}

// Whether the DICOMDIR file at `path` reads back whole: its record sequence
// is there, ended, and holds records when files were added.  The toolkit
// does not see every failed write (a full disk loses the bytes quietly);
// reading the file back does.
bool dicomdir_reads_back(const std::string& path, bool has_records)
{
    DcmFileFormat written;
    if (written.loadFile(path.c_str()).bad())
        return false;
    DcmSequenceOfItems* records = nullptr;
    return written.getDataset()->findAndGetSequence(DCM_DirectoryRecordSequence, records).good() && records &&
           (records->card() > 0 || !has_records);
}

} // namespace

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

bool odicom_dir::add_file(const std::wstring& file) { return add_written_file(file, {}); }

bool odicom_dir::add_written_file(const std::wstring& file, const std::string& sop_instance_uid)
{
    const std::lock_guard guard(m_mutex);
    m_refusal.clear();
    if (!m_toolkit_dir) {
        m_refusal = L"no DICOMDIR is being written";
        return false;
    }
    const std::string file_ansi = to_utf8(file);
    // The toolkit keeps one record per SOP instance and takes a second file
    // of the same instance (a copy, a transcode) without a word: such a
    // file is refused here, so that the caller names it.
    std::string instance = sop_instance_uid;
    if (instance.empty()) {
        guard_toolkit_call("Reading a file for a DICOMDIR", false, [&] {
            DcmFileFormat header;
            const std::string full = m_folder_ansi + "/" + file_ansi;
            // Only as far as the SOP Instance UID: the toolkit reads the
            // whole file again to add it.  Even so the header costs each
            // file of an export about a tenth of its time, which a caller
            // that wrote the file spares by naming the UID.
            if (header.loadFileUntilTag(full.c_str(), EXS_Unknown, EGL_noChange, 1024, ERM_autoDetect,
                                        after_sop_instance_uid)
                    .bad())
                return false;
            OFString uid;
            header.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid);
            instance = uid.c_str();
            return true;
        });
    }
    if (!instance.empty()) {
        if (const auto listed = m_instances.find(instance); listed != m_instances.end()) {
            m_refusal = L"its SOP Instance UID " + from_utf8(instance) + L" is listed already for " + listed->second;
            return false;
        }
    }
    const bool added = guard_toolkit_call("Adding a file to a DICOMDIR", false, [&] {
        return m_toolkit_dir->addDicomFile(OFFilename(file_ansi.c_str()), OFFilename(m_folder_ansi.c_str())).good();
    });
    if (!added)
        m_refusal = L"not a DICOM file the DICOMDIR can list";
    else if (!instance.empty())
        m_instances.emplace(instance, file);
    m_has_records = m_has_records || added;
    return added;
}

std::wstring odicom_dir::get_refusal()
{
    const std::lock_guard guard(m_mutex);
    return m_refusal;
}

bool odicom_dir::write()
{
    const std::lock_guard guard(m_mutex);
    if (!m_toolkit_dir)
        return false;
    // The toolkit writes "<path>.tmp" and renames it over the DICOMDIR; a
    // failed write leaves neither that file nor a DICOMDIR short of records,
    // nor an empty one.
    const std::string path = to_utf8(m_path);
    const std::string temporary = path + ".tmp";
    const dicomdir_path_state before = dicomdir_path_state_of(path);
    const dicomdir_path_state temporary_before = dicomdir_path_state_of(temporary);
    bool written = guard_toolkit_call("Writing a DICOMDIR", false, [&] {
        return m_toolkit_dir->writeDicomDir(EET_UndefinedLength, EGL_withoutGL).good();
    });
    if (written) {
        written = guard_toolkit_call("Reading back a DICOMDIR", false, [&] {
            return dicomdir_reads_back(path, m_has_records);
        });
    }
    // Also the empty file that held the DICOMDIR's name for an export goes.
    if (!written) {
        remove_dicomdir_leftover(path, before);
        remove_dicomdir_leftover(temporary, temporary_before);
    }
    return written;
}

} // namespace vemi
