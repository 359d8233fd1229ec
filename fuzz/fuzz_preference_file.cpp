// The preference file: read with every kind this build knows, merged into a
// default set that holds the built-in shortcut and general property sets,
// and saved again.

#include "fuzz_support.h"

#include "core/text/text_utils.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/property_set_base.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    using namespace vemi::db;
    fuzz::fuzz_application();
    const std::wstring path = fuzz::write_scratch_file(data, size, "cfg");
    auto defaults = wide_preference_set::create();
    auto shortcuts = oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_SHORTCUTS", L"");
    shortcuts->add_group(property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0));
    defaults->groups[L"PS"].push_back(shortcuts);
    auto loaded = load_preference_set_file(std::filesystem::path(to_utf8(path)), &create_preference_item<wchar_t>,
                                           *defaults);
    if (!loaded)
        return 0;
    save_preference_set_file(*defaults, std::filesystem::path(to_utf8(fuzz::scratch_folder())));
    return 0;
}
