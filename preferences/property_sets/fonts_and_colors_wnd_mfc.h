#pragma once

// The dialog side of the fonts and colours editor: the page form (template
// 2097, a child without OK and Cancel, where Enter and Escape close
// nothing) and the modal form (2076).  Made by create_fonts_and_colors_wnd.

#include "preferences/editors/editor_dialog.h"
#include "preferences/property_sets/fonts_and_colors_wnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class fonts_and_colors_dialog;
class gui_color_button;
class gui_slider;

class fonts_and_colors_wnd_mfc final : public fonts_and_colors_wnd, public editor_dialog_client
{
public:
    using fonts_and_colors_wnd::fonts_and_colors_wnd;
    ~fonts_and_colors_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void on_destroy() override;

    // The dialog while it exists (null otherwise).
    editor_dialog* dialog() const;
    gui_slider* slider() const;

    void set_control_value(int item, int value) override;
    void set_control_text(int item, const std::wstring& text) override;
    int get_control_value(int item) override;
    void set_control_color(int item, rgb colour) override;
    rgb get_control_color(int item) override;
    void set_control_level(int item, float level) override;
    float get_control_level(int item) override;
    void add_control_choice(int item, const std::wstring& text) override;
    void clear_control_choices(int item) override;

    void on_control_command(int code, int notification) override;
    void on_enter() override;
    void on_escape() override;

private:
    std::unique_ptr<fonts_and_colors_dialog> make_dialog(int template_id, bool modal);
    fonts_and_colors_dialog* own_dialog() const;
    gui_color_button* colour_button(int item) const;
    void choose_colour(int item);

    fonts_and_colors_dialog* m_page = nullptr;
    std::unique_ptr<fonts_and_colors_dialog> m_modal;
    std::map<int, std::vector<std::wstring>> m_choices;
};

} // namespace vemi
