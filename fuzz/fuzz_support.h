#pragma once

// What the fuzz targets share: an application with a DICOM manager, made
// once per process, and a scratch file for the readers that take a path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::fuzz {

// The process's application: its localisation table and its DICOM manager;
// the codecs are registered and the layer's log lines dropped.
std::shared_ptr<application> fuzz_application();

// Writes the bytes to this process's scratch file (`suffix` names its kind)
// and returns its path.
std::wstring write_scratch_file(const std::uint8_t* data, std::size_t size, const char* suffix);

// A folder of this process's own (created on first use).
std::wstring scratch_folder();

} // namespace vemi::fuzz
