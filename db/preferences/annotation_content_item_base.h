#pragma once

#include "db/preferences/annotation_text_context.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi::core {
class blob;
}

namespace vemi::db {

// The kinds of annotation content items.
namespace annotation_content_kind {
inline constexpr std::int32_t text = 0;
inline constexpr std::int32_t dicom_tag = 1;
inline constexpr std::int32_t dynamic_text = 2;
inline constexpr std::int32_t database = 3;
} // namespace annotation_content_kind

// One content item of an annotation line: it turns into a short text when the line
// is drawn, or gives its caption without a drawing context.  Stored form
// (after the int32 kind, inside the annotation-set payload): text: the
// text; DICOM tag: description (text) and tag (int32); dynamic text and
// database: the code (int32).
template <typename Char>
class annotation_content_item_base
{
public:
    using string_type = std::basic_string<Char>;

    annotation_content_item_base(std::int32_t kind, std::int32_t editable) : m_kind(kind), m_editable(editable) {}
    annotation_content_item_base(const annotation_content_item_base&) = delete;
    annotation_content_item_base& operator=(const annotation_content_item_base&) = delete;

    virtual std::shared_ptr<annotation_content_item_base> clone() const = 0;
    // Same kind and editable flag; the kinds add their members.
    virtual bool equals(const annotation_content_item_base& other) const;
    // Null context: the caption.  A context without a renderer: the text of
    // a text content item, the caption of dynamic and database content items, nothing for
    // a DICOM tag.
    virtual string_type get_text(const annotation_text_context* context) const;
    // The text an editor shows for the content item: a text item's text, a DICOM
    // tag's label, the caption of a dynamic or database content item.
    virtual string_type get_label() const { return get_text(nullptr); }
    // True only for the kind the user types (a text content item).
    virtual bool is_free_text() const { return false; }
    std::int32_t get_kind() const { return m_kind; }
    std::int32_t is_editable() const { return m_editable; }
    virtual void set_text(const string_type& text);
    virtual ~annotation_content_item_base();

    // The stored form after the kind.
    virtual void write_data(core::blob& blob) const = 0;
    // False when the blob runs short; the caller drops the content item.
    virtual bool read_data(core::blob& blob) = 0;

private:
    const std::int32_t m_kind;
    const std::int32_t m_editable;
};

template <typename Char>
class annotation_content_text_item_base : public annotation_content_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    static std::shared_ptr<annotation_content_text_item_base> create();
    annotation_content_text_item_base() : annotation_content_item_base<Char>(annotation_content_kind::text, 1) {}

    std::shared_ptr<annotation_content_item_base<Char>> clone() const override;
    bool equals(const annotation_content_item_base<Char>& other) const override;
    string_type get_text(const annotation_text_context* context) const override;
    bool is_free_text() const override { return true; }
    void set_text(const string_type& text) override { m_text = text; }
    void write_data(core::blob& blob) const override;
    bool read_data(core::blob& blob) override;

private:
    string_type m_text;
};

// A DICOM attribute of the image's file.  The label is "[GGGG:EEEE] "
// (upper-case hexadecimal) followed by the description.
template <typename Char>
class annotation_content_dicom_tag_item_base : public annotation_content_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    static std::shared_ptr<annotation_content_dicom_tag_item_base> create();
    annotation_content_dicom_tag_item_base()
        : annotation_content_item_base<Char>(annotation_content_kind::dicom_tag, 0)
    {
    }

    std::shared_ptr<annotation_content_item_base<Char>> clone() const override;
    // Also compares the cached VR: a drawn content item differs from an undrawn one.
    bool equals(const annotation_content_item_base<Char>& other) const override;
    string_type get_text(const annotation_text_context* context) const override;
    // Replaces the label.
    void set_text(const string_type& text) override { m_label = text; }
    void write_data(core::blob& blob) const override;
    bool read_data(core::blob& blob) override;

    // Stores the tag (group in the high 16 bits), empties the cached VR and
    // rebuilds the label.
    void set_tag(std::uint32_t tag);
    std::uint32_t get_tag() const { return m_tag; }
    void set_description(const string_type& description);
    const string_type& get_description() const { return m_description; }
    string_type get_label() const override { return m_label; }
    void build_label();

private:
    string_type m_label;
    std::uint32_t m_tag = 0;
    mutable std::wstring m_vr; // cache, filled on first drawing
    string_type m_description;
};

// A content item stored as its code alone, with the caption the code names:
// `Item` gives get_name(code) and, for a drawing context with a renderer,
// live_text(context).  Without a renderer it shows the caption.  Equal when
// kind, editable flag and code are (the caption follows from the code).
template <typename Char, typename Item>
class annotation_content_code_item_base : public annotation_content_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    static std::shared_ptr<Item> create(std::int32_t code) { return std::make_shared<Item>(code); }

    std::shared_ptr<annotation_content_item_base<Char>> clone() const override;
    bool equals(const annotation_content_item_base<Char>& other) const override;
    string_type get_text(const annotation_text_context* context) const override;
    void write_data(core::blob& blob) const override;
    bool read_data(core::blob& blob) override;

    std::int32_t get_code() const { return m_code; }
    void set_code(std::int32_t code);

protected:
    annotation_content_code_item_base(std::int32_t kind, std::int32_t code);

private:
    std::int32_t m_code;
    string_type m_name;
};

// A live value of the view: 0 image size, 1 view size, 2 window level, 3 key
// image, 4 zoom, 5 rotation angle, 6 pixel value, 7 pixel position.
template <typename Char>
class annotation_content_dynamic_text_item_base
    : public annotation_content_code_item_base<Char, annotation_content_dynamic_text_item_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;

    explicit annotation_content_dynamic_text_item_base(std::int32_t code);

    // The caption of a code; "Invalid Dynamic Type" for codes outside 0..7.
    static string_type get_name(std::int32_t code);

private:
    friend class annotation_content_code_item_base<Char, annotation_content_dynamic_text_item_base>;
    string_type live_text(const annotation_text_context& context) const;
};

// A field of the image's patient (1801 to 1815), study (1901 to 1917) or
// series (2001 to 2014) record.  Kept apart from the dynamic text item: each
// kind has its own captions and live values; the code handling is shared.
template <typename Char>
class annotation_content_database_item_base
    : public annotation_content_code_item_base<Char, annotation_content_database_item_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;

    explicit annotation_content_database_item_base(std::int32_t code);

    // "DATABASE " and the field's name; "Invalid Database Type" for a code
    // without one.
    static string_type get_name(std::int32_t code);

private:
    friend class annotation_content_code_item_base<Char, annotation_content_database_item_base>;
    string_type live_text(const annotation_text_context& context) const;
};

// A new content item of a stored kind (0 to 3) with its initial members; null for
// any other kind.
template <typename Char>
std::shared_ptr<annotation_content_item_base<Char>> create_annotation_content(std::int32_t kind);

extern template class annotation_content_item_base<wchar_t>;
extern template class annotation_content_item_base<char>;
extern template class annotation_content_text_item_base<wchar_t>;
extern template class annotation_content_text_item_base<char>;
extern template class annotation_content_dicom_tag_item_base<wchar_t>;
extern template class annotation_content_dicom_tag_item_base<char>;
extern template class annotation_content_code_item_base<wchar_t, annotation_content_dynamic_text_item_base<wchar_t>>;
extern template class annotation_content_code_item_base<char, annotation_content_dynamic_text_item_base<char>>;
extern template class annotation_content_code_item_base<wchar_t, annotation_content_database_item_base<wchar_t>>;
extern template class annotation_content_code_item_base<char, annotation_content_database_item_base<char>>;
extern template class annotation_content_dynamic_text_item_base<wchar_t>;
extern template class annotation_content_dynamic_text_item_base<char>;
extern template class annotation_content_database_item_base<wchar_t>;
extern template class annotation_content_database_item_base<char>;

} // namespace vemi::db
