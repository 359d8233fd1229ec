#pragma once

// A session with a given identifier and an application that hands out a node
// manager, for the tests of nodes, connections and sources.

#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/test_event_fake_application.h"

#include <memory>
#include <string>

namespace vemi::test {

class named_session : public session
{
public:
    explicit named_session(std::wstring id) : m_id(std::move(id)) {}
    std::wstring get_identifier() const override { return m_id; }

private:
    std::wstring m_id;
};

class tree_application : public fake_application
{
public:
    std::shared_ptr<node_manager> get_node_manager() const override { return manager; }
    std::shared_ptr<node_manager> manager;
};

} // namespace vemi::test
