// The one platform application of the platform test program.

#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_platform")
