#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class container_propagate_item;
class container_wnd;
class renderer;

// One propagated display property of a propagation item: its key ("POS",
// "WL", ...), title and flags (mode 0 Off, 1 Current View, 2 All Views, 4
// Synchronized Views; limit 8 Same Patient, 16 Same Study, 32 Same Series).
class propagate_property
{
public:
    using container_list = std::list<std::shared_ptr<container_wnd>>;

    propagate_property(std::weak_ptr<container_propagate_item> owner, std::wstring key, std::wstring title,
                       int flags);

    // Stores new flags: unchanged flags do nothing; Off only stores; else
    // propagates this property from every container of the owner (the
    // current container first).  The answer carries no meaning.
    int set_flags(int flags, int redraw, container_list* changed);

    std::weak_ptr<container_propagate_item> owner;
    std::wstring key;
    std::wstring title;
    int flags = 0;
};

// Carries display changes of one image box (position, rotation, field of
// view, flips, window level, colour LUT, opacity table, convolution filter)
// over to other image boxes of the same container, of every container of
// the view or of the synchronized containers, optionally limited to the
// same patient, study or series.  Key lists join keys with "|".  GUI thread
// only.
class container_propagate_item : public base, public std::enable_shared_from_this<container_propagate_item>
{
public:
    using container_ptr = std::shared_ptr<container_wnd>;
    using container_list = std::list<container_ptr>;
    using renderer_ptr = std::shared_ptr<renderer>;
    using renderer_list = std::list<renderer_ptr>;
    using property_list = std::list<std::unique_ptr<propagate_property>>;

    static constexpr int mode_mask = 7;
    static constexpr int limit_mask = 8 | 16 | 32;

    // The item with POS, ROT, FOV, FLIP, WL, CL, OT and CF, each with flags
    // 17 (Current View, Same Study).
    static std::shared_ptr<container_propagate_item> create(std::shared_ptr<application> app,
                                                            const std::wstring& name);
    container_propagate_item(std::shared_ptr<application> app, std::wstring name);
    ~container_propagate_item() override;

    // 0 for an empty key or title or a key in use; else appends it.
    int add_property(const std::wstring& key, const std::wstring& title, int flags);
    // The property of exactly that key, or null.
    propagate_property* find_property(const std::wstring& key) const;
    const property_list& get_properties() const { return m_properties; }
    std::wstring get_name() const { return m_name; }

    // add non-zero: joins once; 0: leaves (clearing the current container
    // when it is that one).  Dead references are dropped.
    virtual void register_container(const std::weak_ptr<container_wnd>& container, int add);
    // Appends the live containers in registration order.
    virtual void get_containers(container_list& out);
    virtual void set_current_container(const container_ptr& container);
    virtual void get_current_container(container_ptr& out);
    // The renderers of `container` an action on the property `key` applies
    // to; 1 when they are not all of the controller's renderers.
    virtual int get_action_renderers(const container_ptr& container, const std::wstring& key, renderer_list& out);
    virtual int has_action_renderers(const container_ptr& container, const std::wstring& key);
    // Gives a renderer that shows a new image the properties of a renderer
    // around it (by each property's mode and limit).
    virtual void adopt_properties(const container_ptr& container, const renderer_ptr& r);
    // Copies the keyed properties of `source` to the target renderers of
    // `target_container`; 1 when something was given.
    virtual int apply_properties(const container_ptr& source_container, renderer_ptr source,
                                 const container_ptr& target_container, renderer_list* targets,
                                 const std::wstring& keys);
    virtual void propagate_from_renderers(const container_ptr& container, const renderer_list& renderers,
                                          const std::wstring& keys, int redraw, container_list* changed);
    // Propagates from `source` (empty: from the first renderer of each series
    // of the container) by each key's flags; redraw shows every changed
    // container again, `changed` collects them.
    virtual void propagate_from_renderer(const container_ptr& container, const renderer_ptr& source,
                                         const std::wstring& keys, int redraw, container_list* changed);

private:
    std::wstring m_name;
    std::list<std::weak_ptr<container_wnd>> m_containers;
    std::weak_ptr<container_wnd> m_current;
    property_list m_properties;
};

} // namespace vemi::graphics
