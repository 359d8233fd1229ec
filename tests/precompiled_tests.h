// The test programs' precompiled header: GoogleTest, GoogleMock and the
// standard headers.
#pragma once

#include "platform/precompiled_std.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
