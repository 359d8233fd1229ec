#include "dicom/data/odicom_file.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"
#include "dicom/data/cut_short_file.h"
#include "dicom/data/descriptor_stream.h"
#include "dicom/data/identity_keeping_file_format.h"
#include "dicom/data/odicom_dataset.h"
#include "dicom/data/odicom_sequence_item.h"
#include "dicom/data/temporary_file_rule.h"
#include "dicom/data/transfer_syntax.h"
#include "dicom/toolkit_guard.h"
#include "platform/bitmap.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcostrmf.h>
#include <dcmtk/dcmdata/dcwcache.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djrparam.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

dicom_file::~dicom_file() = default;

namespace {

// Toolkit paths are the file name's own bytes.
std::string toolkit_path(const std::wstring& path)
{
    return native_path(path);
}

bool same_file(const std::wstring& a, const std::wstring& b)
{
    std::error_code error;
    return !a.empty() && !b.empty() &&
           std::filesystem::equivalent(std::filesystem::path(native_path(a)), std::filesystem::path(native_path(b)), error);
}

// Writes `file_format` as the file `native`, as DcmFileFormat::saveFile
// does, except that an empty file already there (a name the 2D export took
// by creating the file) is written into, not truncated: truncating even an
// empty file makes the file system write the new content out when the file
// is closed, which stalled the export on every capture.  A file with content
// is truncated as before.
OFCondition save_file_format(DcmFileFormat& file_format, const std::string& native, E_TransferSyntax target)
{
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return EC_InvalidStream;
    struct stat status{};
    if (::fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && status.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return EC_InvalidStream;
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return EC_InvalidStream;
    }
    DcmWriteCache cache;
    DcmOutputFileStream stream(file); // closes the file
    OFCondition written = stream.status();
    if (written.good()) {
        file_format.transferInit();
        written = file_format.write(stream, target, EET_UndefinedLength, &cache, EGL_recalcGL, EPD_noChange, 0, 0,
                                    0, EWM_fileformat);
        file_format.transferEnd();
    }
    if (written.good()) {
        stream.flush();
        written = stream.status();
    }
    if (written.good() && std::fflush(file) != 0)
        written = EC_InvalidStream;
    return written;
}

bool is_jpeg_ls(std::int32_t syntax)
{
    return syntax == EXS_JPEGLSLossless || syntax == EXS_JPEGLSLossy;
}

// Chooses the representation of `syntax` (class `syntax_class`) in
// `file_format`.  The JPEG-LS codecs read their own parameter type, so those
// two syntaxes get it instead of the JPEG parameters the class names.
OFCondition choose_representation(DcmFileFormat& file_format, std::int32_t syntax, std::int32_t syntax_class,
                                  std::int32_t quality)
{
    const auto target = static_cast<E_TransferSyntax>(syntax);
    switch (syntax_class) {
    case transfer_syntax_lossy_jpeg:
    case transfer_syntax_jpeg2000: {
        if (is_jpeg_ls(syntax)) {
            const DJLSRepresentationParameter parameter(2, OFFalse);
            return file_format.chooseRepresentation(target, &parameter);
        }
        const DJ_RPLossy parameter(quality);
        return file_format.chooseRepresentation(target, &parameter);
    }
    case transfer_syntax_lossless_jpeg:
    case transfer_syntax_jpeg2000_lossless: {
        if (is_jpeg_ls(syntax)) {
            const DJLSRepresentationParameter parameter(0, OFTrue);
            return file_format.chooseRepresentation(target, &parameter);
        }
        const DJ_RPLossless parameter(6, 0);
        return file_format.chooseRepresentation(target, &parameter);
    }
    case transfer_syntax_rle: {
        const DcmRLERepresentationParameter parameter;
        return file_format.chooseRepresentation(target, &parameter);
    }
    default:
        return file_format.chooseRepresentation(target, nullptr);
    }
}

} // namespace

std::shared_ptr<dicom_file> make_dicom_file(std::shared_ptr<application> app)
{
    return std::make_shared<odicom_file>(std::move(app));
}

odicom_file::odicom_file(std::shared_ptr<application> app)
    : odicom_elements(std::move(app)), m_file_format(new (std::nothrow) identity_keeping_file_format)
{
    configure_toolkit_reading();
}

odicom_file::~odicom_file()
{
    if (m_file_format)
        m_file_format->clear();
    m_file_format.reset();
    delete_if_temporary();
    m_stream_writer.reset();
    if (!m_stream_path.empty())
        delete_file(m_stream_path);
}

void odicom_file::delete_if_temporary()
{
    if (m_temporary == 0 || m_path.empty())
        return;
    const std::wstring folder = m_application ? m_application->get_temporary_folder() : std::wstring();
    if (is_deletable_temporary_file(m_path, folder))
        delete_file(m_path);
}

void odicom_file::renew_content()
{
    if (m_file_format)
        m_file_format->clear();
    m_file_format.reset(new (std::nothrow) identity_keeping_file_format);
}

element_target odicom_file::acquire()
{
    element_target target{std::unique_lock<std::recursive_mutex>(m_mutex)};
    DcmDataset* dataset = m_file_format ? m_file_format->getDataset() : nullptr;
    target.item = dataset;
    target.default_transfer_syntax = dataset ? default_transfer_syntax(*dataset) : EXS_Unknown;
    return target;
}

element_target odicom_file::acquire_for(std::uint32_t tag)
{
    if ((tag >> 16) != 0x0002)
        return acquire();
    element_target target{std::unique_lock<std::recursive_mutex>(m_mutex)};
    if (m_file_format)
        target.item = m_file_format->getMetaInfo();
    return target;
}

std::shared_ptr<dicom_dataset> odicom_file::charset_owner()
{
    return shared_from_this();
}

std::shared_ptr<dicom_sequence_item> odicom_file::make_child(DcmItem* item, std::uint32_t tag)
{
    auto self = std::static_pointer_cast<dicom_file>(shared_from_this());
    return std::make_shared<odicom_sequence_item>(m_application, nullptr, self, nullptr,
                                                  std::vector<std::uint32_t>{tag}, item);
}

DcmItem* odicom_file::get_item_root()
{
    return m_file_format ? m_file_format->getDataset() : nullptr;
}

DcmObject* odicom_file::get_toolkit_dataset()
{
    return m_file_format.get();
}

bool odicom_file::load(const std::wstring& path, std::int32_t retry_period_ms, std::int32_t wait_time_ms)
{
    return load_content(path, retry_period_ms, wait_time_ms, false);
}

bool odicom_file::load_header(const std::wstring& path)
{
    return load_content(path, 0, 0, true);
}

bool odicom_file::load_header_from(int descriptor, const std::wstring& path, const std::atomic<bool>* abandon)
{
    return load_from(descriptor, path, true, true, false, abandon) == load_outcome::loaded;
}

namespace {

// Opens `path` for reading without blocking (a FIFO or a device answers at
// once) and keeps it only when it is a regular file; -1 otherwise.
int open_regular_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

odicom_file::load_outcome odicom_file::load_from(int descriptor, const std::wstring& path, bool header_only,
                                                 bool from_scan, bool cut_short_too,
                                                 const std::atomic<bool>* abandon)
{
    std::lock_guard guard(m_mutex);
    renew_content();
    m_video_picture_set = 0;
    bool parsed_badly = false;
    bool loaded = false;
    if (m_file_format) {
        // Parsing stops at the first top-level tag above Pixel Data, whose
        // own value (above 4096 bytes) is skipped, not read.
        const DcmTagKey after_pixel_data(0x7FE0, 0x0011);
        stream_read_options options;
        options.stop_before = header_only ? &after_pixel_data : nullptr;
        if (from_scan) {
            options.byte_limit = header_byte_limit;
            options.strict_start = true;
            options.abandon = abandon;
        }
        else {
            options.path_for_values = toolkit_path(path);
        }
        const bool returned = guard_toolkit_call("Loading a DICOM file", [&] {
            loaded = read_from_descriptor(*m_file_format, descriptor, options);
        });
        parsed_badly = !returned;
    }
    // A file whose uncompressed pixel data stops early still shows the
    // frames wholly present.
    if (!loaded && !parsed_badly && cut_short_too && m_file_format)
        loaded = guard_toolkit_call("Loading a DICOM file cut short", false,
                                    [&] { return read_cut_short_file(*m_file_format, descriptor); });
    if (loaded) {
        m_path = path;
        m_loaded = 1;
    } else {
        // The content of a failed load is no file: nothing of it stays, and
        // the object no longer claims to hold a loaded file.
        renew_content();
        m_loaded = 0;
    }
    m_stream_result.state = 5;
    m_stream_bytes = 0;
    return loaded ? load_outcome::loaded : parsed_badly ? load_outcome::refused : load_outcome::failed;
}

bool odicom_file::load_content(const std::wstring& path, std::int32_t retry_period_ms, std::int32_t wait_time_ms,
                               bool header_only)
{
    const std::string native = toolkit_path(path);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Once the waiting is over, a file whose uncompressed pixel data
        // stops early still shows the frames wholly present.
        const bool last = wait_time_ms <= 0 || elapsed.count() >= wait_time_ms;
        const int fd = open_regular_file(native);
        load_outcome outcome = load_outcome::failed;
        if (fd >= 0) {
            outcome = load_from(fd, path, header_only, false, last);
            ::close(fd);
        }
        else {
            std::lock_guard guard(m_mutex);
            renew_content();
            m_loaded = 0;
            m_video_picture_set = 0;
            m_stream_result.state = 5;
            m_stream_bytes = 0;
        }
        // A file the toolkit threw on stays so; one not there yet, or still
        // being written, is worth another attempt.
        if (outcome != load_outcome::failed || last)
            return outcome == load_outcome::loaded;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(retry_period_ms, 0)));
    }
}

bool odicom_file::is_loaded()
{
    std::lock_guard guard(m_mutex);
    return m_loaded != 0;
}

void odicom_file::reset()
{
    std::lock_guard guard(m_mutex);
    renew_content();
    delete_if_temporary();
    m_path.clear();
}

bool odicom_file::save(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality,
                       int adopt)
{
    std::lock_guard guard(m_mutex);
    return guard_toolkit_call("Saving a DICOM file", false,
                              [&] { return save_unguarded(path, transfer_syntax, quality, adopt, false); });
}

bool odicom_file::save_in_place(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality)
{
    std::lock_guard guard(m_mutex);
    return guard_toolkit_call("Saving a DICOM file", false,
                              [&] { return save_unguarded(path, transfer_syntax, quality, 0, true); });
}

bool odicom_file::save_unguarded(const std::wstring& path, const std::wstring& transfer_syntax,
                                 std::int32_t quality, int adopt, bool in_place)
{
    if (!m_file_format)
        return false;
    const std::string native = toolkit_path(path);

    E_TransferSyntax target = EXS_Unknown;
    DcmFileFormat* source = m_file_format.get();
    std::unique_ptr<DcmFileFormat> copy;
    if (!transfer_syntax.empty()) {
        std::int32_t syntax_class = transfer_syntax_uncompressed;
        const std::int32_t syntax = transfer_syntax_from_wide_uid(transfer_syntax, &syntax_class);
        if (syntax < 0)
            return false;
        target = static_cast<E_TransferSyntax>(syntax);
        if (syntax_class != transfer_syntax_mpeg) {
            // Choosing a representation changes the data set it works on (a
            // lossy one for good, with its lossy-compression attributes and
            // new identity), so the save encodes a copy and the content
            // stays as it was, unless its holder gives the content up.
            if (!in_place) {
                copy.reset(new (std::nothrow) identity_keeping_file_format(*m_file_format));
                if (!copy)
                    return false;
                source = copy.get();
            }
            if (choose_representation(*source, syntax, syntax_class, quality).bad())
                return false;
            if (!source->canWriteXfer(target, EXS_Unknown))
                return false;
        }
    }
    // Values left in the file are read from it while writing: over that
    // very file they must be read first.
    if (same_file(path, m_path))
        source->loadAllDataIntoMemory();

    if (save_file_format(*source, native, target).bad())
        return false;
    if (adopt != 0) {
        m_path = path;
        m_temporary = 0;
        m_loaded = 1;
    }
    return true;
}

bool odicom_file::change_transfer_syntax(const std::wstring& path, const std::wstring& transfer_syntax, int adopt)
{
    return save(path, transfer_syntax, 90, adopt);
}

bool odicom_file::has_pixel_data()
{
    std::lock_guard guard(m_mutex);
    return m_file_format && m_file_format->getDataset() &&
           m_file_format->getDataset()->tagExists(DCM_PixelData, OFTrue);
}

bool odicom_file::has_pixel_element()
{
    std::lock_guard guard(m_mutex);
    return m_file_format && m_file_format->getDataset() &&
           m_file_format->getDataset()->tagExists(DCM_PixelData, OFFalse);
}

bool odicom_file::get_element_string(std::string& out, std::uint32_t tag, std::string_view vr)
{
    out.clear();
    if (get_raw_string(out, tag, vr))
        return true;
    out.clear();
    return false;
}

std::int32_t odicom_file::is_temporary()
{
    std::lock_guard guard(m_mutex);
    return m_temporary;
}

std::int32_t odicom_file::set_temporary(std::int32_t value)
{
    std::lock_guard guard(m_mutex);
    m_temporary = value;
    return value;
}

std::wstring odicom_file::get_path()
{
    std::lock_guard guard(m_mutex);
    return m_path;
}

void odicom_file::lock()
{
    m_mutex.lock();
}

void odicom_file::unlock()
{
    m_mutex.unlock();
}

std::int32_t odicom_file::has_video_picture()
{
    std::lock_guard guard(m_mutex);
    return m_video_picture_set;
}

std::shared_ptr<platform::bitmap> odicom_file::set_video_picture(std::shared_ptr<platform::bitmap> picture,
                                                                 int share)
{
    std::lock_guard guard(m_mutex);
    std::shared_ptr<platform::bitmap> previous = m_video_picture;
    if (share != 0)
        m_video_picture = std::move(picture);
    else if (picture)
        m_video_picture = std::make_shared<platform::bitmap>(picture->clone());
    else
        m_video_picture.reset();
    m_video_picture_set = 1;
    return previous;
}

std::shared_ptr<platform::bitmap> odicom_file::get_video_picture()
{
    std::lock_guard guard(m_mutex);
    if (m_video_picture_set == 0 || !m_video_picture)
        return nullptr;
    return std::make_shared<platform::bitmap>(m_video_picture->clone());
}

std::shared_ptr<platform::bitmap> odicom_file::peek_video_picture()
{
    std::lock_guard guard(m_mutex);
    return m_video_picture;
}

} // namespace vemi
