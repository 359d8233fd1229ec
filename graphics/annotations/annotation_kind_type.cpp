/*
 * Makes annotation types whose annotations come from a stored factory function. create builds the
 * type and gives it a weak pointer to itself. create_annotation later passes that pointer to the
 * factory, so each annotation can refer back to its type without the type owning itself.
 */
#include "graphics/annotations/annotation_kind_type.h"

#include "graphics/annotation.h"

#include <utility>

namespace vemi::graphics {

std::shared_ptr<annotation_kind_type> annotation_kind_type::create(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int type_flag, int first_icon_resource,
                                                                   factory make)
{
    auto type = std::make_shared<annotation_kind_type>(std::move(app), id, title, type_flag, first_icon_resource,
                                                       std::move(make));
    // create_annotation relies on this pointer; a type constructed without create has none, so it
    // makes nothing and reports status_not_supported.
    type->m_self = type;
    return type;
}

annotation_kind_type::annotation_kind_type(std::shared_ptr<application> app, const std::wstring& id,
                                           const std::wstring& title, int type_flag, int first_icon_resource,
                                           factory make)
    : annotation_type(std::move(app), 1, id, title, L"1.0.0", type_flag), m_first_icon(first_icon_resource),
      m_make(std::move(make))
{
}

annotation_kind_type::~annotation_kind_type() = default;

std::shared_ptr<annotation> annotation_kind_type::create_annotation(const std::wstring& support_set_name,
                                                                    const std::wstring& name, int* status)
{
    // The lock fails once the last shared owner of the type is gone, and then no annotation is
    // made.
    const std::shared_ptr<annotation_type> self = m_self.lock();
    std::shared_ptr<annotation> made = self && m_make ? m_make(self, support_set_name, name) : nullptr;
    // `status` is optional: 0 when an annotation was made, status_not_supported otherwise.
    if (status)
        *status = made ? 0 : status_not_supported;
    return made;
}

std::shared_ptr<bitmap> annotation_kind_type::get_icon(double scale, int which)
{
    // Kinds made only by actions have no pictures.
    if (m_first_icon > 0)
        load_scale_icon(scale, m_first_icon);
    return annotation_type::get_icon(scale, which);
}

} // namespace vemi::graphics
