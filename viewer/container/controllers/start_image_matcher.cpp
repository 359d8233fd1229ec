/*
 * Picks the shown renderer a container starts on by checking each renderer's current image file
 * against load criteria. find_last_match keys kept answers by opened image and reads tags again
 * only when the image or file changed, or when a new criteria list drops all answers. meets reads
 * the file's character set and compares each criterion's tag, unpadded, with its value. m_reads
 * counts those reads until clear.
 */
#include "viewer/container/controllers/start_image_matcher.h"

#include "core/object.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "graphics/containers/load_criterion.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <string>

namespace vemi::viewer {

namespace {

constexpr std::uint32_t tag_specific_character_set = 0x00080005;

// Without the padding DICOM adds to odd-length values.
std::wstring unpadded(std::wstring text)
{
    // For example, "CT " or "CT" followed by a NUL compares equal to "CT".
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\0'))
        text.pop_back();
    return text;
}

} // namespace

void start_image_matcher::clear()
{
    m_answers.clear();
    m_criteria.clear();
    m_reads = 0;
}

int start_image_matcher::meets(dicom_file& file, const criteria_list& criteria)
{
    std::string charset;
    // A file without the tag is read with an empty character set. The narrow bytes are widened one
    // per character.
    if (!file.get_raw_string(charset, tag_specific_character_set, "CS"))
        charset.clear();
    const std::wstring charset_w(charset.begin(), charset.end());
    for (const auto& c : criteria) {
        const auto* criterion = dynamic_cast<const graphics::load_criterion*>(c.get());
        // A criterion of another kind fails the whole match.
        if (!criterion)
            return 0;
        std::wstring value;
        if (!file.get_string_w(value, criterion->tag, criterion->vr, charset_w))
            return 0;
        if (unpadded(value) != criterion->value)
            return 0;
    }
    return 1;
}

int start_image_matcher::find_last_match(const renderer_list& renderers, const criteria_list& criteria)
{
    // The criteria are compared by pointer in order, so a new list holding the same objects keeps
    // the answers.
    if (!std::equal(m_criteria.begin(), m_criteria.end(), criteria.begin(), criteria.end())) {
        m_answers.clear();
        m_criteria.assign(criteria.begin(), criteria.end());
    }
    int found = -1;
    int position = 0;
    for (const auto& r : renderers) {
        if (!r || r->is_hidden())
            continue;
        // The position is taken before the file check, so a shown renderer without a file still
        // counts.
        const int here = position++;
        const auto i = r->get_current_image();
        const auto source = i ? i->get_opened_image() : nullptr;
        const auto file = source ? source->get_file() : nullptr;
        if (!file)
            continue;
        auto& kept = m_answers[source.get()];
        // The weak pointers catch an expired or replaced image at a reused address, or a new file,
        // and force a reread.
        if (kept.image.lock() != source || kept.file.lock() != file) {
            kept = {source, file, meets(*file, criteria)};
            ++m_reads;
        }
        // Later matches overwrite earlier ones, so the last match wins.
        if (kept.meets)
            found = here;
    }
    return found;
}

} // namespace vemi::viewer
