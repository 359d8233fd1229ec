/*
 * Binds the surface page's control operations to a dialog window. create_page builds the dialog
 * and records it before the window is created. Every set, get and enable call goes through
 * dialog(), which is null while no dialog window with a handle exists, so such calls then do
 * nothing and get_check returns -1. Changing a statistics caption refits the page, and fit_control
 * gives a value check box whose caption is too wide a wider row of its own.
 */
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd_mfc.h"

#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "graphics/annotations/windows/dial_annotation_info_box_surface.h"

#include <algorithm>

namespace vemi::graphics {

namespace {

// The check boxes whose captions show the statistics: area, centre,
// minimum and maximum, total, mean, standard deviation.
constexpr int first_value_code = 10, last_value_code = 15;

} // namespace

std::shared_ptr<oannotation_info_box_surface_wnd_mfc> create_annotation_info_box_surface_wnd(
    std::shared_ptr<application> app)
{
    return std::make_shared<oannotation_info_box_surface_wnd_mfc>(std::move(app));
}

oannotation_info_box_surface_wnd_mfc::~oannotation_info_box_surface_wnd_mfc() = default;

int oannotation_info_box_surface_wnd_mfc::create_page(const std::shared_ptr<base_wnd>& parent)
{
    auto dialog = std::make_unique<dial_annotation_info_box_surface>(*this);
    // Known before the window's initialisation runs inside create_in.
    m_dialog = dialog.get();
    // On failure the stored pointer is cleared, because the dialog was moved into create_in and is
    // no longer held here.
    if (!create_in(parent, std::move(dialog), 0, true, resource_module(nullptr), dial_annotation_info_box_surface::template_id)) {
        m_dialog = nullptr;
        return 0;
    }
    return 1;
}

dial_annotation_info_box_surface* oannotation_info_box_surface_wnd_mfc::dialog() const
{
    return m_dialog && get_dialog() && m_dialog->handle() ? m_dialog : nullptr;
}

void oannotation_info_box_surface_wnd_mfc::on_init()
{
    oannotation_info_box_surface_wnd::on_init();
    apply_annotation_dialog_theme(get_application(), dialog());
}

void oannotation_info_box_surface_wnd_mfc::set_check(int code, int state)
{
    if (auto* d = dialog())
        if (gui_check_box* c = d->check(code); c && c->is_window()) {
            c->set_check(state);
            c->invalidate(true);
        }
}

void oannotation_info_box_surface_wnd_mfc::set_text(int code, const std::wstring& text)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(code) : nullptr;
    // Code 16 is the fill check box; its caption is never rewritten.
    if (!c || !c->is_window() || code == 16)
        return;
    c->set_text(text);
    c->invalidate(true);
    // Only statistics captions 10 to 15 refit the page after a change.
    if (code >= first_value_code && code <= last_value_code)
        fit_to_texts();
}

platform::rect oannotation_info_box_surface_wnd_mfc::fit_control(platform::window& control,
                                                                 const platform::rect& narrowed, int page_width)
{
    auto* d = dialog();
    if (!d)
        return narrowed;
    for (int code = first_value_code; code <= last_value_code; ++code) {
        gui_check_box* c = d->check(code);
        if (!c || !c->is_window() || c->handle() != control.handle())
            continue;
        // A caption that fits keeps the narrowed rectangle.
        if (c->caption_fits(narrowed.width()))
            return narrowed;
        // The label's template place (code - 9) gives the left edge.
        const platform::rect* label = template_place(dial_annotation_info_box_surface::control_ids[code - 9]);
        const int left = label ? std::min(label->left, narrowed.left) : narrowed.left;
        // Otherwise the box moves below the narrowed rectangle. It starts at the label's left
        // edge, or further left, and stretches to the page width less the margin. It grows by the
        // extra height its caption needs at that width.
        const int width = std::max(narrowed.width(), page_width - info_box_control_margin - left);
        const int height = narrowed.height() + c->extra_caption_height(width);
        return {left, narrowed.bottom, left + width, narrowed.bottom + height};
    }
    return narrowed;
}

void oannotation_info_box_surface_wnd_mfc::enable_control(int code, int flag)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(code); c && c->is_window())
            c->enable(flag != 0);
}

int oannotation_info_box_surface_wnd_mfc::get_check(int code)
{
    auto* d = dialog();
    gui_check_box* c = d ? d->check(code) : nullptr;
    // -1 when the dialog or the box is absent.
    return c && c->is_window() ? c->get_check() : -1;
}

void oannotation_info_box_surface_wnd_mfc::get_text(int code, std::wstring& out)
{
    out.clear();
    if (auto* d = dialog())
        if (platform::window* c = d->control(code); c && c->is_window())
            out = c->get_text();
}

} // namespace vemi::graphics
