/*
 * Binds the three parts of the print window to dialog templates: the outer window (3014), and the
 * layout area (3015) and toolbar (3016) that its make_layout and make_toolbar overrides supply.
 * Each part overrides create_modeless and on_init from its portable base, which is where its
 * dialog template comes in. The toolbar is also an editor_dialog_client, so control notifications
 * reach on_control_command. Its get, set, select and enable item methods address a control by its
 * code.
 */
#pragma once

#include "preferences/editors/editor_dialog.h"
#include "print/oprint_wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

// The layout area on its dialog (template 3015) with the page links.
class oprint_layout_wnd_mfc final : public oprint_layout_wnd
{
public:
    static constexpr int template_id = 3015;
    using oprint_layout_wnd::oprint_layout_wnd;
    ~oprint_layout_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void update_page_bar() override;
    // The texts of the page links, Previous first (tests).
    std::vector<std::wstring> page_link_texts() const;
    // Which links are shown, Previous first.
    std::vector<bool> page_links_shown() const;

protected:
    std::shared_ptr<viewer::ocontainer_wnd> make_container(
        const std::shared_ptr<graphics::container_controller>& controller) override;
    bool get_container_place(print_rect& out) const override;
};

// The toolbar on its dialog (template 3016).
class oprint_toolbar_wnd_mfc final : public oprint_toolbar_wnd, public editor_dialog_client
{
public:
    static constexpr int template_id = 3016;
    static constexpr int first_popup_command = 45000;
    using oprint_toolbar_wnd::oprint_toolbar_wnd;
    ~oprint_toolbar_wnd_mfc() override;

    // One static list describing the toolbar's controls, shared by every instance.
    static const std::vector<editor_control>& controls();

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;

    void add_item(int code, const std::wstring& text) override;
    std::wstring get_item_text(int code) override;
    void set_item_text(int code, const std::wstring& text) override;
    void select_item(int code, int index) override;
    int get_selected_item(int code) override;
    void enable_item(int code, bool enabled) override;

    void on_control_command(int code, int notification) override;
    // Empty bodies: pressing Enter or Escape in the toolbar dialog does nothing here.
    void on_enter() override {}
    void on_escape() override {}
    // Places the hidden button, Print and Close at the right.
    void arrange_buttons();

    editor_dialog* dialog() const;

    // Texts offered by the layout chooser and the index chosen among them; -1, the initial value,
    // names no entry.
    std::vector<std::wstring> layout_entries;
    int layout_choice = -1;
    // Same pairing for the font chooser: its texts and the chosen index, -1 at first.
    std::vector<std::wstring> font_entries;
    int font_choice = -1;
};

// The print window on its dialog (template 3014).
class oprint_wnd_mfc final : public oprint_wnd
{
public:
    static constexpr int template_id = 3014;
    static constexpr int icon_id = 3020;
    using oprint_wnd::oprint_wnd;
    ~oprint_wnd_mfc() override;

    int run_modal_over(const std::shared_ptr<wnd>& parent) override;
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;

protected:
    std::shared_ptr<oprint_layout_wnd> make_layout() override;
    std::shared_ptr<oprint_toolbar_wnd> make_toolbar() override;
    int screen_dpi_y() const override;
};

} // namespace vemi
