// The one platform application of the viewer test program.

#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_viewer")
