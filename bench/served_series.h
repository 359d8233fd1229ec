/*
 * Opens one series through the application's download path for a benchmark: served_series makes an
 * offscreen application, registers a connection type and a source node backed by a
 * serving_connection, and opens a patient record so that the series exists before any image
 * arrives. Its download queues that series and pumps the GUI loop. serving_connection answers any
 * request by starting a worker thread that delivers one transfer response per file, then a success
 * response. The connection and the application are shared between that worker and the application
 * thread, and the worker is joined only when the connection is destroyed.
 */
#pragma once

// A series opened through the application's download path: a connection of
// the benchmark's own serves a list of files (one "transfer" response per
// file, then the end, from a worker thread) to an application made
// offscreen, whose download scheduler and application-thread window receive
// them.

#include "app/oapplication.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node_base.h"
#include "core/managers/node_manager.h"
#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "platform/application.h"
#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/connection_type_base.h"

#include <filesystem>
#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace vemi::bench {

// Serves "transfer" from a list of files on a worker thread.
class serving_connection final : public connection_base
{
public:
    serving_connection(const std::shared_ptr<connection_type>& type, std::vector<std::filesystem::path> files,
                       std::shared_ptr<application> app)
        : connection_base(type, L"bench"), m_files(std::move(files)), m_app(std::move(app))
    {
    }
    // Joining keeps the worker's lambda, which reads m_files and m_app through this, from
    // outliving the connection.
    ~serving_connection() override
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    std::wstring get_node_type_id() const override { return L"BENCH"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        // A request that has already failed is left unanswered: no id is set and no thread starts.
        if (result.status != 0)
            return;
        if (request_id)
            *request_id = 1;
        // The request is cloned because the caller's reference need not live as long as the worker
        // thread, which delivers through the copy.
        std::shared_ptr<connection_request_base> owned(request.clone());
        m_worker = std::thread([this, owned] {
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                auto r = std::make_shared<connection_response_base>(-1);
                r->status = response_part;
                file_transfer_base<wchar_t> t;
                t.path = m_files[i].wstring();
                t.kind = L"dcm";
                r->parameters().set_file_transfer(L"file", t);
                r->parameters().set_int(L"image index", int(i));
                // For three files, the part responses carry done 0, 1, 2 and remaining 3, 2, 1,
                // and the image index always equals done_count.
                r->done_count = int(i);
                r->remaining_count = int(m_files.size() - i);
                owned->deliver(m_app, 1, r);
            }
            // After the last file, a response with response_success ends the transfer; with an
            // empty list it is the only response delivered.
            auto end = std::make_shared<connection_response_base>(-1);
            end->status = response_success;
            owned->deliver(m_app, 1, end);
        });
    }

private:
    std::vector<std::filesystem::path> m_files;
    std::shared_ptr<application> m_app;
    std::thread m_worker;
};

// An application over `executable_folder` with one opened series whose
// images `files` will deliver: `download` receives them.
struct served_series
{
    served_series(const std::filesystem::path& executable_folder, const std::vector<std::filesystem::path>& files)
    {
        oapplication_options options;
        options.executable_folder = executable_folder.wstring();
        app = create_application(std::move(options));
        type = std::make_shared<connection_type_base>(app, L"BENCH", L"Bench", L"1.0.0.0");
        app->get_connection_manager()->set_connection_type(type, 1);
        connection = std::make_shared<serving_connection>(type, files, app);
        source = std::make_shared<node_base>(app, std::weak_ptr<node_type>(), L"", L"bench", L"BENCHSRC", connection);
        // The node is attached under the node manager's root, and the destructor detaches it with
        // a null parent before shutdown.
        source->set_parent(app->get_node_manager()->get_root(), 0);
        auto patient = db::patient_base::create();
        patient->header().id = L"BENCH";
        patient->header().pair1_text = L"BENCHSRC";
        auto study = db::study_base::create();
        study->header().id = L"1.2.3";
        study->set_parent(patient);
        auto series_record = db::series_base::create();
        series_record->header().id = L"1.2.3.4";
        series_record->set_parent(study);
        entities_to_open what;
        what.source = source;
        what.patients = {patient};
        app->open_entities(what);
        // Each front() below assumes open_entities opened this patient with at least one study and
        // one series; on an empty list, front() is undefined.
        std::list<std::shared_ptr<opened_patient>> opened;
        app->get_opened_patients(opened);
        std::list<std::shared_ptr<opened_study>> studies;
        opened.front()->get_studies(studies, -1, true);
        std::list<std::shared_ptr<opened_series>> series_list;
        studies.front()->get_series_list(series_list, -1, true);
        series = series_list.front();
    }
    ~served_series()
    {
        // Drops this object's hold on the series before the application shuts down; the members
        // themselves are destroyed only after this body runs.
        series.reset();
        app->broadcast(52, 0, 0);
        source->set_parent(nullptr, 0);
        app->shutdown();
    }

    // Queues the series for loading and runs the GUI loop until it is received.
    void download(platform::application& gui)
    {
        app->add_series_loading_queue(series, 1);
        // Pumping pending messages lets the application thread handle what the worker delivers;
        // the loop has no time limit and exits only once the series' state is no longer 8.
        while (series->get_status().state == 8)
            gui.process_pending_messages();
    }

    std::shared_ptr<oapplication> app;
    std::shared_ptr<connection_type_base> type;
    // Kept so the benchmark holds the serving connection; its worker is joined when the last
    // reference to it is released.
    std::shared_ptr<serving_connection> connection;
    std::shared_ptr<node_base> source;
    std::shared_ptr<opened_series> series;
};

} // namespace vemi::bench
