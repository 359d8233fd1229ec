#pragma once

#include <memory>
#include <string>

namespace vemi {

namespace db {
template <typename Char>
class annotation_item_base;
template <typename Char>
class annotation_content_item_base;
} // namespace db

// One element of the annotation set editor's two areas: an annotation item,
// a content item, or nothing of the model (a "+" element or an orientation
// label).  A plain record of text, size, position (area coordinates, pixels)
// and selected look, painted by its area; the item and the content item are
// referred to weakly.  Setting the text sizes the widget to (text width +
// 20) x 20.  GUI thread.
class annotation_widget
{
public:
    using item_pointer = std::shared_ptr<db::annotation_item_base<wchar_t>>;
    using content_pointer = std::shared_ptr<db::annotation_content_item_base<wchar_t>>;

    annotation_widget(item_pointer item, content_pointer content, int id);
    virtual ~annotation_widget();

    void set_text(const std::wstring& text);
    const std::wstring& get_text() const { return m_text; }
    double get_width() const { return m_width; }
    double get_height() const { return m_height; }
    // Positions are kept as whole pixels (truncated).
    void move_to(double x, double y);
    void get_position(double& x, double& y) const;
    int x() const { return m_x; }
    int y() const { return m_y; }
    void set_selected(bool selected) { m_selected = selected; }
    bool is_selected() const { return m_selected; }
    item_pointer get_item() const { return m_item.lock(); }
    content_pointer get_content() const { return m_content.lock(); }
    // The widget shows an item or a content item that is gone.
    bool lost_its_model() const;
    // The control id given at creation (never reused by its editor).
    int id() const { return m_id; }

    // The text colour of the layout area for elements without an item.
    bool model_free() const { return !m_has_item && !m_has_content; }

protected:
    // The width of a text in the font of the widget's area, in pixels.
    virtual double measure_text(const std::wstring& text) const;

private:
    std::weak_ptr<db::annotation_item_base<wchar_t>> m_item;
    std::weak_ptr<db::annotation_content_item_base<wchar_t>> m_content;
    bool m_has_item = false;
    bool m_has_content = false;
    int m_id = 0;
    std::wstring m_text;
    double m_width = 50;
    double m_height = 20;
    int m_x = 0;
    int m_y = 0;
    bool m_selected = false;
};

} // namespace vemi
