// The main() of every test program: GoogleTest's, with the toolkit's drawing
// warnings (a painter that cannot begin, a widget misused) failing the test
// that caused them.  They went unseen on standard error before.

#include "platform/toolkit_warnings.h"

#include <gtest/gtest.h>

#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vemi::platform::watch_drawing_warnings(
        [](const std::string& warning) { ADD_FAILURE() << "toolkit warning: " << warning; });
    return RUN_ALL_TESTS();
}
