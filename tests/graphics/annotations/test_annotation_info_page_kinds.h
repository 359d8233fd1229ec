#pragma once

#include "annotation_fakes.h"

#include <memory>
#include <string>

// Kinds that differ only in what the annotation page asks of them, and the
// helper that puts one on a renderer's picture.
namespace vemi::graphics::testing {

class info_page_arrow_kind final : public annotation
{
public:
    using annotation::annotation;
    int is_measurable() override { return 0; }
};

class info_page_surface_kind final : public annotation
{
public:
    using annotation::annotation;
    int is_surface() override { return 1; }
};

// A new annotation on `on`'s picture: 'a' an arrow-like kind (measures
// nothing), 's' a surface, anything else a line; selected by `on` when asked.
inline std::shared_ptr<annotation> add_info_page_annotation(const std::shared_ptr<test_type>& type, char kind,
                                                            const std::wstring& name, int selected,
                                                            const std::shared_ptr<cell_renderer>& on)
{
    std::shared_ptr<annotation> a;
    if (kind == 'a')
        a = std::make_shared<info_page_arrow_kind>(type, L"2D", name);
    else if (kind == 's')
        a = std::make_shared<info_page_surface_kind>(type, L"2D", name);
    else
        a = std::make_shared<test_kind>(type, L"2D", name);
    on->picture->add_annotation(a, nullptr);
    if (selected)
        a->set_selected(1, on);
    return a;
}

} // namespace vemi::graphics::testing
