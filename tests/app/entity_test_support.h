#pragma once

// Fakes of the opened-entity tests: a source (connection type, connection
// that records its requests, node under the node manager's root), page
// types, a report manager, a graphic manager, and record trees.

#include "app_test_support.h"
#include "core/managers/node_base.h"
#include "core/managers/session.h"
#include "core/pages/entity_page_opener.h"
#include "core/pages/page.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "core/managers/report_manager.h"
#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/connection_type_base.h"
#include "support/temp_folder.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi::test {

// A connection that keeps a clone of every request it accepts, numbered
// from 1, and answers them when the test says so.
class recording_connection final : public connection_base
{
public:
    using connection_base::connection_base;

    struct sent
    {
        int id = 0;
        std::shared_ptr<connection_request_base> request;
    };

    std::wstring get_node_type_id() const override { return L"FAKE"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override;
    bool cancel_request(int request_id, int argument) override;
    bool update_request(int request_id, const connection_request_base& request, int value) override;

    // Delivers `response` to the callback of the request sent `index`-th.
    void respond(const std::shared_ptr<application>& app, std::size_t index,
                 const std::shared_ptr<connection_response_base>& response);

    std::vector<sent> requests() const;
    std::vector<sent> attached() const;
    std::vector<int> cancelled() const;

    // Non-zero: refuse every request with this status code.
    int refuse_with = 0;

private:
    mutable std::mutex m_lock;
    int m_next = 0;
    std::vector<sent> m_requests;
    std::vector<sent> m_attached;
    std::vector<int> m_cancelled;
};

// A session with an identifier.
class named_session final : public session
{
public:
    explicit named_session(std::wstring id) : m_id(std::move(id)) {}
    std::wstring get_identifier() const override { return m_id; }

private:
    std::wstring m_id;
};

// An application with one source: connection type "FAKE", a recording
// connection and its node (source identifier "SRC") under the root.
struct source_fixture
{
    source_fixture();
    ~source_fixture();

    temp_folder folder;
    std::shared_ptr<oapplication> app;
    std::shared_ptr<connection_type_base> type;
    std::shared_ptr<recording_connection> connection;
    std::shared_ptr<node_base> source_node;
    std::vector<std::filesystem::path> temporary_paths;

    // A path in the application's temporary folder (which tests share) with
    // a name of this fixture's own; removed with the fixture.
    std::filesystem::path temporary_path(const std::string& name);

    // Opens the records from the source; answers the opened patients made.
    std::list<std::shared_ptr<opened_patient>> open(const std::list<std::shared_ptr<db::patient_base>>& patients);
};

// Record trees: a patient of source "SRC" with its studies and series.
std::shared_ptr<db::patient_base> make_patient(const std::wstring& id, std::int64_t value,
                                               const std::wstring& source = L"SRC");
std::shared_ptr<db::study_base> add_study(const std::shared_ptr<db::patient_base>& patient, const std::wstring& uid,
                                          std::int64_t value);
std::shared_ptr<db::series_base> add_series(const std::shared_ptr<db::study_base>& study, const std::wstring& uid,
                                            std::int64_t value);

// The opened series of the opened patients, in order.
std::vector<std::shared_ptr<opened_series>> all_series(const std::list<std::shared_ptr<opened_patient>>& patients);

// Records the application events it listens to (event id, a, b) and
// answers `answer` for `answer_event`.
struct event_log
{
    event_log(application& app, std::vector<int> ids);
    ~event_log();
    struct entry
    {
        int id;
        std::intptr_t a;
        std::intptr_t b;
    };
    std::vector<entry> entries;
    std::vector<int> ids() const;
    int answer_event = -1;
    int answer = 0;
    // Runs inside the broadcast (its arguments are alive only then).
    std::function<void(const entry&)> on_event;

private:
    application& m_app;
    std::vector<int> m_ids;
};

// The "VIEWER" page type: records what it is asked to open and which
// series may close.
class fake_viewer_type final : public page_type, public entity_page_opener
{
public:
    explicit fake_viewer_type(std::shared_ptr<application> app, std::wstring id = L"VIEWER")
        : page_type(std::move(app), std::move(id), L"Viewer", 0, 0)
    {
    }
    void create_main_window(std::shared_ptr<page_window>&, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
    }
    void open_entities(const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                       const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                       const std::shared_ptr<opened_study>& study, int flag,
                       const std::list<std::shared_ptr<opened_series>>& chosen) override
    {
        opens.push_back({protocol, layout, study, flag, chosen});
    }
    int can_close_series(const std::shared_ptr<opened_series>& series) override
    {
        asked.push_back(series.get());
        return refused == series.get() ? 0 : 1;
    }
    int read_series_properties(const std::shared_ptr<opened_series>& series, core::blob& reader) override;

    struct open_call
    {
        std::shared_ptr<db::hanging_protocol_base<wchar_t>> protocol;
        std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
        std::shared_ptr<opened_study> study;
        int flag;
        std::list<std::shared_ptr<opened_series>> chosen;
    };
    std::vector<open_call> opens;
    std::vector<const opened_series*> asked;
    const opened_series* refused = nullptr;
    std::vector<std::string> properties_read;
};

class fake_report_manager final : public report_manager
{
public:
    fake_report_manager() : report_manager(nullptr) {}
    int can_close_study(const std::shared_ptr<opened_study>& study) override
    {
        asked.push_back(study.get());
        return refused == study.get() ? 0 : 1;
    }
    void attach_report(const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<db::report_base>& entry,
                       int value) override
    {
        attached.push_back({patient, entry, value});
    }
    struct attachment
    {
        std::shared_ptr<opened_patient> patient;
        std::shared_ptr<db::report_base> entry;
        int value;
    };
    std::vector<attachment> attached;
    std::vector<const opened_study*> asked;
    const opened_study* refused = nullptr;
};

// The real manager with its two streamed-image calls recorded instead.
class fake_graphic_manager final : public ographic_manager
{
public:
    fake_graphic_manager() : ographic_manager(nullptr, {}) {}
    void decode_streamed_image(std::shared_ptr<dicom_file>& out,
                               const std::list<std::shared_ptr<dicom_stream_file>>& parts, int* picture_size,
                               int* header_size) override;
    int queue_stream_decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image,
                            int priority) override;

    std::shared_ptr<dicom_file> decoded; // what decoding answers
    int decoded_width = 0;
    int decoded_height = 0;
    mutable std::mutex lock;
    int decode_calls = 0;
    struct queued
    {
        opened_series* series;
        opened_image* image;
        int high_priority;
    };
    std::vector<queued> queue;
};

// A small CT image file made with the toolkit (16-bit signed pixels of
// `columns` x `rows`, the instance number given, SOP instance UID
// "1.2.3.<instance>").
void write_ct_file(const std::filesystem::path& path, int instance, int columns = 4, int rows = 4);
// A video file in an MPEG syntax whose stream is still to come.
void write_announced_video_file(const std::filesystem::path& path, const std::string& sop_instance_uid);
// The file loaded through the application's DICOM manager; empty when it
// does not load.
std::shared_ptr<dicom_file> load_dicom(application& app, const std::filesystem::path& path);

// A response of a download: status, parameters filled by the caller.
std::shared_ptr<connection_response_base> make_response(int status);

} // namespace vemi::test
