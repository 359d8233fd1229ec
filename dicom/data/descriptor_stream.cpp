/*
 * Reads a DICOM file from a file descriptor or from bytes in memory through the toolkit's own
 * parser. A byte_source supplies bytes by offset, source_producer turns it into the toolkit's
 * producer with a position, a byte limit, an abandon flag and, for files, 64 KiB block reads, and
 * source_input_stream wraps the producer. When the toolkit leaves a large value unread, newFactory
 * gives it a factory that later reopens the source at that value, even inside deflated data.
 * read_source checks the first bytes, then parses, and accepts the result only if neither the
 * limit nor abandonment cut the read short. read_from_memory also loads every value, so nothing
 * still points back into the stream.
 */
#include "dicom/data/descriptor_stream.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrma.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dctagkey.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

// The preamble, "DICM" and the first element header after it.
constexpr std::size_t lead_in = 132;

// Where the bytes come from: a file (by descriptor) or memory.
class byte_source
{
public:
    virtual ~byte_source() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `length` bytes at `offset`; below 0 on an error.
    virtual long long read_at(void* out, std::size_t length, std::uint64_t offset) const = 0;
    // Whether reads are worth gathering into larger ones (system calls).
    virtual bool buffered() const { return false; }
};

// Owns `fd` and closes it on destruction; copying is deleted so the descriptor is closed exactly
// once.
class descriptor_source final : public byte_source
{
public:
    descriptor_source(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    ~descriptor_source() override { ::close(m_fd); }
    descriptor_source(const descriptor_source&) = delete;
    descriptor_source& operator=(const descriptor_source&) = delete;
    // The size from fstat at open time; read() lowers the producer's view of it if the file
    // shrinks later.
    std::uint64_t size() const override { return m_size; }
    bool buffered() const override { return true; }
    // Retries only on EINTR; otherwise returns what pread gave: 0 at end of file, -1 on an error.
    long long read_at(void* out, std::size_t length, std::uint64_t offset) const override
    {
        for (;;) {
            const ssize_t got = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

// Shares the vector, so factories made later can still reopen values after the reader is gone.
class memory_source final : public byte_source
{
public:
    explicit memory_source(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t size() const override { return m_bytes->size(); }
    long long read_at(void* out, std::size_t length, std::uint64_t offset) const override
    {
        // Reading at or past the end yields 0, which the producer treats as the end of the source.
        if (offset >= m_bytes->size())
            return 0;
        const std::size_t count = std::min<std::uint64_t>(length, m_bytes->size() - offset);
        std::memcpy(out, m_bytes->data() + offset, count);
        return static_cast<long long>(count);
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

// Reads [position, size) of the source; `limit` bounds the bytes read
// (skipping reads nothing).  avail() is what remains of the source.  Once
// `abandon` (when given) is set, the stream fails at its next use.
class source_producer final : public DcmProducer
{
public:
    // The size is taken once here; `limit` counts bytes actually read, not positions skipped.
    source_producer(std::shared_ptr<const byte_source> source, std::uint64_t position, std::uint64_t limit,
                    const std::atomic<bool>* abandon)
        : m_source(std::move(source)), m_position(position), m_size(m_source->size()), m_limit(limit),
          m_abandon(abandon)
    {
    }

    // Once abandoned, both good() and status() report failure whatever the last read did.
    OFBool good() const override { return m_status.good() && !abandoned(); }
    OFCondition status() const override { return abandoned() ? EC_InvalidStream : m_status; }
    OFBool eos() override { return abandoned() || m_position >= m_size || m_read >= m_limit; }
    offile_off_t avail() override
    {
        if (!good() || eos())
            return 0;
        // Bounded by both the source and the limit: with size 1000, position 900, limit 50 and 30
        // already read, this gives min(100, 20) = 20.
        return static_cast<offile_off_t>(std::min(m_size - m_position, m_limit - m_read));
    }

    offile_off_t read(void* buffer, offile_off_t length) override
    {
        if (abandoned()) {
            m_status = EC_InvalidStream;
            return 0;
        }
        // avail() is 0 after an error or at the end, so later reads return 0 without touching the
        // source.
        const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(length), avail());
        std::uint64_t done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < wanted) {
            const long long got = fetch(out + done, static_cast<std::size_t>(wanted - done), m_position + done);
            // Lowering m_size to where reading stopped makes eos() true from now on, so the parser
            // sees an end rather than looping.
            if (got <= 0) {
                // A file that shrank while read, or a read error: the end.
                m_size = m_position + done;
                if (got < 0)
                    m_status = EC_InvalidStream;
                break;
            }
            done += static_cast<std::uint64_t>(got);
        }
        m_position += done;
        m_read += done;
        return static_cast<offile_off_t>(done);
    }

    // Skipping moves the position without reading, so it does not count against the limit; it
    // stops at the end of the source.
    offile_off_t skip(offile_off_t length) override
    {
        if (length <= 0 || abandoned())
            return 0;
        const std::uint64_t left = m_position < m_size ? m_size - m_position : 0;
        const std::uint64_t skipped = std::min<std::uint64_t>(static_cast<std::uint64_t>(length), left);
        m_position += skipped;
        return static_cast<offile_off_t>(skipped);
    }

    // Goes back no further than offset 0.
    void putback(offile_off_t count) override
    {
        const std::uint64_t back = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), m_position);
        m_position -= back;
    }

    // Stopped by the limit, not by the end of the source.
    bool limit_reached() const { return m_read >= m_limit && m_position < m_size; }
    std::uint64_t position() const { return m_position; }
    // A relaxed load is enough: the flag only asks the stream to stop and publishes no other data.
    bool abandoned() const { return m_abandon && m_abandon->load(std::memory_order_relaxed); }

private:
    // The toolkit reads a few bytes at a time: a file is read in blocks.
    static constexpr std::size_t block = 64 * 1024;

    // Memory sources and reads of a whole block or more go straight to the source; smaller reads
    // of a file come from one cached 64 KiB block, refilled starting at `at` when `at` lies
    // outside it.
    long long fetch(char* out, std::size_t length, std::uint64_t at)
    {
        if (!m_source->buffered() || length >= block)
            return m_source->read_at(out, length, at);
        if (at < m_block_at || at >= m_block_at + m_block_size) {
            m_block.resize(block);
            const long long got = m_source->read_at(m_block.data(), block, at);
            if (got <= 0)
                return got;
            m_block_at = at;
            m_block_size = static_cast<std::size_t>(got);
        }
        // The result may be shorter than asked: with a block at 0 holding 65536 bytes, a 10-byte
        // read at 65530 returns 6, and read() calls again at 65536, which refills the block.
        const std::size_t count =
            std::min<std::uint64_t>(length, m_block_at + m_block_size - at);
        std::memcpy(out, m_block.data() + (at - m_block_at), count);
        return static_cast<long long>(count);
    }

    std::shared_ptr<const byte_source> m_source;
    std::uint64_t m_position;
    std::uint64_t m_size;
    std::uint64_t m_limit;
    const std::atomic<bool>* m_abandon;
    std::uint64_t m_read = 0;
    OFCondition m_status = EC_Normal;
    std::vector<char> m_block;
    std::uint64_t m_block_at = 0;
    // Starts at 0, so the first small read of a file always fills the block.
    std::size_t m_block_size = 0;
};

class source_input_stream final : public DcmInputStream
{
public:
    // m_source is declared before m_producer, so it copies `source` before the producer's
    // initializer moves it out; reordering those members would leave m_source empty.
    source_input_stream(std::shared_ptr<const byte_source> source, std::uint64_t position, std::uint64_t limit,
                        std::string path_for_values, const std::atomic<bool>* abandon = nullptr)
        // The base keeps the producer's address; it is built just after.
        : DcmInputStream(&m_producer), m_source(source), m_producer(std::move(source), position, limit, abandon),
          m_path_for_values(std::move(path_for_values))
    {
    }

    // The producer position and tell() are taken before the filter is installed, marking where the
    // compressed bytes begin and what tell() was there; only the first successful install is
    // recorded.
    OFCondition installCompressionFilter(E_StreamCompression type) override
    {
        const std::uint64_t raw = m_producer.position();
        const offile_off_t at = tell();
        const OFCondition status = DcmInputStream::installCompressionFilter(type);
        if (status.good() && !m_compressed) {
            m_compressed = true;
            m_compression = type;
            m_compressed_from = raw;
            m_inflated_base = at;
        }
        return status;
    }

    DcmInputStreamFactory* newFactory() const override;

    bool limit_reached() const { return m_producer.limit_reached(); }
    bool abandoned() const { return m_producer.abandoned(); }

private:
    std::shared_ptr<const byte_source> m_source;
    source_producer m_producer;
    std::string m_path_for_values;
    bool m_compressed = false;
    E_StreamCompression m_compression = ESC_none;
    std::uint64_t m_compressed_from = 0; // where the compressed bytes begin
    offile_off_t m_inflated_base = 0;    // tell() when they began
};

// Reopens a value left in the source: a new stream at the value's place
// (for compressed data, from the start of the compressed bytes, skipping
// what comes before the value once inflated).
class source_stream_factory final : public DcmInputStreamFactory
{
public:
    source_stream_factory(std::shared_ptr<const byte_source> source, std::uint64_t position,
                          E_StreamCompression compression, std::uint64_t inflated_skip)
        : m_source(std::move(source)), m_position(position), m_compression(compression),
          m_inflated_skip(inflated_skip)
    {
    }
    DcmInputStream* create() const override
    {
        // A reopened value is read without a byte limit, without a path and without an abandon
        // flag.
        auto* stream = new source_input_stream(m_source, m_position, ~std::uint64_t{0}, std::string());
        // For deflated data the new stream inflates again from the start of the compressed bytes
        // and skips the inflated bytes before the value; if the filter fails or fewer bytes can be
        // skipped, it is deleted and null returned.
        if (m_compression != ESC_none &&
            (stream->installCompressionFilter(m_compression).bad() ||
             stream->skip(static_cast<offile_off_t>(m_inflated_skip)) != static_cast<offile_off_t>(m_inflated_skip))) {
            delete stream;
            return nullptr;
        }
        return stream;
    }
    DcmInputStreamFactory* clone() const override { return new source_stream_factory(*this); }
    // Not the file stream of a named file: the toolkit never takes it for
    // the file it writes to.
    DcmInputStreamFactoryType ident() const override { return DFT_DcmInputTempFileStreamFactory; }

private:
    std::shared_ptr<const byte_source> m_source;
    std::uint64_t m_position;
    E_StreamCompression m_compression;
    std::uint64_t m_inflated_skip;
};

DcmInputStreamFactory* source_input_stream::newFactory() const
{
    // The skip is the inflated distance since compression began: a filter installed at tell() 300
    // and a value at tell() 1300 give a skip of 1000.
    if (m_compressed)
        return new source_stream_factory(m_source, m_compressed_from, m_compression,
                                         static_cast<std::uint64_t>(tell() - m_inflated_base));
    // With a path, values are reopened by the toolkit's file stream on that path at the raw byte
    // position instead of through this source.
    if (!m_path_for_values.empty())
        return new DcmInputFileStreamFactory(OFFilename(m_path_for_values.c_str()),
                                             static_cast<offile_off_t>(m_producer.position()));
    return new source_stream_factory(m_source, m_producer.position(), ESC_none, 0);
}

bool read_source(DcmFileFormat& format, std::shared_ptr<const byte_source> source, const stream_read_options& options)
{
    {
        // Zero-filled, and `size` counts only the bytes read, so a short file is judged on what it
        // holds.
        std::uint8_t first[lead_in] = {};
        const long long got = source->read_at(first, sizeof first, 0);
        const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
        // strict_start asks for a recognised first group; otherwise nearly any start is let
        // through to the parser.
        if (options.strict_start ? !starts_like_dicom(first, size) : !may_start_dicom(first, size))
            return false;
    }
    source_input_stream stream(std::move(source), 0, options.byte_limit, options.path_for_values, options.abandon);
    // clear() drops anything from an earlier read, and the transferInit/transferEnd pair brackets
    // the toolkit's read.
    format.clear();
    format.transferInit();
    const OFCondition status =
        options.stop_before
            ? format.readUntilTag(stream, EXS_Unknown, EGL_noChange, options.max_read_length, *options.stop_before)
            : format.read(stream, EXS_Unknown, EGL_noChange, options.max_read_length);
    format.transferEnd();
    // A read cut off by the limit or by abandonment can still end with a good status, so both are
    // checked separately.
    return status.good() && !stream.limit_reached() && !stream.abandoned();
}

} // namespace

// Either "DICM" after the 128-byte preamble, or, with no preamble, a first group number of 0x0002
// or 0x0008 in either byte order: bytes 08 00 give little 0x0008 and pass.
bool starts_like_dicom(const std::uint8_t* bytes, std::size_t size)
{
    if (size >= lead_in && std::memcmp(bytes + 128, "DICM", 4) == 0)
        return true;
    if (size < 8)
        return false;
    const unsigned little = bytes[0] | (bytes[1] << 8);
    const unsigned big = (bytes[0] << 8) | bytes[1];
    return little == 0x0002 || little == 0x0008 || big == 0x0002 || big == 0x0008;
}

// Without "DICM", any start of 8 or more bytes passes unless its first two bytes are both zero.
bool may_start_dicom(const std::uint8_t* bytes, std::size_t size)
{
    if (size >= lead_in && std::memcmp(bytes + 128, "DICM", 4) == 0)
        return true;
    return size >= 8 && (bytes[0] != 0 || bytes[1] != 0);
}

bool read_from_descriptor(DcmFileFormat& format, int descriptor, const stream_read_options& options)
{
    struct stat st{};
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The source owns and closes this duplicate, so the caller's descriptor stays open; CLOEXEC
    // keeps the copy out of child processes.
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    return read_source(format, std::make_shared<descriptor_source>(copy, static_cast<std::uint64_t>(st.st_size)),
                       options);
}

bool read_from_memory(DcmFileFormat& format, std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    if (!bytes)
        return false;
    // Default options: a lenient start check, no tag to stop before and no abandon flag.
    if (!read_source(format, std::make_shared<memory_source>(std::move(bytes)), stream_read_options{}))
        return false;
    DcmDataset* dataset = format.getDataset();
    // Every value is loaded now, so none is read later through a factory.
    return dataset && dataset->loadAllDataIntoMemory().good();
}

} // namespace vemi
