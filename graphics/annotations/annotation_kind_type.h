#pragma once

#include "graphics/annotation_type.h"

#include <functional>
#include <memory>
#include <string>

namespace vemi::graphics {

// The type of one 2D annotation kind: category 1, version "1.0.0", type
// flag 1 when the kind is drawn by the user (0 when made by actions).  It
// makes the kind's annotations through a factory and loads the kind's nine
// PNG icons (1.0 to 3.0 in steps of 0.25) from consecutive resources.
// Held by shared_ptr (made by create); GUI thread only.
class annotation_kind_type : public annotation_type
{
public:
    using factory = std::function<std::shared_ptr<annotation>(const std::shared_ptr<annotation_type>& type,
                                                              const std::wstring& support_set_name,
                                                              const std::wstring& name)>;

    static std::shared_ptr<annotation_kind_type> create(std::shared_ptr<application> app, const std::wstring& id,
                                                        const std::wstring& title, int type_flag,
                                                        int first_icon_resource, factory make);

    annotation_kind_type(std::shared_ptr<application> app, const std::wstring& id, const std::wstring& title,
                         int type_flag, int first_icon_resource, factory make);
    ~annotation_kind_type() override;

    // Status 0 with an annotation; 104 when the type is not held by a
    // shared_ptr or makes none.
    std::shared_ptr<annotation> create_annotation(const std::wstring& support_set_name, const std::wstring& name,
                                                  int* status) override;
    std::shared_ptr<bitmap> get_icon(double scale, int which) override;

    int get_first_icon_resource() const { return m_first_icon; }

private:
    std::weak_ptr<annotation_type> m_self;
    int m_first_icon = 0;
    factory m_make;
};

// A factory of annotation_kind_type making annotations of `Kind`.
template <class Kind>
annotation_kind_type::factory annotation_kind_factory()
{
    return [](const std::shared_ptr<annotation_type>& type, const std::wstring& set, const std::wstring& name) {
        return std::shared_ptr<annotation>(std::make_shared<Kind>(type, set, name));
    };
}

} // namespace vemi::graphics
