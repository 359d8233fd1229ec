/*
 * Builds the requests the application sends to a series' source. resolve_series_target walks from
 * an opened series to its study, patient, source node and connection and fills a
 * series_request_target. The make_* functions turn a filled target, or a node, into a connection
 * request with its command name, session identity and keyed parameters. The accepts_* and
 * get_min_resolution helpers read per-connection options, answering 0 for connections that are not
 * connection_base, and these answers decide the formats a transfer asks for.
 */
#include "app/source_requests.h"

#include "core/managers/node.h"
#include "core/values/binary_property_value.h"
#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "sources/connection_base.h"

namespace vemi {

namespace {

// The owner text is the node's source key; the identity text is the
// identifier of the node's open session.
void set_identity(connection_request_base& request, node& source_node, bool with_owner)
{
    // Only "get mpeg stream" and "get icon" pass true; "transfer" and "load image priority" carry
    // the session identifier alone.
    if (with_owner)
        request.source_key = source_node.get_source_key();
    request.session_id = source_node.get_session_id();
}

// Dereferences the node, patient, study and series of the target, so call it only with a target
// for which resolve_series_target answered true.
void set_series_keys(connection_request_base& request, const series_request_target& target)
{
    auto& p = request.parameters();
    p.set_string(L"source", target.source_node->get_source_uid());
    p.set_string(L"owner", target.source_node->get_source_key());
    p.set_string(L"pid", target.patient->header().id);
    p.set_int64(L"pseq", target.patient->header().value);
    p.set_string(L"study uid", target.study->header().id);
    p.set_int64(L"study seq", target.study->header().value);
    p.set_string(L"series uid", target.series->header().id);
    p.set_int64(L"series seq", target.series->header().value);
}

const connection_base* as_base(const connection* c)
{
    return dynamic_cast<const connection_base*>(c);
}

} // namespace

bool resolve_series_target(const std::shared_ptr<opened_series>& series, series_request_target& target)
{
    // Resetting first means a false answer never leaves pointers from an earlier target behind.
    target = {};
    if (!series)
        return false;
    const std::shared_ptr<opened_study> study = series->get_study();
    const std::shared_ptr<opened_patient> patient = study ? study->get_patient() : nullptr;
    target.series = series->get_record();
    if (study)
        target.study = study->get_record();
    if (patient) {
        target.patient = patient->get_record();
        // The source node comes from the patient, so a series without a study or patient has no
        // connection and the answer is false.
        target.source_node = patient->get_source_node();
    }
    if (target.source_node)
        target.source_connection = target.source_node->get_connection();
    // All four must be present; the node is implied, since the connection is only looked up
    // through it.
    return target.patient && target.study && target.series && target.source_connection;
}

int accepts_streamed_images(const connection* c)
{
    const connection_base* b = as_base(c);
    // A connection not derived from connection_base answers 0, so it gets the plain defaults.
    return b ? b->get_streaming() : 0;
}

int get_min_resolution(const connection* c)
{
    const connection_base* b = as_base(c);
    return b ? b->get_min_resolution() : 0;
}

int accepts_mpeg_streams(const connection* c)
{
    const connection_base* b = as_base(c);
    // A non-zero reserved value makes make_transfer_request add "mpeg format".
    return b ? b->get_reserved_value() : 0;
}

std::unique_ptr<connection_request_base> make_transfer_request(const series_request_target& target)
{
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"transfer";
    set_identity(*request, *target.source_node, false);
    set_series_keys(*request, target);
    auto& p = request->parameters();
    p.set_uchar(L"include properties", 1);
    const connection* c = target.source_connection.get();
    // A streaming connection asks for "ost" with its minimum resolution; any other asks for "dcm"
    // and sends no "min res".
    if (accepts_streamed_images(c)) {
        p.set_string(L"format", L"ost");
        p.set_int(L"min res", get_min_resolution(c));
    } else {
        p.set_string(L"format", L"dcm");
    }
    if (accepts_mpeg_streams(c))
        p.set_string(L"mpeg format", L"ost");
    return request;
}

std::unique_ptr<connection_request_base> make_load_priority_request(node& source_node,
                                                                     const std::list<std::int32_t>& indexes)
{
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"load image priority";
    set_identity(*request, source_node, false);
    auto& p = request->parameters();
    // "count" is always set, even to 0, while "indexes" is added only when there is at least one
    // index.
    p.set_int(L"count", static_cast<std::int32_t>(indexes.size()));
    if (!indexes.empty()) {
        auto bytes = std::make_shared<binary_property_value>();
        bytes->bytes().reserve(indexes.size() * 4);
        for (const std::int32_t index : indexes) {
            const auto u = static_cast<std::uint32_t>(index);
            // Each index becomes four bytes, lowest first: 258 gives 02 01 00 00, and -1, cast to
            // unsigned, gives FF FF FF FF.
            for (int shift = 0; shift < 32; shift += 8)
                bytes->bytes().push_back(static_cast<std::uint8_t>(u >> shift));
        }
        p.set_binary_value(L"indexes", bytes);
    }
    return request;
}

std::unique_ptr<connection_request_base> make_mpeg_stream_request(const series_request_target& target,
                                                                  const std::wstring& image_uid)
{
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get mpeg stream";
    set_identity(*request, *target.source_node, true);
    set_series_keys(*request, target);
    request->parameters().set_string(L"image uid", image_uid);
    return request;
}

std::unique_ptr<connection_request_base> make_icon_request(const series_request_target& target)
{
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get icon";
    set_identity(*request, *target.source_node, true);
    auto& p = request->parameters();
    // Sequence values of -1 are left out of the request instead of being sent.
    const auto optional_value = [&](const wchar_t* key, std::int64_t value) {
        if (value != -1)
            p.set_int64(key, value);
    };
    p.set_string(L"pid", target.patient->header().id);
    optional_value(L"pseq", target.patient->header().value);
    // Unlike set_series_keys, "source" here is the patient record's own pair text, not the node's
    // source uid.
    p.set_string(L"source", target.patient->header().pair1_text);
    optional_value(L"source seq", target.patient->header().pair1_value);
    // Study and series may be absent here, but the patient and node must be set, since they are
    // dereferenced without a check.
    if (target.study) {
        p.set_string(L"study uid", target.study->header().id);
        optional_value(L"study seq", target.study->header().value);
    }
    if (target.series) {
        p.set_string(L"series uid", target.series->header().id);
        optional_value(L"series seq", target.series->header().value);
    }
    return request;
}

} // namespace vemi
