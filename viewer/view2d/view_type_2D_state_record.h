#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi {
namespace core {
class blob;
}
namespace graphics {
class container_support_set;
}
class opened_series;
class view_type_2D_image_state;

// The saved view state of the 2D view: the binary record the viewer page
// keeps with a series so that its key images, calibrations and annotations
// come back when the series is opened again.  Written in version "1.0.0.2";
// "1.0.0.0" (no key byte, support set "2D") and "1.0.0.1" are read too.
// Layout (int32s and the frame value follow the blob's byte order; the
// region delta pairs and the user matrix are raw little-endian bytes):
//   text version; text support set name (1.0.0.2 only); int32 N;
//   N headers {byte kind 0 group / 1 annotation, text type id (kind 1 only),
//   int32 number}; N records {int32 bytes after it, int32 number, the item's
//   own data written with value -1 and the pool numbering};
//   N links {int32 parent, int32 C, C child numbers}; int32 M;
//   M images {text SOP Instance UID, byte key (1.0.0.1 on), byte calibration
//   [byte P, P x {byte region, 16 raw bytes}, byte [128 raw bytes],
//   byte [double]], int32 A, A annotation numbers}.
// GUI thread only.
class view_type_2D_state_record
{
public:
    using image_state_list = std::list<std::shared_ptr<view_type_2D_image_state>>;
    // The states read, each under the identifier of its image, in record order.
    using restored_list = std::vector<std::pair<std::wstring, std::shared_ptr<view_type_2D_image_state>>>;
    // Finds a container support set by name (empty when unknown).
    using support_set_finder = std::function<std::shared_ptr<graphics::container_support_set>(const std::wstring&)>;

    static constexpr int max_items = 10000;
    static constexpr int max_record_bytes = 100000000;
    static constexpr int max_children = 100000;
    static constexpr int max_images = 100000;
    static constexpr int max_annotations = 100000;

    // Appends the record of `states` at the blob's write position.  The
    // annotations are written only when they all come from the support set
    // "2D".  States whose image has gone, or that hold no key mark,
    // calibration or numbered annotation, are left out.  False, appending
    // nothing, when a calibration cannot be stored (more than 255 of them or
    // a region index outside 0..255).
    static bool write(core::blob& b, const image_state_list& states);

    // Reads one record at the blob's read position.  On success `out`
    // receives the states made (named `state_key`, mask 176, no owner) and
    // the answer is true.  A truncated or damaged record (unknown version,
    // limits exceeded, negative counts, a number used twice, a link making a
    // cycle or giving an item a second parent, a flag byte other than 0/1)
    // answers false and leaves `out` untouched.  Unknown support sets and
    // annotation types are skipped by length.
    static bool read(core::blob& b, const std::wstring& state_key, const support_set_finder& find_support_set,
                     restored_list& out);

    // Reads into `target`'s pending image states (filed by identifier);
    // nothing is filed unless the whole record read.
    static bool read_into(core::blob& b, const std::wstring& state_key, const support_set_finder& find_support_set,
                          opened_series& target);
};

} // namespace vemi
