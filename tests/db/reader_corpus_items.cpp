#include "reader_corpus.h"

#include "db/records.h"

namespace vemi::test {

// The readers of the item kinds beyond the sets.
std::vector<reader_case> item_reader_cases()
{
    std::vector<reader_case> cases;
    auto record = [&](const char* name, std::function<std::shared_ptr<db::item_base<wchar_t>>()> make) {
        cases.push_back({name,
                         [make](bool swapped) {
                             auto item = make();
                             item->header().id = L"id";
                             return written(*item, swapped);
                         },
                         [](core::blob& blob) { return db::read_entity_record(blob) != nullptr; }});
    };
    record("patient", [] { return db::patient_base::create(); });
    record("study", [] { return db::study_base::create(); });
    record("series", [] { return db::series_base::create(); });
    record("image", [] { return db::image_base::create(); });
    return cases;
}

} // namespace vemi::test
