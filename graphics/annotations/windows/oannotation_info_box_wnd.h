#pragma once

#include "core/object.h"
#include "core/pages/info_box_page_type.h"
#include "graphics/annotations/windows/oannotation_info_box_selection.h"
#include "gui/wnd.h"
#include "platform/geometry.h"

#include <functional>
#include <map>
#include <memory>

namespace vemi::platform {
class window;
} // namespace vemi::platform

namespace vemi::graphics {

// A sub-page of the annotation page: a child dialog stacked inside it and
// refreshed with the selection.  The page that makes it gives it
// `selection_finder`, its own search of the selection.  GUI thread only.
class oannotation_info_box_sub_page : public wnd
{
public:
    using wnd::wnd;
    // Creates the dialog as a shown child of `parent`; 1 on success (a page
    // without a dialog of the window layer makes none: 0).
    virtual int create_page(const std::shared_ptr<base_wnd>& /*parent*/) { return 0; }
    // The selection of `r` changed (never called with an empty list).
    virtual void refresh(const std::shared_ptr<renderer>& /*r*/, const info_box_annotation_list& /*list*/) {}
    // Lays the controls out for a page `width` pixels wide
    // (lay_out_controls); height_changed when the page's height changed.
    void on_size(int type, double cx, double cy) override;
    // The dialog's controls keep their template places but end at least
    // `info_box_control_margin` pixels before the page's right edge, so that
    // the column shows each of them whole: a control reaching past that edge
    // is narrowed to end there (a control starting beyond it stays as it
    // is); a wider page gives back up to the template width.  A page may
    // place a control whose text does not fit there otherwise (fit_control);
    // a control that ends lower than its template bottom pushes the controls
    // below it (those whose template top is at or below its template
    // bottom) down as much, and the page's height is its template height
    // plus every such growth.  Answers whether the page's height changed.
    bool lay_out_controls(int width);

    info_box_selection_finder selection_finder;
    // Called after a new width or new texts changed the page's height: the
    // annotation page places its sub-pages again.
    std::function<void()> height_changed;

protected:
    // Where `control` goes on a page `page_width` pixels wide, in the
    // page's pixels before the push of the controls above it: `narrowed` is
    // its template place ended before the page's margin, which it keeps by
    // default.  It may go lower but never above its template top.
    virtual platform::rect fit_control(platform::window& /*control*/, const platform::rect& narrowed,
                                       int /*page_width*/)
    {
        return narrowed;
    }
    // A control's place in the template, in the page's pixels; null when
    // the page has no such control.
    const platform::rect* template_place(int control_id) const;
    // The texts changed: the controls are laid out again at the page's
    // width and, when the page's height changed, `height_changed` runs.
    void fit_to_texts();

private:
    // Reads the template places and height once, before the first layout.
    void remember_template();

    // Each control's rectangle as the template placed it, by control id.
    std::map<int, platform::rect> m_template_places;
    // The dialog's client height as the template made it; -1 before it is read.
    int m_template_height = -1;
};

// The gap kept between the controls of a sub-page and its right edge.
inline constexpr int info_box_control_margin = 4;

// How the page makes its surface and export sub-pages (set at start-up by
// the code that builds them); an empty function makes none.
struct annotation_info_box_sub_page_factories
{
    using factory = std::function<std::shared_ptr<oannotation_info_box_sub_page>(const std::shared_ptr<application>&)>;
    factory surface;
    factory export_page;
};
annotation_info_box_sub_page_factories& default_annotation_info_box_sub_page_factories();

// The annotation page of a viewer page's information box: follows the
// selection of the page's active container (events 2810, 2811, 2820) and
// shows the sub-pages that fit it.  GUI thread only.
class oannotation_info_box_wnd : public wnd
{
public:
    static constexpr int template_id = 2052;
    static constexpr int event_container_annotations_changed = 2810;
    static constexpr int event_annotations_modified = 2811;
    static constexpr int event_container_selection_changed = 2820;
    static constexpr int event_patient_closed = 2701;
    static constexpr int event_study_closed = 2702;

    oannotation_info_box_wnd(std::shared_ptr<application> app, const std::shared_ptr<info_box>& owner);
    ~oannotation_info_box_wnd() override;

    // Creates the page's dialog inside `parent`, shown without activation.
    int create_page(const std::shared_ptr<base_wnd>& parent);
    std::shared_ptr<info_box> get_owner() const { return m_owner.lock(); }
    // The selection this page describes (collect_info_box_selection over
    // the owner's active containers); 0 and empty outputs without one.
    int find_selection(std::shared_ptr<container_wnd>& container, std::shared_ptr<renderer>& r,
                       info_box_annotation_list& out) const;
    // find_selection of this page while it lives, for its sub-pages.
    info_box_selection_finder selection_finder_of_page() const;

    void on_init() override;
    void on_destroy() override;
    // The shown sub-pages follow the page's width.
    void on_size(int type, double cx, double cy) override;

    // The listener of the selection and annotation events and of the
    // closing of patients and studies; always 0.
    static int on_notification(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                               std::intptr_t b);
    // Follows a change of `source` (a container window): nothing when it is
    // not on this page's viewer page.
    void update_from(const container_wnd* source);
    // Shows the sub-pages that the annotations now selected on this page's
    // viewer page ask for (none when nothing is selected) and fills them.
    void show_selection();
    // Places the sub-pages that `list` (the selection) asks for, each at
    // its own height, one above the other, and takes their total height;
    // answers the plan followed.
    info_box_page_layout place_pages(const info_box_annotation_list& list);

    const std::shared_ptr<oannotation_info_box_sub_page>& get_basic_page() const { return m_basic; }
    const std::shared_ptr<oannotation_info_box_sub_page>& get_surface_page() const { return m_surface; }
    const std::shared_ptr<oannotation_info_box_sub_page>& get_export_page() const { return m_export; }

private:
    std::weak_ptr<info_box> m_owner;
    std::shared_ptr<oannotation_info_box_sub_page> m_basic;
    std::shared_ptr<oannotation_info_box_sub_page> m_surface;
    std::shared_ptr<oannotation_info_box_sub_page> m_export;
};

// The page type "ANNOTATIONS" / "Annotations" the graphic manager hands to
// the information boxes.
class oannotation_info_box_page_type final : public object, public info_box_page_type
{
public:
    oannotation_info_box_page_type(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    std::wstring get_id() const override { return m_id; }
    std::wstring get_title() const override { return m_title; }
    void create_window(std::shared_ptr<wnd>& out, const std::shared_ptr<wnd>& parent,
                       const std::shared_ptr<info_box>& owner) override;

private:
    std::shared_ptr<application> m_application;
    std::wstring m_id;
    std::wstring m_title;
};

std::shared_ptr<oannotation_info_box_page_type> create_annotation_info_box_page_type(
    const std::shared_ptr<application>& app, const std::wstring& id, const std::wstring& title);

// Makes the graphic manager hand out the annotation page type, and the page
// make the surface and export sub-pages of the window layer.
void install_annotation_info_box_page_type();

} // namespace vemi::graphics
