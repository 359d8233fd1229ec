// The one platform application of the DICOM test program: the tag windows'
// tests run real dialogs offscreen.

#include "support/platform_environment.h"

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_dicom")
