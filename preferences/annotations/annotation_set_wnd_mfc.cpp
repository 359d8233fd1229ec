/*
 * Implements the dialog side of the annotation set editor: a modal dialog built from a table of
 * controls, plus two child areas, the layout panel and the content strip, with popup menus for
 * modality and content. do_modal creates the dialog with this object as its client, so
 * on_dialog_ready, on_init, resizing, commands and keys are routed back here. The base logic
 * drives the dialog through the control operations and the area hooks (widget creation, extents,
 * repaint, in-place edits). dialog(), layout_panel() and content_strip() return null unless their
 * window exists, so each of those operations does nothing outside a running dialog. Every widget
 * takes the next value of m_next_id.
 */
#include "preferences/annotations/annotation_set_wnd_mfc.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "db/preferences/annotation_set_base.h"
#include "gui/native_menus.h"
#include "platform/control_messages.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "preferences/annotations/annotation_widget.h"
#include "preferences/annotations/dial_annotation_panels.h"
#include "preferences/editors/preset_editor_mfc.h"

namespace vemi {

namespace {

// A widget measured in the font of the area that made it (a copy of the
// font, so the widget may outlive its area).
class annotation_widget_view final : public annotation_widget
{
public:
    annotation_widget_view(item_pointer item, content_pointer content, int id, platform::font font)
        : annotation_widget(std::move(item), std::move(content), id), m_font(std::move(font))
    {
    }

protected:
    // Measures with a 1x1 memory DC holding the area's font, so widths match the text that
    // draw_widget paints with the same dialog font; set_text adds 20 to the result. Empty text
    // returns 0 without creating a DC.
    double measure_text(const std::wstring& text) const override
    {
        if (text.empty())
            return 0;
        platform::memory_dc d(1, 1);
        d.select_font(m_font);
        return d.text_extent(text).cx;
    }

private:
    platform::font m_font;
};

// The editor's dialog: the editors' table-driven dialog with a black line
// across the client area 10 pixels under the Active check box.
class dial_annotation_set final : public editor_dialog
{
public:
    using editor_dialog::editor_dialog;

    // Only erase-background is handled specially: the base erases first, then a one-pixel line is
    // drawn. For example, if the Active check box's bottom maps to client y 120, the line covers y
    // 130 from x 0 to the client width. Without a paint DC or the Active control, only the base's
    // result is returned.
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number != platform::wm::erase_background)
            return editor_dialog::on_message(msg);
        const platform::lresult r = editor_dialog::on_message(msg);
        platform::window* active = control(annotation_set_wnd::active_check);
        if (msg.paint_dc && active) {
            const platform::rect a = active->window_rect();
            // The check box's screen bottom-left corner is mapped into the dialog's client
            // coordinates before the 10-pixel offset is added.
            const int y = screen_to_client({a.left, a.bottom}).y + 10;
            const platform::rect c = client_rect();
            msg.paint_dc->fill_solid_rect({0, y, c.right - c.left, y + 1}, platform::rgb(0, 0, 0));
        }
        return r;
    }
};

// The client rectangle of a control in its dialog.
platform::rect client_rect_of(platform::dialog& d, platform::window& w)
{
    // Both corners are mapped separately because window_rect is in screen coordinates, while
    // move_to and set_position work in the dialog's client coordinates.
    const platform::rect r = w.window_rect();
    const platform::point a = d.screen_to_client({r.left, r.top});
    const platform::point b = d.screen_to_client({r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

} // namespace

const std::vector<editor_control>& annotation_set_wnd_mfc::controls()
{
    using k = editor_control_kind;
    // Maps each control code of the logic to a dialog resource id and a kind. The table is static,
    // so it is built once and shared by every editor.
    static const std::vector<editor_control> table = {
        {name_label, 2467, k::label, nullptr},
        {comment_label, 2094, k::label, nullptr},
        {name_edit, 2466, k::edit, nullptr},
        {comment_edit, 2091, k::edit, nullptr},
        {same_as_default_check, 2126, k::check, nullptr},
        {orientation_check, 2121, k::check, nullptr},
        {active_check, 2465, k::check, nullptr},
        {modality_label, 2125, k::label, nullptr},
        {content_label, 2116, k::label, nullptr},
        {ok_button, 2124, k::button, nullptr},
        {cancel_button, 2, k::button, nullptr},
        {modality_chooser, 2122, k::chooser, nullptr},
        {content_plus_button, 2050, k::button, nullptr},
    };
    return table;
}

annotation_set_wnd_mfc::annotation_set_wnd_mfc(std::shared_ptr<application> app,
                                               const std::shared_ptr<item_type>& item, const item_list* existing)
    : annotation_set_wnd(std::move(app), item, existing)
{
}

annotation_set_wnd_mfc::~annotation_set_wnd_mfc() = default;

editor_dialog* annotation_set_wnd_mfc::dialog() const
{
    // Null before the dialog object exists, before its window handle exists, and after do_modal
    // resets it. The editor helpers receive this value directly.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

dial_annotation_container* annotation_set_wnd_mfc::layout_panel() const
{
    return m_layout && m_layout->is_window() ? m_layout.get() : nullptr;
}

dial_annotation_content* annotation_set_wnd_mfc::content_strip() const
{
    return m_content && m_content->is_window() ? m_content.get() : nullptr;
}

int annotation_set_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // A fresh dialog is made for each modal run. Passing *this as its client routes the dialog's
    // callbacks back to this object.
    m_dialog = std::make_unique<dial_annotation_set>(template_id, controls(), *this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), template_id);
    // The areas are dropped before the dialog that parents them. Resetting all three makes the
    // accessors return null once the modal run ends.
    m_layout.reset();
    m_content.reset();
    m_dialog.reset();
    // Any result other than 1, such as a cancel or a failed run, is reported as 0.
    return result == 1 ? 1 : 0;
}

void annotation_set_wnd_mfc::on_dialog_ready(editor_dialog& d)
{
    // A failed area creation resets the pointer, so layout_panel() or content_strip() return null
    // and everything that depends on that area is skipped.
    m_layout = std::make_unique<dial_annotation_container>(*this);
    if (!m_layout->create_in(d))
        m_layout.reset();
    m_content = std::make_unique<dial_annotation_content>(*this);
    if (!m_content->create_in(d))
        m_content.reset();
}

void annotation_set_wnd_mfc::on_init()
{
    // The controls and areas are placed before the base's on_init runs, so the areas already have
    // their sizes when it works with them.
    dress_editor_dialog(get_application(), dialog());
    layout_controls();
    annotation_set_wnd::on_init();
    const auto entry = current();
    const auto item = edited();
    // When the current entry is the edited item's default modality, the chooser shows the first
    // modality choice instead of the entry's own modality text. This needs at least one choice to
    // have been added by then.
    if (entry)
        set_editor_control_text(dialog(), modality_chooser,
                                item && entry == item->get_default_modality() ? m_modality_choices.front()
                                                                              : entry->get_modality());
    // Paints both areas once the base logic has built its widgets.
    draw_areas();
}

void annotation_set_wnd_mfc::on_size(int type, double cx, double cy)
{
    if (!dialog())
        return;
    // The layout is redone first, so the base sees the areas at their new sizes.
    layout_controls();
    annotation_set_wnd::on_size(type, cx, cy);
    // Ends any in-place edit, because its edit box was placed for the areas' old positions and
    // scroll state.
    end_inplace_edit();
}

void annotation_set_wnd_mfc::on_destroy()
{
    // Only the windows are destroyed here; the objects stay until do_modal resets them.
    if (m_layout && m_layout->is_window())
        m_layout->destroy();
    if (m_content && m_content->is_window())
        m_content->destroy();
}

// Lays out bottom-up from the buttons. With a 400x300 client and a 75x23 OK button, y = 266:
// Cancel goes to x 314 and OK to x 229, leaving a 10-pixel gap. A 23-pixel plus button gives yp =
// 223, so the content strip spans y 170 to 220, width 380. A 13-pixel label gives yl = 152, and
// the layout panel runs from T down to y 132.
void annotation_set_wnd_mfc::layout_controls()
{
    editor_dialog* d = dialog();
    platform::window* label = d ? d->control(content_label) : nullptr;
    // Nothing moves unless the content label, OK, Cancel and the plus button all exist.
    if (!label)
        return;
    const platform::rect client = d->client_rect();
    const int W = client.right - client.left;
    const int H = client.bottom - client.top;
    platform::window* chooser = d->control(modality_chooser);
    // T is the top of the layout panel, 10 pixels under the modality chooser, or 10 when the
    // chooser is missing.
    const int T = (chooser ? client_rect_of(*d, *chooser).bottom : 0) + 10;
    platform::window* ok = d->control(ok_button);
    platform::window* cancel = d->control(cancel_button);
    platform::window* plus = d->control(content_plus_button);
    if (!ok || !cancel || !plus)
        return;
    const platform::rect o = client_rect_of(*d, *ok);
    const int bw = o.right - o.left;
    const int bh = o.bottom - o.top;
    const int y = H - bh - 11;
    cancel->move_to(W - bw - 11, y);
    ok->move_to(W - 2 * bw - 21, y);
    const platform::rect p = client_rect_of(*d, *plus);
    const int yp = y - (p.bottom - p.top) - 20;
    plus->move_to(10, yp);
    if (m_content)
        m_content->set_position(10, yp - 53, W - 20, 50, platform::swp_no_zorder);
    const platform::rect l = client_rect_of(*d, *label);
    const int yl = yp - (l.bottom - l.top) - 58;
    label->move_to(10, yl);
    if (m_layout)
        m_layout->set_position(10, T, W - 20, std::max(0, yl - T - 20), platform::swp_no_zorder);
    d->invalidate(true);
}

void annotation_set_wnd_mfc::draw_areas()
{
    // Containers are laid out before content, and each step repaints its own area.
    layout_containers();
    layout_content();
}

// ---- control operations ------------------------------------------------------

void annotation_set_wnd_mfc::set_check(int id, int value)
{
    // Only the three check boxes are accepted; calls with any other id are ignored.
    if (id == same_as_default_check || id == orientation_check || id == active_check)
        set_editor_check_state(dialog(), id, value);
}

void annotation_set_wnd_mfc::set_control_text(int id, const std::wstring& text)
{
    // This relies on the order of the logic's control codes: only codes in the two ranges are
    // written, and others are ignored. The modality chooser's text is set directly in on_init and
    // show_modality_menu.
    if ((id >= name_label && id <= active_check) || (id >= modality_label && id <= cancel_button))
        set_editor_control_text(dialog(), id, text);
}

void annotation_set_wnd_mfc::enable_control(int id, bool enabled)
{
    editor_dialog* d = dialog();
    // Only the same-as-default and orientation check boxes can be enabled or disabled; the Active
    // check box and every other control are left as they are.
    if (platform::window* c = d && (id == same_as_default_check || id == orientation_check) ? d->control(id) : nullptr)
        c->enable(enabled);
}

int annotation_set_wnd_mfc::get_check(int id)
{
    if (id == same_as_default_check || id == orientation_check || id == active_check)
        return editor_check_state(dialog(), id);
    // Returns -1 for any control that is not one of the three check boxes.
    return -1;
}

void annotation_set_wnd_mfc::get_control_text(int id, std::wstring& out)
{
    // Codes outside the range from name_label to comment_edit read as an empty string.
    out = id >= name_label && id <= comment_edit ? editor_control_text(dialog(), id) : std::wstring();
}

// Choices are kept in the order they are added. Index 0 is treated as the default modality by
// on_init and show_modality_menu.
void annotation_set_wnd_mfc::add_modality_choice(const std::wstring& text) { m_modality_choices.push_back(text); }

void annotation_set_wnd_mfc::show_same_as_default(bool show)
{
    editor_dialog* d = dialog();
    // The check box is shown without activation, so showing it does not take focus from the field
    // being typed in.
    if (platform::window* c = d ? d->control(same_as_default_check) : nullptr)
        c->show(show ? platform::sw_show_no_activate : platform::sw_hide);
}

void annotation_set_wnd_mfc::focus_name() { focus_editor_control(dialog(), name_edit); }

// ---- areas --------------------------------------------------------------------

annotation_set_wnd::widget_pointer annotation_set_wnd_mfc::create_item_widget(
    const std::shared_ptr<annotation_item>& item)
{
    // Returns no widget while the layout panel is missing. The id comes from m_next_id, so the
    // first widget gets 1234 and ids are never handed out twice.
    dial_annotation_container* panel = layout_panel();
    if (!panel)
        return nullptr;
    return std::make_shared<annotation_widget_view>(item, nullptr, m_next_id++, panel->dialog_font());
}

annotation_set_wnd::widget_pointer annotation_set_wnd_mfc::create_content_widget(
    const std::shared_ptr<content_item>& content)
{
    dial_annotation_content* strip = content_strip();
    if (!strip)
        return nullptr;
    return std::make_shared<annotation_widget_view>(nullptr, content, m_next_id++, strip->dialog_font());
}

// Scrolls by 2 pixels for each call while the point, given in canvas coordinates, is within 30
// pixels of an edge of the panel's view. For example, with width 300, position 40 and x 325, seen
// is 285, which is above 270, so the position becomes 42. An axis whose page is 0 fits entirely
// and is never moved. The result is kept between 0 and range minus page.
void annotation_set_wnd_mfc::auto_scroll(double x, double y)
{
    dial_annotation_container* panel = layout_panel();
    if (!panel)
        return;
    const platform::rect r = panel->window_rect();
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    auto nudge = [](panel_axis& axis, double at, int size) {
        if (axis.page <= 0)
            return;
        const double seen = at - axis.position;
        if (seen < 30)
            axis.position = std::max(0, axis.position - 2);
        else if (seen > size - 30)
            axis.position = std::min(axis.range - axis.page, axis.position + 2);
    };
    nudge(panel->horizontal, x, width);
    nudge(panel->vertical, y, height);
}

void annotation_set_wnd_mfc::end_inplace_edit()
{
    // Both areas are ended, because the logic does not say which one holds the edit.
    if (dial_annotation_container* panel = layout_panel())
        panel->end_edit();
    if (dial_annotation_content* strip = content_strip())
        strip->end_edit();
}

void annotation_set_wnd_mfc::begin_inplace_edit(const widget_pointer& widget)
{
    dial_annotation_content* strip = content_strip();
    // Only widgets that show a live content item are edited here, and only while both areas exist.
    if (!strip || !layout_panel() || !widget || !widget->get_content())
        return;
    // Ends any other edit first, so only one edit box is ever active.
    end_inplace_edit();
    strip->begin_content_edit(widget);
}

void annotation_set_wnd_mfc::enable_content_area(bool enabled)
{
    dial_annotation_content* strip = content_strip();
    if (!strip)
        return;
    // Disabling ends the edit first, so no edit box stays live in a disabled strip. The plus
    // button follows the strip's state.
    if (!enabled)
        strip->end_edit();
    strip->enable(enabled);
    if (editor_dialog* d = dialog())
        if (platform::window* plus = d->control(content_plus_button))
            plus->enable(enabled);
}

void annotation_set_wnd_mfc::layout_content()
{
    // The base positions the widgets first; the repaint then shows their new places.
    annotation_set_wnd::layout_content();
    if (dial_annotation_content* strip = content_strip())
        strip->repaint();
}

void annotation_set_wnd_mfc::set_content_width(double width)
{
    // request sets the range to the larger of width and client minus 2, and resets the position
    // when the range changes. resize then sets the page. With a 380-pixel client, a width of 500
    // gives range 500 and page 380. A width of 200 gives range 378 and page 0, which means no
    // scrolling.
    if (dial_annotation_content* strip = content_strip()) {
        const platform::rect c = strip->client_rect();
        if (strip->horizontal.request(int(width), c.right - c.left))
            strip->horizontal.resize(c.right - c.left);
    }
}

void annotation_set_wnd_mfc::layout_containers()
{
    annotation_set_wnd::layout_containers();
    if (dial_annotation_container* panel = layout_panel())
        panel->repaint();
}

void annotation_set_wnd_mfc::set_container_extent(double width, double height)
{
    dial_annotation_container* panel = layout_panel();
    if (!panel)
        return;
    // The panel scrolls through what it cannot show, with bars that tell
    // the user so: every container stays reachable.
    panel->fit_canvas(int(width), int(height));
}

// Reports the panel's ranges, which are at least the client size minus 2 and may be larger than
// the requested extent. Without a panel it reports 10x10.
void annotation_set_wnd_mfc::get_container_size(double& width, double& height)
{
    dial_annotation_container* panel = layout_panel();
    width = panel ? panel->horizontal.range : 10;
    height = panel ? panel->vertical.range : 10;
}

// ---- commands -------------------------------------------------------------------

void annotation_set_wnd_mfc::on_control_command(int code, int notification)
{
    // Only clicked notifications matter. The modality chooser also reacts to a click, opening a
    // popup menu of its own.
    if (notification != platform::bn::clicked)
        return;
    switch (code) {
    case ok_button: on_ok(); break;
    case same_as_default_check: on_same_as_default_clicked(); break;
    case orientation_check: on_orientation_clicked(); break;
    case modality_chooser: show_modality_menu(); break;
    case content_plus_button: {
        editor_dialog* d = dialog();
        platform::window* plus = d ? d->control(content_plus_button) : nullptr;
        if (!plus)
            break;
        // The menu is centred on the plus button's right edge at its vertical middle, in screen
        // coordinates.
        const platform::rect r = plus->window_rect();
        show_content_menu(r.right, (r.top + r.bottom) / 2, add_mode);
        break;
    }
    default: break;
    }
}

void annotation_set_wnd_mfc::on_enter()
{
    // Enter ends an in-place edit, or selects the text of the name or the
    // comment field; it never closes the dialog.
    const platform::window_handle focus = platform::get_focus();
    // The focused window is compared with each area's edit box handle to find which in-place edit,
    // if any, has focus.
    for (annotation_panel* panel : {static_cast<annotation_panel*>(layout_panel()),
                                    static_cast<annotation_panel*>(content_strip())})
        if (panel && panel->edit_box() && panel->edit_box()->handle() == focus) {
            panel->end_edit();
            return;
        }
    editor_dialog* d = dialog();
    const int code = d ? d->focused_code() : -1;
    // d is used only when code matched an edit field, and code is -1 whenever d is null, so the
    // dereference needs a dialog.
    if (code == name_edit || code == comment_edit)
        if (gui_edit_box* e = d->edit(code)) {
            // Selects the whole text (0 to -1) and scrolls the caret into view.
            e->send_message(platform::em::set_sel, 0, -1);
            e->send_message(platform::em::scroll_caret, 0, 0);
        }
}

// Escape is handled as Cancel.
void annotation_set_wnd_mfc::on_escape() { on_cancel(); }

void annotation_set_wnd_mfc::show_modality_menu()
{
    editor_dialog* d = dialog();
    gui_combo_box* chooser = d ? d->chooser(modality_chooser) : nullptr;
    if (!chooser)
        return;
    platform::menu popup;
    for (std::size_t i = 0; i < m_modality_choices.size(); ++i)
        popup.append_string(first_modality_command + int(i), m_modality_choices[i]);
    const platform::rect r = chooser->window_rect();
    // With return_cmd the chosen id is returned instead of posted; 0 means the menu was dismissed.
    const int chosen = popup.track(platform::tpm::return_cmd, r.left, r.top, d->handle());
    const int index = chosen - first_modality_command;
    // A dismissed menu or an id outside the choices changes nothing. For example, 45002 gives
    // index 2, which is kept only when at least three choices exist.
    if (chosen <= 0 || index < 0 || index >= int(m_modality_choices.size()))
        return;
    set_editor_control_text(d, modality_chooser, m_modality_choices[std::size_t(index)]);
    // Index 0 is reported as the default modality.
    on_modality_chosen(index == 0, m_modality_choices[std::size_t(index)]);
}

void annotation_set_wnd_mfc::show_content_menu(int x, int y, int mode)
{
    editor_dialog* d = dialog();
    // The menu is built before the dialog check, and either a missing dialog or a null menu shows
    // nothing.
    const std::shared_ptr<menu> m = build_content_menu(mode);
    if (!d || !m)
        return;
    show_model_menu(*m, platform::tpm::center_align | platform::tpm::vcenter_align, x, y, d->handle());
}

std::shared_ptr<wnd> create_annotation_set_editor(const std::shared_ptr<application>& app,
                                                  const std::shared_ptr<db::preference_item_base<wchar_t>>& item,
                                                  const annotation_set_wnd::item_list* siblings)
{
    // Items of any other kind, and a null item, give no editor.
    auto set = std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(item);
    if (!set)
        return nullptr;
    return std::make_shared<annotation_set_wnd_mfc>(app, set, siblings);
}

} // namespace vemi
