/*
 * Stores the widget's id and title; the application is passed to base.
 */
#include "graphics/toolbar_widget.h"

namespace vemi {

toolbar_widget::toolbar_widget(std::shared_ptr<application> app, std::wstring id, std::wstring title)
    : base(std::move(app)), m_id(std::move(id)), m_title(std::move(title))
{
}

toolbar_widget::~toolbar_widget() = default;

} // namespace vemi
