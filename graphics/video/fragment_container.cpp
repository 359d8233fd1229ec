/*
 * Opens a container on a fragment_reader through a custom input whose callbacks receive the reader
 * itself as their opaque pointer. The caller owns the returned context and must hand it back to
 * close_fragment_container, which frees the container and then the input.
 */
#include "graphics/video/fragment_container.h"

#include "graphics/video/fragment_reader.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vemi::graphics::video {

namespace {

constexpr int input_buffer_size = 32768;
// The buffer gets 32 spare bytes beyond the size given to the IO context.
constexpr int input_buffer_spare = 32;

int read_fragments(void* opaque, std::uint8_t* buffer, int size)
{
    const std::size_t got = static_cast<fragment_reader*>(opaque)->read(buffer, static_cast<std::size_t>(size));
    return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}

std::int64_t seek_fragments(void* opaque, std::int64_t position, int whence)
{
    auto* reader = static_cast<fragment_reader*>(opaque);
    // AVSEEK_SIZE reports the size without moving; the other modes are relative to the start, the
    // current position or the end.
    if (whence & AVSEEK_SIZE)
        return reader->size();
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: position += reader->position(); break;
    case SEEK_END: position += reader->size(); break;
    default: return -1;
    }
    return reader->seek(position) ? position : -1;
}

void free_input(AVIOContext*& io)
{
    if (!io)
        return;
    // Frees the IO context's current buffer, which the library may have replaced.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

} // namespace

AVFormatContext* open_fragment_container(fragment_reader& reader)
{
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(input_buffer_size + input_buffer_spare));
    if (!buffer)
        return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, input_buffer_size, 0, &reader, &read_fragments, nullptr,
                                         &seek_fragments);
    if (!io) {
        av_free(buffer);
        return nullptr;
    }
    AVFormatContext* container = avformat_alloc_context();
    if (!container) {
        free_input(io);
        return nullptr;
    }
    container->pb = io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&container, "dummyFileName", nullptr, nullptr) < 0) {
        free_input(io); // the failed open freed the container
        return nullptr;
    }
    // Global side data is then injected into each stream's next packet and again after seeks.
    av_format_inject_global_side_data(container);
    if (avformat_find_stream_info(container, nullptr) < 0) {
        close_fragment_container(container);
        return nullptr;
    }
    return container;
}

void close_fragment_container(AVFormatContext*& container)
{
    if (!container)
        return;
    // pb is read first because closing a custom-IO container leaves the input open and nulls the
    // pointer.
    AVIOContext* io = container->pb;
    avformat_close_input(&container);
    free_input(io);
    container = nullptr;
}

} // namespace vemi::graphics::video
