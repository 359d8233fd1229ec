#pragma once

// The end of a journey in the real program: quit through the frame's
// question, the program's status, and its standard error read for the
// toolkit's warnings (a warning there is a fault).

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace vemi::testing::e2e {

// The program's standard error, in the file `errors`, holds no warning of
// the toolkit.
inline void expect_no_toolkit_warnings(const std::string& errors)
{
    const std::string text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject"})
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 2000);
}

// Quits through the frame's question: the program ends with status 0, its
// standard error (the file `errors`) free of toolkit warnings.
inline void quit_without_warnings(const x_display& x, Window frame, child_process& program, const std::string& errors)
{
    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    expect_no_toolkit_warnings(errors);
}

} // namespace vemi::testing::e2e
