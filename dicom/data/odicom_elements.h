/*
 * Gives data sets, files and sequence items one shared set of element reads and writes. It is a
 * CRTP base that reaches the live toolkit item through the derived class's acquire(),
 * charset_owner() and make_child(). Each access holds the lock returned in element_target until
 * that target goes out of scope; when no item comes back, reads and stores fail. Text reads fetch
 * raw bytes and then decode them with the charset value the caller passes. Text stores go through
 * store_dicom_text, which can read and rewrite the owner's (0008,0005). Calls made through this->
 * are virtual, so a derived override, such as odicom_file sending group 0x0002 to its meta header,
 * also applies inside the composed operations.
 */
#pragma once

// The element operations of data sets, files and sequence items, written
// once over the toolkit item that an object reaches under its lock.  Internal
// to the DICOM layer.
//
// `Derived` provides:
// - element_target acquire(): the lock (its own, or its root owner's) and the
//   live toolkit item, or no item when it cannot be reached;
// - std::shared_ptr<dicom_dataset> charset_owner(): the data set or file whose
//   (0008,0005) governs this object's texts;
// - std::shared_ptr<dicom_sequence_item> make_child(DcmItem*, std::uint32_t tag).

#include "core/values/date_time.h"
#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_dataset.h"
#include "dicom/data/dicom_element_ops.h"
#include "dicom/text/dicom_text_store.h"
#include "dicom/data/transfer_syntax.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace vemi {

// Returned by value from acquire(), so the caller's copy keeps the lock held for the rest of that
// operation.
struct element_target
{
    // Recursive, because composed operations lock again on the same thread: set_string holds it
    // while its store_value lambda calls set_raw_string, which acquires once more.
    std::unique_lock<std::recursive_mutex> lock;
    // Every operation checks this for null before dereferencing it.
    DcmItem* item = nullptr;
    std::int32_t default_transfer_syntax = -1; // when the caller names none
    // When this is false, those calls return false on a missing item.
    bool missing_deletes_succeed = false;      // delete and remove on a missing item
};

// Derived is the concrete class, reached by static downcast. Interface is the abstract type whose
// virtuals are overridden here, and its constructors are inherited.
template <typename Derived, typename Interface>
class odicom_elements : public Interface
{
public:
    using Interface::Interface;

    // The VR is converted to UTF-8 for the raw read, and the decoded text replaces out only when
    // that read succeeds.
    bool get_string_w(std::wstring& out, std::uint32_t tag, std::wstring_view vr, std::wstring_view charset_value,
                      dicom_charset_info_list* /*unused*/) override
    {
        std::string raw;
        if (!this->get_raw_string(raw, tag, to_utf8(vr)))
            return false;
        out = decode_dicom_string_w(this->m_application, raw, charset_value);
        return true;
    }

    bool get_string_utf8(std::string& out, std::uint32_t tag, std::string_view vr, std::string_view charset_value,
                         dicom_charset_info_list* used) override
    {
        std::string raw;
        if (!this->get_raw_string(raw, tag, vr))
            return false;
        out = decode_dicom_string_utf8(this->m_application, raw, charset_value, used);
        return true;
    }

    // The element is read under the lock, and the result is false when the item is unreachable or
    // the element operation fails.
    bool get_raw_string(std::string& out, std::uint32_t tag, std::string_view vr) override
    {
        element_target target = self().acquire();
        return target.item && dicom_element_ops::get_raw_string(*target.item, out, tag, vr);
    }

    bool get_uint16(std::uint32_t tag, std::uint16_t& out) override
    {
        element_target target = self().acquire();
        return target.item && dicom_element_ops::get_uint16(*target.item, tag, out);
    }

    bool get_date(std::uint32_t tag, core::date_time& out) override
    {
        element_target target = self().acquire();
        return target.item && dicom_element_ops::get_date(*target.item, tag, out);
    }

    bool get_time(std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
                  std::int32_t* microseconds) override
    {
        element_target target = self().acquire();
        return target.item &&
               dicom_element_ops::get_time(*target.item, tag, hours, minutes, seconds, microseconds);
    }

    // Reads the element as DA text with no charset value, then splits it into the two ends of the
    // range.
    bool get_date_range(std::uint32_t tag, core::date_time& from, core::date_time& to) override
    {
        std::string text;
        if (!this->get_string_utf8(text, tag, "DA", "", nullptr))
            return false;
        return parse_dicom_date_range(text, from, to);
    }

    // Same as the date range, read as TM and parsed into two time values.
    bool get_time_range(std::uint32_t tag, dicom_time_value& from, dicom_time_value& to) override
    {
        std::string text;
        if (!this->get_string_utf8(text, tag, "TM", "", nullptr))
            return false;
        return parse_dicom_time_range(text, from, to);
    }

    bool get_element_bytes_w(std::uint32_t tag, std::wstring_view vr, std::int32_t& count,
                             std::unique_ptr<std::uint8_t[]>& bytes, std::wstring_view transfer_syntax) override
    {
        return this->get_element_bytes(tag, to_utf8(vr), count, bytes, to_utf8(transfer_syntax));
    }

    // An empty transfer_syntax uses the target's default; odicom_file sets that default from its
    // data set, or EXS_Unknown when it has none. Any other string is converted from its UID.
    bool get_element_bytes(std::uint32_t tag, std::string_view vr, std::int32_t& count,
                           std::unique_ptr<std::uint8_t[]>& bytes, std::string_view transfer_syntax) override
    {
        element_target target = self().acquire();
        if (!target.item)
            return false;
        const std::int32_t syntax =
            transfer_syntax.empty() ? target.default_transfer_syntax : transfer_syntax_from_uid(transfer_syntax);
        return dicom_element_ops::get_element_bytes(*target.item, tag, vr, count, bytes, syntax);
    }

    // create is passed on to find_sequence_item. The found toolkit item is wrapped by make_child
    // under the same lock, and the result is null when the item is unreachable or no child is
    // found.
    std::shared_ptr<dicom_sequence_item> get_sequence_item(std::uint32_t tag, int create) override
    {
        element_target target = self().acquire();
        if (!target.item)
            return nullptr;
        DcmItem* child = dicom_element_ops::find_sequence_item(*target.item, tag, create);
        if (!child)
            return nullptr;
        return self().make_child(child, tag);
    }

    int set_string_w(std::uint32_t tag, std::wstring_view vr, std::wstring_view value, std::wstring_view charset_id,
                     int unused) override
    {
        return this->set_string(tag, to_utf8(vr), to_utf8(value), charset_id, unused);
    }

    int set_string(std::uint32_t tag, std::string_view vr, std::string_view value, std::wstring_view charset_id,
                   int /*unused*/) override
    {
        // The whole store runs under one lock: the owner's mutex is this
        // object's, or the one an item shares with its owner.
        element_target target = self().acquire();
        // Returns the insert error for an unreachable item or a missing charset owner; otherwise
        // the result is whatever store_dicom_text returns.
        if (!target.item)
            return GEN_ERR_TAG_INSERT;
        const std::shared_ptr<dicom_dataset> owner = self().charset_owner();
        if (!owner)
            return GEN_ERR_TAG_INSERT;
        constexpr std::uint32_t specific_character_set = 0x00080005;
        dicom_text_store_access access;
        // These lambdas capture owner by reference, so they are valid only during the
        // store_dicom_text call below. The charset is read and written on the owner, while the
        // value is read and stored on this object with create set to 1.
        access.get_charset_value = [&](std::string& out) {
            return owner->get_string_utf8(out, specific_character_set, "CS", "", nullptr);
        };
        access.set_charset_value = [&](const std::string& out) {
            return owner->set_raw_string(specific_character_set, "CS", out, 1);
        };
        access.get_current_value = [this](std::uint32_t t, std::string_view v, std::string_view charset,
                                           std::string& out) {
            return this->get_string_utf8(out, t, v, charset, nullptr);
        };
        access.store_value = [this](std::uint32_t t, std::string_view v, const std::string& bytes) {
            return this->set_raw_string(t, v, bytes, 1);
        };
        return store_dicom_text(this->m_application, access, tag, vr, value, charset_id);
    }

    bool set_raw_string(std::uint32_t tag, std::string_view vr, std::string_view value, int create) override
    {
        element_target target = self().acquire();
        return target.item && dicom_element_ops::set_raw_string(*target.item, tag, vr, value, create);
    }

    bool set_uint16(std::uint32_t tag, std::uint16_t value, int create) override
    {
        // Copies the value's two bytes in the machine's byte order and stores them as one US value
        // of length 2.
        std::uint8_t bytes[2];
        std::memcpy(bytes, &value, sizeof bytes);
        return this->set_value(tag, "US", 2, bytes, "", create);
    }

    bool set_date(std::uint32_t tag, const core::date_time& value, int create) override
    {
        // An unset date has no DA text ("00000000" is no date).
        if (value.valid_flag() == 0)
            return false;
        // Year, month and day are zero-padded to 4, 2 and 2 digits, giving eight characters.
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d%02d", value.year(), value.month(), value.day());
        return this->set_raw_string(tag, "DA", text, create);
    }

    bool set_time(std::uint32_t tag, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
                  std::int32_t microseconds, int create) override
    {
        // Values outside their fields would make a longer text that is no TM.
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
            microseconds < 0 || microseconds > 999999)
            return false;
        char text[32];
        std::snprintf(text, sizeof text, "%02d%02d%02d.%06d", hours, minutes, seconds, microseconds);
        return this->set_raw_string(tag, "TM", text, create);
    }

    bool set_value_w(std::uint32_t tag, std::wstring_view vr, std::int32_t count, const std::uint8_t* bytes,
                     std::wstring_view unused, int create) override
    {
        return this->set_value(tag, to_utf8(vr), count, bytes, to_utf8(unused), create);
    }

    // The last string argument is ignored; count and bytes go to the element operation unchanged.
    bool set_value(std::uint32_t tag, std::string_view vr, std::int32_t count, const std::uint8_t* bytes,
                   std::string_view /*unused*/, int create) override
    {
        element_target target = self().acquire();
        return target.item && dicom_element_ops::set_value(*target.item, tag, vr, count, bytes, create);
    }

    bool delete_element(std::uint32_t tag) override
    {
        element_target target = self().acquire();
        // Once the item is reached, the result is true whatever the delete found, including a tag
        // that was not present.
        if (!target.item)
            return target.missing_deletes_succeed;
        dicom_element_ops::delete_element(*target.item, tag);
        return true;
    }

    bool remove_pixel_data() override
    {
        element_target target = self().acquire();
        // Same rule as delete_element: only an unreachable item can make this false.
        if (!target.item)
            return target.missing_deletes_succeed;
        dicom_element_ops::remove_pixel_data(*target.item);
        return true;
    }

private:
    // The static downcast is valid only because Derived inherits this template with itself as the
    // first argument.
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace vemi
