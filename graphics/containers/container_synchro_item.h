#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {
class opened_series;
class opened_study;
}

namespace vemi::graphics {

class container_wnd;

// One member container of a synchronization item.
struct container_synchro_entry
{
    // Modes 2 and 4: the distance from the group's reference (millimetres
    // along the slice normal, or image numbers); the largest double asks for
    // measurement when the entry is next resolved.
    double offset = 0.0;
    int resolved = 0;
    // The user chose this container as its group's reference.
    int reference_requested = 1;
    std::weak_ptr<container_wnd> container;
    // The container the offset is measured from (with has_reference).
    std::weak_ptr<container_wnd> reference;
    int has_reference = 0;
};

// Keeps the image containers of one view on corresponding images: mode 1
// slice position, 2 slice position with offsets, 3 image number, 4 image
// number with offsets (any other: nothing follows); optionally only within
// the same study.  Members are grouped, each group with one reference; a
// container that moved calls update with itself as source.  Containers
// whose images cannot correspond show an out-of-range marker.  Events: 2822
// (container changed; the container, 0) for the affected containers when
// asked to notify.  GUI thread only.
class container_synchro_item : public base
{
public:
    using container_ptr = std::shared_ptr<container_wnd>;
    using container_list = std::list<container_ptr>;
    using entry_ptr = std::shared_ptr<container_synchro_entry>;

    static constexpr int container_changed_event = 2822;
    // Broadcast after the user calibrated images (a: the calibrated series
    // list, b: 0).
    static constexpr int calibration_changed_event = 2709;
    // The marker colour's bytes in memory order.
    static const unsigned char marker_colour[4];

    container_synchro_item(std::shared_ptr<application> app, std::wstring name);
    ~container_synchro_item() override;

    virtual void get_reference_container(container_ptr& out);
    virtual void set_reference_container(const container_ptr& container);
    // Moves the members to the images that correspond to the source's; no
    // source: each group from its reference (or the reference container).
    // Containers moved or re-marked are appended to `list` (once) when given.
    virtual void update(const container_ptr& source, container_list* list);

    std::wstring get_name() const { return m_name; }
    int get_mode() const { return m_mode; }
    int get_option() const { return m_limit_to_same_study; }
    // A new mode zeroes every offset and resynchronizes.
    void set_mode(int mode);
    // Stores the same-study limit and resynchronizes.
    void set_option(int limit_to_same_study);
    // Adds (add 1) or removes (0) the container, then regroups with it as
    // source; `offset` is used when not reference_requested (the largest
    // double: measured from the images shown).
    void add_container(const container_ptr& container, int add, int reference_requested, int notify,
                       container_list* affected, double offset);
    // Regroups and resolves the entries.
    void synchronize(const container_ptr& source, int notify, container_list* affected);
    // Mode 2 only: synchronize again (the page is not used).
    void update_for_page(const std::shared_ptr<object>& page);
    // The member's entry (dead entries met on the way are deleted).
    entry_ptr find_entry(const container_ptr& container);
    void get_containers(container_list& out);
    // Modes 2 and 4, for a resolved entry with a reference: its offset; else
    // 0.0.
    double get_offset(const container_ptr& container);
    int is_reference_entry(const container_ptr& container);
    void get_entry_reference(const container_ptr& container, container_ptr& out);
    const std::list<entry_ptr>& get_entries() const { return m_entries; }
    // After a calibration of `series`: when the container's controller holds
    // one of them, synchronizes again (no source, notify) and updates; 1
    // then, else 0.  The container fits its renderers afterwards.
    int resynchronize_after_calibration(const container_ptr& container,
                                        const std::list<std::shared_ptr<opened_series>>& series);

    // 0 no controller or renderers, or no image has geometry; 1 all images
    // share one orientation (its matrix, position zeroed, goes to `out`); 2
    // they disagree; 3 no opened image at all.
    int get_series_orientation(const container_ptr& container, double out[16]);
    // The study the container shows (empty when none).
    std::shared_ptr<opened_study> get_container_study(const container_ptr& container);
    // The offset of `c` from `r` in the current mode; the largest double
    // when it cannot be measured.
    double compute_offset(const container_ptr& c, const container_ptr& r);

private:
    double tolerance() const;
    void resolve_group(const container_ptr& source, int source_is_reference, const container_list& group,
                       container_list& affected);
    void resolve_list(const container_ptr& source, int source_is_reference, const container_list& list,
                      container_list& affected);
    void update_from(const container_ptr& source, container_list* list, double tol);
    void announce(const container_list& containers);

    std::wstring m_name;
    int m_mode = 4;
    int m_limit_to_same_study = 1;
    std::list<entry_ptr> m_entries;
    std::weak_ptr<container_wnd> m_reference;
};

// A new item (mode 4, same-study limit on).
std::shared_ptr<container_synchro_item> create_container_synchro_item(std::shared_ptr<application> app,
                                                                      const std::wstring& name);

} // namespace vemi::graphics
