/*
 * Keeps one opened series' images in numbered slots, together with the views' series states, a
 * thumbnail and image states waiting for their image. set_image grows the slot array and the
 * count, links the image back to the series and hands it any waiting states. set_status ends that
 * wait, and clear (run by the deleter) drops all but the study link, status and thumbnail. The
 * series must live in the shared pointer create() makes, because set_image takes each image's back
 * link from it.
 */
#include "entities/opened_series.h"

#include "db/items/records.h"
#include "entities/record_clone.h"
#include "entities/image_state.h"
#include "entities/opened_image.h"
#include "entities/opened_study.h"
#include "entities/series_state.h"
#include "platform/bitmap.h"

#include <span>

namespace vemi {

void opened_series::deleter::operator()(opened_series* s) const
{
    s->clear();
    delete s;
}

std::shared_ptr<opened_series> opened_series::create()
{
    return std::shared_ptr<opened_series>(new opened_series(), deleter{});
}

opened_series::opened_series() = default;

// clear() has already run from the deleter; these lines release what it leaves, in reverse
// declaration order.
opened_series::~opened_series()
{
    m_icon_data.clear();
    m_pending_image_states.clear();
    m_icon.reset();
    m_states.clear();
}

void opened_series::set_record(const std::shared_ptr<db::series_base>& r)
{
    store_record_clone(r, m_record);
}

std::shared_ptr<db::series_base> opened_series::get_record() const
{
    return m_record;
}

std::shared_ptr<opened_study> opened_series::get_study() const
{
    return m_study.lock();
}

int opened_series::set_image(const std::shared_ptr<opened_image>& image, int index, int new_count)
{
    // Counts and indexes come from sources: an absurd one must not size the
    // slot array (nor a negative count corrupt it).
    if (new_count < -1 || new_count > max_images || index > max_images)
        return 0;

    // With new_count -1 the count only grows: from a count of 3, index -1 gives 4, index 7 gives 8
    // and index 1 keeps 3.
    int n = new_count;
    if (new_count == -1) {
        n = m_count;
        if (index == -1)
            n = m_count + 1;
        else if (index >= m_count)
            n = index + 1;
    }
    // An implied count adds 10 spare slots so that appends do not resize every time: appending at
    // count 3 and capacity 3 resizes to 14. An explicit count sizes exactly.
    if (n > get_capacity())
        m_images.resize(static_cast<std::size_t>(new_count == -1 ? n + 10 : n));
    // A shorter explicit count releases the slots it no longer counts, so
    // that they cannot reappear when the count grows again.
    for (int i = n; i < m_count; ++i)
        m_images[static_cast<std::size_t>(i)].reset();
    m_count = n;

    if (index == -1)
        index = m_count - 1;
    if (index < 0 || index >= m_count || m_images[static_cast<std::size_t>(index)] || !image)
        return 0;

    m_images[static_cast<std::size_t>(index)] = image;
    // The link is weak, so an image never keeps its series alive.
    image->m_series = weak_from_this();
    image->m_index_in_series = index;

    const std::wstring uid = image->get_sop_instance_uid();
    if (!uid.empty()) {
        // The list stays filed until clear_pending_image_states.
        for (const auto& state : m_pending_image_states[uid]) {
            // Each waiting state takes the image as its owner and joins both of the image's lists,
            // 0 and 1.
            state->set_owner(image);
            image->add_state(state, 0);
            image->add_state(state, 1);
        }
    }
    return 0;
}

const std::shared_ptr<opened_image>* opened_series::get_images(int* count_out) const
{
    if (count_out)
        *count_out = m_count;
    return m_images.data();
}

int opened_series::get_image_count() const
{
    return m_count;
}

void opened_series::clear()
{
    m_states.clear();
    m_pending_image_states.clear();
    // Moved out first: releasing an image may run code that looks at the series.
    std::vector<std::shared_ptr<opened_image>> images;
    images.swap(m_images);
    m_count = 0;
    images.clear();
    m_record.reset();
}

void opened_series::set_status(const operation_result& r)
{
    m_status = r;
    // Success (0) or failure (1) drops the states filed for images that never arrived; 5 and 8
    // keep them for later set_image calls.
    if (r.state != 5 && r.state != 8)
        clear_pending_image_states();
}

std::shared_ptr<series_state> opened_series::find_state(int list, const std::wstring& name) const
{
    return m_states.find(list, name);
}

int opened_series::add_state(const std::shared_ptr<series_state>& s, int list)
{
    return m_states.add(s, list);
}

std::list<std::shared_ptr<series_state>> opened_series::get_states(int list) const
{
    return m_states.get(list);
}

void opened_series::add_pending_image_state(const std::wstring& sop_instance_uid,
                                            const std::shared_ptr<image_state>& s)
{
    m_pending_image_states[sop_instance_uid].push_back(s);
}

void opened_series::clear_pending_image_states()
{
    m_pending_image_states.clear();
}

std::shared_ptr<platform::bitmap> opened_series::get_icon() const
{
    // A stored bitmap wins even when bytes are held; a decoded copy is built afresh on each call
    // and not kept, so each caller gets its own bitmap.
    if (!m_icon && !m_icon_data.empty()) {
        platform::bitmap decoded = platform::bitmap::decode(std::span<const std::uint8_t>(m_icon_data));
        if (decoded.is_null())
            return nullptr;
        return std::make_shared<platform::bitmap>(std::move(decoded));
    }
    return m_icon;
}

void opened_series::set_icon(const std::shared_ptr<platform::bitmap>& icon)
{
    m_icon = icon;
}

void opened_series::set_icon_data(std::vector<std::uint8_t>&& bytes)
{
    m_icon_data = std::move(bytes);
}

} // namespace vemi
