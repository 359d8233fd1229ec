#pragma once

// OpenJPEG reading a code stream from memory, as the benchmarks' anchors
// drive the library alone: an input stream over the program's own memory
// stream.

#include "dicom/codec/j2k_memory_stream.h"

#include <openjpeg.h>

namespace vemi::bench {

inline OPJ_SIZE_T read_j2k_memory(void* buffer, OPJ_SIZE_T count, void* user)
{
    const std::int64_t n = static_cast<j2k_memory_stream*>(user)->read(static_cast<std::uint8_t*>(buffer), count);
    return n <= 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(n);
}
inline OPJ_OFF_T skip_j2k_memory(OPJ_OFF_T delta, void* user)
{
    return static_cast<j2k_memory_stream*>(user)->skip(delta);
}
inline OPJ_BOOL seek_j2k_memory(OPJ_OFF_T offset, void* user)
{
    return static_cast<j2k_memory_stream*>(user)->seek(static_cast<std::uint64_t>(offset));
}

// An OpenJPEG input stream over `memory`, which outlives it; the caller
// destroys it (opj_stream_destroy).
inline opj_stream_t* open_j2k_input(j2k_memory_stream& memory)
{
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, memory.size());
    opj_stream_set_read_function(stream, read_j2k_memory);
    opj_stream_set_skip_function(stream, skip_j2k_memory);
    opj_stream_set_seek_function(stream, seek_j2k_memory);
    return stream;
}

} // namespace vemi::bench
