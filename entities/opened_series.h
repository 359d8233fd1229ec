#pragma once

// The third level of the tree of what the user has open (rules in
// opened_study.h).

#include "core/object.h"
#include "core/runtime/operation_result.h"
#include "entities/named_states.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class image_state;
class opened_image;
class opened_study;
class series_state;
namespace db {
class series_base;
}
namespace platform {
class bitmap;
}

// An opened series: the images of one series in the slots the source numbers
// them in (an empty slot is an image not received yet), the download status,
// a thumbnail, the views' series states and the image states restored before
// their image arrived.
//
// No lock: replies reach it on the GUI thread (the application-thread
// window); workers are handed opened images, never the series.
class opened_series : public object, public std::enable_shared_from_this<opened_series>
{
public:
    struct deleter
    {
        void operator()(opened_series* s) const;
    };

    // The largest image count and index set_image accepts.
    static constexpr int max_images = 1000000;

    // The two state lists: 0 the views now showing the series, 1 the states
    // the viewer page type keeps.
    static constexpr int state_list_views = 0;
    static constexpr int state_list_page = 1;

    // Icon request states (the application's icon requests move them
    // forward): 0 none asked, 1 queued, 2 requested, 3 finished.
    static constexpr std::int32_t icon_none = 0;
    static constexpr std::int32_t icon_queued = 1;
    static constexpr std::int32_t icon_requested = 2;
    static constexpr std::int32_t icon_finished = 3;

    // A new empty series: status {5, 0, ""}, no slots.
    static std::shared_ptr<opened_series> create();

    opened_series(const opened_series&) = delete;
    opened_series& operator=(const opened_series&) = delete;

    // As opened_patient::set_record.
    void set_record(const std::shared_ptr<db::series_base>& r);
    std::shared_ptr<db::series_base> get_record() const;
    // The study; empty once it is gone or the series was removed.
    std::shared_ptr<opened_study> get_study() const;

    // Places `image` at `index` (-1: after the last slot), first setting the
    // count to `new_count` (-1: as far as `index` needs).  A slot that holds
    // an image is never overwritten; an index outside the count stores
    // nothing.  Pending states filed under the image's SOP Instance UID join
    // both of its state lists.  A `new_count` below -1, or a `new_count` or
    // `index` above max_images, changes nothing.  Returns 0.
    virtual int set_image(const std::shared_ptr<opened_image>& image, int index, int new_count);
    // The slot array; `count_out` (when given) receives the count.  Valid
    // until the next set_image or clear.
    virtual const std::shared_ptr<opened_image>* get_images(int* count_out) const;
    virtual int get_image_count() const;
    // Empties both state lists and the pending map, drops every image and the
    // slot array, drops the record.  The study link, the status and the
    // thumbnail stay.
    virtual void clear();

    // The number of slots allocated (at least the count).
    int get_capacity() const { return static_cast<int>(m_images.size()); }

    // The download status: 5 waiting, 8 downloading, 0 success, 1 failure.
    // A state other than 5 and 8 ends the download: the pending image states
    // are discarded.
    void set_status(const operation_result& r);
    operation_result get_status() const { return m_status; }

    // States by name (exact) in list 0 or 1; empty when absent or for another
    // list number.
    std::shared_ptr<series_state> find_state(int list, const std::wstring& name) const;
    // Replaces the same-named state of that list, or appends.  Returns 1
    // (0, nothing stored, for an empty state or another list number).
    int add_state(const std::shared_ptr<series_state>& s, int list);
    // The states of list 0 or 1 in order (empty for another number).
    std::list<std::shared_ptr<series_state>> get_states(int list) const;

    // Files `s` for the image with that SOP Instance UID, after the states
    // already filed under it.
    void add_pending_image_state(const std::wstring& sop_instance_uid, const std::shared_ptr<image_state>& s);
    void clear_pending_image_states();

    // The thumbnail: the decoded bitmap when one was set; else, when encoded
    // bytes are held, a bitmap decoded from them on every call (never
    // stored); else empty.  Bytes that decode to nothing give no icon.
    std::shared_ptr<platform::bitmap> get_icon() const;
    void set_icon(const std::shared_ptr<platform::bitmap>& icon);
    // Takes the encoded thumbnail bytes (PNG, JPEG or BMP) a source sent.
    void set_icon_data(std::vector<std::uint8_t>&& bytes);
    std::int32_t get_icon_size() const { return static_cast<std::int32_t>(m_icon_data.size()); }
    std::int32_t get_icon_state() const { return m_icon_state; }
    void set_icon_state(std::int32_t state) { m_icon_state = state; }

private:
    friend class opened_study;

    opened_series();
    ~opened_series() override;

    // Members are destroyed bottom-up: thumbnail bytes, pending map, bitmap,
    // state lists, status, study, record.
    std::shared_ptr<db::series_base> m_record;
    std::weak_ptr<opened_study> m_study;
    int m_count = 0;
    std::vector<std::shared_ptr<opened_image>> m_images; // size() is the capacity
    operation_result m_status{5, 0, {}};
    named_states<series_state> m_states;
    std::shared_ptr<platform::bitmap> m_icon;
    std::int32_t m_icon_state = icon_none;
    std::map<std::wstring, std::list<std::shared_ptr<image_state>>> m_pending_image_states;
    std::vector<std::uint8_t> m_icon_data;
};

} // namespace vemi
