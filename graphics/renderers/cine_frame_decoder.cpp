#include "graphics/renderers/cine_frame_decoder.h"

#include "core/runtime/thread.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"

#include <algorithm>

namespace vemi::graphics {

// One worker of a cine frame decoder: its one message runs the decoder's
// loop.
class cine_frame_worker final : public core::thread
{
public:
    static constexpr int run_message = 10;

    cine_frame_worker(std::shared_ptr<application> app, cine_frame_decoder& decoder)
        : core::thread(std::move(app)), m_decoder(decoder)
    {
    }
    ~cine_frame_worker() override { stop(); }

    void on_message(int id, std::intptr_t /*wparam*/, std::intptr_t /*lparam*/) override
    {
        if (id == run_message)
            m_decoder.run();
    }

private:
    cine_frame_decoder& m_decoder;
};

namespace {

// Frame `frame` of `source`; empty when it cannot be decoded.
std::shared_ptr<dicom_image> decode_cine_frame(opened_image& source, int frame)
{
    try {
        int complete = 1;
        operation_result result;
        return source.create_image(frame, &complete, &result);
    }
    catch (...) {
        return nullptr;
    }
}

} // namespace

cine_frame_decoder::cine_frame_decoder(std::shared_ptr<application> app, const std::shared_ptr<image>& target,
                                       std::shared_ptr<opened_image> source, std::vector<int> frames)
    : m_target(target), m_source(std::move(source)), m_frames(std::move(frames))
{
    m_outstanding = m_frames.size();
    if (!m_source) {
        for (const int frame : m_frames)
            m_decoded.emplace_back(frame, nullptr);
        m_next = m_frames.size();
        return;
    }
    const std::size_t count = std::min<std::size_t>(m_frames.size(), std::size_t(core::usable_cores()));
    for (std::size_t i = 0; i < count; ++i) {
        auto worker = std::make_shared<cine_frame_worker>(app, *this);
        if (!worker->start() || !worker->post_message(cine_frame_worker::run_message, 0, 0))
            break;
        m_workers.push_back(std::move(worker));
    }
}

cine_frame_decoder::~cine_frame_decoder()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    // Each worker ends the frame it decodes, then finds the decoder going.
    for (const auto& worker : m_workers)
        worker->stop();
}

std::size_t cine_frame_decoder::collect(std::vector<decoded_frame>& out, bool wait)
{
    // No worker could start: one frame a call, decoded here.
    if (m_workers.empty())
        run_one();
    std::unique_lock lock(m_lock);
    if (wait && m_outstanding > 0)
        m_decoded_signal.wait(lock, [this] { return !m_decoded.empty(); });
    m_outstanding -= m_decoded.size();
    for (decoded_frame& f : m_decoded)
        out.push_back(std::move(f));
    m_decoded.clear();
    return m_outstanding;
}

bool cine_frame_decoder::run_one()
{
    int frame = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_stopping || m_next >= m_frames.size())
            return false;
        frame = m_frames[m_next++];
    }
    std::shared_ptr<dicom_image> data = decode_cine_frame(*m_source, frame);
    {
        std::lock_guard lock(m_lock);
        m_decoded.emplace_back(frame, std::move(data));
    }
    m_decoded_signal.notify_one();
    return true;
}

void cine_frame_decoder::run()
{
    while (run_one()) {
    }
}

} // namespace vemi::graphics
