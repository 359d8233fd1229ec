/*
 * Gives the two command-file interfaces their defaulted virtual destructors out of line.
 */
#include "sources/command_file_host.h"

namespace vemi {

command_file_host::~command_file_host() = default;
command_file_area::~command_file_area() = default;

} // namespace vemi
