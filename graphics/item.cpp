/*
 * Implements the scene-graph node: copying, exact comparison and the binary record of its flags
 * and nine transform vectors. It composes those vectors into the local matrix and multiplies local
 * matrices up the parent chain to get the world matrix. prepare, render and release_resources walk
 * copies of the child vector. Selection is tied to an owning renderer held weakly. Reparenting
 * refuses cycles.
 */
#include "graphics/item.h"

#include "core/values/blob.h"
#include "graphics/render_info.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vemi::graphics {

namespace {

// A scale component below this magnitude is replaced, so that the local
// matrix stays invertible.
constexpr double smallest_scale = 1e-12;
// This value is itself below smallest_scale, so a later update_matrix replaces a replaced
// component again with the same value.
constexpr double replacement_scale = 9.999999960041972e-13;

// The nine vectors in record order.
std::array<point3*, 9> record_vectors(item& i)
{
    // This order fixes the record layout and the pairing used by copy_from and equals; reordering
    // it breaks existing records.
    return {&i.translation, &i.rotation,    &i.scale,       &i.rotation_center, &i.scale_center,
            &i.pre_offset,  &i.post_offset, &i.shear,       &i.extra_rotation};
}

std::array<const point3*, 9> record_vectors(const item& i)
{
    return {&i.translation, &i.rotation,    &i.scale,       &i.rotation_center, &i.scale_center,
            &i.pre_offset,  &i.post_offset, &i.shear,       &i.extra_rotation};
}

// No tolerance: -0.0 equals 0.0, and a NaN component makes an item unequal to everything, itself
// included.
bool vectors_equal(const point3& a, const point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool is_zero(const point3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

void write_byte(core::blob& b, std::uint8_t v) { b.write_bytes(&v, 1); }

std::uint8_t read_byte(core::blob& b, int& error)
{
    std::uint8_t v = 0;
    b.read_bytes(&v, 1, error);
    return v;
}

// Compares addresses only, so an expired owner, which locks to empty, matches an empty argument.
bool same_object(const std::shared_ptr<renderer>& a, const std::shared_ptr<renderer>& b) { return a.get() == b.get(); }

} // namespace

item::item(int type, const std::wstring& item_name) : name(item_name), type_id(type) {}

item::~item() = default;

std::shared_ptr<item> item::clone() { return nullptr; }

int item::copy_from(const std::shared_ptr<item>& source)
{
    // A null source or a copy onto itself changes nothing and still answers 1.
    if (!source || source.get() == this)
        return 1;
    const item& s = *source;
    visible = s.visible;
    extra_flag = s.extra_flag;
    const auto from = record_vectors(s);
    const auto to = record_vectors(*this);
    for (std::size_t i = 0; i < to.size(); ++i)
        *to[i] = *from[i];
    pivot_position = s.pivot_position;
    m_rotation_order = s.m_rotation_order;
    m_rotate = s.m_rotate;
    // This also clamps tiny copied scale components and recomputes pivot_position, overwriting the
    // copied value, so the copy's scale can differ from the source's.
    update_matrix();
    name = s.name;
    text = s.text;
    // The type id is copied too, so copying from an item of another type changes this item's type
    // id.
    type_id = s.type_id;
    selectable = s.selectable;
    label = s.label;
    return 1;
}

int item::relink_clones(const item_clone_map&) { return 1; }

int item::equals(const std::shared_ptr<item>& other)
{
    if (!other)
        return 0;
    const item& o = *other;
    // enabled is compared although copy_from does not copy it, so a copy equals its source only
    // when enabled already agrees.
    if (name != o.name || text != o.text || type_id != o.type_id || m_rotation_order != o.m_rotation_order ||
        selectable != o.selectable || enabled != o.enabled || visible != o.visible || extra_flag != o.extra_flag)
        return 0;
    const auto a = record_vectors(*this);
    const auto b = record_vectors(o);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!vectors_equal(*a[i], *b[i]))
            return 0;
    return label == o.label ? 1 : 0;
}

int item::get_world_matrix(matrix4& out, const std::shared_ptr<item>&)
{
    out = identity_matrix4();
    // m_parent is weak; holding the locked parent keeps it alive while its matrix is read. Each
    // ancestor is multiplied on the left, e.g. child T(1,0,0) under a parent scaling by 2 maps the
    // origin to (2,0,0).
    std::shared_ptr<item> holder; // keeps the item being walked alive
    for (const item* i = this; i; i = holder.get()) {
        premultiply_matrix4(out, i->local_matrix);
        holder = i->m_parent.lock();
    }
    return 1;
}

int item::get_inverse_world_matrix(matrix4& out, const std::shared_ptr<item>& ignored)
{
    // get_world_matrix always answers 1 here, so this branch only matters for overrides.
    if (!get_world_matrix(out, ignored))
        return 0;
    invert_matrix4_in_place(out);
    return 1;
}

int item::world_to_local(const point3& in, point3& out)
{
    matrix4 m;
    if (!get_inverse_world_matrix(m, nullptr))
        return 0;
    out = transform_affine(m, in);
    return 1;
}

int item::local_to_world(const point3& in, point3& out)
{
    matrix4 m;
    if (!get_world_matrix(m, nullptr))
        return 0;
    out = transform_affine(m, in);
    return 1;
}

void item::prepare(const render_request& request, int recursive)
{
    if (!recursive)
        return;
    // Iterating a copy keeps each child alive and the loop valid when a child reparents or removes
    // itself during the pass.
    for (const auto& child : std::vector(m_children))
        child->prepare(request, 1);
}

void item::render(const std::shared_ptr<driver>& d, render_info& info)
{
    // The push/pop pair confines this item's matrix to its children, so siblings drawn later do
    // not inherit it.
    info.push_matrices();
    info.multiply_model_matrix(local_matrix);
    for (const auto& child : std::vector(m_children))
        child->render(d, info);
    info.pop_matrices();
}

void item::on_hook11(int) {}

int item::needs_redraw(int recursive)
{
    if (!recursive)
        return 0;
    // Unlike prepare and render, this walks m_children directly and stops at the first child that
    // needs a redraw.
    for (const auto& child : m_children)
        if (child->needs_redraw(1))
            return 1;
    return 0;
}

void item::set_needs_redraw(int) {}

int item::is_selectable() { return selectable; }

int item::is_selected_by(const std::shared_ptr<renderer>& owner)
{
    if (!selected)
        return 0;
    // An owner that has expired locks to empty, so a selected item with an expired owner answers 1
    // for an empty owner argument.
    return same_object(m_selection_owner.lock(), owner) ? 1 : 0;
}

// on 1: refused (0) when not selectable or without owner; selecting again by
// the same owner changes nothing (0); another owner takes the selection over.
// on 0: allowed whatever `selectable` says; an empty owner clears any owner's
// selection, another owner's selection is kept (0).
int item::set_selected(int on, const std::shared_ptr<renderer>& owner)
{
    if (on == 1) {
        if (!selectable || !owner)
            return 0;
        if (selected && same_object(m_selection_owner.lock(), owner))
            return 0;
        selected = 1;
        m_selection_owner = owner;
        return 1;
    }
    if (!selected)
        return 0;
    // After the owner expires, only an empty owner argument can clear the selection.
    if (owner && !same_object(m_selection_owner.lock(), owner))
        return 0;
    selected = 0;
    m_selection_owner.reset();
    return 1;
}

void item::set_selectable(int value) { selectable = value; }

void item::release_resources(const std::shared_ptr<renderer>& r, int what, int recursive)
{
    if (!recursive)
        return;
    for (const auto& child : std::vector(m_children))
        child->release_resources(r, what, 1);
}

void item::update_links(const std::shared_ptr<renderer>&, int) {}

void item::collect_links(std::list<std::shared_ptr<annotation>>&) {}

// The record: name and text (32-bit length and UTF-8), one byte
// default_transform (1: nothing follows), one byte rotation order, three flag
// bytes (enabled, visible, extra_flag as 0 or 1), then nine blocks of three
// raw little-endian doubles: translation, rotation, scale, rotation centre,
// scale centre, pre-offset, post-offset, shear, extra rotation.
int item::write(core::blob& b, int, indexed_item_list*)
{
    b.write_wstring(name);
    b.write_wstring(text);
    // The short form needs order 0, all three flags 1 and all nine vectors zero; scale must be
    // zero too, so an item at its constructed scale (1,1,1) is written in full.
    bool default_transform = m_rotation_order == 0 && enabled && visible && extra_flag;
    for (const point3* v : record_vectors(*this))
        default_transform = default_transform && is_zero(*v);
    write_byte(b, default_transform ? 1 : 0);
    if (default_transform)
        return 1;
    // The order takes one byte; read rejects values above 5.
    write_byte(b, std::uint8_t(m_rotation_order));
    write_byte(b, enabled ? 1 : 0);
    write_byte(b, visible ? 1 : 0);
    write_byte(b, extra_flag ? 1 : 0);
    for (const point3* v : record_vectors(*this)) {
        std::uint8_t block[24];
        put_le_double(block, v->x);
        put_le_double(block + 8, v->y);
        put_le_double(block + 16, v->z);
        b.write_bytes(block, sizeof block);
    }
    return 1;
}

int item::read(core::blob& b, int, indexed_item_list*)
{
    int error = 0;
    b.read_wstring(name, error);
    b.read_wstring(text, error);
    const std::uint8_t default_transform = read_byte(b, error);
    // The short form returns with every transform field and flag keeping its previous value.
    if (!error && default_transform)
        return 1;
    const std::uint8_t order = read_byte(b, error);
    if (!error) {
        // set_rotation_order also swaps the Euler rotation function used by update_matrix.
        if (order <= 5)
            set_rotation_order(order);
        else
            error = 1;
    }
    for (int* flag : {&enabled, &visible, &extra_flag}) {
        const std::uint8_t v = read_byte(b, error);
        if (error)
            break;
        // A flag byte above 1 marks the record bad; the earlier flags keep what they read.
        if (v > 1)
            error = 1;
        else
            *flag = v;
    }
    for (point3* v : record_vectors(*this)) {
        std::uint8_t block[24];
        b.read_bytes(block, sizeof block, error);
        if (error)
            break;
        *v = {get_le_double(block), get_le_double(block + 8), get_le_double(block + 16)};
    }
    // The local matrix is not rebuilt here; a caller must run update_matrix after a successful
    // read.
    return error ? 0 : 1;
}

// local = T(t) T(pre) T(rc) R(rotation, order) Rz Ry Rx(extra) T(-rc) T(post)
//         T(sc) H(shear) S(scale) T(-sc), each factor multiplied on the right
// in place, touching only the columns it changes.
void item::update_matrix()
{
    // A component such as 0 or -1e-13 becomes the positive replacement, so its sign is lost.
    for (double* s : {&scale.x, &scale.y, &scale.z})
        if (std::fabs(*s) < smallest_scale)
            *s = replacement_scale;

    matrix4 m = identity_matrix4();
    translate_matrix4(m, translation);
    translate_matrix4(m, pre_offset);
    translate_matrix4(m, rotation_center);
    // The translation column now holds translation + pre_offset + rotation_center, e.g. (1,0,0),
    // (0,2,0), (0,0,3) give a pivot of (1,2,3).
    pivot_position = {m[12], m[13], m[14]};
    // The main rotation follows the chosen Euler order; extra_rotation is always applied z, then
    // y, then x after it.
    m_rotate(m, rotation);
    rotate_z(m, extra_rotation.z);
    rotate_y(m, extra_rotation.y);
    rotate_x(m, extra_rotation.x);
    translate_matrix4(m, {-rotation_center.x, -rotation_center.y, -rotation_center.z});
    translate_matrix4(m, post_offset);
    translate_matrix4(m, scale_center);
    // Taken after the rotation, so this is the scale centre's position in the parent frame,
    // rotated.
    scale_center_position = {m[12], m[13], m[14]};
    // Shear: column 1 gains shear.x column 0; column 2 gains shear.y column 0
    // and shear.z column 1.
    for (int r = 0; r < 4; ++r) {
        // Column 1 is saved before it is overwritten, so column 2 receives the unsheared column 1;
        // e.g. shear.x = 0.5 on identity moves local (0,1,0) to (0.5,1,0).
        const double c0 = m[r], c1 = m[4 + r];
        m[4 + r] = c1 + shear.x * c0;
        m[8 + r] = m[8 + r] + shear.y * c0 + shear.z * c1;
    }
    // Scaling columns 0 to 2 equals multiplying on the right by diag(scale.x, scale.y, scale.z,
    // 1).
    for (int r = 0; r < 4; ++r) {
        m[r] *= scale.x;
        m[4 + r] *= scale.y;
        m[8 + r] *= scale.z;
    }
    // Undoing scale_center last makes shear and scale act about that centre.
    translate_matrix4(m, {-scale_center.x, -scale_center.y, -scale_center.z});
    local_matrix = m;
}

void item::set_rotation_order(int order)
{
    // The unsigned cast rejects negative orders; repeating the current order leaves m_rotate as it
    // is.
    if (unsigned(order) > 5u || order == m_rotation_order)
        return;
    m_rotation_order = order;
    m_rotate = euler_rotation_for(order);
}

int item::set_parent(const std::shared_ptr<item>& parent)
{
    const std::shared_ptr<item> current = m_parent.lock();
    // Setting the same parent again, or empty when already detached, keeps the child's position
    // among its siblings.
    if (current == parent)
        return 1;
    // Walking up from the new parent finds this item only if the parent is this item or one of its
    // descendants.
    for (std::shared_ptr<item> a = parent; a; a = a->m_parent.lock())
        if (a.get() == this)
            return 0; // this item would become its own ancestor
    // shared_from_this needs the item to be owned by a shared_ptr; self also keeps it alive if the
    // old parent held its last reference.
    const std::shared_ptr<item> self = shared_from_this();
    if (current) {
        auto& siblings = current->m_children;
        const auto it = std::find(siblings.begin(), siblings.end(), self);
        if (it != siblings.end())
            siblings.erase(it);
    }
    m_parent.reset();
    if (parent) {
        parent->m_children.push_back(self);
        m_parent = parent;
    }
    return 1;
}

void item::collect_children(std::list<std::shared_ptr<item>>& out, int type, int direct_only) const
{
    for (const auto& child : m_children) {
        if (type == 0 || child->type_id == type)
            out.push_back(child);
        // The recursion runs even for children that did not match `type`, so matches nested under
        // other types are still found.
        if (!direct_only)
            child->collect_children(out, type, 0);
    }
}

void item::set_name(const std::wstring& value)
{
    // Guards against assigning the name to itself.
    if (&value != &name)
        name = value;
}

} // namespace vemi::graphics
