#pragma once

#include "sources/connection_request_base.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class connection;
class node;
class opened_series;
namespace db {
class patient_base;
class study_base;
class series_base;
} // namespace db

// The records and the source of one opened series, as the application's
// requests to a source name it.
struct series_request_target
{
    std::shared_ptr<db::patient_base> patient;
    std::shared_ptr<db::study_base> study;
    std::shared_ptr<db::series_base> series;
    std::shared_ptr<node> source_node;
    std::shared_ptr<connection> source_connection;
};

// Fills `target` from the series up: its study, the study's patient, the
// three records, the patient's source node and that node's connection.
// True when the patient record and the connection were found (then every
// member is set but possibly the study and series records).
bool resolve_series_target(const std::shared_ptr<opened_series>& series, series_request_target& target);

// The requests the application sends to sources for opened entities.  Each
// is made with version -1 and time-out -1; the caller sets the callback and
// the owner where the request has them.  The record arguments must not be
// empty (the study and series of the icon request may be).

// "transfer": "source", "owner", "pid", "pseq", "study uid", "study seq",
// "series uid", "series seq", "include properties" 1, "format" ("ost" when the
// connection takes streamed images, then "min res"; else "dcm") and "mpeg
// format" "ost" when the connection takes MPEG streams.
std::unique_ptr<connection_request_base> make_transfer_request(const series_request_target& target);

// "load image priority": "count" and, unless 0, "indexes" (little-endian
// 32-bit integers in list order).
std::unique_ptr<connection_request_base> make_load_priority_request(node& source_node,
                                                                     const std::list<std::int32_t>& indexes);

// "get mpeg stream": the series keys of "transfer", then "image uid".
std::unique_ptr<connection_request_base> make_mpeg_stream_request(const series_request_target& target,
                                                                  const std::wstring& image_uid);

// "get icon": "pid", "pseq", "source" (the patient record's source text),
// "source seq", "study uid", "study seq", "series uid", "series seq"; the
// 64-bit values are left out when they are -1.
std::unique_ptr<connection_request_base> make_icon_request(const series_request_target& target);

// Whether the connection takes streamed images, its minimum resolution and
// whether it takes MPEG streams (0 for connections that do not tell).
int accepts_streamed_images(const connection* c);
int get_min_resolution(const connection* c);
int accepts_mpeg_streams(const connection* c);

} // namespace vemi
