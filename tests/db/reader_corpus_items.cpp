#include "reader_corpus.h"

namespace vemi::test {

// The readers of the item kinds beyond the sets.
std::vector<reader_case> item_reader_cases()
{
    return {};
}

} // namespace vemi::test
