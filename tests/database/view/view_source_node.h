#pragma once

// A source node for the view window's requests: a connection set by the
// test, a session id that a sign-in renews, and capability 9 (searching
// without a restricting filter needs no confirmation) switchable.

#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi::test {

class view_source_node final : public node
{
public:
    explicit view_source_node(std::shared_ptr<application> app, std::wstring identifier = L"src",
                              std::wstring name = L"Source", std::wstring source_uid = L"SRC1")
        : node(std::move(app)), m_identifier(std::move(identifier)), m_name(std::move(name)),
          m_source_uid(std::move(source_uid))
    {
    }
    void lock() override {}
    void unlock() override {}
    std::wstring get_identifier() override { return m_identifier; }
    std::wstring get_name() override { return m_name; }
    std::vector<std::shared_ptr<node>> get_children() override { return {}; }
    std::shared_ptr<node_type> get_type() override { return nullptr; }
    int get_number() override { return 0; }
    std::wstring get_source_uid() override { return m_source_uid; }
    std::shared_ptr<connection> get_connection() override { return conn; }
    std::shared_ptr<session> get_session() override { return nullptr; }
    std::shared_ptr<node> get_parent() override { return nullptr; }
    int set_parent(const std::shared_ptr<node>&, int) override { return 0; }
    void add_child(const std::shared_ptr<node>&) override {}
    void remove_child(const node*) override {}
    int supports_operation(int code) override { return code == 9 ? capability_9 : 0; }
    std::wstring get_session_id() override { return session_id; }
    // The sign-in: a new session id.
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        session_id = L"S2";
        return {0, 0, {}};
    }

    std::shared_ptr<connection> conn;
    int capability_9 = 1;
    std::wstring session_id = L"S1";
    int sign_ins = 0;

private:
    std::wstring m_identifier, m_name, m_source_uid;
};

} // namespace vemi::test
