/*
 * Platform-side windows and dialogs for the print window, its layout area and its toolbar, each
 * bound to a resource template. create_print_wnd builds the print window, which runs as a modal
 * dialog; make_layout and make_toolbar create the layout area and toolbar inside it as modeless
 * child dialogs. The layout dialog owns seven page links, routes their clicks back to
 * on_page_link, and update_page_bar lines them up right-aligned under the print container. The
 * toolbar keeps its chooser entries and the chosen indexes itself, answers clicks with choice
 * popups, and re-places Print and Close whenever its dialog is sized.
 */
#include "print/oprint_wnd_mfc.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/print_manager.h"
#include "gui/button_link.h"
#include "gui/choice_popup.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/message.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

#include <algorithm>
#include <array>

namespace vemi {

std::shared_ptr<oprint_wnd> create_print_wnd(std::shared_ptr<application> app,
                                             std::shared_ptr<print_controller> owner,
                                             std::shared_ptr<graphics::container_wnd> source)
{
    return std::make_shared<oprint_wnd_mfc>(std::move(app), std::move(owner), std::move(source));
}

namespace {

// Link index 0 is Previous, 1 to 5 are page numbers and 6 is Next, so their command ids run from
// 1240 to 1246.
constexpr int page_link_count = 7;
constexpr int first_page_link_id = 1240;
constexpr int page_link_height = 20;
constexpr int page_link_spacing = 5;
// Colour of the current page's number; it is also every link's link_color.
constexpr platform::colorref page_link_current = 0x2394F0;

// ---- the print window's dialog ----

class odial_print final : public gui_dialog
{
public:
    odial_print() : gui_dialog(oprint_wnd_mfc::template_id) {}

protected:
    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        set_icon(oprint_wnd_mfc::icon_id);
        return true;
    }
    // The toolbar's Close ends the run; Enter and Escape do nothing.
    void on_ok() override {}
    void on_cancel() override {}
};

// ---- the layout area's dialog with the page links ----

class odial_print_layout final : public gui_dialog
{
public:
    explicit odial_print_layout(oprint_layout_wnd& w) : gui_dialog(oprint_layout_wnd_mfc::template_id), m_window(w) {}

    // Gives null for an index outside 0..6 or for a link whose window was never created, so
    // callers can test before using it.
    button_link* link(int index)
    {
        return index >= 0 && index < page_link_count && m_links[std::size_t(index)].is_window()
                   ? &m_links[std::size_t(index)]
                   : nullptr;
    }
    // The const overload reuses the non-const check through const_cast.
    const button_link* link(int index) const { return const_cast<odial_print_layout*>(this)->link(index); }

    platform::lresult on_message(platform::message& msg) override
    {
        // Only button clicks whose ids fall in 1240..1246 are taken here, and the raw id goes to
        // the owning layout window; every other message goes to the base dialog.
        if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
            const int id = platform::command_id(msg);
            if (id >= first_page_link_id && id < first_page_link_id + page_link_count) {
                m_window.on_page_link(id);
                return 0;
            }
        }
        return gui_dialog::on_message(msg);
    }

protected:
    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        // All seven links are made as owner-drawn children without the visible style, with
        // placeholder text and size; update_page_bar later labels, places and shows them.
        for (int i = 0; i < page_link_count; ++i) {
            button_link& b = m_links[std::size_t(i)];
            b.create_control(L"Button", L"1", platform::ws::child | platform::bs::owner_draw, {0, 0, 10, 10}, handle(),
                             first_page_link_id + i);
            b.text_color = 0x000000;
            b.link_color = page_link_current;
        }
        // The first and last links keep fixed labels, while links 1 to 5 get page numbers.
        m_links.front().set_text(L"Previous");
        m_links.back().set_text(L"Next");
        return true;
    }
    void on_ok() override {}
    void on_cancel() override {}

private:
    oprint_layout_wnd& m_window;
    std::array<button_link, page_link_count> m_links;
};

// Null when the window has no dialog or has a dialog of another class.
odial_print_layout* layout_dialog(const wnd& w)
{
    return dynamic_cast<odial_print_layout*>(w.get_dialog());
}

// ---- the toolbar's dialog ----

class odial_print_toolbar final : public editor_dialog
{
public:
    odial_print_toolbar(oprint_toolbar_wnd_mfc& w)
        : editor_dialog(oprint_toolbar_wnd_mfc::template_id, oprint_toolbar_wnd_mfc::controls(), w), m_window(w)
    {
    }

    platform::lresult on_message(platform::message& msg) override
    {
        // The base class handles the message first, so a resize has already taken effect when the
        // buttons are placed from the new client width.
        const platform::lresult result = editor_dialog::on_message(msg);
        if (msg.number == platform::wm::size)
            m_window.arrange_buttons();
        return result;
    }

protected:
    bool on_init_dialog() override
    {
        const bool result = editor_dialog::on_init_dialog();
        // First placement of the buttons, once the editor dialog has created its controls.
        m_window.arrange_buttons();
        return result;
    }

private:
    oprint_toolbar_wnd_mfc& m_window;
};

} // namespace

// ---- oprint_layout_wnd_mfc ----

oprint_layout_wnd_mfc::~oprint_layout_wnd_mfc() = default;

int oprint_layout_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // The dialog keeps a plain reference to this window, not a shared pointer.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_print_layout>(*this), flag,
                     show != 0, nullptr, template_id);
}

void oprint_layout_wnd_mfc::on_init()
{
    oprint_layout_wnd::on_init();
    if (auto* d = dynamic_cast<gui_dialog*>(get_dialog()))
        d->set_background_color(0xFFFFFF, false);
}

std::shared_ptr<viewer::ocontainer_wnd> oprint_layout_wnd_mfc::make_container(
    const std::shared_ptr<graphics::container_controller>& controller)
{
    // Needs this area to be owned by a shared_ptr already, which make_layout ensures; the
    // container gets only a weak pointer back, so it does not keep the area alive.
    const auto self = std::static_pointer_cast<wnd>(shared_from_this());
    auto made = viewer::ocontainer_wnd_mfc::create(get_application(), controller, std::weak_ptr<object>(self));
    // If either creation or window creation fails, the caller gets null.
    if (!made || !made->create_window(self, true))
        return nullptr;
    return made;
}

// Maps the top-left corner of the container's dialog from screen coordinates into this area's
// client coordinates and keeps the width and height unchanged; gives false when the container, its
// window or either dialog is missing.
bool oprint_layout_wnd_mfc::get_container_place(print_rect& out) const
{
    const auto window = container ? container->get_window() : nullptr;
    auto* box = window ? window->get_dialog() : nullptr;
    auto* d = get_dialog();
    if (!box || !d)
        return false;
    const platform::rect r = box->window_rect();
    const platform::point top_left = d->screen_to_client({r.left, r.top});
    out = {double(top_left.x), double(top_left.y), double(r.width()), double(r.height())};
    return true;
}

void oprint_layout_wnd_mfc::update_page_bar()
{
    odial_print_layout* d = layout_dialog(*this);
    print_rect place;
    if (!d || !d->link(0) || !container || !get_container_place(place))
        return;
    // The bar is right-aligned to the container's right edge and starts 2 px below its bottom
    // edge.
    const int anchor_right = int(place.x + place.width);
    const int anchor_top = int(place.y + place.height) + 2;
    const int pages = container->get_page_count();
    const int current = container->get_current_page();
    // With no pages, every link is hidden and nothing is placed.
    if (pages < 1) {
        for (int i = 0; i < page_link_count; ++i)
            d->link(i)->show(platform::sw_hide);
        return;
    }
    // Number labels are one-based and current is zero-based: with bar.first 3 and bar.count 5 the
    // links read "4" to "8", and current 5 colours the third link ("6").
    const print_page_bar bar = layout_print_page_bar(pages, current);
    for (int i = 1; i <= 5; ++i) {
        button_link* b = d->link(i);
        // Links past bar.count get empty text, and the text is only reset when it differs.
        const std::wstring text = i <= bar.count ? std::to_wstring(bar.first + i) : std::wstring();
        if (b->get_text() != text)
            b->set_text(text);
        b->text_color = !text.empty() && bar.first + i == current + 1 ? page_link_current : 0x000000;
        b->invalidate(false);
    }
    // Width is the text extent in the link's own font, or in the default GUI font when it has
    // none; without a dc it is 20.
    const auto width_of_link = [&](int i) {
        button_link* b = d->link(i);
        auto dc = b->get_dc();
        if (!dc)
            return 20;
        dc->select_font(b->window_font().value_or(platform::default_gui_font()));
        return dc->text_extent(b->get_text()).cx;
    };
    // Placement runs right to left. With anchor_right 500 and Next 30 wide, Next spans 470..500
    // and right drops to 465; a number 10 wide then spans 455..465 and right becomes 450.
    int right = anchor_right;
    const int next_width = width_of_link(6);
    d->link(6)->set_position(right - next_width, anchor_top, next_width, page_link_height, platform::swp_no_zorder);
    right -= next_width + page_link_spacing;
    for (int i = bar.count; i >= 1; --i) {
        const int w = width_of_link(i);
        d->link(i)->set_position(right - w, anchor_top, w, page_link_height, platform::swp_no_zorder);
        right -= w + page_link_spacing;
    }
    int strip_left = right;
    // Previous is only moved when the current page is not the first, and only then does the
    // repainted strip reach it; its visibility still follows bar.previous below.
    if (current != 0) {
        const int w = width_of_link(0);
        d->link(0)->set_position(right - w, anchor_top, w, page_link_height, platform::swp_no_zorder);
        strip_left = right - w;
    }
    d->link(0)->show(bar.previous ? platform::sw_show_na : platform::sw_hide);
    for (int i = 1; i <= 5; ++i)
        d->link(i)->show(i <= bar.count ? platform::sw_show_na : platform::sw_hide);
    d->link(6)->show(bar.next ? platform::sw_show_na : platform::sw_hide);
    // Repaints only the strip the bar occupies, erasing it so that links now hidden or shorter
    // leave no old text, and paints it at once.
    d->invalidate_rect({strip_left, anchor_top, anchor_right, anchor_top + page_link_height}, true);
    d->update_now();
}

// One entry per link index, empty for a missing link; the vector is empty when there is no layout
// dialog.
std::vector<std::wstring> oprint_layout_wnd_mfc::page_link_texts() const
{
    std::vector<std::wstring> out;
    if (const odial_print_layout* d = layout_dialog(*this))
        for (int i = 0; i < page_link_count; ++i)
            out.push_back(d->link(i) ? d->link(i)->get_text() : std::wstring());
    return out;
}

// Same shape as page_link_texts, with false for missing links.
std::vector<bool> oprint_layout_wnd_mfc::page_links_shown() const
{
    std::vector<bool> out;
    if (const odial_print_layout* d = layout_dialog(*this))
        for (int i = 0; i < page_link_count; ++i)
            out.push_back(d->link(i) && d->link(i)->is_visible());
    return out;
}

// ---- oprint_toolbar_wnd_mfc ----

oprint_toolbar_wnd_mfc::~oprint_toolbar_wnd_mfc() = default;

// Built once on first call and shared by every toolbar; it pairs the item codes with control ids
// and tells the editor dialog each control's kind.
const std::vector<editor_control>& oprint_toolbar_wnd_mfc::controls()
{
    using k = editor_control_kind;
    static const std::vector<editor_control> table = {
        {layout_label, 3506, k::label, nullptr}, {layout_chooser, 3501, k::chooser, nullptr},
        {font_label, 3507, k::label, nullptr},   {font_chooser, 3502, k::chooser, nullptr},
        {print_button, 3504, k::button, nullptr}, {close_button, 3505, k::button, nullptr},
    };
    return table;
}

editor_dialog* oprint_toolbar_wnd_mfc::dialog() const
{
    return dynamic_cast<editor_dialog*>(get_dialog());
}

int oprint_toolbar_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_print_toolbar>(*this), flag,
                     show != 0, nullptr, template_id);
}

void oprint_toolbar_wnd_mfc::on_init()
{
    dress_editor_dialog(get_application(), dialog());
    oprint_toolbar_wnd::on_init();
}

// Chooser entries live in this window rather than in the controls; the popups are built from these
// lists, and other codes are ignored.
void oprint_toolbar_wnd_mfc::add_item(int code, const std::wstring& text)
{
    if (code == layout_chooser)
        layout_entries.push_back(text);
    else if (code == font_chooser)
        font_entries.push_back(text);
}

std::wstring oprint_toolbar_wnd_mfc::get_item_text(int code)
{
    // Codes outside 1..6 give empty text without reaching the dialog.
    return code >= layout_label && code <= close_button ? editor_control_text(dialog(), code) : std::wstring();
}

void oprint_toolbar_wnd_mfc::set_item_text(int code, const std::wstring& text)
{
    if (code >= layout_label && code <= close_button)
        set_editor_control_text(dialog(), code, text);
}

void oprint_toolbar_wnd_mfc::select_item(int code, int index)
{
    // Only the two choosers have entries. An out-of-range index leaves both the stored choice and
    // the shown text unchanged; otherwise the index is stored and the entry's text is shown on the
    // chooser.
    std::vector<std::wstring>* entries = code == layout_chooser ? &layout_entries
                                         : code == font_chooser ? &font_entries
                                                                : nullptr;
    if (!entries || index < 0 || index >= int(entries->size()))
        return;
    (code == layout_chooser ? layout_choice : font_choice) = index;
    set_editor_control_text(dialog(), code, (*entries)[std::size_t(index)]);
}

int oprint_toolbar_wnd_mfc::get_selected_item(int code)
{
    // -1 for any code that is not a chooser.
    return code == layout_chooser ? layout_choice : code == font_chooser ? font_choice : -1;
}

void oprint_toolbar_wnd_mfc::enable_item(int code, bool enabled)
{
    editor_dialog* d = dialog();
    if (platform::window* c = d ? d->control(code) : nullptr)
        c->enable(enabled);
}

// Only clicks act. A chooser click opens a popup at the control's rectangle listing the stored
// entries and passes the chosen index on, or -1 when dismissed or when the control is missing.
// Print passes a function, so the menu only appears if on_print asks for it.
void oprint_toolbar_wnd_mfc::on_control_command(int code, int notification)
{
    if (notification != platform::bn::clicked)
        return;
    editor_dialog* d = dialog();
    const auto popup_at = [&](int control, const std::vector<std::wstring>& entries) {
        platform::window* c = d ? d->control(control) : nullptr;
        return c ? track_choice_popup(d, c->window_rect(), entries, first_popup_command) : -1;
    };
    switch (code) {
    case layout_chooser: on_layout_chosen(popup_at(code, layout_entries)); break;
    case font_chooser: on_font_chosen(popup_at(code, font_entries)); break;
    case print_button: {
        const auto& app = get_application();
        on_print([&] {
            const auto& texts = app->get_localisation_table();
            // Entry order gives the codes on_print expects: 0 standard, 1 DICOM.
            return popup_at(code, {texts["DIAL_PRINT_MENU_REGULAR"], texts["DIAL_PRINT_MENU_DICOM"]});
        });
        break;
    }
    case close_button: on_close(); break;
    default: break;
    }
}

// Needs Close, Print and the font chooser, with Close a live window. Both buttons take Close's
// size and top, and x0 comes from print_toolbar_start. With w 80, gap 10 and x0 300, Print starts
// at 390 and Close at 480.
void oprint_toolbar_wnd_mfc::arrange_buttons()
{
    editor_dialog* d = dialog();
    platform::window* close = d ? d->control(close_button) : nullptr;
    platform::window* print = d ? d->control(print_button) : nullptr;
    platform::window* font = d ? d->control(font_chooser) : nullptr;
    if (!close || !close->is_window() || !print || !font)
        return;
    const double scale = get_scale();
    // The gap follows the dialog scale: 10 at scale 1, 15 at 1.5.
    const int gap = int(10 * scale);
    const platform::rect close_rect = close->window_rect();
    const platform::point top = d->screen_to_client({close_rect.left, close_rect.top});
    const platform::rect font_rect = font->window_rect();
    const int font_right = d->screen_to_client({font_rect.right, font_rect.top}).x;
    const int w = close_rect.width();
    const int h = close_rect.height();
    const int x0 = print_toolbar_start(d->client_rect().right, w, scale, font_right);
    // The place of the hidden third button stays empty, left of Print.
    print->set_position(x0 + w + gap, top.y, w, h, platform::swp_no_zorder);
    close->set_position(x0 + 2 * (w + gap), top.y, w, h, platform::swp_no_zorder);
    d->invalidate(true);
}

// ---- oprint_wnd_mfc ----

oprint_wnd_mfc::~oprint_wnd_mfc() = default;

int oprint_wnd_mfc::run_modal_over(const std::shared_ptr<wnd>& parent)
{
    // Runs the print window modally and returns run_modal_in's result.
    return do_modal(parent);
}

int oprint_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog object lives on the stack for the whole modal run.
    odial_print dialog;
    return run_modal_in(parent, dialog, resource_module(nullptr), template_id);
}

std::shared_ptr<oprint_layout_wnd> oprint_wnd_mfc::make_layout()
{
    auto layout = std::make_shared<oprint_layout_wnd_mfc>(get_application());
    // Created visible (show 1); on failure the caller gets null instead of a half-made child.
    if (!layout->create_modeless(shared_from_this(), 0, 1))
        return nullptr;
    return layout;
}

std::shared_ptr<oprint_toolbar_wnd> oprint_wnd_mfc::make_toolbar()
{
    auto toolbar = std::make_shared<oprint_toolbar_wnd_mfc>(get_application());
    if (!toolbar->create_modeless(shared_from_this(), 0, 1))
        return nullptr;
    return toolbar;
}

int oprint_wnd_mfc::screen_dpi_y() const
{
    auto* d = get_dialog();
    auto dc = d ? d->get_dc() : nullptr;
    // Falls back to 96, the base class's value, when there is no dialog or dc.
    return dc ? dc->pixels_per_inch_y() : 96;
}

} // namespace vemi
