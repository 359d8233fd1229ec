#include "print/odicom_print_module.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/items/dicom_printer_base.h"
#include "dicom/toolkit_guard.h"
#include "graphics/print_manager.h"
#include "print/print_replies.h"
#include "sources/connection_response_base.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmpstat/dvpspr.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace vemi {

namespace {

constexpr const char* printer_sop_class = "1.2.840.10008.5.1.1.16";
constexpr const char* printer_sop_instance = "1.2.840.10008.5.1.1.17";
constexpr const char* film_session_sop_class = "1.2.840.10008.5.1.1.1";
constexpr const char* film_box_sop_class = "1.2.840.10008.5.1.1.2";
constexpr const char* image_box_sop_class = "1.2.840.10008.5.1.1.4";
constexpr long max_pdu = 8192;
constexpr int connection_timeout_seconds = 15;

struct film_size
{
    const wchar_t* id;
    double width;
    double height;
};
constexpr film_size film_sizes[] = {
    {L"8INX10IN", 20.32, 25.4},  {L"8_5INX11IN", 21.59, 27.94}, {L"10INX12IN", 25.4, 30.48},
    {L"10INX14IN", 25.4, 35.56}, {L"11INX14IN", 27.94, 35.56},  {L"11INX17IN", 27.94, 43.18},
    {L"14INX14IN", 35.56, 35.56}, {L"14INX17IN", 35.56, 43.18}, {L"24CMX24CM", 24.0, 24.0},
    {L"24CMX30CM", 24.0, 30.0},  {L"A4", 21.0, 29.7},           {L"A3", 29.7, 42.0},
};

// Success and the warnings after which the object exists as asked.
bool accepted(OFCondition condition, Uint16 status)
{
    return condition.good() && (status == 0 || status == 0x0107 || status == 0x0116 || (status & 0xF000) == 0xB000);
}

// An application entity title as a peer accepts it: 1 to 16 printable
// characters other than the backslash, not only spaces.
bool valid_ae_title(const std::string& title)
{
    if (title.empty() || title.size() > 16 || title.find_first_not_of(' ') == std::string::npos)
        return false;
    for (const char c : title)
        if (c < 0x20 || c > 0x7E || c == '\\')
            return false;
    return true;
}

// One image box of a film: the file the job was given and what is read
// from it.
struct box_entry
{
    std::wstring name;
    int delete_after = 0;
    std::string requested_image_size; // "" when the file names none
};

std::string read_string(DcmDataset& data, const DcmTagKey& tag)
{
    OFString value;
    return data.findAndGetOFStringArray(tag, value).good() ? std::string(value.c_str()) : std::string();
}

// The association's connection: plain TCP, as the toolkit makes it, with
// its socket known to the module from the connection until just before
// it is closed, so that a cancel can shut it down (see odicom_print_module),
// and every byte read or written noted as progress.
class cancellable_tcp_connection final : public DcmTCPConnection
{
public:
    cancellable_tcp_connection(DcmNativeSocketType socket, odicom_print_module& module)
        : DcmTCPConnection(socket), m_module(module)
    {
        m_module.attach_socket(static_cast<int>(socket));
    }
    ~cancellable_tcp_connection() override { m_module.detach_socket(); }
    ssize_t read(void* buffer, size_t size) override
    {
        const ssize_t moved = DcmTCPConnection::read(buffer, size);
        if (moved > 0)
            m_module.note_progress();
        return moved;
    }
    ssize_t write(void* buffer, size_t size) override
    {
        const ssize_t moved = DcmTCPConnection::write(buffer, size);
        if (moved > 0)
            m_module.note_progress();
        return moved;
    }
    void close() override
    {
        m_module.detach_socket();
        DcmTCPConnection::close();
    }
    void closeTransportConnection() override
    {
        m_module.detach_socket();
        DcmTCPConnection::closeTransportConnection();
    }

private:
    odicom_print_module& m_module;
};

// Makes the connection above.  Handed to the message handler as its
// transport layer (the toolkit then asks it for the connection); nothing
// is encrypted.
class cancellable_tcp_layer final : public DcmTransportLayer
{
public:
    explicit cancellable_tcp_layer(odicom_print_module& module) : m_module(module) {}
    DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool) override
    {
        return new cancellable_tcp_connection(socket, m_module);
    }

private:
    odicom_print_module& m_module;
};

// The N-SET of image box `position` (1-based) with the 8-bit grey pixels of
// `image`; false when the image cannot be rendered.
bool image_box_request(DicomImage& image, int position, const std::string& requested_size, DcmDataset& out)
{
    const unsigned long columns = image.getWidth();
    const unsigned long rows = image.getHeight();
    const void* pixels = image.getOutputData(8);
    if (!pixels || columns == 0 || rows == 0 || columns > 0xFFFF || rows > 0xFFFF)
        return false;
    out.putAndInsertUint16(DCM_ImageBoxPosition, Uint16(position));
    if (!requested_size.empty()) {
        out.putAndInsertString(DCM_RequestedImageSize, requested_size.c_str());
        out.putAndInsertString(DCM_RequestedDecimateCropBehavior, "CROP");
    }
    auto* item = new DcmItem();
    item->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    item->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    item->putAndInsertUint16(DCM_Rows, Uint16(rows));
    item->putAndInsertUint16(DCM_Columns, Uint16(columns));
    item->putAndInsertString(DCM_PixelAspectRatio, "1\\1");
    item->putAndInsertUint16(DCM_BitsAllocated, 8);
    item->putAndInsertUint16(DCM_BitsStored, 8);
    item->putAndInsertUint16(DCM_HighBit, 7);
    item->putAndInsertUint16(DCM_PixelRepresentation, 0);
    item->putAndInsertUint8Array(DCM_PixelData, static_cast<const Uint8*>(pixels), columns * rows);
    auto* sequence = new DcmSequenceOfItems(DCM_BasicGrayscaleImageSequence);
    sequence->insert(item);
    out.insert(sequence, true);
    return true;
}

// Bounds every exchange with the printer by the job's time-out without
// progress: when no byte has moved for that long (none read or written,
// none of what was written taken by the printer), the connection is shut
// down, so that the toolkit's call returns at once.  The toolkit's own
// limits are off (see run), or far longer (on closing after an abort).
// One thread for the job,
// asleep between exchanges; during one it looks at the connection's unsent
// bytes a few times a second, since a large request waits in the socket's
// buffer while the printer reads it.
class exchange_watch
{
public:
    explicit exchange_watch(odicom_print_module& module) : m_module(module), m_thread([this] { watch(); }) {}
    ~exchange_watch()
    {
        {
            std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Runs `exchange` (the print thread's call to the toolkit) within the
    // time-out; answers what it answered.
    template <typename Exchange>
    auto run(Exchange exchange)
    {
        {
            std::lock_guard guard(m_lock);
            m_armed_at = std::chrono::steady_clock::now();
            m_armed = true;
        }
        m_wake.notify_all();
        const struct disarm
        {
            exchange_watch& watch;
            ~disarm()
            {
                std::lock_guard guard(watch.m_lock);
                watch.m_armed = false;
            }
        } disarm_at_end{*this};
        return exchange();
    }

private:
    void watch()
    {
        using clock = std::chrono::steady_clock;
        constexpr auto look = std::chrono::milliseconds(250);
        long unsent = -1;
        std::unique_lock guard(m_lock);
        while (!m_ending) {
            if (!m_armed) {
                m_wake.wait(guard);
                unsent = -1;
                continue;
            }
            const long now_unsent = m_module.unsent_bytes();
            if (now_unsent >= 0 && unsent >= 0 && now_unsent < unsent)
                m_module.note_progress();
            unsent = now_unsent;
            const auto deadline =
                std::max(m_armed_at, m_module.last_progress()) + std::chrono::seconds(m_module.time_out_seconds);
            if (clock::now() >= deadline) {
                m_module.shut_down_connection();
                m_armed = false;
                continue;
            }
            m_wake.wait_until(guard, std::min(deadline, clock::now() + look));
        }
    }

    odicom_print_module& m_module;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_armed = false;                             // guarded by m_lock
    bool m_ending = false;                            // guarded by m_lock
    std::chrono::steady_clock::time_point m_armed_at; // guarded by m_lock
    std::thread m_thread;                             // last: it uses the members above
};

// One print call: the association, the open print objects, the error and
// the responses.
class dicom_print_session
{
public:
    dicom_print_session(odicom_print_module& module, std::shared_ptr<dicom_print_module> self)
        : m_module(module), m_self(std::move(self)), m_app(module.get_application()), m_layer(module)
    {
    }

    void run(int copies, int font_size, int original_resolution);
    // The one final response; true when no step failed.
    bool finish();
    void mark_failed() { m_failed = true; }

private:
    std::wstring text(const char* key) const
    {
        return m_app ? m_app->get_localisation_table()[key] : std::wstring();
    }
    void report(int status, int error_code, const std::wstring& info1, const std::wstring& info2 = {})
    {
        auto response = std::make_shared<connection_response_base>(-1);
        response->status = status;
        response->error_code = error_code;
        if (!info1.empty())
            response->parameters().set_string(L"info1", info1);
        if (!info2.empty())
            response->parameters().set_string(L"info2", info2);
        if (m_module.status_callback)
            m_module.status_callback(m_self, response);
    }
    void progress(const std::wstring& info1, const std::wstring& info2 = {}) { report(response_part, 0, info1, info2); }
    // A step that failed after a cancel is the cancel's doing, not the
    // printer's: the job ends cancelled.
    void fail(const char* key)
    {
        if (cancelled())
            return;
        m_failed = true;
        report(response_part, 101, text(key));
    }
    bool cancelled() const { return m_module.is_cancelled() != 0; }
    // Whether a request may go out: none once the association broke (a
    // time-out, a lost or shut connection) or the job was cancelled.
    bool may_send() const { return m_associated && !m_broken && !cancelled(); }
    // The outcome of one request; a protocol failure (a time-out above all)
    // leaves the association unusable.
    bool answered(OFCondition condition, Uint16 status)
    {
        if (condition.bad())
            m_broken = true;
        return accepted(condition, status);
    }
    void print_film(int film, int films, int font_size, int original_resolution);
    void close_film_box();
    void delete_flagged_files(const std::vector<box_entry>& boxes);

    odicom_print_module& m_module;
    std::shared_ptr<dicom_print_module> m_self;
    std::shared_ptr<application> m_app;
    cancellable_tcp_layer m_layer; // outlives the handler's network
    DVPSPrintMessageHandler m_handler;
    exchange_watch m_watch{m_module}; // goes before the handler
    bool m_associated = false;
    bool m_broken = false;
    bool m_failed = false;
    int m_films = 0;   // the job's films
    int m_printed = 0; // films whose print action the printer accepted
    std::string m_session_uid;
    std::string m_film_box_uid;
};

void dicom_print_session::run(int copies, int font_size, int original_resolution)
{
    const auto manager = m_app ? m_app->get_print_manager() : nullptr;
    const std::string calling = to_utf8(manager ? manager->get_client_ae() : std::wstring());
    const auto& printer = m_module.printer;
    progress(text("DICOM_PRINT_MODULE_INFO_CONN"));
    // A title the peer must refuse is not sent at all.
    if (!printer || !valid_ae_title(calling)) {
        fail("DICOM_PRINT_MODULE_ERR_CONN");
        return;
    }
    // A job without a page (no print container, or no image in it) prints
    // nothing: a failure, before any session is opened.
    const int films = m_module.page_count_callback ? m_module.page_count_callback(m_self) : 0;
    if (films < 1) {
        fail("DICOM_PRINT_MODULE_ERR_PAGE_PRINT");
        return;
    }
    // A job cancelled before it connects asks the printer nothing.
    if (cancelled())
        return;
    dcmConnectionTimeout.set(connection_timeout_seconds);
    // No wait of the toolkit's own ends the job: an answer to a large image
    // comes only once the printer has read all of it, however long a slow
    // link takes.  The exchange watch ends a wait without progress instead.
    dcmSocketSendTimeout.set(0);
    dcmSocketReceiveTimeout.set(0);
    m_handler.setTimeout(DIMSE_BLOCKING, 0);
    const std::string called = to_utf8(printer->called_ae_title);
    const std::string host = to_utf8(printer->host);
    if (m_watch
            .run([&] {
                return m_handler.negotiateAssociation(&m_layer, calling.c_str(), called.c_str(), host.c_str(),
                                                      printer->port, max_pdu, OFTrue, OFTrue, OFFalse);
            })
            .bad()) {
        fail("DICOM_PRINT_MODULE_ERR_CONN");
        return;
    }
    m_associated = true;

    progress(text("DICOM_PRINT_MODULE_INFO_SESSION"));
    DcmDataset session;
    session.putAndInsertString(DCM_NumberOfCopies, std::to_string(copies).c_str());
    session.putAndInsertString(DCM_PrintPriority, to_utf8(printer->print_priority).c_str());
    session.putAndInsertString(DCM_MediumType, to_utf8(printer->medium_type).c_str());
    session.putAndInsertString(DCM_FilmDestination, to_utf8(printer->film_destination).c_str());
    OFString session_uid;
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const auto create_session = [&] {
        return m_handler.createRQ(film_session_sop_class, session_uid, &session, status, answer);
    };
    const bool created = may_send() && answered(m_watch.run(create_session), status);
    delete answer;
    if (!created) {
        fail("DICOM_PRINT_MODULE_ERR_SESSION");
        return;
    }
    m_session_uid = session_uid.c_str();

    m_films = films;
    for (int f = 0; f < films && !cancelled() && !m_failed; ++f)
        print_film(f, films, font_size, original_resolution);
}

void dicom_print_session::print_film(int film, int films, int font_size, int original_resolution)
{
    const auto& printer = *m_module.printer;
    wchar_t counter[32];
    std::swprintf(counter, 32, L" %d/%d", film + 1, films);
    const std::wstring page = text("DICOM_PRINT_MODULE_INFO_PAGE") + counter;
    progress(page);
    int rows = 0;
    int columns = 0;
    if (m_module.page_layout_callback)
        m_module.page_layout_callback(m_self, film, rows, columns);
    const int count = rows > 0 && columns > 0 ? rows * columns : 0;
    const print_box_size size = box_size_of(printer.film_size_id, printer.film_orientation, columns, rows);

    std::vector<box_entry> boxes(static_cast<std::size_t>(count));
    // The film's cell files go on every way out, a throwing callback's too.
    const struct cell_files_remover
    {
        dicom_print_session& session;
        const std::vector<box_entry>& boxes;
        ~cell_files_remover() { session.delete_flagged_files(boxes); }
    } remove_cell_files{*this, boxes};
    for (int b = 0; b < count; ++b)
        if (!cancelled() && m_module.image_file_callback)
            boxes[b].name = m_module.image_file_callback(m_self, film, b, font_size, boxes[b].delete_after,
                                                         original_resolution, size);
    for (box_entry& box : boxes) {
        if (cancelled())
            break;
        if (box.name.empty())
            continue;
        DcmFileFormat file;
        if (file.loadFile(to_utf8(box.name).c_str()).good())
            box.requested_image_size = read_string(*file.getDataset(), DCM_RequestedImageSize);
    }

    // The film box.
    DcmDataset request;
    const bool portrait = printer.film_orientation == L"PORTRAIT";
    const std::wstring& magnify = printer.magnification_type;
    const bool known_magnify = magnify == L"REPLICATE" || magnify == L"BILINEAR" || magnify == L"CUBIC";
    const std::string format = "STANDARD\\" + std::to_string(columns) + "," + std::to_string(rows);
    request.putAndInsertString(DCM_FilmOrientation, portrait ? "PORTRAIT" : "LANDSCAPE");
    request.putAndInsertString(DCM_MagnificationType, known_magnify ? to_utf8(magnify).c_str() : "NONE");
    request.putAndInsertString(DCM_FilmSizeID, to_utf8(printer.film_size_id).c_str());
    request.putAndInsertString(DCM_Trim, printer.trim == L"YES" ? "YES" : "NO");
    request.putAndInsertString(DCM_ImageDisplayFormat, format.c_str());
    if (printer.use_min_density)
        request.putAndInsertString(DCM_MinDensity, to_utf8(printer.min_density).c_str());
    if (printer.use_max_density)
        request.putAndInsertString(DCM_MaxDensity, to_utf8(printer.max_density).c_str());
    if (printer.use_border_density)
        request.putAndInsertString(DCM_BorderDensity, to_utf8(printer.border_density).c_str());
    if (printer.use_empty_image_density)
        request.putAndInsertString(DCM_EmptyImageDensity, to_utf8(printer.empty_image_density).c_str());
    request.putAndInsertString(DCM_RequestedResolutionID, "HIGH");
    auto* reference = new DcmItem();
    reference->putAndInsertString(DCM_ReferencedSOPClassUID, film_session_sop_class);
    reference->putAndInsertString(DCM_ReferencedSOPInstanceUID, m_session_uid.c_str());
    auto* references = new DcmSequenceOfItems(DCM_ReferencedFilmSessionSequence);
    references->insert(reference);
    request.insert(references, true);

    progress(page, text("DICOM_PRINT_MODULE_INFO_FILMBOX"));
    std::vector<std::string> box_uids;
    if (may_send()) {
        Uint16 status = 0;
        DcmDataset* answer = nullptr;
        const auto get_printer = [&] {
            return m_handler.getRQ(printer_sop_class, printer_sop_instance, nullptr, 0, status, answer);
        };
        bool made = answered(m_watch.run(get_printer), status);
        delete answer;
        answer = nullptr;
        if (made && may_send()) {
            OFString uid;
            made = answered(
                m_watch.run([&] { return m_handler.createRQ(film_box_sop_class, uid, &request, status, answer); }),
                status);
            if (made)
                m_film_box_uid = uid.c_str();
            box_uids = image_box_uids(answer, count);
            delete answer;
        }
        if (!made && !cancelled())
            fail("DICOM_PRINT_MODULE_ERR_FILMBOX");
    }

    const std::wstring sending = text("DICOM_PRINT_MODULE_INFO_IMG_SEND");
    for (int k = 0; k < count && !m_failed && !m_film_box_uid.empty() && may_send(); ++k) {
        std::swprintf(counter, 32, L" %d/%d", k + 1, count);
        progress(page, sending + counter);
        const box_entry& box = boxes[k];
        if (box.name.empty())
            continue;
        DicomImage image(to_utf8(box.name).c_str());
        DcmDataset set;
        Uint16 status = 0;
        DcmDataset* answer = nullptr;
        // A box the printer named no instance for cannot be set.
        const bool sent = image.getStatus() == EIS_Normal && std::size_t(k) < box_uids.size() &&
                          !box_uids[k].empty() &&
                          image_box_request(image, k + 1, box.requested_image_size, set) &&
                          answered(m_watch.run([&] {
                                       return m_handler.setRQ(image_box_sop_class, box_uids[k].c_str(), &set, status,
                                                              answer);
                                   }),
                                   status);
        delete answer;
        if (!sent)
            fail("DICOM_PRINT_MODULE_ERR_IMG_SEND");
    }
    if (!m_failed && !m_film_box_uid.empty() && may_send()) {
        progress(page, text("DICOM_PRINT_MODULE_INFO_PAGE_PRINT"));
        Uint16 status = 0;
        DcmDataset* answer = nullptr;
        const auto print_film_box = [&] {
            return m_handler.actionRQ(film_box_sop_class, m_film_box_uid.c_str(), 1, nullptr, status, answer);
        };
        const bool printed = answered(m_watch.run(print_film_box), status);
        delete answer;
        if (printed)
            ++m_printed;
        else
            fail("DICOM_PRINT_MODULE_ERR_PAGE_PRINT");
    }
    close_film_box();
}

void dicom_print_session::close_film_box()
{
    if (m_film_box_uid.empty())
        return;
    Uint16 status = 0;
    if (may_send())
        answered(m_watch.run([&] { return m_handler.deleteRQ(film_box_sop_class, m_film_box_uid.c_str(), status); }),
                 status);
    m_film_box_uid.clear();
}

void dicom_print_session::delete_flagged_files(const std::vector<box_entry>& boxes)
{
    for (const box_entry& box : boxes)
        if (box.delete_after && !box.name.empty())
            delete_file(box.name);
}

bool dicom_print_session::finish()
{
    if (m_associated) {
        // After a time-out or a cancel nothing more is asked of the
        // printer (each request would wait its whole time-out again): the
        // association is aborted, which ends the printer's objects with it.
        close_film_box();
        if (!m_session_uid.empty() && may_send()) {
            Uint16 status = 0;
            answered(
                m_watch.run([&] { return m_handler.deleteRQ(film_session_sop_class, m_session_uid.c_str(), status); }),
                status);
        }
        if (!may_send() || m_watch.run([&] { return m_handler.releaseAssociation(); }).bad()) {
            // The abort is sent, but the printer's side is not waited for:
            // a printer that stopped answering would hold the job once more.
            m_module.stop_reading();
            m_watch.run([&] { return m_handler.abortAssociation(); });
        }
        m_associated = false;
    }
    // Every film printed is a job done, whatever comes after: a Cancel then
    // only cuts the clean-up short, and the user must not print it again.
    const bool all_printed = m_films > 0 && m_printed == m_films;
    if (m_failed)
        report(response_failure, 101, {});
    else if (cancelled() && !all_printed)
        report(response_cancelled, 0, {});
    else
        report(response_success, 0, {});
    return !m_failed;
}

} // namespace

bool film_size_of(const std::wstring& id, double& width, double& height)
{
    for (const film_size& s : film_sizes)
        if (id == s.id) {
            width = s.width;
            height = s.height;
            return true;
        }
    return false;
}

print_box_size box_size_of(const std::wstring& film_size_id, const std::wstring& orientation, int columns, int rows)
{
    double width = 0;
    double height = 0;
    if (columns <= 0 || rows <= 0 || !film_size_of(film_size_id, width, height))
        return {};
    if (orientation != L"PORTRAIT")
        std::swap(width, height);
    return {width / columns, height / rows};
}

odicom_print_module::~odicom_print_module() = default;

int odicom_print_module::is_cancelled() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_cancelled;
}

void odicom_print_module::set_cancelled(int flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cancelled = flag;
    // The request waiting for an answer (or the release) ends at once; the
    // socket stays open until the association closes it.
    if (flag && m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void odicom_print_module::attach_socket(int socket)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_socket = socket;
    if (m_cancelled)
        ::shutdown(m_socket, SHUT_RDWR);
}

void odicom_print_module::shut_down_connection()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void odicom_print_module::stop_reading()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RD);
}

void odicom_print_module::note_progress()
{
    m_last_progress.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point odicom_print_module::last_progress() const
{
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_last_progress.load(std::memory_order_relaxed)));
}

long odicom_print_module::unsent_bytes() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int unsent = 0;
    if (m_socket < 0 || ::ioctl(m_socket, SIOCOUTQ, &unsent) != 0)
        return -1;
    return unsent;
}

void odicom_print_module::detach_socket()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_socket = -1;
}

int odicom_print_module::print(int copies, int font_size, int original_resolution)
{
    // A cancel asked before this point belongs to this job: the flag is not
    // cleared here but when the job ends.
    const struct flag_clearer
    {
        odicom_print_module& module;
        ~flag_clearer() { module.set_cancelled(0); }
    } clear_at_end{*this};
    configure_toolkit_reading(); // the toolkit's messages go to the log, not to standard error
    dicom_print_session job(*this, shared_from_this());
    try {
        job.run(copies, font_size, original_resolution);
    } catch (...) {
        // A callback that throws ends the job as a failure; the clean-up and
        // the final response still follow.
        job.mark_failed();
    }
    return job.finish() ? 1 : 0;
}

} // namespace vemi
