#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

namespace vemi {
class application;
class bitmap;
} // namespace vemi

namespace vemi::graphics {

class annotation;

// The factory of one annotation kind, registered in a container support set
// and found there by its id.  Carries the kind's title and version ("1.0.0"),
// the category (crossings are computed only between types of category 1)
// and the type flag (1 drawn by the user, 0 derived by actions).  Held by
// shared_ptr; annotations hold it weakly.  GUI thread only.
class annotation_type
{
public:
    // Status of create_annotation in the base: not supported.
    static constexpr int status_not_supported = 104;

    annotation_type() = default;
    annotation_type(std::shared_ptr<application> app, int category, std::wstring id, std::wstring title,
                    std::wstring version, int type_flag);
    virtual ~annotation_type();

    // A new annotation of the kind; the base gives none and status 104.
    virtual std::shared_ptr<annotation> create_annotation(const std::wstring& support_set_name,
                                                          const std::wstring& name, int* status);
    // Icon `which` (0 or 1) for `scale`: the entry cached for exactly that
    // scale, else that of the first step of 3.0, 2.75 ... 1.0 strictly below
    // it that is cached, else none.
    virtual std::shared_ptr<bitmap> get_icon(double scale, int which);

    virtual std::wstring get_id() const { return m_id; }
    virtual std::wstring get_title() const { return m_title; }
    virtual std::wstring get_version() const { return m_version; }
    // 1 when the annotation tool stays armed with this kind after one
    // annotation is placed; a kind that answers 0 (text) hands back to plain
    // selection.
    virtual int keeps_tool_armed() const { return 1; }
    int get_category() const { return m_category; }
    int get_type_flag() const { return m_type_flag; }
    std::shared_ptr<application> get_application() const { return m_application; }

    // Stores icon `which` of the entry for exactly `scale` (kinds load their
    // artwork with it).
    void set_icon(double scale, int which, const std::shared_ptr<bitmap>& icon);
    int has_icon_entry(double scale) const { return m_icon_cache.count(scale) ? 1 : 0; }
    // When `scale` is one of the nine steps 1.0, 1.25 ... 3.0 and has no
    // entry yet, loads the PNG resource first_id + step index as its icon 0
    // (a missing resource leaves an entry without icon).
    void load_scale_icon(double scale, int first_id);

private:
    std::shared_ptr<application> m_application;
    std::wstring m_id;
    std::wstring m_title;
    std::wstring m_version;
    int m_category = 0;
    int m_type_flag = 0;
    std::map<double, std::array<std::shared_ptr<bitmap>, 2>> m_icon_cache;
};

} // namespace vemi::graphics
