// The system settings file ("vemi_settings.xml") as the start-up reads its
// values: the input is the document's bytes.  Every reader of the values
// runs over it and what each promises is checked: the image-loading timer's
// period is at least 100 ms, a connection read has a name, and the sync
// orientation tolerance is a number from 0.5 to 1.0 or is rewritten to one
// that the next reading takes.

#include "app/settings_values.h"
#include "db/xml/xml_pdoc.h"

#include <cstdlib>
#include <list>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    std::shared_ptr<xml::pdoc> doc = xml::create_pdoc(nullptr);
    if (!doc || !doc->load_bytes(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;

    if (image_loading_timer_period(doc) < 100)
        std::abort();
    if (const auto control = read_xml_control_settings(doc))
        (void)control->folder.size();

    // Every array of "Connections" is read as a connection type's list.
    std::vector<std::wstring> type_ids;
    if (const auto connections = doc->get_dictionary(L"Connections")) {
        std::list<std::wstring> keys;
        connections->get_keys(keys);
        type_ids.assign(keys.begin(), keys.end());
    }
    if (const auto read = read_connections_settings(doc, type_ids))
        for (const connection_settings& c : read->connections)
            if (c.name.empty())
                std::abort();

    const std::optional<double> tolerance = apply_sync_orientation_tolerance(doc, L"");
    if (tolerance && (*tolerance < 0.5 || *tolerance > 1.0))
        std::abort();
    if (!tolerance && apply_sync_orientation_tolerance(doc, L"") != 1.0)
        std::abort(); // the rewritten value must read
    return 0;
}
