#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_type.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// The type of an annotation kind whose annotations are made with (type,
// support set name, name): `Self` is the type class itself, `Kind` the
// annotation class.  Every kind has category 1 and version "1.0.0".
template <class Kind, class Self> class annotation_kind_type : public annotation_type
{
public:
    using annotation_type::annotation_type;

    // The factory of the support set's kind rows.
    static std::shared_ptr<annotation_type> create(std::shared_ptr<application> app, const std::wstring& id,
                                                   const std::wstring& title, int type_flag)
    {
        auto t = std::make_shared<Self>(std::move(app), 1, id, title, L"1.0.0", type_flag);
        t->m_self = t;
        return t;
    }

    std::shared_ptr<annotation> create_annotation(const std::wstring& support_set_name, const std::wstring& name,
                                                  int* status) override
    {
        if (status)
            *status = 0;
        return std::make_shared<Kind>(m_self.lock(), support_set_name, name);
    }

private:
    std::weak_ptr<annotation_type> m_self;
};

// A new annotation of the same type, support set and name as `a`, given its
// settings by copy_from; empty when the type is gone.
inline std::shared_ptr<item> clone_through_type(annotation& a)
{
    const auto type = a.get_type();
    if (!type)
        return nullptr;
    auto made = type->create_annotation(a.get_support_set_name(), a.get_name(), nullptr);
    if (!made)
        return nullptr;
    made->copy_from(a.shared_from_this());
    return made;
}

} // namespace vemi::graphics
