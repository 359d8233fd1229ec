// The progress bar class: a filled share of its range.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"

#include <algorithm>

namespace vemi::platform {
namespace {

class progress_behaviour final : public control_behaviour
{
public:
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case pbm::set_range: {
            const lresult previous = make_lparam(m_min, m_max);
            m_min = loword(std::uintptr_t(msg.l));
            m_max = hiword(std::uintptr_t(msg.l));
            m_pos = clamp(m_pos);
            host.update_content();
            return previous;
        }
        case pbm::set_range32: {
            const lresult previous = make_lparam(m_min, m_max);
            m_min = int(std::intptr_t(msg.w));
            m_max = int(msg.l);
            m_pos = clamp(m_pos);
            host.update_content();
            return previous;
        }
        case pbm::get_range:
            return msg.w ? m_min : m_max;
        case pbm::set_pos: {
            const int previous = m_pos;
            move_to(host, clamp(int(std::intptr_t(msg.w))));
            return previous;
        }
        case pbm::delta_pos: {
            const int previous = m_pos;
            move_to(host, clamp(m_pos + int(std::intptr_t(msg.w))));
            return previous;
        }
        case pbm::get_pos:
            return m_pos;
        default:
            return std::nullopt;
        }
    }

private:
    int clamp(int v) const { return std::clamp(v, m_min, std::max(m_min, m_max)); }

    // Pixels of `length` that the position fills.
    long long filled(int length) const
    {
        const long long span = std::max(1LL, (long long)m_max - m_min);
        return (long long)length * ((long long)m_pos - m_min) / span;
    }

    // A new position repaints the bar only when its filled part grows or
    // shrinks by a pixel or more, as the desktop's control invalidates only
    // the strip between the old and the new end: many steps to the pixel
    // cost no painting.
    void move_to(host_widget& host, int position)
    {
        const int length = (host.style & pbs::vertical) ? host.height() : host.width();
        const long long before = filled(length);
        m_pos = position;
        if (filled(length) != before)
            host.update_content();
    }

    void paint(host_widget& host, dc& d) override
    {
        const rect area{0, 0, host.width(), host.height()};
        d.fill_solid_rect(area, rgb(230, 230, 230));
        if (host.style & pbs::vertical) {
            const int h = int(filled(area.height()));
            d.fill_solid_rect({0, area.bottom - h, area.right, area.bottom}, rgb(6, 176, 37));
        } else {
            const int w = int(filled(area.width()));
            d.fill_solid_rect({0, 0, w, area.bottom}, rgb(6, 176, 37));
        }
    }

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

} // namespace

std::unique_ptr<control_behaviour> make_progress_behaviour(host_widget&)
{
    return std::make_unique<progress_behaviour>();
}

} // namespace vemi::platform
