// The one platform application of the graphics test program: the driver
// measures and draws text, which needs the toolkit's GUI application.

#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_graphics")
