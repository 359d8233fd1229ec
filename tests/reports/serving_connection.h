#pragma once

// A source connection that serves the five report requests from a fixture
// folder, each answer on a thread of its own, with statuses a test scripts.
//
// The fixture folder holds "templates/<id>/<version>/..." and
// "reports/<report uid>/...": every file under the folder a download names is
// sent as a file transfer named by its path relative to that folder.

#include "core/runtime/operation_result.h"
#include "db/items/report_base.h"
#include "sources/connection_base.h"
#include "sources/connection_type_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vemi::report_testing {

// What the connection answers to one command.
struct served_answer
{
    int status = response_success;
    int code = 0;
    // Further files sent as they are: (name, path of the received file).
    std::vector<std::pair<std::wstring, std::wstring>> extra_files;
    // The answer waits until release() (or a cancel) lets it go.
    bool held = false;
};

class serving_connection final : public connection_base
{
public:
    serving_connection(std::shared_ptr<connection_type_base> type, std::filesystem::path fixtures)
        : connection_base(std::move(type), L"report source"), m_fixtures(std::move(fixtures))
    {
    }
    ~serving_connection() override { join(); }

    // Waits for every answering thread; call before letting go of the
    // application.
    void join()
    {
        release();
        for (auto& t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
    }
    void release()
    {
        std::lock_guard hold(m_lock);
        m_released = true;
        m_woken.notify_all();
    }

    std::wstring get_node_type_id() const override { return L"REPORTS"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }

    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        if (result.status != 0)
            return;
        std::shared_ptr<connection_request_base> copy(request.clone());
        served_answer script;
        int id;
        {
            std::lock_guard hold(m_lock);
            id = ++m_last_id;
            requests.push_back(copy);
            if (const auto it = answers.find(request.command); it != answers.end())
                script = it->second;
        }
        if (request_id)
            *request_id = id;
        auto answer = make_answer(*copy, script);
        m_threads.emplace_back([this, copy, id, answer, held = script.held] {
            if (held) {
                std::unique_lock hold(m_lock);
                m_woken.wait(hold, [this] { return m_released || cancelled > 0; });
            }
            copy->deliver(get_application(), id, answer);
        });
    }
    bool cancel_request(int request_id, int) override
    {
        std::lock_guard hold(m_lock);
        ++cancelled;
        cancelled_ids.push_back(request_id);
        m_woken.notify_all();
        return true;
    }

    // The requests sent of one command, in order.
    std::vector<std::shared_ptr<connection_request_base>> sent(const std::wstring& command)
    {
        std::lock_guard hold(m_lock);
        std::vector<std::shared_ptr<connection_request_base>> out;
        for (const auto& r : requests)
            if (r->command == command)
                out.push_back(r);
        return out;
    }

    std::map<std::wstring, served_answer> answers;
    std::vector<std::shared_ptr<connection_request_base>> requests;
    std::vector<int> cancelled_ids;
    int cancelled = 0;

private:
    void add_folder(connection_response_base& answer, const std::filesystem::path& folder) const
    {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file()) {
                file_transfer_base<wchar_t> transfer;
                transfer.path = entry.path().wstring();
                answer.parameters().set_file_transfer(entry.path().lexically_relative(folder).generic_wstring(),
                                                      transfer);
            }
    }

    std::shared_ptr<connection_response_base> make_answer(const connection_request_base& request,
                                                          const served_answer& script) const
    {
        auto answer = std::make_shared<connection_response_base>(-1);
        answer->status = script.status;
        answer->error_code = script.code;
        if (script.status != response_success)
            return answer;
        int error = 0;
        const auto& p = request.parameters();
        if (request.command == L"get report template files")
            add_folder(*answer,
                       m_fixtures / "templates" / p.get_string(L"id", error) / p.get_string(L"version", error));
        else if (request.command == L"get report files")
            add_folder(*answer, m_fixtures / "reports" / p.get_string(L"report uid", error));
        else if (request.command == L"import report") {
            // The source stores the report under an identity of its own.
            const auto item = std::dynamic_pointer_cast<db::report_base>(p.get_custom_value(L"item", error));
            if (item) {
                auto stored = std::static_pointer_cast<db::report_base>(item->clone());
                stored->header().id = L"STORED-" + item->header().id;
                stored->header().value = 900;
                answer->parameters().set_custom_value(L"item", stored);
            }
        }
        for (const auto& [name, path] : script.extra_files) {
            file_transfer_base<wchar_t> transfer;
            transfer.path = path;
            answer->parameters().set_file_transfer(name, transfer);
        }
        return answer;
    }

    std::filesystem::path m_fixtures;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_released = false;
    int m_last_id = 0;
};

} // namespace vemi::report_testing
