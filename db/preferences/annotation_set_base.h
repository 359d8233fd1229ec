#pragma once

#include "core/object.h"
#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/preference_item_base.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// One line of an annotation position: a name and content items whose texts
// are joined by spaces.  A content item occurs at most once (pointer identity), and
// only content items of the stored kinds 0 to 3 are accepted.
template <typename Char>
class annotation_item_base : public object
{
public:
    using string_type = std::basic_string<Char>;
    using content_pointer = std::shared_ptr<annotation_content_item_base<Char>>;
    using content_list = std::vector<content_pointer>;

    ~annotation_item_base() override;
    virtual string_type get_name() const = 0;
    virtual void set_name(const string_type& name) = 0;
    virtual content_list& get_contents() = 0;
    virtual const content_list& get_contents() const = 0;
    virtual bool add_content(const content_pointer& content) = 0;
    virtual bool remove_content(const content_pointer& content) = 0;
    // index < 0: front; index >= count - 1: end; else after the index.
    virtual bool insert_content_after(const content_pointer& content, int index) = 0;
    // index <= 0: front; index >= count: end; else before the index.
    virtual bool insert_content_at(const content_pointer& content, int index) = 0;
    virtual int find_content(const content_pointer& content) const = 0;
    // The content items' texts joined by one space each (a content item with an empty
    // text still adds its space once the text is not empty).  With a
    // context, a line holding value items (DICOM tag, dynamic, database) that
    // all give the empty text is empty: no label or unit stands alone.
    // `has_dynamic` tells whether a dynamic content item took part.
    virtual string_type build_text(const annotation_text_context* context, int* has_dynamic) const = 0;
    virtual std::shared_ptr<annotation_item_base> clone() const = 0;
};

template <typename Char>
class oannotation_item_base_1_0_0_0 : public annotation_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using content_pointer = typename annotation_item_base<Char>::content_pointer;
    using content_list = typename annotation_item_base<Char>::content_list;

    static std::shared_ptr<oannotation_item_base_1_0_0_0> create();

    string_type get_name() const override { return m_name; }
    void set_name(const string_type& name) override { m_name = name; }
    content_list& get_contents() override { return m_contents; }
    const content_list& get_contents() const override { return m_contents; }
    bool add_content(const content_pointer& content) override;
    bool remove_content(const content_pointer& content) override;
    bool insert_content_after(const content_pointer& content, int index) override;
    bool insert_content_at(const content_pointer& content, int index) override;
    int find_content(const content_pointer& content) const override;
    string_type build_text(const annotation_text_context* context, int* has_dynamic) const override;
    std::shared_ptr<annotation_item_base<Char>> clone() const override;

private:
    string_type m_name;
    content_list m_contents;
};

// One of the eight text positions around the image: an ordered list of
// lines of the class oannotation_item_base_1_0_0_0, each at most once.
template <typename Char>
class annotation_container_base
{
public:
    using item_pointer = std::shared_ptr<annotation_item_base<Char>>;
    using item_list = std::vector<item_pointer>;

    // Empties the target and appends a clone of each line.
    virtual void copy_items_to(annotation_container_base& target) const = 0;
    virtual item_list& get_items() = 0;
    virtual const item_list& get_items() const = 0;
    virtual bool add_item(const item_pointer& line) = 0;
    virtual bool remove_item(const item_pointer& line) = 0;
    virtual void clear_items() = 0;
    virtual bool insert_item_after(const item_pointer& line, int index) = 0;
    virtual bool insert_item_at(const item_pointer& line, int index) = 0;
    virtual int find_item(const item_pointer& line) const = 0;
    virtual ~annotation_container_base();
};

template <typename Char>
class oannotation_container_base_1_0_0_0 : public annotation_container_base<Char>
{
public:
    using item_pointer = typename annotation_container_base<Char>::item_pointer;
    using item_list = typename annotation_container_base<Char>::item_list;

    void copy_items_to(annotation_container_base<Char>& target) const override;
    item_list& get_items() override { return m_items; }
    const item_list& get_items() const override { return m_items; }
    bool add_item(const item_pointer& line) override;
    bool remove_item(const item_pointer& line) override;
    void clear_items() override { m_items.clear(); }
    bool insert_item_after(const item_pointer& line, int index) override;
    bool insert_item_at(const item_pointer& line, int index) override;
    int find_item(const item_pointer& line) const override;

private:
    bool accepts(const item_pointer& line) const;

    item_list m_items;
};

// The annotation texts of one modality: eight positions and three flags.
template <typename Char>
class annotation_modality_base
{
public:
    using string_type = std::basic_string<Char>;
    using container_pointer = std::shared_ptr<annotation_container_base<Char>>;

    static constexpr int position_count = 8;

    virtual string_type get_modality() const = 0;
    // Empty unless 0 <= index <= 7.
    virtual container_pointer get_container(int index) const = 0;
    virtual int get_same_as_default() const = 0;
    virtual int is_default() const = 0;
    virtual int get_orientation() const = 0;
    virtual void set_same_as_default(int value) = 0;
    virtual void set_orientation(int value) = 0;
    virtual ~annotation_modality_base();
};

template <typename Char>
class oannotation_modality_base_1_0_0_0 : public annotation_modality_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using container_pointer = typename annotation_modality_base<Char>::container_pointer;

    // Same as default 1, default 0, orientation 1, eight empty positions.
    explicit oannotation_modality_base_1_0_0_0(const string_type& modality);

    string_type get_modality() const override { return m_modality; }
    container_pointer get_container(int index) const override;
    int get_same_as_default() const override { return m_same_as_default; }
    int is_default() const override { return m_default; }
    int get_orientation() const override { return m_orientation; }
    void set_same_as_default(int value) override { m_same_as_default = value; }
    void set_orientation(int value) override { m_orientation = value; }
    virtual std::shared_ptr<oannotation_modality_base_1_0_0_0> clone() const;
    virtual void set_default(int value) { m_default = value; }

private:
    string_type m_modality;
    std::array<container_pointer, 8> m_positions;
    std::int32_t m_same_as_default = 1;
    std::int32_t m_default = 0;
    std::int32_t m_orientation = 1;
};

// An annotation set ("AS"): one entry per modality, in ascending order of
// the modality texts, texts unique, exactly one entry marked default once
// the set has entries.  Payload: int32 entry count (at most 2000), then per
// entry its modality (text), default mark, same-as-default and orientation
// (int32 each) and, for positions 0 to 7, the line count (at most 2000) and
// per line its name (text), content count (at most 2000) and per content item its
// kind (int32, 0 to 3) and data.
template <typename Char>
class annotation_set_base : public preference_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using modality_pointer = std::shared_ptr<oannotation_modality_base_1_0_0_0<Char>>;
    using modality_list = std::vector<modality_pointer>;

    using preference_item_base<Char>::preference_item_base;

    // Empties the list, adds the entry "Default" and marks it.
    virtual void reset_modalities() = 0;
    virtual const modality_list& get_modalities() const = 0;
    // The entry of exactly that text, or a new one inserted in name order.
    virtual modality_pointer get_or_add_modality(const string_type& modality) = 0;
    // Removing the default entry marks the first remaining one; removing the
    // last entry leaves the single entry "Default".
    virtual bool remove_modality(const string_type& modality) = 0;
    virtual modality_pointer find_modality(const string_type& modality) const = 0;
    // Marks that entry and unmarks the others; an entry not in the list
    // changes nothing.
    virtual void set_default_modality(const modality_pointer& entry) = 0;
    virtual modality_pointer get_default_modality() const = 0;
};

template <typename Char>
class oannotation_set_base_1_0_0_0 : public annotation_set_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using modality_pointer = typename annotation_set_base<Char>::modality_pointer;
    using modality_list = typename annotation_set_base<Char>::modality_list;

    static constexpr std::uint32_t max_count = 2000;

    // A set without entries.
    static std::shared_ptr<oannotation_set_base_1_0_0_0> create(const string_type& type, const string_type& version,
                                                                const string_type& id, const string_type& name);
    using annotation_set_base<Char>::annotation_set_base;

    void reset_modalities() override;
    const modality_list& get_modalities() const override { return m_modalities; }
    modality_pointer get_or_add_modality(const string_type& modality) override;
    bool remove_modality(const string_type& modality) override;
    modality_pointer find_modality(const string_type& modality) const override;
    void set_default_modality(const modality_pointer& entry) override;
    modality_pointer get_default_modality() const override;

    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<Char>& target) const override;
    // Always readable: a set without entries is written as the single entry
    // "Default", and exactly one entry is written with the default mark.
    void write_payload(core::blob& blob, std::int32_t version) const override;
    // On failure the set holds the single entry "Default".
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    bool read_entries(core::blob& blob);

    modality_list m_modalities;
};

extern template class annotation_item_base<wchar_t>;
extern template class annotation_item_base<char>;
extern template class oannotation_item_base_1_0_0_0<wchar_t>;
extern template class oannotation_item_base_1_0_0_0<char>;
extern template class annotation_container_base<wchar_t>;
extern template class annotation_container_base<char>;
extern template class oannotation_container_base_1_0_0_0<wchar_t>;
extern template class oannotation_container_base_1_0_0_0<char>;
extern template class annotation_modality_base<wchar_t>;
extern template class annotation_modality_base<char>;
extern template class oannotation_modality_base_1_0_0_0<wchar_t>;
extern template class oannotation_modality_base_1_0_0_0<char>;
extern template class oannotation_set_base_1_0_0_0<wchar_t>;
extern template class oannotation_set_base_1_0_0_0<char>;

} // namespace vemi::db
