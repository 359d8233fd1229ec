#pragma once

#include "core/object.h"
#include "graphics/geometry.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::core {
class blob;
}

namespace vemi::graphics {

class annotation;
class driver;
class indexed_item_list;
class item_clone_map;
class render_info;
class renderer;
struct render_request;

// Item type ids.
inline constexpr int item_type_camera = 1;
inline constexpr int item_type_image = 2;
inline constexpr int item_type_group = 3;
inline constexpr int item_type_annotation = 4;
inline constexpr int item_type_toolbar = 5;
inline constexpr int item_type_toolbar_item = 6;

// A node of the scene graph every cell is drawn from: pictures, cameras,
// annotations, sliders, toolbars and groups.  Its transform is given by nine
// 3-vectors that callers set directly; update_matrix turns them into the
// local matrix, and nothing else recomputes it (not even read).  An item owns
// its children (drawing order = insertion order) and links to its parent
// weakly.  Made by factories and held by shared_ptr.  No locks: used by the
// thread that owns its renderer.
class item : public object, public std::enable_shared_from_this<item>
{
public:
    item(int type_id, const std::wstring& name);
    ~item() override;
    item(const item&) = delete;
    item& operator=(const item&) = delete;

    // ---- slots ----
    // A copy made through the concrete class's factory; empty in the base.
    virtual std::shared_ptr<item> clone();
    // Copies visible, extra_flag, the nine vectors, pivot_position and the
    // rotation order, recomputes the matrix, then copies name, text, type id,
    // selectable and label; answers 1.  Never enabled, parent, children or
    // selection.
    virtual int copy_from(const std::shared_ptr<item>& source);
    // Points a clone's references to other items at their clones; 1 in the base.
    virtual int relink_clones(const item_clone_map& map);
    // Exact comparison of identity, flags, vectors and label.
    virtual int equals(const std::shared_ptr<item>& other);
    // Product of the local matrices from the root down to this item.  The
    // second argument is ignored.
    virtual int get_world_matrix(matrix4& out, const std::shared_ptr<item>& ignored);
    // Its inverse (identity when singular).
    virtual int get_inverse_world_matrix(matrix4& out, const std::shared_ptr<item>& ignored);
    virtual int world_to_local(const point3& in, point3& out);
    virtual int local_to_world(const point3& in, point3& out);
    // Brings the item up to date for a pass; recursive: the children too.
    virtual void prepare(const render_request& request, int recursive);
    // Draws the children in this item's frame.
    virtual void render(const std::shared_ptr<driver>& d, render_info& info);
    virtual void on_hook11(int value);
    virtual int needs_redraw(int recursive);
    virtual void set_needs_redraw(int value);
    virtual int is_selectable();
    // 1 when selected by exactly this owner.
    virtual int is_selected_by(const std::shared_ptr<renderer>& owner);
    // Answers 1 when the selection changed (see the .cpp for the rules).
    virtual int set_selected(int on, const std::shared_ptr<renderer>& owner);
    virtual void set_selectable(int value);
    // what: 0 driver-side objects, 1 decoded frame data, 2 both.
    virtual void release_resources(const std::shared_ptr<renderer>& r, int what, int recursive);
    // Annotations: a child follows the annotation it depends on (nothing here).
    virtual void update_links(const std::shared_ptr<renderer>& r, int value);
    // Annotations: appends the annotations this one refers to (nothing here).
    virtual void collect_links(std::list<std::shared_ptr<annotation>>& out);
    // The record of the item (a file format, see the .cpp).  `value` and
    // `items` are for the annotations' own records; the base ignores them.
    virtual int write(core::blob& b, int value, indexed_item_list* items);
    // Reads the record; 0 on a bad or short record, the fields from the
    // failure on keeping their values.  Does not recompute the matrix.
    virtual int read(core::blob& b, int value, indexed_item_list* items);

    // ---- plain operations ----
    void update_matrix();
    // Orders above 5 (or negative) and the current order are ignored.
    void set_rotation_order(int order);
    int get_rotation_order() const { return m_rotation_order; }
    std::shared_ptr<item> get_parent() const { return m_parent.lock(); }
    // Detaches from the current parent and appends to `parent` (empty: only
    // detaches).  0, changing nothing, when `parent` is this item or one of
    // its descendants; 1 otherwise.
    int set_parent(const std::shared_ptr<item>& parent);
    const std::vector<std::shared_ptr<item>>& get_children() const { return m_children; }
    // Children in pre-order (type_id 0: every type); direct_only: one level.
    void collect_children(std::list<std::shared_ptr<item>>& out, int type_id, int direct_only) const;
    std::wstring get_name() const { return name; }
    void set_name(const std::wstring& value);
    std::wstring get_text() const { return text; }
    int get_type_id() const { return type_id; }
    const matrix4& get_local_matrix() const { return local_matrix; }
    int is_selected() const { return selected; }

    // ---- fields (set directly by callers, then update_matrix) ----
    int enabled = 1;
    int visible = 1;
    int extra_flag = 1;
    point3 translation{};
    point3 rotation{};
    point3 scale{1, 1, 1};
    point3 rotation_center{};
    point3 scale_center{};
    point3 pre_offset{};
    point3 post_offset{};
    point3 shear{};
    point3 extra_rotation{};
    std::wstring label;
    matrix4 local_matrix = identity_matrix4();
    point3 pivot_position{};
    point3 scale_center_position{};
    std::wstring name;
    std::wstring text;
    int type_id;
    int selectable = 0;

protected:
    int selected = 0;

private:
    std::weak_ptr<item> m_parent;
    std::vector<std::shared_ptr<item>> m_children;
    std::weak_ptr<renderer> m_selection_owner;
    int m_rotation_order = 0;
    euler_rotation m_rotate = rotate_euler_zyx;
};

} // namespace vemi::graphics
