// The platform application of the preference editor tests.
#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_preferences");
