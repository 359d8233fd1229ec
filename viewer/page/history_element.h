#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class object;
namespace graphics {
class driver_image;
class driver_text;
}
class opened_patient;
class opened_series;
class opened_study;

// One entry of the viewer's history tree: a patient (kind 0), a study (1)
// or a series (2).  The entity and the parent are weak, so the tree never
// prolongs the life of an opened entity.  GUI thread only.
class history_element
{
public:
    static constexpr int patient_kind = 0;
    static constexpr int study_kind = 1;
    static constexpr int series_kind = 2;

    history_element(int kind, const std::shared_ptr<object>& entity);
    virtual ~history_element();

    std::shared_ptr<opened_patient> patient() const;
    std::shared_ptr<opened_study> study() const;
    std::shared_ptr<opened_series> series() const;

    std::weak_ptr<object> entity;
    int kind;
    // A study's series are shown.
    int expanded = 1;
    std::list<std::shared_ptr<history_element>> children;
    std::weak_ptr<history_element> parent;
    // The texts drawn for the entry: a study's date, description and
    // modalities; a series' number and "(image count)".
    std::wstring first_text;
    std::wstring second_text;
    std::wstring third_text;
    // The driver's texts for them (made by the strip), and a series'
    // thumbnail with the size of the icon it was made from.
    std::shared_ptr<graphics::driver_text> first_picture;
    std::shared_ptr<graphics::driver_text> second_picture;
    std::shared_ptr<graphics::driver_text> third_picture;
    std::shared_ptr<graphics::driver_image> thumbnail;
    int thumbnail_width = 0;
    int thumbnail_height = 0;
    // A series shown by a container other than the active view's, and by
    // the active view's container.
    int shown_elsewhere = 0;
    int shown_in_active_view = 0;
};

} // namespace vemi
