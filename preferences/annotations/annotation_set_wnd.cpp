/*
 * Drives the modal editor of one annotation set: for the modality chosen, eight containers ring a
 * canvas, each stacking annotation item widgets above a plus button, and the item widget selected
 * shows its content items as one row of content widgets. Every change goes to the model first
 * (modality entries, their containers, items and contents), then widgets are made or found again
 * from it and placed by layout_containers and layout_content. Selection and drag state live in
 * weak and shared widget pointers, and removed widgets are parked off-screen in discarded_widgets
 * until show_modality clears them. on_init fills the controls and shows the default modality; OK
 * checks the name, and Cancel compares a serialised snapshot with the edited item.
 */
#include "preferences/annotations/annotation_set_wnd.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/preferences/annotation_set_base.h"
#include "preferences/annotations/annotation_widget.h"

#include <algorithm>

namespace vemi {

namespace {

using content_ptr = std::shared_ptr<db::annotation_content_item_base<wchar_t>>;

// Positions run clockwise from the top left: 0 top left, 1 top centre, 2 top right, 3 right
// middle, 4 bottom right, 5 bottom centre, 6 bottom left, 7 left middle; place_containers and
// alignment_of use this order.
constexpr int position_count = 8;

// Alignment of a container's elements by position: -1 left, 0 centred, 1 right.
constexpr int alignment_of[position_count] = {-1, 0, 1, 1, 1, 0, -1, -1};

} // namespace

const std::vector<std::wstring>& annotation_set_wnd::modality_codes()
{
    // The codes offered in the modality choice after the "Default" entry, in this order; built
    // once on first use.
    static const std::vector<std::wstring> codes = {
        L"AS", L"BI", L"BMD", L"CD", L"CF", L"CP", L"CR", L"CS", L"CT", L"DD", L"DF", L"DG", L"DM",
        L"DR", L"DS", L"EC", L"ECG", L"ES", L"FA", L"FS", L"LP", L"LS", L"MA", L"MG", L"MR", L"MS",
        L"NM", L"OT", L"PT", L"RF", L"RG", L"SC", L"ST", L"TG", L"US", L"VF", L"XA", L"XC"};
    return codes;
}

// ---- pure geometry ----------------------------------------------------------

void container_extent::add(double w, double h)
{
    // A container's content width is its widest element; heights stack, with spacing added only
    // once something of non-zero height is there. Example: add(30, 10) then add(50, 12) gives
    // width 50 and height 10 + spacing + 12.
    width = std::max(width, w);
    if (height > 0)
        height += annotation_set_wnd::spacing;
    height += h;
}

double container_extent::container_width() const
{
    // Pads the content by inner_margin on both sides but never goes below min_container_width, so
    // even an empty container keeps that width.
    return std::max(2 * annotation_set_wnd::inner_margin + width, annotation_set_wnd::min_container_width);
}

// Height adds inner_margin above and below the stacked elements, with no minimum.
double container_extent::container_height() const { return 2 * annotation_set_wnd::inner_margin + height; }

void canvas_extent(const std::array<double, 8>& w, const std::array<double, 8>& h, double& width, double& height)
{
    // A corner must fit on each side of the wider centre container: width is twice the widest
    // corner plus the wider of the top and bottom centres, plus two corner gaps and two margins;
    // height does the same with corner heights and the right and left middles. Example: corner
    // widths 100, 80, 120, 90 and centre widths 60, 70 give 240 + 70 + 2 gaps + 2 margins.
    const double gap = annotation_set_wnd::corner_gap;
    const double m = annotation_set_wnd::canvas_margin;
    width = 2 * std::max({w[0], w[2], w[4], w[6]}) + std::max(w[1], w[5]) + 2 * gap + 2 * m;
    height = 2 * std::max({h[0], h[2], h[4], h[6]}) + std::max(h[3], h[7]) + 2 * gap + 2 * m;
}

std::array<annotation_rect, 8> place_containers(const std::array<double, 8>& w, const std::array<double, 8>& h,
                                                double U, double V)
{
    // For a canvas of U by V, corners sit flush against the margin and centre containers are
    // centred on their axis; with U = 400 and w[1] = 100 the top centre container starts at x =
    // 150.
    const double m = annotation_set_wnd::canvas_margin;
    return {{
        {m, m, w[0], h[0]},
        {U / 2 - w[1] / 2, m, w[1], h[1]},
        {U - m - w[2], m, w[2], h[2]},
        {U - m - w[3], V / 2 - h[3] / 2, w[3], h[3]},
        {U - m - w[4], V - m - h[4], w[4], h[4]},
        {U / 2 - w[5] / 2, V - m - h[5], w[5], h[5]},
        {m, V - m - h[6], w[6], h[6]},
        {m, V / 2 - h[7] / 2, w[7], h[7]},
    }};
}

// ---- construction and start -------------------------------------------------

annotation_set_wnd::annotation_set_wnd(std::shared_ptr<application> app, const std::shared_ptr<item_type>& item,
                                       const item_list* existing)
    : wnd(std::move(app)), edited_item(item), existing_items(existing)
{
    // The snapshot is a clone of the item as it came in, which on_cancel serialises to tell
    // whether anything changed; a clone of another type leaves it null, and Cancel then closes
    // without asking.
    if (item)
        snapshot = std::dynamic_pointer_cast<item_type>(item->clone());
}

annotation_set_wnd::~annotation_set_wnd() = default;

std::wstring annotation_set_wnd::text(const char* key) const
{
    // Localised text for a key; empty without an application.
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void annotation_set_wnd::make_fixed_widgets()
{
    // Orientation labels exist only at odd positions, the edge middles; every position gets a plus
    // button. Both are widgets with no model and are kept outside item_widgets.
    for (int p = 0; p < position_count; ++p) {
        if (p % 2 == 1) {
            orientation_labels[std::size_t(p)] = create_item_widget(nullptr);
            if (orientation_labels[std::size_t(p)])
                orientation_labels[std::size_t(p)]->set_text(text("PREF_ANNOTATION_ORIENTATION"));
        }
        plus_buttons[std::size_t(p)] = create_item_widget(nullptr);
        if (plus_buttons[std::size_t(p)])
            plus_buttons[std::size_t(p)]->set_text(L"+");
    }
}

void annotation_set_wnd::on_init()
{
    // Pairs each fixed control id with the localisation key of its caption.
    static const std::pair<int, const char*> texts[] = {
        {name_label, "PREF_ANNOTATION_STATIC_NAME"},
        {comment_label, "PREF_ANNOTATION_STATIC_COMMENT"},
        {same_as_default_check, "PREF_ANNOTATION_CHECK_DEFAULT"},
        {orientation_check, "PREF_ANNOTATION_CHECK_ORIENTATION"},
        {active_check, "PREF_ANNOTATION_CHECK_ACTIVE"},
        {modality_label, "PREF_ANNOTATION_STATIC_MODALITY"},
        {content_label, "PREF_ANNOTATION_STATIC_CONTENT"},
        {ok_button, "GEN_OK"},
        {cancel_button, "GEN_CANCEL"},
    };
    for (const auto& [id, key] : texts)
        set_control_text(id, text(key));
    make_fixed_widgets();
    // The modality choice lists "Default" first, then each code; on_modality_chosen tells the
    // default choice apart by a flag, not by its name.
    add_modality_choice(L"Default");
    for (const std::wstring& code : modality_codes())
        add_modality_choice(code);
    if (const std::shared_ptr<item_type> item = edited()) {
        // An empty modality list is reset before a first entry is looked for.
        if (item->get_modalities().empty())
            item->reset_modalities();
        set_text(text("PREF_ANNOTATION_TITLE"));
        set_control_text(name_edit, item->name);
        set_control_text(comment_edit, item->description);
        set_check(active_check, item->active != 0 ? 1 : 0);
        // The default entry is shown first; without one, the first entry of the list.
        std::shared_ptr<modality> first = item->get_default_modality();
        if (!first && !item->get_modalities().empty())
            first = item->get_modalities().front();
        if (first) {
            show_modality(first);
            layout_containers();
            layout_content();
        }
    }
    // The content area stays disabled until an item widget is selected; select_item_widget enables
    // it then.
    enable_content_area(false);
}

void annotation_set_wnd::on_size(int, double, double)
{
    // Any resize lays out both areas again; the size arguments are not used.
    layout_containers();
    layout_content();
}

void annotation_set_wnd::set_layout_editable(bool editable)
{
    // The orientation check box follows whether the shown layout may be edited; layout_editable
    // keeps the same flag.
    enable_control(orientation_check, editable);
    layout_editable = editable;
}

// ---- modality entries -------------------------------------------------------

void annotation_set_wnd::show_modality(const std::shared_ptr<modality>& entry)
{
    // Drops the selection and every widget of the previous entry first, so nothing of it stays
    // shown or selected; rebuild_item_widgets then makes widgets for the new entry.
    select_item_widget(nullptr);
    item_widgets.clear();
    discarded_widgets.clear();
    current_modality.reset();
    const std::shared_ptr<item_type> item = edited();
    const std::shared_ptr<modality> default_entry = item ? item->get_default_modality() : nullptr;
    // Four cases: no entry shows nothing editable; the default entry (or, with no edited item, an
    // entry flagged default) edits its own layout without the same-as-default box; an entry
    // following the default shows the default's layout read-only; any other entry edits its own
    // layout.
    if (!entry) {
        show_same_as_default(false);
        set_check(orientation_check, 0);
        set_layout_editable(false);
    } else if (entry == default_entry || (!item && entry->is_default())) {
        current_modality = entry;
        show_same_as_default(false);
        set_check(orientation_check, entry->get_orientation());
        set_layout_editable(true);
    } else if (entry->get_same_as_default()) {
        current_modality = entry;
        show_same_as_default(true);
        set_check(same_as_default_check, 1);
        set_layout_editable(false);
        // An entry following the default gets a copy of the default's items in each of its
        // containers every time it is shown, so its widgets show the default's layout; without a
        // default its orientation shows off.
        if (default_entry) {
            set_check(orientation_check, default_entry->get_orientation());
            for (int p = 0; p < position_count; ++p)
                if (auto from = default_entry->get_container(p))
                    if (auto to = entry->get_container(p))
                        from->copy_items_to(*to);
        } else {
            set_check(orientation_check, 0);
        }
    } else {
        current_modality = entry;
        show_same_as_default(true);
        set_check(same_as_default_check, 0);
        set_check(orientation_check, entry->get_orientation());
        set_layout_editable(true);
    }
    rebuild_item_widgets();
}

void annotation_set_wnd::rebuild_item_widgets()
{
    // The fixed widgets are made here too when on_init has not made them yet.
    if (!plus_buttons[0])
        make_fixed_widgets();
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return;
    for (int p = 0; p < position_count; ++p) {
        const auto container = entry->get_container(p);
        if (!container)
            continue;
        for (const auto& line : container->get_items()) {
            // Items that already have a widget are skipped, so repeated calls add only the missing
            // widgets.
            if (find_item_widget(line))
                continue;
            if (widget_pointer w = create_item_widget(line)) {
                w->set_text(line->get_name());
                item_widgets.push_back(w);
            }
        }
    }
}

void annotation_set_wnd::on_modality_chosen(bool is_default_choice, const std::wstring& name)
{
    const std::shared_ptr<item_type> item = edited();
    // Nothing to choose from without an edited item or with no modality entries.
    if (!item || item->get_modalities().empty())
        return;
    // A running in-place edit is ended before show_modality replaces the widgets.
    end_inplace_edit();
    std::shared_ptr<modality> entry;
    // The default choice falls back to the first entry; a named choice that is not found goes to
    // get_or_add_modality.
    if (is_default_choice) {
        entry = item->get_default_modality();
        if (!entry)
            entry = item->get_modalities().front();
    } else {
        entry = item->find_modality(name);
        if (!entry)
            entry = item->get_or_add_modality(name);
    }
    show_modality(entry);
    layout_containers();
    layout_content();
}

void annotation_set_wnd::on_same_as_default_clicked()
{
    select_item_widget(nullptr);
    const std::shared_ptr<item_type> item = edited();
    const std::shared_ptr<modality> entry = current();
    if (!item || !entry)
        return;
    const std::shared_ptr<modality> default_entry = item->get_default_modality();
    // The default entry has no same-as-default box and nothing to follow.
    if (entry == default_entry)
        return;
    // Checking empties every container of the entry, which show_modality then fills with copies of
    // the default's items; unchecking keeps a copy of the default's orientation and items as the
    // start of the entry's own layout.
    if (get_check(same_as_default_check) == 1) {
        entry->set_same_as_default(1);
        for (int p = 0; p < position_count; ++p)
            if (auto c = entry->get_container(p))
                c->clear_items();
    } else {
        entry->set_same_as_default(0);
        if (default_entry) {
            entry->set_orientation(default_entry->get_orientation());
            for (int p = 0; p < position_count; ++p)
                if (auto from = default_entry->get_container(p))
                    if (auto to = entry->get_container(p))
                        from->copy_items_to(*to);
        }
    }
    // Showing the entry again rebuilds its widgets from the changed containers.
    show_modality(entry);
    layout_containers();
    layout_content();
}

void annotation_set_wnd::on_orientation_clicked()
{
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return;
    const std::shared_ptr<item_type> item = edited();
    // Without an edited item the entry's own default flag decides, as in show_modality.
    const bool is_default = item ? entry == item->get_default_modality() : entry->is_default() != 0;
    // An entry following the default cannot change its orientation; its check box shows the
    // default's value.
    if (!is_default && entry->get_same_as_default())
        return;
    entry->set_orientation(get_check(orientation_check) == 1 ? 1 : 0);
    // Only the containers move: orientation labels appear or go, and container sizes change with
    // them.
    layout_containers();
}

bool annotation_set_wnd::orientation_shown() const
{
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return false;
    const std::shared_ptr<item_type> item = edited();
    const std::shared_ptr<modality> default_entry = item ? item->get_default_modality() : nullptr;
    // An entry following the default shows the default's orientation, and none when there is no
    // default.
    if (entry != default_entry && entry->get_same_as_default())
        return default_entry && default_entry->get_orientation();
    return entry->get_orientation() != 0;
}

// ---- widgets and selection --------------------------------------------------

namespace {

template <typename Model, typename Getter>
std::shared_ptr<annotation_widget> find_widget(std::vector<std::shared_ptr<annotation_widget>>& list,
                                               const std::shared_ptr<Model>& model, Getter get)
{
    // Scans the whole list, erasing null widgets and widgets that lost their model as it goes, and
    // answers the first one whose model, read through get, equals model. A null model matches
    // nothing, so such a call only prunes the list.
    std::shared_ptr<annotation_widget> found;
    for (auto it = list.begin(); it != list.end();) {
        if (!*it || (*it)->lost_its_model()) {
            it = list.erase(it);
            continue;
        }
        if (!found && model && get(**it) == model)
            found = *it;
        ++it;
    }
    return found;
}

} // namespace

annotation_set_wnd::widget_pointer annotation_set_wnd::find_item_widget(const std::shared_ptr<annotation_item>& item)
{
    // The item widget of an annotation item, pruning item_widgets on the way; null when there is
    // none.
    return find_widget(item_widgets, item, [](const annotation_widget& w) { return w.get_item(); });
}

annotation_set_wnd::widget_pointer annotation_set_wnd::find_content_widget(
    const std::shared_ptr<content_item>& content)
{
    return find_widget(content_widgets, content, [](const annotation_widget& w) { return w.get_content(); });
}

void annotation_set_wnd::fill_content_widgets()
{
    // Makes a content widget for each non-null content of the selected item, in the item's content
    // order.
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!line)
        return;
    for (const content_ptr& c : line->get_contents())
        if (c)
            add_content_widget(c);
}

annotation_set_wnd::widget_pointer annotation_set_wnd::add_content_widget(const std::shared_ptr<content_item>& content)
{
    // Only a created widget is kept; otherwise the answer is null, and callers check it.
    widget_pointer w = create_content_widget(content);
    if (w) {
        w->set_text(content->get_label());
        content_widgets.push_back(w);
    }
    return w;
}

void annotation_set_wnd::select_item_widget(const widget_pointer& widget)
{
    end_inplace_edit();
    // Selecting the widget already selected changes nothing beyond ending the in-place edit; null
    // always clears the selection, the content widgets and the selected content.
    if (widget && selected_item_widget.lock() == widget)
        return;
    content_widgets.clear();
    selected_content_widget.reset();
    selected_item_widget = widget;
    if (widget)
        fill_content_widgets();
    // Every item widget's highlight is set, which also removes the old selection's highlight.
    for (const widget_pointer& w : item_widgets)
        if (w)
            w->set_selected(w == widget);
    layout_content();
    enable_content_area(widget != nullptr);
}

void annotation_set_wnd::select_content_widget(const widget_pointer& widget)
{
    // Choosing the content widget already selected does nothing; for null this means nothing was
    // selected, since lock() is null exactly when the weak pointer is expired.
    if (selected_content_widget.lock() == widget && (widget || selected_content_widget.expired()))
        return;
    end_inplace_edit();
    selected_content_widget = widget;
    for (const widget_pointer& w : content_widgets)
        if (w)
            w->set_selected(w == widget);
    layout_content();
}

int annotation_set_wnd::position_of_plus(const annotation_widget* widget) const
{
    // The position of a plus button, or -1 for null or any other widget.
    for (int p = 0; p < position_count; ++p)
        if (widget && plus_buttons[std::size_t(p)].get() == widget)
            return p;
    return -1;
}

std::vector<annotation_set_wnd::widget_pointer> annotation_set_wnd::widgets_of_position(int position)
{
    // Item widgets of one container of the shown entry, in the container's item order; items
    // without a widget are left out.
    std::vector<widget_pointer> out;
    const std::shared_ptr<modality> entry = current();
    const auto container = entry ? entry->get_container(position) : nullptr;
    if (!container)
        return out;
    for (const auto& line : container->get_items())
        if (widget_pointer w = find_item_widget(line))
            out.push_back(w);
    return out;
}

// ---- annotation items -------------------------------------------------------

void annotation_set_wnd::add_annotation_item(int position)
{
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return;
    const auto container = entry->get_container(position);
    if (!container)
        return;
    // The new item carries a localised default name; a widget is made only when the container took
    // it.
    auto line = db::oannotation_item_base_1_0_0_0<wchar_t>::create();
    line->set_name(text("PREF_ANNOTATION_NAME"));
    std::shared_ptr<annotation_item> added = line;
    if (container->add_item(added))
        if (widget_pointer w = create_item_widget(added)) {
            w->set_text(added->get_name());
            item_widgets.push_back(w);
        }
    // Found again rather than taken from above, so a refused add selects nothing.
    if (widget_pointer w = find_item_widget(added))
        select_item_widget(w);
    layout_containers();
}

void annotation_set_wnd::remove_annotation_item(const std::shared_ptr<annotation_item>& item)
{
    const std::shared_ptr<modality> entry = current();
    if (!entry || !item)
        return;
    // Only the first container holding the item loses it.
    for (int p = 0; p < position_count; ++p) {
        const auto container = entry->get_container(p);
        if (!container || container->find_item(item) < 0)
            continue;
        if (widget_pointer w = find_item_widget(item)) {
            // The widget is moved off-screen and kept in discarded_widgets rather than released at
            // once; show_modality releases it.
            w->move_to(hidden_x, 0);
            item_widgets.erase(std::find(item_widgets.begin(), item_widgets.end(), w));
            discarded_widgets.push_back(w);
        }
        container->remove_item(item);
        return;
    }
}

// ---- content items ----------------------------------------------------------

void annotation_set_wnd::insert_text_content_at(double x)
{
    end_inplace_edit();
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!line)
        return;
    // index counts every content, with or without a widget, so it is the model index to insert at.
    // A click inside an existing widget inserts nothing; otherwise the new text goes before the
    // first widget starting right of x. Example: widgets spanning 10 to 60 and 65 to 100 with x =
    // 62 give index 1, between them; x = 120 gives the end.
    int index = 0;
    const auto contents = line->get_contents();
    for (const content_ptr& c : contents) {
        if (const widget_pointer w = find_content_widget(c)) {
            const double cx = w->x();
            const double cw = w->get_width();
            if (cx <= x && x <= cx + cw)
                return;
            if (x < cx)
                break;
        }
        ++index;
    }
    content_ptr added = db::annotation_content_text_item_base<wchar_t>::create();
    // Inserting at the end uses add_content, since the index then equals the content count.
    const bool inserted = index < int(line->get_contents().size()) ? line->insert_content_at(added, index)
                                                                   : line->add_content(added);
    if (!inserted)
        return;
    const widget_pointer w = add_content_widget(added);
    layout_content();
    // The new text content is selected and opened for in-place editing at once.
    if (w) {
        select_content_widget(w);
        begin_inplace_edit(w);
    }
}

bool annotation_set_wnd::remove_content(const std::shared_ptr<content_item>& content)
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!line || !content)
        return false;
    // The widget leaves the content row and is parked off-screen before the model drops the
    // content; the answer is the model's.
    if (const widget_pointer w = find_content_widget(content)) {
        content_widgets.erase(std::find(content_widgets.begin(), content_widgets.end(), w));
        discarded_widgets.push_back(w);
        w->move_to(hidden_x, 0);
    }
    return line->remove_content(content);
}

bool annotation_set_wnd::replace_selected_content(const std::shared_ptr<content_item>& content)
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    const widget_pointer chosen = selected_content_widget.lock();
    const content_ptr old = chosen ? chosen->get_content() : nullptr;
    if (!line || !old || !content)
        return false;
    // The replacement keeps the old content's index: the old one goes out, the new one goes in at
    // the same place.
    const int index = line->find_content(old);
    if (index < 0)
        return false;
    remove_content(old);
    if (!line->insert_content_at(content, index))
        return false;
    // The widget is appended to content_widgets; layout_content places widgets by the model's
    // order, not the list's.
    add_content_widget(content);
    return true;
}

template <typename Make, typename Update>
void annotation_set_wnd::apply_content(int mode, std::int32_t kind, Make make, Update same_kind)
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!line)
        return;
    widget_pointer made;
    // add_mode appends a new content; any other mode acts on the selected content, updating it in
    // place when it already has the wanted kind and replacing it at its index otherwise.
    if (mode == add_mode) {
        const content_ptr added = make();
        if (line->add_content(added))
            made = add_content_widget(added);
    } else {
        const widget_pointer chosen = selected_content_widget.lock();
        const content_ptr old = chosen ? chosen->get_content() : nullptr;
        if (!old)
            return;
        // same_kind runs only on a content of the wanted kind, which the callers' static_casts
        // rely on.
        if (old->get_kind() == kind) {
            same_kind(*old);
            chosen->set_text(old->get_label());
        } else {
            const content_ptr added = make();
            if (replace_selected_content(added))
                made = find_content_widget(added);
        }
    }
    // A new widget is selected, which lays out the row; otherwise the row is laid out for the
    // changed label.
    if (made)
        select_content_widget(made);
    else
        layout_content();
}

void annotation_set_wnd::add_dicom_tag_content(int mode)
{
    end_inplace_edit();
    const widget_pointer selected = selected_item_widget.lock();
    if (!selected || !selected->get_item())
        return;
    const auto& app = get_application();
    std::uint32_t tag = 0;
    std::wstring description;
    // The tag and description come from the application's tag picker; without an application, or
    // when the picker answers false, nothing changes.
    if (!app || !app->pick_dicom_tag(std::static_pointer_cast<wnd>(shared_from_this()), tag, description))
        return;
    using tag_item = db::annotation_content_dicom_tag_item_base<wchar_t>;
    // Both lambdas read tag and description by reference; they run inside apply_content, before
    // this call returns.
    apply_content(
        mode, db::annotation_content_kind::dicom_tag,
        [&] {
            auto c = tag_item::create();
            c->set_tag(tag);
            c->set_description(description);
            return content_ptr(c);
        },
        [&](content_item& old) {
            auto& t = static_cast<tag_item&>(old);
            t.set_tag(tag);
            t.set_description(description);
        });
}

void annotation_set_wnd::add_dynamic_text_content(int code, int mode)
{
    end_inplace_edit();
    using dynamic_item = db::annotation_content_dynamic_text_item_base<wchar_t>;
    // The code is the chosen command's offset from first_dynamic_command, 0 to 7.
    apply_content(
        mode, db::annotation_content_kind::dynamic_text, [&] { return content_ptr(dynamic_item::create(code)); },
        [&](content_item& old) { static_cast<dynamic_item&>(old).set_code(code); });
}

void annotation_set_wnd::add_database_content(int code, int mode)
{
    end_inplace_edit();
    using database_item = db::annotation_content_database_item_base<wchar_t>;
    // The database code is the menu command id itself, 1801 to 2014.
    apply_content(
        mode, db::annotation_content_kind::database, [&] { return content_ptr(database_item::create(code)); },
        [&](content_item& old) { static_cast<database_item&>(old).set_code(code); });
}

// ---- the content menu -------------------------------------------------------

namespace {

// A menu entry: its command id and the localisation key of its label.
struct menu_row
{
    int command;
    const char* key;
};

// The database submenu in menu order; each command id is also the database code passed to
// add_database_content, and rows whose command is a group title appear unindented and disabled.
constexpr menu_row database_rows[] = {
    {1800, "PREF_ANNOTATION_CX_PATIENT"},
    {1801, "PREF_ANNOTATION_CX_PATIENT_ID"},
    {1802, "PREF_ANNOTATION_CX_PATIENT_NAME"},
    {1803, "PREF_ANNOTATION_CX_PATIENT_IDEO"},
    {1804, "PREF_ANNOTATION_CX_PATIENT_PHONO"},
    {1805, "PREF_ANNOTATION_CX_PATIENT_FULL_NAME"},
    {1806, "PREF_ANNOTATION_CX_PATIENT_CHARSET"},
    {1807, "PREF_ANNOTATION_CX_PATIENT_BDATE"},
    {1808, "PREF_ANNOTATION_CX_PATIENT_BTIME"},
    {1809, "PREF_ANNOTATION_CX_PATIENT_SEX"},
    {1810, "PREF_ANNOTATION_CX_PATIENT_STCNT"},
    {1811, "PREF_ANNOTATION_CX_PATIENT_SRCNT"},
    {1812, "PREF_ANNOTATION_CX_PATIENT_IMCNT"},
    {1813, "PREF_ANNOTATION_CX_PATIENT_RPCNT"},
    {1814, "PREF_ANNOTATION_CX_PATIENT_COMMENT"},
    {1815, "PREF_ANNOTATION_CX_PATIENT_IMPDATE"},
    {1900, "PREF_ANNOTATION_CX_STUDY"},
    {1901, "PREF_ANNOTATION_CX_STUDY_UID"},
    {1902, "PREF_ANNOTATION_CX_STUDY_DATE"},
    {1903, "PREF_ANNOTATION_CX_STUDY_TIME"},
    {1904, "PREF_ANNOTATION_CX_STUDY_MOD"},
    {1905, "PREF_ANNOTATION_CX_STUDY_BODY"},
    {1906, "PREF_ANNOTATION_CX_STUDY_ACCNUM"},
    {1907, "PREF_ANNOTATION_CX_STUDY_ID"},
    {1908, "PREF_ANNOTATION_CX_STUDY_DESC"},
    {1909, "PREF_ANNOTATION_CX_STUDY_AGE"},
    {1910, "PREF_ANNOTATION_CX_STUDY_SRCNT"},
    {1911, "PREF_ANNOTATION_CX_STUDY_IMCNT"},
    {1912, "PREF_ANNOTATION_CX_STUDY_RPCNT"},
    {1913, "PREF_ANNOTATION_CX_STUDY_COMMENT"},
    {1915, "PREF_ANNOTATION_CX_STUDY_STATION"},
    {1917, "PREF_ANNOTATION_CX_STUDY_INSTITUTION"},
    {1916, "PREF_ANNOTATION_CX_STUDY_IMPDATE"},
    {2000, "PREF_ANNOTATION_CX_SERIES"},
    {2001, "PREF_ANNOTATION_CX_SERIES_UID"},
    {2002, "PREF_ANNOTATION_CX_SERIES_MOD"},
    {2003, "PREF_ANNOTATION_CX_SERIES_SRNUM"},
    {2004, "PREF_ANNOTATION_CX_SERIES_BODY"},
    {2005, "PREF_ANNOTATION_CX_SERIES_DESC"},
    {2006, "PREF_ANNOTATION_CX_SERIES_ACCNUM"},
    {2007, "PREF_ANNOTATION_CX_SERIES_DATE"},
    {2008, "PREF_ANNOTATION_CX_SERIES_TIME"},
    {2009, "PREF_ANNOTATION_CX_SERIES_AGE"},
    {2010, "PREF_ANNOTATION_CX_SERIES_IMCNT"},
    {2011, "PREF_ANNOTATION_CX_SERIES_RPCNT"},
    {2014, "PREF_ANNOTATION_CX_SERIES_STATION"},
    {2013, "PREF_ANNOTATION_CX_SERIES_IMPDATE"},
};

// The Other submenu, in menu order.
constexpr menu_row other_rows[] = {
    {1400, "PREF_ANNOTATION_CX_OTHER_IMGSIZE"}, {1401, "PREF_ANNOTATION_CX_OTHER_VIEWSIZE"},
    {1402, "PREF_ANNOTATION_CX_OTHER_WL"},      {1403, "PREF_ANNOTATION_CX_OTHER_KEY"},
    {1404, "PREF_ANNOTATION_CX_OTHER_ZOOM"},    {1405, "PREF_ANNOTATION_CX_OTHER_ROT"},
    {1406, "PREF_ANNOTATION_CX_OTHER_PIXVAL"},  {1407, "PREF_ANNOTATION_CX_OTHER_PIXPOS"},
    {1408, "PREF_ANNOTATION_CX_OTHER_MAMMO_MARKER"},
};

// Group titles head the database submenu; they are shown unindented and disabled.
bool is_group_title(int command)
{
    return command == annotation_set_wnd::patient_title || command == annotation_set_wnd::study_title ||
           command == annotation_set_wnd::series_title;
}

} // namespace

std::shared_ptr<menu_item> annotation_set_wnd::add_content_menu_item(const std::shared_ptr<menu>& parent,
                                                                     const std::wstring& label, int command,
                                                                     const std::shared_ptr<menu>& sub_menu)
{
    const auto& app = get_application();
    // Null without an application; an entry with no parent is made but not attached.
    std::shared_ptr<menu_item> entry = app ? app->create_menu_item(L"", label, command, 0, sub_menu) : nullptr;
    if (!entry || !parent)
        return entry;
    entry->set_enabled(1);
    // The callback is static; it reaches this editor through the user object set next.
    entry->set_execute_callback(&annotation_set_wnd::on_content_menu_command);
    // The entry holds its user object weakly: a closed editor is not called.
    entry->set_user_object(std::static_pointer_cast<annotation_set_wnd>(shared_from_this()));
    parent->append_item(entry);
    return entry;
}

std::shared_ptr<menu> annotation_set_wnd::build_content_menu(int mode)
{
    // The mode is remembered for run_content_command, which runs later when an entry is chosen;
    // building another menu replaces it.
    menu_mode = mode;
    const auto& app = get_application();
    const std::shared_ptr<menu> top = app ? app->create_menu(L"", L"Popup") : nullptr;
    if (!top)
        return nullptr;
    add_content_menu_item(top, text("PREF_ANNOTATION_CX_DICOM_TAG"), dicom_tag_command, nullptr);
    const std::shared_ptr<menu> database = app->create_menu(L"", L"Popup");
    if (database)
        for (const menu_row& row : database_rows) {
            const bool title = is_group_title(row.command);
            // Rows under a title are indented by three spaces.
            const auto entry = add_content_menu_item(database, title ? text(row.key) : L"   " + text(row.key),
                                                     row.command, nullptr);
            if (entry && title)
                entry->set_enabled(0);
        }
    add_content_menu_item(top, text("PREF_ANNOTATION_CX_DATABASE"), 0, database);
    const std::shared_ptr<menu> others = app->create_menu(L"", L"Popup");
    if (others)
        for (const menu_row& row : other_rows)
            add_content_menu_item(others, text(row.key), row.command, nullptr);
    add_content_menu_item(top, text("PREF_ANNOTATION_CX_OTHER_OTHER"), 0, others);
    return top;
}

void annotation_set_wnd::on_content_menu_command(const std::shared_ptr<menu_item>& entry,
                                                 const std::shared_ptr<void>& user_object)
{
    // A disabled entry (a group title) cannot be chosen.
    if (!entry || !entry->get_enabled() || !user_object)
        return;
    // The user object is the editor that built the menu; the command id decides what is added.
    std::static_pointer_cast<annotation_set_wnd>(user_object)->run_content_command(entry->get_command_id());
}

void annotation_set_wnd::run_content_command(int n)
{
    const int mode = menu_mode;
    // Database commands span 1801 to 2014; disabled rows never get here, since
    // on_content_menu_command turns them away. Dynamic commands map to codes 0 to 7 counted from
    // first_dynamic_command.
    if (n >= 1801 && n <= 2014)
        add_database_content(n, mode);
    else if (n == dicom_tag_command)
        add_dicom_tag_content(mode);
    else if (n >= first_dynamic_command && n <= first_dynamic_command + 7)
        add_dynamic_text_content(n - first_dynamic_command, mode);
}

// ---- OK and Cancel ----------------------------------------------------------

void annotation_set_wnd::write_properties(item_type& item)
{
    // Copies name, comment and the active check from the controls into the item; used by OK, and
    // by Cancel before comparing.
    std::wstring name;
    std::wstring comment;
    get_control_text(name_edit, name);
    get_control_text(comment_edit, comment);
    item.name = name;
    item.description = comment;
    item.active = get_check(active_check) == 1 ? 1 : 0;
}

void annotation_set_wnd::on_ok()
{
    const std::shared_ptr<item_type> item = edited();
    if (!item)
        return;
    std::wstring name;
    get_control_text(name_edit, name);
    // Names are checked only when the list of existing items was given: an empty name, or one
    // another item with a different id already has, is refused. The edited item may be in the
    // list; its own id keeps it from counting as a duplicate.
    if (existing_items) {
        const char* refusal = nullptr;
        if (name.empty())
            refusal = "PREF_ANNOTATION_ERR_NAME";
        else
            for (const auto& other : *existing_items)
                if (other && other->name == name && other->id() != item->id()) {
                    refusal = "PREF_ANNOTATION_ERR_DUP";
                    break;
                }
        // A refusal keeps the dialog open with the focus on the name.
        if (refusal) {
            show_message(text(refusal), 0, L"OK", L"", L"");
            focus_name();
            return;
        }
    }
    write_properties(*item);
    end_modal(1);
}

void annotation_set_wnd::on_cancel()
{
    const std::shared_ptr<item_type> item = edited();
    if (!item || !snapshot) {
        end_modal(0);
        return;
    }
    // Control values are written into the item first, so edits not yet stored count in the
    // comparison.
    write_properties(*item);
    const auto now = core::blob::create(0, 8192);
    const auto before = core::blob::create(0, 8192);
    // Both the item and its snapshot are serialised into blobs; the dialog closes without a
    // question only when they do not differ.
    item->write(*now, -1);
    snapshot->write(*before, -1);
    if (!now->differs(before)) {
        end_modal(0);
        return;
    }
    const int answer = show_message(text("PREF_ANNOTATION_CONFIRM_CANCEL"), 0, text("GEN_SAVE"),
                                    text("PREF_ANNOTATION_BUT_DONT_SAVE"), text("GEN_CANCEL"));
    // Answer 1 saves through on_ok, which may still refuse a bad name and stay open; 3 keeps
    // editing; any other answer closes with 0.
    if (answer == 1)
        on_ok();
    else if (answer != 3)
        end_modal(0);
}

// ---- layout -----------------------------------------------------------------

void annotation_set_wnd::layout_containers()
{
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return;
    if (!plus_buttons[0])
        rebuild_item_widgets();
    const bool orientation = orientation_shown();
    // First pass measures each container: the orientation label when shown (odd positions only),
    // the item widgets, then the plus button.
    std::array<std::vector<widget_pointer>, 8> items;
    std::array<double, 8> widths{};
    std::array<double, 8> heights{};
    for (int p = 0; p < position_count; ++p) {
        container_extent e;
        const widget_pointer& label = orientation_labels[std::size_t(p)];
        if (p % 2 == 1 && orientation && label)
            e = {std::max(0.0, label->get_width()), label->get_height()};
        items[std::size_t(p)] = widgets_of_position(p);
        for (const widget_pointer& w : items[std::size_t(p)])
            e.add(w->get_width(), w->get_height());
        if (const widget_pointer& plus = plus_buttons[std::size_t(p)])
            e.add(plus->get_width(), plus->get_height());
        widths[std::size_t(p)] = e.container_width();
        heights[std::size_t(p)] = e.container_height();
    }
    double width = 0;
    double height = 0;
    canvas_extent(widths, heights, width, height);
    // The canvas is given the needed extent, and the size it actually has is read back; U and V
    // stay 10 when get_container_size leaves them.
    set_container_extent(width, height);
    double U = 10;
    double V = 10;
    get_container_size(U, V);
    container_rects = place_containers(widths, heights, U, V);
    for (int p = 0; p < position_count; ++p) {
        const annotation_rect& r = container_rects[std::size_t(p)];
        // Second pass stacks each container's elements from inner_margin down, aligned left,
        // centred or right by position. Example: a centred container at x = 150 of width 100 puts
        // a 40-wide widget at x = 180.
        double y = inner_margin;
        auto place = [&](annotation_widget& w) {
            double x = r.x + inner_margin;
            if (alignment_of[p] == 0)
                x = r.x + r.width / 2 - w.get_width() / 2;
            else if (alignment_of[p] > 0)
                x = r.x + r.width - w.get_width() - inner_margin;
            w.move_to(x, r.y + y);
        };
        if (const widget_pointer& label = orientation_labels[std::size_t(p)]) {
            if (orientation) {
                place(*label);
                y += label->get_height() + spacing;
            } else {
                // A label not shown is moved off to hidden_x.
                label->move_to(hidden_x, 0);
            }
        }
        for (const widget_pointer& w : items[std::size_t(p)]) {
            // The dragged source widget is parked at dragged_xy but keeps its slot, so the others
            // do not close up during a drag.
            if (w == drag_source)
                w->move_to(dragged_xy, dragged_xy);
            else
                place(*w);
            y += w->get_height() + spacing;
        }
        // The plus button comes after every item.
        if (const widget_pointer& plus = plus_buttons[std::size_t(p)])
            place(*plus);
    }
}

void annotation_set_wnd::layout_content()
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!current() || !line)
        return;
    // Content widgets form one row at y = 5, starting at x = 10 with 5 between them, in the
    // model's order. Example: widths 40 and 60 put them at 10 and 55; x ends at 115 and the
    // content width is 125.
    double x = 10;
    const auto contents = line->get_contents();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const widget_pointer w = find_content_widget(contents[i]);
        if (!w)
            continue;
        // The dragged source keeps its slot in the row while parked.
        if (w == drag_source)
            w->move_to(dragged_xy, dragged_xy);
        else
            w->move_to(x, 5);
        x += w->get_width();
        if (i + 1 < contents.size())
            x += 5;
    }
    set_content_width(x + 10);
}

// ---- drags ------------------------------------------------------------------

void annotation_set_wnd::begin_drag(const widget_pointer& widget, const widget_pointer& copy,
                                    const std::wstring& label, double x, double y)
{
    // Without a copy no drag starts; drag_item and drag_content try again on the next move. The
    // copy is placed over the source and selected, and the offset keeps the grab point under the
    // pointer.
    if (!copy)
        return;
    double wx = 0;
    double wy = 0;
    widget->get_position(wx, wy);
    copy->set_text(label);
    copy->move_to(wx, wy);
    copy->set_selected(true);
    drag_offset[0] = wx - x;
    drag_offset[1] = wy - y;
    drag_copy = copy;
    drag_source = widget;
}

void annotation_set_wnd::drag_item(const widget_pointer& widget, double x, double y)
{
    const std::shared_ptr<modality> entry = current();
    if (!entry)
        return;
    // The first move starts the drag by making a copy of the item widget; later moves only move
    // the copy.
    if (!drag_copy && widget && widget->get_item())
        begin_drag(widget, create_item_widget(widget->get_item()), widget->get_item()->get_name(), x, y);
    if (!drag_copy)
        return;
    auto_scroll(x, y);
    // The hover position is the first container rectangle holding the point, -1 when none.
    hover_position = -1;
    for (int p = 0; p < position_count; ++p)
        if (container_rects[std::size_t(p)].contains(x, y)) {
            hover_position = p;
            break;
        }
    if (hover_position >= 0) {
        // The anchor is the last item whose widget's vertical middle is at or above the pointer;
        // the drop goes after it, or to the top when there is none. Example: widgets spanning 0 to
        // 20 and 24 to 44 with y = 30 anchor the first, and the drop lands between the two.
        item_anchor.reset();
        if (const auto container = entry->get_container(hover_position))
            for (const auto& line : container->get_items())
                if (const widget_pointer w = find_item_widget(line))
                    if (y >= w->y() + w->get_height() * 0.5)
                        item_anchor = line;
    }
    // The copy follows the pointer; layout_containers keeps the source parked.
    drag_copy->move_to(x + drag_offset[0], y + drag_offset[1]);
    layout_containers();
}

void annotation_set_wnd::drop_item()
{
    const std::shared_ptr<modality> entry = current();
    if (drag_copy && entry && hover_position >= 0) {
        const auto line = drag_source ? drag_source->get_item() : nullptr;
        const auto target = entry->get_container(hover_position);
        // Dropping an item right after itself changes nothing.
        if (line && line != item_anchor && target) {
            for (int p = 0; p < position_count; ++p) {
                const auto from = entry->get_container(p);
                // The former index is kept so a refused insert can put the item back. The anchor
                // index is looked up after the removal, so it holds even when the item moves
                // within one container.
                const int former = from ? from->find_item(line) : -1;
                if (former < 0)
                    continue;
                if (from->remove_item(line)) {
                    const bool inserted = item_anchor ? target->insert_item_after(line, target->find_item(item_anchor))
                                                      : target->insert_item_at(line, 0);
                    // A refused insert (the target holds the item already)
                    // puts the item back where it was.
                    if (!inserted)
                        from->insert_item_at(line, former);
                }
                break;
            }
        }
    }
    // The drag state is cleared whatever happened, including a drop outside every container.
    drag_copy.reset();
    drag_source.reset();
    item_anchor.reset();
    hover_position = -1;
    layout_containers();
}

void annotation_set_wnd::drag_content(const widget_pointer& widget, double x, double y)
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (!current() || !line)
        return;
    if (!drag_copy && widget && widget->get_content())
        begin_drag(widget, create_content_widget(widget->get_content()), widget->get_content()->get_label(), x, y);
    if (!drag_copy)
        return;
    // The content anchor is the last content whose widget's horizontal middle is at or left of the
    // pointer; none means the start of the row.
    content_anchor.reset();
    const auto contents = line->get_contents();
    for (const content_ptr& c : contents)
        if (const widget_pointer w = find_content_widget(c))
            if (x >= w->x() + w->get_width() * 0.5)
                content_anchor = c;
    drag_copy->move_to(x + drag_offset[0], y + drag_offset[1]);
    layout_content();
}

void annotation_set_wnd::drop_content()
{
    const widget_pointer selected = selected_item_widget.lock();
    const auto line = selected ? selected->get_item() : nullptr;
    if (drag_copy && current() && line) {
        const content_ptr c = drag_source ? drag_source->get_content() : nullptr;
        // As for items: no move right after itself, the former index kept for a refused insert,
        // and the anchor index found after the removal.
        if (c && c != content_anchor) {
            const int former = line->find_content(c);
            if (line->remove_content(c)) {
                const bool inserted = content_anchor
                                          ? line->insert_content_after(c, line->find_content(content_anchor))
                                          : line->insert_content_at(c, 0);
                if (!inserted)
                    line->insert_content_at(c, former);
            }
        }
    }
    // Cleared in every case; the source widget then takes its slot in the row again.
    drag_copy.reset();
    drag_source.reset();
    content_anchor.reset();
    layout_content();
}

} // namespace vemi
