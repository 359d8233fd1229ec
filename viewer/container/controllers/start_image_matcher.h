#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vemi {
class dicom_file;
class object;
class opened_image;
}

namespace vemi::graphics {
class renderer;
}

namespace vemi::viewer {

// Finds a container's start image for the load context's initial image mode
// 9: the shown renderer whose image meets every criterion.  Each image's
// answer is kept (per image and file, for one list of criteria), so a walk
// repeated for every renderer configured reads each image's tags once.  GUI
// thread only.
class start_image_matcher
{
public:
    using renderer_list = std::list<std::shared_ptr<graphics::renderer>>;
    using criteria_list = std::list<std::shared_ptr<object>>;

    // The position among the shown (not hidden) renderers of the last one
    // whose image holds an opened image with a file meeting every criterion
    // (any such image when `criteria` is empty); -1 when none.  The
    // criteria are graphics::load_criterion objects; another kind never
    // holds.
    int find_last_match(const renderer_list& renderers, const criteria_list& criteria);
    // Forgets the kept answers.
    void clear();
    // How many images had their tags read since the last clear.
    int get_read_count() const { return m_reads; }

private:
    struct answer
    {
        std::weak_ptr<opened_image> image;
        std::weak_ptr<dicom_file> file;
        int meets = 0;
    };

    // 1 when `file` meets every criterion, read in its own character set.
    static int meets(dicom_file& file, const criteria_list& criteria);

    std::unordered_map<const opened_image*, answer> m_answers;
    std::vector<std::shared_ptr<object>> m_criteria; // those the answers hold for
    int m_reads = 0;
};

} // namespace vemi::viewer
