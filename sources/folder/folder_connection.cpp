/*
 * Provides the folder source: a connection type that makes connections named after a folder, each
 * of which runs every request on its own folder_thread. A worker is listed in m_running before it
 * starts. When it calls request_finished it moves to m_finished, and it is joined later, at the
 * next send_request or in the destructor, never while m_lock is held. stop_all_requests closes the
 * connection to new requests and waits for the running list to empty.
 */
#include "sources/folder/folder_connection.h"

#include "core/runtime/file_utils.h"

#include "core/application.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "sources/connection_request_base.h"
#include "sources/folder/folder_thread.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vemi {

namespace {

// The status given when a request is refused, both after stop_all_requests and when a worker fails
// to start.
constexpr int refused_not_accepting = 103;

std::wstring folder_type_name(const std::shared_ptr<application>& app)
{
    // Without an application there is no localisation table, so the fixed name "Folder" is used.
    return app ? app->get_localisation_table()["PLUG_FOLDER_CONNECTION_TYPE_NAME"] : L"Folder";
}

} // namespace

folder_connection_type::folder_connection_type(std::shared_ptr<application> app)
    : connection_type_base(app, L"OSFolderConnection", folder_type_name(app), L"1.0.0.0")
{
}

std::shared_ptr<connection> folder_connection_type::create_connection(const std::wstring& name)
{
    auto made = std::make_shared<folder_connection>(shared_from_this(), name);
    // The category is held weakly. Once it is gone, new connections get an empty parent.
    made->set_parent_node(m_category.lock());
    return made;
}

std::shared_ptr<connection> folder_connection_type::create_connection_interactive(const std::shared_ptr<wnd>& parent)
{
    const std::wstring folder = browse_for_folder(L"", parent);
    // An empty path from the folder browser means no folder was chosen, so no connection is made.
    if (folder.empty())
        return nullptr;
    return create_connection(folder);
}

void folder_connection_type::set_category_node(const std::shared_ptr<node>& category)
{
    m_category = category;
}

folder_connection::folder_connection(const std::shared_ptr<connection_type>& type, std::wstring name)
    : connection_base(type, std::move(name))
{
}

folder_connection::~folder_connection()
{
    // Under the lock, running workers are cancelled and both lists are emptied. Every worker is
    // then joined after the lock is released, because a finishing worker takes m_lock in
    // request_finished.
    std::list<std::shared_ptr<folder_thread>> all;
    {
        std::lock_guard guard(m_lock);
        for (auto& w : m_running)
            w->cancel();
        all.splice(all.end(), m_running);
        all.splice(all.end(), m_finished);
    }
    for (auto& w : all)
        w->join();
}

std::shared_ptr<node> folder_connection::get_parent_node() const
{
    std::lock_guard guard(m_lock);
    return m_parent_node.lock();
}

void folder_connection::set_parent_node(const std::shared_ptr<node>& parent)
{
    std::lock_guard guard(m_lock);
    m_parent_node = parent;
}

void folder_connection::send_request(int* request_id, const connection_request_base& request,
                                     operation_result& result)
{
    std::list<std::shared_ptr<folder_thread>> done;
    {
        std::lock_guard guard(m_lock);
        // Workers that reported themselves finished are reaped first. So m_finished holds only the
        // workers that finished since the previous request.
        done.swap(m_finished);
    }
    for (auto& w : done)
        w->join(); // outside the lock: a worker may be calling request_finished
    done.clear();

    // An id is handed out even when the caller's result already carries a failure status. In that
    // case no worker is made.
    const int id = m_application ? m_application->next_unique_id() : 0;
    if (request_id)
        *request_id = id;
    if (result.status != 0)
        return;
    // The worker gets its own clone of the request, so the caller's request need not outlive the
    // call.
    auto worker = std::make_shared<folder_thread>(m_application, request.clone(), id,
                                                  std::static_pointer_cast<folder_connection>(shared_from_this()));
    std::lock_guard guard(m_lock);
    // This is checked under the lock, so a request that arrives during stop_all_requests is
    // refused rather than started after the cancel pass. When refused, the worker built above is
    // dropped without being started.
    if (!m_accepting) {
        result = {1, refused_not_accepting, {}};
        return;
    }
    // Listed before it starts, so that its request_finished always finds it.
    m_running.push_back(worker);
    if (!worker->start()) {
        m_running.pop_back();
        result = {1, refused_not_accepting, {}};
    }
}

bool folder_connection::cancel_request(int request_id, int)
{
    std::lock_guard guard(m_lock);
    // Only running workers are searched, so a finished or unknown id gives false.
    for (auto& w : m_running)
        if (w->get_request_id() == request_id) {
            w->cancel();
            return true;
        }
    return false;
}

bool folder_connection::update_request(int request_id, const connection_request_base& request, int)
{
    std::lock_guard guard(m_lock);
    for (auto& w : m_running)
        if (w->get_request_id() == request_id) {
            // Like the request, the update reaches the worker as a clone.
            w->add_update_request(request.clone());
            return true;
        }
    return false;
}

operation_result folder_connection::close_session(const std::shared_ptr<session>&, int)
{
    // Nothing is kept per session here, so closing answers success without doing anything.
    return {0, 0, {}};
}

bool folder_connection::stop_all_requests()
{
    {
        std::lock_guard guard(m_lock);
        // Nothing here sets m_accepting back, so from now on the connection refuses every request.
        m_accepting = 0;
        for (auto& w : m_running)
            w->cancel();
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 100 ms and releases the lock while sleeping, so workers can still call
    // request_finished. After 10 s it reports the count on stderr and gives up. Workers are not
    // joined here.
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (m_running.empty())
                return true;
            if (std::chrono::steady_clock::now() >= limit) {
                std::fprintf(stderr, "folder source: %zu request(s) still running after 10 s\n", m_running.size());
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void folder_connection::request_finished(const std::shared_ptr<folder_thread>& worker)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_running.begin(); it != m_running.end(); ++it)
        if (*it == worker) {
            // splice moves the list node itself, so the worker is not copied and other iterators
            // stay valid. A worker that is not in m_running is ignored.
            m_finished.splice(m_finished.end(), m_running, it);
            return;
        }
}

int folder_connection::running_count() const
{
    std::lock_guard guard(m_lock);
    // This is only a snapshot, since workers may finish as soon as the lock is released.
    return static_cast<int>(m_running.size());
}

} // namespace vemi
