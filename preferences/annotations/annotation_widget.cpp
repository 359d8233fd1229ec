/*
 * Holds the record behind one painted element. set_text stores the text and sizes the widget from
 * measure_text, which areas with a font override; otherwise it assumes 7 pixels a character, so
 * "hello" becomes 55 x 20. Positions are truncated to whole pixels. The item and content
 * references are weak and can be checked for loss.
 */
#include "preferences/annotations/annotation_widget.h"

#include "db/preferences/annotation_set_base.h"

namespace vemi {

annotation_widget::annotation_widget(item_pointer item, content_pointer content, int id)
    : m_item(item), m_content(content), m_has_item(item != nullptr), m_has_content(content != nullptr), m_id(id)
{
}

annotation_widget::~annotation_widget() = default;

double annotation_widget::measure_text(const std::wstring& text) const
{
    // Areas without a font: a fixed pitch of 7 pixels a character.
    return 7.0 * double(text.size());
}

void annotation_widget::set_text(const std::wstring& text)
{
    m_text = text;
    m_width = measure_text(text) + 20.0;
    m_height = 20.0;
}

void annotation_widget::move_to(double x, double y)
{
    m_x = int(x);
    m_y = int(y);
}

void annotation_widget::get_position(double& x, double& y) const
{
    x = m_x;
    y = m_y;
}

bool annotation_widget::lost_its_model() const
{
    // The flags record whether a model was given at creation, so a widget that never had one, such
    // as a plus element, is never reported lost.
    return (m_has_item && m_item.expired()) || (m_has_content && m_content.expired());
}

} // namespace vemi
