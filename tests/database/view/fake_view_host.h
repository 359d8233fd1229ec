/*
 * A view window for tests whose host operations keep columns, filter texts, layout, selections and
 * status in plain members instead of real list controls, so the view logic can run while a test
 * reads back what it asked for. Study columns go into tables[0] and series columns into tables[1]
 * as they are added. Later calls reach a column either by table and id or by the key returned when
 * it was added, which find_key turns back into table and id. The counters redraws and layouts
 * count repaint requests and layout changes, and fake_page supplies modalities and counts toolbar
 * refreshes.
 */
#pragma once

// A view window whose host operations keep the lists, filter cells and
// layout in plain data and record what was asked of them.

#include "database/view/database_view_host.h"
#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include <map>
#include <string>
#include <vector>

namespace vemi::test {

class fake_view_host : public ostudies_series_icons_view_type_wnd
{
public:
    // One row of a fake list: id, caption and flags as passed in, position as set at add time or
    // by move_column, visible 1 until hidden, plus the filter's choice texts and text.
    struct column
    {
        int id = 0;
        std::wstring caption;
        int kind = 0, editable = 0, filter = 0, choices = 0;
        int position = 0, visible = 1, width = 0;
        std::vector<std::wstring> choice_texts;
        std::wstring filter_text;
    };

    using ostudies_series_icons_view_type_wnd::ostudies_series_icons_view_type_wnd;

    int add_study_column(int id, const std::wstring& caption, int kind, int editable, int filter,
                         int choices) override
    {
        column c;
        c.id = id;
        c.caption = caption;
        c.kind = kind;
        c.editable = editable;
        c.filter = filter;
        c.choices = choices;
        // The position is the column's index at the time it is added, so the third study column
        // added gets 2.
        c.position = int(tables[0].size());
        tables[0].push_back(c);
        // The key carries the table: 100 + id for study columns here and 200 + id for series
        // columns below, which find_key relies on to decode it.
        return 100 + id;
    }
    int add_series_column(int id, const std::wstring& caption, int kind) override
    {
        column c;
        c.id = id;
        c.caption = caption;
        c.kind = kind;
        c.position = int(tables[1].size());
        tables[1].push_back(c);
        return 200 + id;
    }
    column* find(int table, int id)
    {
        // Only tables 0 and 1 exist; any other table, like an id never added, gives nullptr. With
        // repeated ids the column added first is found.
        if (table < 0 || table > 1)
            return nullptr;
        for (auto& c : tables[table])
            if (c.id == id)
                return &c;
        return nullptr;
    }
    column* find_key(int key)
    {
        // Keys from 200 up are series keys and the rest study keys, so key 205 finds series column
        // 5 and key 103 finds study column 3.
        return key >= 200 ? find(1, key - 200) : find(0, key - 100);
    }
    int move_column(int table, int id, int position, int) override
    {
        // Only this column's position changes; the others keep theirs, so two columns can end up
        // with the same position.
        if (auto* c = find(table, id))
            c->position = position;
        return 0;
    }
    int get_column_position(int table, int id) override
    {
        auto* c = find(table, id);
        // An unknown column reads -1 rather than a position.
        return c ? c->position : -1;
    }
    int show_column(int table, int id, int visible, int) override
    {
        if (auto* c = find(table, id))
            c->visible = visible;
        // Returns 1 whether or not the column exists.
        return 1;
    }
    int is_column_visible(int table, int id) override
    {
        auto* c = find(table, id);
        return c ? c->visible : 0;
    }
    int set_column_width(int table, int id, int width, int redraw) override
    {
        if (auto* c = find(table, id))
            c->width = width;
        // Only a width set with redraw counts as a repaint, in the same counter as redraw_lists.
        if (redraw)
            ++redraws;
        return 1;
    }
    void add_filter_choice(int key, const std::wstring& text) override
    {
        if (auto* c = find_key(key))
            c->choice_texts.push_back(text);
    }
    void clear_filter_choices(int key) override
    {
        if (auto* c = find_key(key))
            c->choice_texts.clear();
    }
    void redraw_lists() override { ++redraws; }
    void set_filter_text(int key, const std::wstring& text) override
    {
        if (auto* c = find_key(key))
            c->filter_text = text;
    }
    int is_filter_set(int key) override
    {
        auto* c = find_key(key);
        // A filter counts as set only for a known key with a non-empty text; an unknown key reads
        // 0.
        return c && !c->filter_text.empty();
    }
    void clear_filter_text(int key) override
    {
        if (auto* c = find_key(key))
            c->filter_text.clear();
    }
    void set_layout(float h, float v) override
    {
        // Setting the layout it already has is not counted, so layouts counts only real changes.
        if (h == horizontal && v == vertical)
            return;
        horizontal = h;
        vertical = v;
        ++layouts;
    }
    void get_layout(float& h, float& v) override
    {
        h = horizontal;
        v = vertical;
    }
    void set_status_text(const std::wstring& text, int alert) override
    {
        status = text;
        status_alert = alert;
    }
    // The selection getters append to `out` without clearing it first.
    void get_selected_studies(record_list& out) override { out.insert(out.end(), studies.begin(), studies.end()); }
    int count_selected_studies() override { return int(studies.size()); }
    void select_studies(const record_list& s) override { studies = s; }
    void refresh_study_rows() override {}
    void refresh_series_rows() override {}
    void get_selected_series(record_list& out) override { out.insert(out.end(), series.begin(), series.end()); }
    int count_selected_series() override { return int(series.size()); }
    void select_series(const record_list& s) override { series = s; }
    void set_icon_mode(int mode) override { icon_mode = mode; }
    int get_icon_mode() override { return icon_mode; }
    void clear_icons() override {}
    void show_series_icons(const std::shared_ptr<record>&) override {}
    void show_image_icons(const std::shared_ptr<record>&) override {}
    void get_selected_icons(record_list& out) override { out.insert(out.end(), icons.begin(), icons.end()); }
    int count_selected_icons() override { return int(icons.size()); }
    void select_icons(const record_list& e) override { icons = e; }
    int count_icons() override { return 0; }
    void update_filter_colours() override {}
    void set_sort_column(int id) override { sort_column = id; }
    // The table argument is ignored: the key is the last id given to set_sort_column and the
    // direction is always 1.
    void get_sort_column(int, int& key, int& direction) override
    {
        key = sort_column;
        direction = 1;
    }
    void set_list_font(const std::wstring& face, int size) override
    {
        font_face = face;
        font_size = size;
    }
    double get_page_scale() const override { return scale; }
    std::shared_ptr<database_view_page> get_view_page() const override { return page; }

    std::vector<column> tables[2];
    int redraws = 0;
    int layouts = 0;
    float horizontal = 0.5f;
    float vertical = 0.5f;
    std::wstring status;
    // -1 until set_status_text is called, so a test can tell whether any status was set.
    int status_alert = -1;
    record_list studies, series, icons;
    int icon_mode = 0;
    // -2 until set_sort_column is called.
    int sort_column = -2;
    std::wstring font_face;
    int font_size = 0;
    double scale = 1.0;
    std::shared_ptr<database_view_page> page;
};

// A view page reduced to a list of modalities and a count of toolbar refreshes.
class fake_page final : public database_view_page
{
public:
    std::vector<std::wstring> get_modalities() override { return modalities; }
    void refresh_toolbar() override { ++refreshes; }
    std::vector<std::wstring> modalities;
    int refreshes = 0;
};

} // namespace vemi::test
