/*
 * Turns one command document into an xml_command_fields value without acting on it. The
 * "Operation" string picks the reader: "Open exam" takes the window and sorting options, the
 * source's target, user and password, the study's criteria and single-day dates, and the hanging
 * protocol, while "Disconnect" takes the window and a target only. Checked values are measured
 * against max_text, and the first one that breaks a limit sets refusal and ends reading, leaving
 * later fields at their defaults. Once read, the enciphered password is wiped on every path.
 */
#include "sources/xml_command_fields.h"

#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"
#include "sources/control_password.h"

namespace vemi {

namespace {

// Only the first eight characters are tested, so "12345678abc" passes while the seven characters
// "1234567" fail.
bool eight_digits(const std::wstring& text)
{
    if (text.size() < 8)
        return false;
    for (int k = 0; k < 8; ++k)
        if (text[k] < L'0' || text[k] > L'9')
            return false;
    return true;
}

// "Options": the window's state and, for "Open exam", the sorting.
void read_options(const xml::pdoc& document, bool sorting, xml_command_fields& out)
{
    // A missing "Options" leaves window, sort_field and ascending at their defaults.
    const auto options = document.get_dictionary(L"Options");
    if (!options)
        return;
    const std::wstring window = options->get_string(L"Window");
    // Any other window value, including a case variant, leaves out.window as it was.
    if (window == L"Maximize" || window == L"Normal" || window == L"Minimize")
        out.window = window;
    if (!sorting)
        return;
    // Without a "Sorting" dictionary both sort fields keep their defaults, and a field other than
    // "Accession number" keeps sort_field at 0.
    if (const auto order = options->get_dictionary(L"Sorting")) {
        if (order->get_string(L"Field") == L"Accession number")
            out.sort_field = 1;
        // Only exactly 1 counts as ascending; 0, 2 or -1 all give 0.
        out.ascending = order->get_integer(L"Ascending") == 1 ? 1 : 0;
    }
}

// `text` split into the target's names; false when there are too many.
bool read_target(const std::wstring& text, xml_command_fields& out)
{
    // No target leaves named_target false, which "Disconnect" treats as every connected gateway.
    if (text.empty())
        return true;
    out.named_target = true;
    // "A|B|C" becomes three names; 33 or more names are refused.
    out.target = split_wstring(text, L"|");
    if (out.target.size() <= xml_command_fields::max_target_names)
        return true;
    out.target.clear();
    out.refusal = L"the target has too many names";
    return false;
}

void read_open_exam(const xml::pdoc& document, const std::wstring& control_password, xml_command_fields& out)
{
    constexpr std::size_t max_text = xml_command_fields::max_text;
    read_options(document, true, out);
    const auto source = document.get_dictionary(L"Source");
    const std::wstring target = source ? source->get_string(L"Target") : std::wstring();
    // A missing "Source" and an empty "Target" are refused alike.
    if (target.empty()) {
        out.refusal = L"no target";
        return;
    }
    out.user = source->get_string(L"User");
    out.login_password = source->get_string(L"Password");
    std::wstring encrypted = source->get_string(L"Encrypted Password");
    // All four lengths are checked before any deciphering, so an oversized enciphered value is
    // wiped without being deciphered.
    if (target.size() > max_text || out.user.size() > max_text || out.login_password.size() > max_text ||
        encrypted.size() > max_text) {
        wipe_secret_text(encrypted);
        out.refusal = L"a value is too long";
        return;
    }
    // A plain "Password" wins. The enciphered one is used only when the plain one is empty and the
    // control password has exactly eight characters; otherwise login_password stays empty.
    if (out.login_password.empty() && !encrypted.empty() && control_password.size() == 8)
        out.login_password = decrypt_command_password(encrypted, control_password);
    wipe_secret_text(encrypted);
    if (!read_target(target, out))
        return;
    if (const auto study = document.get_dictionary(L"Study")) {
        // Each pair maps a document key to the request parameter name used for it.
        static const std::pair<const wchar_t*, const wchar_t*> texts[] = {{L"PID", L"pid"},
                                                                          {L"Study UID", L"study uid"},
                                                                          {L"Modality", L"modalities"},
                                                                          {L"Patient Name", L"name"},
                                                                          {L"Accession Number", L"accnum"}};
        for (const auto& [key, name] : texts) {
            std::wstring value = study->get_string(key);
            if (value.size() > max_text) {
                out.refusal = L"a value is too long";
                return;
            }
            // Empty values add no criterion.
            if (!value.empty())
                out.criteria.emplace_back(name, std::move(value));
        }
        static const std::pair<const wchar_t*, const wchar_t*> dates[] = {{L"Study Date", L"date"},
                                                                          {L"Birthdate", L"bdate"}};
        for (const auto& [key, name] : dates) {
            std::wstring value = study->get_string(key);
            if (value.size() > max_text) {
                out.refusal = L"a value is too long";
                return;
            }
            // A date that fits max_text but does not start with eight digits is skipped silently
            // rather than refused.
            if (eight_digits(value))
                out.dates.emplace_back(name, std::move(value));
        }
    }
    if (const auto protocol = document.get_dictionary(L"Hanging Protocol")) {
        out.protocol_where = protocol->get_string(L"Target");
        out.protocol_name = protocol->get_string(L"Name");
        out.layout_name = protocol->get_string(L"Layout");
    }
}

void read_disconnect(const xml::pdoc& document, xml_command_fields& out)
{
    read_options(document, false, out);
    const auto source = document.get_dictionary(L"Source");
    std::wstring target = source ? source->get_string(L"Target") : std::wstring();
    // Falls back to a top-level "Target" when the source names none.
    if (target.empty())
        target = document.get_string(L"Target");
    if (target.size() > xml_command_fields::max_text) {
        out.refusal = L"a value is too long";
        return;
    }
    // The result is not needed here, because a refusal is already stored in out.
    read_target(target, out);
}

} // namespace

xml_command_fields read_xml_command_fields(const xml::pdoc& document, const std::wstring& control_password)
{
    xml_command_fields out;
    out.operation = document.get_string(L"Operation");
    if (out.operation == L"Open exam")
        read_open_exam(document, control_password, out);
    else if (out.operation == L"Disconnect")
        read_disconnect(document, out);
    return out;
}

} // namespace vemi
