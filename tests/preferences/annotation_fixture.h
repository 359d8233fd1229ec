/*
 * Lets the annotation set editor's logic run without real windows. annotation_application answers
 * localisation, theme, menus, message boxes and tag picks from fields a test sets, and records
 * what it was asked. fake_annotation_host keeps control texts, checks and enabled flags in maps,
 * and records focus, in-place edits, extents and the modal result. The free helpers build a set
 * and a named item, then read item names and content labels back for assertions.
 */
#pragma once

// The annotation set editor's logic over a fake host: controls in maps,
// widgets as plain records (7 pixels a character), a container area of a
// chosen size, menus of the core menu model and a tag picker that answers
// one tag.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/preferences/annotation_set_base.h"
#include "gui/gui_dark_black_theme.h"
#include "preferences/annotations/annotation_set_wnd.h"
#include "preferences/annotations/annotation_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vemi::testing {

class annotation_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& b1,
                         const std::wstring& b2, const std::wstring& b3, int) override
    {
        // Each call keeps the text and the three button labels joined by '|', then answers
        // `answer`, whichever buttons were offered.
        messages.push_back(text);
        buttons.push_back(b1 + L"|" + b2 + L"|" + b3);
        return answer;
    }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        // Menus come from the core menu model, so the editor's menu building runs real code rather
        // than a stub.
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command,
                                                int separator, const std::shared_ptr<menu>& sub) override
    {
        return vemi::create_menu_item(id, text, command, separator, sub);
    }
    int pick_dicom_tag(const std::shared_ptr<wnd>&, std::uint32_t& tag, std::wstring& name) override
    {
        // Every call is counted, cancelled ones too. With picked_tag at 0 the pick answers 0 and
        // leaves tag and name untouched; otherwise it writes picked_tag and picked_name and
        // answers 1.
        ++picks;
        if (!picked_tag)
            return 0;
        tag = picked_tag;
        name = picked_name;
        return 1;
    }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
    std::vector<std::wstring> messages;
    std::vector<std::wstring> buttons;
    // By default every message box answers 1; a test changes this to take another branch.
    int answer = 1;
    int picks = 0;
    // Nonzero by default, so picks succeed unless a test clears it.
    std::uint32_t picked_tag = 0x00100010;
    std::wstring picked_name = L"Patient's Name";
};

class fake_annotation_host final : public annotation_set_wnd
{
public:
    using annotation_set_wnd::annotation_set_wnd;

    std::map<int, std::wstring> texts;
    std::map<int, int> checks;
    std::map<int, bool> enabled;
    std::vector<std::wstring> choices;
    bool same_as_default_shown = true;
    bool content_enabled = true;
    int focused = -1;
    int ended = -1;
    // Each created widget takes the next id, so the first gets 1234, the second 1235 and so on.
    int next_id = 1234;
    double area_width = 300; // the container area's client size
    double area_height = 200;
    // The last values the editor set, zero until it sets any.
    double extent_width = 0, extent_height = 0, content_width = 0;
    int edits_begun = 0;
    std::shared_ptr<annotation_widget> edited_widget;

    std::wstring caption;
    void set_text(const std::wstring& t) override { caption = t; }
    void set_check(int id, int value) override { checks[id] = value; }
    void set_control_text(int id, const std::wstring& t) override { texts[id] = t; }
    void enable_control(int id, bool on) override { enabled[id] = on; }
    int get_check(int id) override
    {
        const auto it = checks.find(id);
        // An id the editor never set reads as -1.
        return it == checks.end() ? -1 : it->second;
    }
    // An unset id reads as empty text.
    void get_control_text(int id, std::wstring& out) override { out = texts.count(id) ? texts[id] : L""; }
    void add_modality_choice(const std::wstring& t) override { choices.push_back(t); }
    void show_same_as_default(bool show) override { same_as_default_shown = show; }
    // Only records name_edit as the focused control.
    void focus_name() override { focused = name_edit; }
    widget_pointer create_item_widget(const std::shared_ptr<annotation_item>& item) override
    {
        // Item widgets carry the item and no content, and content widgets the reverse; both draw a
        // fresh id from next_id.
        return std::make_shared<annotation_widget>(item, nullptr, next_id++);
    }
    widget_pointer create_content_widget(const std::shared_ptr<content_item>& content) override
    {
        return std::make_shared<annotation_widget>(nullptr, content, next_id++);
    }
    // Ending only drops the edited widget, while edits_begun keeps counting, so a test can tell
    // how many edits started.
    void end_inplace_edit() override { edited_widget.reset(); }
    void begin_inplace_edit(const widget_pointer& w) override
    {
        ++edits_begun;
        edited_widget = w;
    }
    void enable_content_area(bool on) override { content_enabled = on; }
    void set_content_width(double w) override { content_width = w; }
    void set_container_extent(double w, double h) override
    {
        extent_width = w;
        extent_height = h;
    }
    void get_container_size(double& w, double& h) override
    {
        // Each side reports the larger of the last extent and the area less 2. With the default
        // 300×200 and no extent this gives 298×198; an extent of 400 wide gives 400.
        w = std::max(extent_width, area_width - 2);
        h = std::max(extent_height, area_height - 2);
    }
    // Only stores the result, so -1 means the editor never ended the run.
    void end_modal(int result) override { ended = result; }
};

using annotation_set = db::oannotation_set_base_1_0_0_0<wchar_t>;

inline std::shared_ptr<annotation_set> new_annotation_set(const std::wstring& id = L"as-1",
                                                          const std::wstring& name = L"Set")
{
    return annotation_set::create(L"AS", L"1.0.0.0", id, name);
}

inline std::shared_ptr<db::annotation_item_base<wchar_t>> annotation_line(const std::wstring& name)
{
    auto line = db::oannotation_item_base_1_0_0_0<wchar_t>::create();
    line->set_name(name);
    return line;
}

// The names of the items of a container of an entry.
inline std::vector<std::wstring> names_at(const db::oannotation_modality_base_1_0_0_0<wchar_t>& entry, int position)
{
    std::vector<std::wstring> out;
    // The container is used without a check, so `position` must name one the entry has.
    for (const auto& line : entry.get_container(position)->get_items())
        out.push_back(line->get_name());
    return out;
}

// The labels of the content items of an annotation item.
inline std::vector<std::wstring> labels_of(const db::annotation_item_base<wchar_t>& line)
{
    std::vector<std::wstring> out;
    for (const auto& c : line.get_contents())
        out.push_back(c->get_label());
    return out;
}

} // namespace vemi::testing
