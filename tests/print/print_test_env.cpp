// The platform application of the printing tests.
#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_print");
