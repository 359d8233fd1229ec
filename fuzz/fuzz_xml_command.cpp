// A command file of the XML control: the first byte chooses the control
// password (its low bit: an 8-character one, which deciphers "Encrypted
// Password", or none), the rest is the file as it was dropped into the
// watched folder.  Its fields are read as the control reads them; a command
// that runs keeps every limit of docs/command-files.md.

#include "fuzz_support.h"

#include "db/xml/xml_pdoc.h"
#include "sources/xml_command_fields.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using vemi::xml_command_fields;
    const std::wstring control_password = (data[0] & 1) ? L"key-8ch!" : L"";
    // The control reads at most 64 KiB; a longer file never reaches the
    // reader.
    const std::string bytes(reinterpret_cast<const char*>(data + 1), std::min<std::size_t>(size - 1, 64 * 1024));
    const auto document = vemi::xml::create_pdoc(vemi::fuzz::fuzz_application());
    if (!document || !document->load_bytes(bytes))
        return 0;
    const xml_command_fields fields = vemi::read_xml_command_fields(*document, control_password);
    if (!fields.window.empty() && fields.window != L"Maximize" && fields.window != L"Normal" &&
        fields.window != L"Minimize")
        std::abort();
    if ((fields.sort_field != 0 && fields.sort_field != 1) || (fields.ascending != 0 && fields.ascending != 1))
        std::abort();
    if (!fields.refusal.empty())
        return 0;
    if (fields.target.size() > xml_command_fields::max_target_names || (!fields.named_target && !fields.target.empty()))
        std::abort();
    for (const std::wstring& name : fields.target)
        if (name.size() > xml_command_fields::max_text)
            std::abort();
    if (fields.user.size() > xml_command_fields::max_text)
        std::abort();
    for (const auto& [name, value] : fields.criteria)
        if (value.empty() || value.size() > xml_command_fields::max_text)
            std::abort();
    for (const auto& [name, value] : fields.dates) {
        if (value.size() < 8 || value.size() > xml_command_fields::max_text)
            std::abort();
        for (int k = 0; k < 8; ++k)
            if (value[k] < L'0' || value[k] > L'9')
                std::abort();
    }
    if (fields.operation == L"Open exam" && !fields.named_target)
        std::abort(); // "Open exam" without a target is dropped
    return 0;
}
