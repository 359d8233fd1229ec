// The one platform application of the database test program (its windows).

#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_database")
