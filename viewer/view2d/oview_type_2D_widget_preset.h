#pragma once

#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"

#include <memory>
#include <string>

namespace vemi {

class menu;
class menu_item;

// What tells the four preset widgets (window level "WL", colour LUT "CL",
// opacity table "OT", convolution filter "CF") apart.
struct widget_preset_member
{
    const wchar_t* id;        // widget id, also the preset kind
    const char* title_key;    // the widget's title
    int template_id;          // its dialog
    int box_id;               // its drop-down box
    const wchar_t* reset_id;  // the popup's first entry
    const char* reset_key;    // that entry's caption
    const char* editor_key;   // the caption of "EDITOR"
    const char* none_key;     // the box text when the images share no preset (none: empty)
    bool label_offset_scaled; // the label's 4 px upward offset grows with the scale
    bool window_level;        // Memorize and Set Manually entries, the reset shortcut
};

// The member of `id`, or null.
const widget_preset_member* find_widget_preset_member(const std::wstring& id);

// A preset widget: the label and a box naming the preset that the selected
// images of the active container share; a click on the box opens the popup
// of the kind's presets (the rows the IMAGE menu's preset sub-menus also
// use).  GUI thread only.
class oview_type_2D_widget_preset : public toolbar_widget
{
public:
    oview_type_2D_widget_preset(std::shared_ptr<application> app, const widget_preset_member& member,
                                std::wstring title);
    ~oview_type_2D_widget_preset() override;
    std::shared_ptr<toolbar_widget_wnd> create_window() override;
    const widget_preset_member& member() const { return m_member; }

private:
    const widget_preset_member& m_member;
};

class oview_type_2D_widget_preset_wnd : public toolbar_widget_wnd
{
public:
    oview_type_2D_widget_preset_wnd(const std::shared_ptr<toolbar_widget>& widget,
                                    const widget_preset_member& member);
    ~oview_type_2D_widget_preset_wnd() override;

    // Makes the popup anew for the active container as it is now (the
    // previous one dropped) and answers it (empty when the application
    // makes no menu).
    std::shared_ptr<menu> build_menu();
    // Part 1 is the drop-down box; other parts are ignored (empty).
    virtual void set_part_text(int part, const std::wstring& text) = 0;
    virtual std::wstring get_part_text(int part) const = 0;
    // Tracks `model` under the box; answers the command picked (0: none).
    virtual int show_menu(const std::shared_ptr<menu>& model) = 0;

    // The box names the common preset of the member's kind: empty without
    // a container, when the kind does not apply or the images differ; the
    // member's "none" text (window level: empty) when they carry none.
    void update_state() override;
    // The box's text for the active container.
    std::wstring state_text() const;
    // The popup, then the host callback (also when nothing was picked).
    void on_box_clicked();

    const widget_preset_member& member() const { return m_member; }
    std::shared_ptr<menu> get_menu() const { return m_menu; }

    static void execute_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

protected:
    const widget_preset_member& m_member;
    std::shared_ptr<menu> m_menu;
};

// The window on the member's dialog: the label (2015) and the box.
class oview_type_2D_widget_preset_wnd_mfc : public oview_type_2D_widget_preset_wnd
{
public:
    static constexpr int label_id = 2015;

    using oview_type_2D_widget_preset_wnd::oview_type_2D_widget_preset_wnd;
    ~oview_type_2D_widget_preset_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // Resizes to (width, 34) and takes the theme's dialog part.
    void on_init() override;
    // The box's right edge plus 5s.
    double get_preferred_width() override;
    void set_part_text(int part, const std::wstring& text) override;
    std::wstring get_part_text(int part) const override;
    int show_menu(const std::shared_ptr<menu>& model) override;
};

} // namespace vemi
