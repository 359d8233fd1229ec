/*
 * A marker whose label shows the summed length of its segment chain as a percentage of a reference
 * marker's chain. A marker is the reference (shown as 100%), or is waiting for one (shown as the
 * localised click-here text), or points through m_reference to another ratio marker. is_valid and
 * equals walk the chain of references and use sets to stop on cycles. The record stores the
 * reference as a key in indexed_item_list, and relink_clones swaps the source's reference for its
 * clone.
 */
#include "graphics/annotations/oannotation_2d_ratio_marker.h"

#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/annotation_marker_chain.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "graphics/annotation_segment.h"
#include "graphics/driver.h"
#include "graphics/image.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item_clone_map.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <cmath>
#include <set>

namespace vemi::graphics {

oannotation_2d_ratio_marker::oannotation_2d_ratio_marker(const std::shared_ptr<annotation_type>& type,
                                                         const std::wstring& support_set_name,
                                                         const std::wstring& name)
    : marker_chain_annotation(type, support_set_name, name)
{
}

// Kept apart from the length marker's: a ratio marker takes none of the
// base fields (colours, widths, elements) of its source.
int oannotation_2d_ratio_marker::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(source);
    if (!other)
        return 0;
    // Only is_reference and the label fields are copied; the reference pointer and the waiting
    // flag are not.
    is_reference = other->is_reference;
    set_label_fields(other->get_label_fields());
    return 1;
}

int oannotation_2d_ratio_marker::relink_clones(const item_clone_map& map)
{
    // Both are cleared first so that a failed relink leaves no stale reference or segments.
    m_reference.reset();
    segments.clear();
    const auto source = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(map.current);
    if (!source || !clone_marker_segments(source->segments, map, segments))
        return 0;
    if (const auto reference = source->get_reference()) {
        const auto copy = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(map.find_clone(reference));
        // A reference with no clone in the map fails the whole relink and drops the cloned
        // segments too.
        if (!copy) {
            segments.clear();
            return 0;
        }
        m_reference = copy;
    }
    return 1;
}

void oannotation_2d_ratio_marker::make_reference()
{
    // Becoming the reference ends any wait and drops a link to another marker.
    is_reference = 1;
    awaiting_reference = 0;
    m_reference.reset();
}

void oannotation_2d_ratio_marker::set_reference(const std::shared_ptr<oannotation_2d_ratio_marker>& reference)
{
    // Following a reference ends any wait and clears the reference flag.
    is_reference = 0;
    awaiting_reference = 0;
    m_reference = reference;
}

// ---- validity and comparison ----

int oannotation_2d_ratio_marker::is_valid()
{
    // Along the references to a reference marker; a marker seen twice closes
    // a cycle, which never reaches one.
    std::set<const oannotation_2d_ratio_marker*> seen;
    // `next` holds the shared pointer so that the raw `m` stays alive while the loop uses it.
    std::shared_ptr<oannotation_2d_ratio_marker> next;
    for (oannotation_2d_ratio_marker* m = this; m; m = next.get()) {
        // Every marker along the way must have a chain that holds. For example, A → B → A with
        // neither a reference fails when A is seen again.
        if (!seen.insert(m).second || !m->chain_holds())
            return 0;
        if (m->is_reference)
            return 1;
        next = m->get_reference();
    }
    // A marker with no reference that is not itself one ends the walk invalid.
    return 0;
}

int oannotation_2d_ratio_marker::equals_here(oannotation_2d_ratio_marker& o)
{
    return is_reference == o.is_reference && same_label_and_chain(o) ? 1 : 0;
}

int oannotation_2d_ratio_marker::equals(const std::shared_ptr<item>& other)
{
    // Pair by pair along both chains of references; a pair seen again closes
    // a cycle: not equal.
    std::shared_ptr<item> other_item = other;
    std::shared_ptr<oannotation_2d_ratio_marker> a_next;
    std::set<std::pair<const void*, const void*>> seen;
    for (oannotation_2d_ratio_marker* a = this; a; a = a_next.get()) {
        // Base equality is checked at every pair, with `other_item` moving along the other chain.
        if (!a->annotation::equals(other_item))
            return 0;
        const auto b = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(other_item);
        if (!b || !seen.insert({a, b.get()}).second || !a->equals_here(*b))
            return 0;
        if (a->is_reference)
            return 1;
        a_next = a->get_reference();
        const auto b_next = b->get_reference();
        if (!a_next || !b_next)
            return !a_next && !b_next ? 1 : 0;
        other_item = b_next;
    }
    return 0;
}

// ---- values ----

int oannotation_2d_ratio_marker::chain_length(const renderer_ptr& r, double& total,
                                              std::shared_ptr<image_region>& region)
{
    // The outputs are reset first, so a failure leaves a zero total and no region.
    total = 0;
    region.reset();
    if (segments.empty())
        return 0;
    for (const segment_ptr& s : segments) {
        double length = 0;
        int kind = 0;
        std::shared_ptr<image_region> found;
        // Each segment must measure as a length (kind 0) inside a region. For example, segments of
        // 3 and 4 give a total of 7.
        if (!s || !s->measure_in_region(r, &length, nullptr, nullptr, kind, &found) || !found || kind != 0)
            return 0;
        // Every segment must lie in the same region as the first one.
        if (!region)
            region = found;
        else if (found != region)
            return 0;
        total += length;
    }
    return 1;
}

std::wstring oannotation_2d_ratio_marker::get_text(const renderer_ptr& r, int* refreshable)
{
    if (refreshable)
        *refreshable = 1;
    if (awaiting_reference) {
        // The waiting text is not refreshable; without an application it is empty.
        if (refreshable)
            *refreshable = 0;
        const auto type = get_type();
        const auto app = type ? type->get_application() : nullptr;
        return app ? app->get_localisation_table()["ANNOT2D_RATIO_CLICK_HERE"] : std::wstring();
    }
    if (is_reference)
        return L"100%";
    const auto reference = get_reference();
    const auto shown = find_image_in(r);
    if (reference && shown && shown->get_opened_image()) {
        double own = 0;
        double base = 0;
        std::shared_ptr<image_region> region;
        std::shared_ptr<image_region> base_region;
        // Both chains must measure in the same region, and the reference total must exceed 1e-4 in
        // size. For example, own 5 and base 20 give "25.000%".
        if (chain_length(r, own, region) && reference->chain_length(r, base, base_region) &&
            base_region == region && std::fabs(base) > 1e-4)
            return format_marker_number("%0.3lf%%", own / base * 100.0);
    }
    // A missing reference, image or measurement, or a mismatch, shows "****".
    return L"****";
}

// ---- drawing ----

std::wstring oannotation_2d_ratio_marker::label_text(const renderer_ptr& r, int& refreshable)
{
    // The label is exactly the text, with its refreshable flag.
    return get_text(r, &refreshable);
}

// ---- record ----

int oannotation_2d_ratio_marker::write(core::blob& b, int value, indexed_item_list* items)
{
    annotation::write(b, value, items);
    write_marker_label_fields(b, get_label_fields());
    // The flag byte comes first; a key follows only for a marker that is not the reference, and it
    // is -1 with no item list or no reference.
    write_record_byte(b, is_reference ? 1 : 0);
    if (!is_reference) {
        const auto reference = get_reference();
        b.write_int32(items && reference ? items->find_key(reference) : -1);
    }
    write_marker_segments(b, segments, items);
    return 1;
}

int oannotation_2d_ratio_marker::read(core::blob& b, int value, indexed_item_list* items)
{
    m_reference.reset();
    if (!annotation::read(b, value, items))
        return 0;
    marker_label_fields f;
    if (!read_marker_label_fields(b, f))
        return 0;
    set_label_fields(f);
    int error = 0;
    std::uint8_t flag = 0;
    b.read_bytes(&flag, 1, error);
    // Any flag byte other than 0 or 1 rejects the record.
    if (error || flag > 1)
        return 0;
    is_reference = flag;
    if (!is_reference) {
        const std::int32_t key = b.read_int32(error);
        if (error)
            return 0;
        // Only another ratio marker is a reference.
        if (items && key != -1)
            m_reference = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(items->find(key));
    }
    // The result of reading the segments is the record's result.
    return read_marker_segments(b, segments, items);
}

// ---- export ----

int oannotation_2d_ratio_marker::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent)
        return 0;
    // An invalid marker exports nothing but still answers 1.
    if (!is_valid())
        return 1;
    double total = 0;
    std::shared_ptr<image_region> region;
    // A chain that can't be measured exports only "****" as the ratio.
    if (!chain_length(r, total, region)) {
        parent->set_string(L"Ratio", L"****");
        return 1;
    }
    const std::wstring text = get_text(r);
    const auto type = get_type();
    const auto app = type ? type->get_application() : nullptr;
    const std::wstring click_here = app ? app->get_localisation_table()["ANNOT2D_RATIO_CLICK_HERE"] : std::wstring();
    // The click-here text and empty text are not exported.
    if (text.empty() || text == click_here)
        return 1;
    parent->set_string(L"Ratio", text);
    // `region` is set here because chain_length succeeded on a non-empty chain.
    export_marker_segments(doc, parent, r, segments, *region);
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_ratio_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu)
{
    // Built on the kind factory, so the type creates ratio markers.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0,
                                        annotation_kind_factory<oannotation_2d_ratio_marker>());
}

} // namespace vemi::graphics
