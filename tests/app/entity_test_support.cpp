/*
 * Test doubles and builders for tests that open entities from a fake source. recording_connection
 * stores each request it is sent under a sequential id and lets a test deliver responses later
 * through respond(). source_fixture wires that connection into an application under a node
 * attached to the root, and open() returns the patients that one open_entities call newly opened.
 * The other helpers build db patients, studies and series, record application events, stand in for
 * viewer and graphic managers, and write small DICOM files with DCMTK.
 */
#include "entity_test_support.h"

#include "core/managers/connection_manager.h"
#include "core/managers/node_manager.h"
#include "core/values/blob.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <stdexcept>
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <algorithm>

namespace vemi::test {

void recording_connection::send_request(int* request_id, const connection_request_base& request,
                                        operation_result& result)
{
    // A result that already carries an error is left as it is, and nothing is recorded.
    std::lock_guard lock(m_lock);
    if (result.status != 0)
        return;
    // With refuse_with set, the send fails with that code, id 0 is reported and nothing is
    // recorded.
    if (refuse_with != 0) {
        if (request_id)
            *request_id = 0;
        result = {1, refuse_with, {}};
        return;
    }
    // Ids start at 1 and grow by one per accepted request. The request is cloned, so the record
    // outlives the caller's object.
    const int id = ++m_next;
    if (request_id)
        *request_id = id;
    m_requests.push_back({id, std::shared_ptr<connection_request_base>(request.clone())});
}

bool recording_connection::cancel_request(int request_id, int /*argument*/)
{
    std::lock_guard lock(m_lock);
    // Every cancel is recorded and reported as done, even for an id that was never sent.
    m_cancelled.push_back(request_id);
    return true;
}

bool recording_connection::update_request(int request_id, const connection_request_base& request, int /*value*/)
{
    std::lock_guard lock(m_lock);
    // Updates are kept apart from the sent requests, as clones, and read back through attached().
    m_attached.push_back({request_id, std::shared_ptr<connection_request_base>(request.clone())});
    return true;
}

void recording_connection::respond(const std::shared_ptr<application>& app, std::size_t index,
                                   const std::shared_ptr<connection_response_base>& response)
{
    sent s;
    {
        std::lock_guard lock(m_lock);
        // index counts accepted requests in send order, and at() throws std::out_of_range for one
        // not sent. The record is copied under the lock and delivered after the lock is released,
        // so the request's completion code runs without it held.
        s = m_requests.at(index);
    }
    s.request->deliver(app, s.id, response);
}

std::vector<recording_connection::sent> recording_connection::requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::vector<recording_connection::sent> recording_connection::attached() const
{
    std::lock_guard lock(m_lock);
    return m_attached;
}

std::vector<int> recording_connection::cancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

source_fixture::source_fixture()
{
    // Each fixture gets its own application over its own folder, and the fake connection type is
    // registered with it before the connection is made.
    app = make_app(folder.path());
    type = std::make_shared<connection_type_base>(app, L"FAKE", L"Fake", L"1.0.0.0");
    app->get_connection_manager()->set_connection_type(type, 1);
    connection = std::make_shared<recording_connection>(type, L"fake source");
    source_node = std::make_shared<node_base>(app, std::weak_ptr<node_type>(), L"", L"Fake source", L"SRC",
                                              connection);
    // Attached under the node manager's root, so lookups from the root reach "Fake source".
    source_node->set_parent(app->get_node_manager()->get_root(), 0);
}

std::filesystem::path source_fixture::temporary_path(const std::string& name)
{
    // The name is prefixed with the fixture folder's name, so fixtures sharing the application's
    // temporary folder do not collide. Each path is removed again by the destructor.
    const std::filesystem::path p =
        std::filesystem::path(app->get_temporary_folder()) / (folder.path().filename().string() + "_" + name);
    temporary_paths.push_back(p);
    return p;
}

source_fixture::~source_fixture()
{
    // The error_code overload keeps removal from throwing when a path was never created.
    std::error_code error;
    for (const auto& p : temporary_paths)
        std::filesystem::remove_all(p, error);
    // The source node is detached from the root before the application shuts down.
    source_node->set_parent(nullptr, 0);
    app->shutdown();
}

std::list<std::shared_ptr<opened_patient>> source_fixture::open(
    const std::list<std::shared_ptr<db::patient_base>>& patients)
{
    // The opened patients are compared before and after open_entities, so the result holds only
    // patients that were not already open, in the application's order.
    std::list<std::shared_ptr<opened_patient>> before;
    app->get_opened_patients(before);
    entities_to_open what;
    what.source = source_node;
    what.patients = patients;
    app->open_entities(what);
    std::list<std::shared_ptr<opened_patient>> after;
    app->get_opened_patients(after);
    std::list<std::shared_ptr<opened_patient>> made;
    for (const auto& p : after)
        if (std::find(before.begin(), before.end(), p) == before.end())
            made.push_back(p);
    return made;
}

std::shared_ptr<db::patient_base> make_patient(const std::wstring& id, std::int64_t value, const std::wstring& source)
{
    // The header gets id, value and source, the last in pair1_text; nothing else is set.
    auto p = db::patient_base::create();
    p->header().id = id;
    p->header().value = value;
    p->header().pair1_text = source;
    return p;
}

std::shared_ptr<db::study_base> add_study(const std::shared_ptr<db::patient_base>& patient, const std::wstring& uid,
                                          std::int64_t value)
{
    // The study takes uid as its id and is attached under patient through set_parent; add_series
    // does the same one level down.
    auto s = db::study_base::create();
    s->header().id = uid;
    s->header().value = value;
    s->set_parent(patient);
    return s;
}

std::shared_ptr<db::series_base> add_series(const std::shared_ptr<db::study_base>& study, const std::wstring& uid,
                                            std::int64_t value)
{
    auto s = db::series_base::create();
    s->header().id = uid;
    s->header().value = value;
    s->set_parent(study);
    return s;
}

std::vector<std::shared_ptr<opened_series>> all_series(const std::list<std::shared_ptr<opened_patient>>& patients)
{
    // Collects the opened series of every study of each patient, in patient, study and series
    // order.
    std::vector<std::shared_ptr<opened_series>> out;
    for (const auto& p : patients) {
        std::list<std::shared_ptr<opened_study>> studies;
        p->get_studies(studies, -1, true);
        for (const auto& s : studies) {
            std::list<std::shared_ptr<opened_series>> list;
            s->get_series_list(list, -1, true);
            out.insert(out.end(), list.begin(), list.end());
        }
    }
    return out;
}

namespace {
int log_event(std::shared_ptr<application>&, int event_id, void* data, std::intptr_t a, std::intptr_t b)
{
    // data is the event_log registered in its constructor. Each event is appended before on_event
    // runs, so the callback sees it as entries.back(); only answer_event gets answer back, and
    // every other event gets 0.
    auto* log = static_cast<event_log*>(data);
    log->entries.push_back({event_id, a, b});
    if (log->on_event)
        log->on_event(log->entries.back());
    return event_id == log->answer_event ? log->answer : 0;
}
} // namespace

event_log::event_log(application& app, std::vector<int> ids) : m_app(app), m_ids(std::move(ids))
{
    // The destructor removes the same registrations, so no listener is left pointing at a
    // destroyed log.
    for (int id : m_ids)
        m_app.add_listener(id, this, &log_event);
}

event_log::~event_log()
{
    for (int id : m_ids)
        m_app.remove_listener(id, this);
}

std::vector<int> event_log::ids() const
{
    std::vector<int> out;
    for (const auto& e : entries)
        out.push_back(e.id);
    return out;
}

int fake_viewer_type::read_series_properties(const std::shared_ptr<opened_series>& /*series*/, core::blob& reader)
{
    // The whole blob is read into a string and kept in properties_read; every call reports 1.
    std::string bytes(reader.size(), '\0');
    int error = 0;
    reader.read_bytes(bytes.data(), reader.size(), error);
    properties_read.push_back(bytes);
    return 1;
}

void fake_graphic_manager::decode_streamed_image(std::shared_ptr<dicom_file>& out,
                                                 const std::list<std::shared_ptr<dicom_stream_file>>& /*parts*/,
                                                 int* picture_size, int* /*header_size*/)
{
    // Each call is counted under the lock. The canned size goes to picture_size[0] and [1] when
    // that pointer is given, and out gets the shared canned file.
    std::lock_guard guard(lock);
    ++decode_calls;
    if (picture_size) {
        picture_size[0] = decoded_width;
        picture_size[1] = decoded_height;
    }
    out = decoded;
}

int fake_graphic_manager::queue_stream_decode(const std::shared_ptr<object>& owner,
                                              const std::shared_ptr<opened_image>& image, int priority)
{
    std::lock_guard guard(lock);
    // Requests are recorded as raw pointers; the series pointer is null when owner is not an
    // opened_series.
    queue.push_back({dynamic_cast<opened_series*>(owner.get()), image.get(), priority});
    return 1;
}

void write_ct_file(const std::filesystem::path& path, int instance, int columns, int rows)
{
    DcmFileFormat file_format;
    DcmDataset* d = file_format.getDataset();
    // The SOP instance UID is "1.2.3." followed by the instance number, so files of different
    // instances differ.
    const std::string uid = "1.2.3." + std::to_string(instance);
    d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(instance).c_str());
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
    d->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns));
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 1);
    std::vector<Uint16> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Example: instance 1 gives pixel 0 the value 1 - 1000 = -999, stored as the unsigned 16-bit
    // 64537, and each next pixel is 7 higher. PixelRepresentation 1 tells readers to take the
    // values as signed.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<Uint16>(static_cast<std::int16_t>(i * 7 + static_cast<std::size_t>(instance)) - 1000);
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    // Written with the explicit little-endian syntax; a failed save throws with the path.
    if (file_format.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write " + path.string());
}

void write_announced_video_file(const std::filesystem::path& path, const std::string& sop_instance_uid)
{
    DcmFileFormat file_format;
    DcmDataset* d = file_format.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.77.1.4.1");
    d->putAndInsertString(DCM_SOPInstanceUID, sop_instance_uid.c_str());
    d->putAndInsertString(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
    d->putAndInsertUint16(DCM_Rows, 16);
    d->putAndInsertUint16(DCM_Columns, 16);
    // The header announces the MPEG-4 transfer syntax, while the dataset holds no pixel data, only
    // the identifiers and a 16 by 16 size.
    if (file_format.saveFile(path.string().c_str(), EXS_MPEG4HighProfileLevel4_1).bad())
        throw std::runtime_error("cannot write " + path.string());
}

std::shared_ptr<dicom_file> load_dicom(application& app, const std::filesystem::path& path)
{
    const auto manager = app.get_dicom_manager();
    // Null when the application has no DICOM manager, the manager creates no file, or the load
    // fails.
    auto f = manager ? manager->create_file() : nullptr;
    if (!f || !f->load(path.wstring(), 0, 0))
        return nullptr;
    return f;
}

std::shared_ptr<connection_response_base> make_response(int status)
{
    // A bare response with only its status set.
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    return r;
}

} // namespace vemi::test
