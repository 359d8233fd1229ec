#pragma once

// What the progress-window tests of the database page set up alike: the
// test application, a node type, a connection that answers on its own
// thread, the window that parents the progress window, and that window.

#include "page_test_support.h"
#include "threaded_connection.h"

#include <gtest/gtest.h>

#include <memory>

namespace vemi::page_testing {

// `App` started, a 200 x 100 `Parent` opened; the test makes `window`.
// Torn down in order: the connection's threads joined (see `join_first`),
// the window closed, the parent closed, the connection dropped.
template <class App, class Window, class Parent = parent_wnd>
struct threaded_run
{
    std::shared_ptr<App> app = std::make_shared<App>();
    std::shared_ptr<test_node_type> type;
    std::shared_ptr<threaded_connection> conn;
    std::shared_ptr<Parent> parent;
    std::shared_ptr<Window> window;
    // False where a reply may wait for the window's cancel: the window goes
    // first then, and the connection joins its threads as it is dropped.
    bool join_first = true;

    explicit threaded_run(threaded_connection::script_type script)
    {
        app->start();
        type = std::make_shared<test_node_type>(app);
        conn = std::make_shared<threaded_connection>(app, std::move(script));
        parent = std::make_shared<Parent>(app, 1.0);
        EXPECT_TRUE(parent->open(200, 100));
    }
    ~threaded_run()
    {
        if (join_first)
            conn->join();
        if (window)
            window->destroy_window();
        window.reset();
        parent->destroy_window();
        conn.reset();
    }
    threaded_run(const threaded_run&) = delete;
    threaded_run& operator=(const threaded_run&) = delete;
};

} // namespace vemi::page_testing
