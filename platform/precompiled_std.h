// The standard headers nearly every source file reaches through its own
// includes, part of the platform library's and the test programs'
// precompiled headers (see cmake/VemiLayers.cmake).  Only standard headers
// belong here: a project header would make every file depend on it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
