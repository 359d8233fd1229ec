#include "graphics/renderers/cine_frame_decoder.h"

#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"

namespace vemi::graphics {

cine_frame_decoder::cine_frame_decoder(const std::shared_ptr<image>& target, std::shared_ptr<opened_image> source,
                                       std::vector<int> frames, cine_decode_pool& pool)
    : m_target(target), m_source(std::move(source)), m_pool(pool)
{
    if (!m_source) {
        for (const int frame : frames)
            m_undecodable.emplace_back(frame, nullptr);
        return;
    }
    m_job = std::make_shared<cine_decode_job>(*m_source, std::move(frames));
    m_pool.submit(m_job);
}

cine_frame_decoder::~cine_frame_decoder()
{
    if (!m_job)
        return;
    m_pool.withdraw(m_job);
    // Let go here, after the workers are done with the job.
    std::vector<decoded_frame> dropped;
    m_job->stop(dropped);
}

std::size_t cine_frame_decoder::collect(std::vector<decoded_frame>& out, bool wait)
{
    if (!m_job) {
        for (decoded_frame& f : m_undecodable)
            out.push_back(std::move(f));
        m_undecodable.clear();
        return 0;
    }
    // No worker runs in the pool: one frame a call, decoded here.
    if (!m_pool.serving())
        m_job->run_one();
    return m_job->collect(out, wait);
}

} // namespace vemi::graphics
