// A test program: the application started as the program starts it, with
// its data folder in <folder>/app, so that the folder source opens
// <folder>/DICOMIMG (VEMI_ATTACH_FOLDER names <folder>).  The program scans
// that folder into the source's session when nobody did yet, takes the study
// of the patient whose ID is VEMI_ATTACH_PATIENT and runs the attach wizard
// on it, as
// the database page's attach command does with a selected study.  Prints
// "wizard opening", then "wizard closed <answer>"; then the ordered
// shut-down, exit 0.

#include "app/process_lifecycle.h"
#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "db/items/records.h"
#include "platform/application.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace {

std::shared_ptr<vemi::node> find_named(const std::shared_ptr<vemi::node>& n, const std::wstring& name)
{
    if (!n)
        return nullptr;
    if (n->get_name() == name)
        return n;
    for (const auto& child : n->get_children())
        if (auto found = find_named(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vemi;
    const char* folder_text = std::getenv("VEMI_ATTACH_FOLDER");
    const char* patient_text = std::getenv("VEMI_ATTACH_PATIENT");
    if (!folder_text || !patient_text)
        return 2;
    platform::application loop(argc, argv);
    const std::filesystem::path folder(folder_text);
    const std::string wanted(patient_text);
    std::filesystem::create_directories(folder / "app");

    process_state state;
    state.options.executable_folder = (folder / "app").wstring();
    start_application(state);
    int code = 3;
    if (state.app) {
        const std::wstring media = (folder / "DICOMIMG").wstring();
        const auto source = find_named(state.app->get_node_manager()->get_root(), media);
        if (source) {
            std::vector<std::shared_ptr<db::patient_base>> patients;
            if (auto info = std::dynamic_pointer_cast<folder_session_info>(source->get_session()))
                patients = info->patients();
            else {
                folder_scan scan(state.app->get_dicom_manager(), source->get_source_uid());
                std::atomic<bool> cancel{false};
                patients = scan.run(media, cancel).patients;
                for (auto& p : patients)
                    p->header().pair1_text = source->get_source_uid();
                source->set_session(std::make_shared<folder_session_info>(source->get_source_uid(), patients), 0);
            }
            std::list<std::shared_ptr<db::item_base<wchar_t>>> items;
            for (const auto& p : patients)
                if (p->header().id == std::wstring(wanted.begin(), wanted.end()) && !p->children().empty())
                    items.push_back(p->children().front());
            if (!items.empty()) {
                std::printf("wizard opening\n");
                std::fflush(stdout);
                const int answer = state.app->run_attach_wizard(nullptr, items, source, 1, 1);
                std::printf("wizard closed %d\n", answer);
                std::fflush(stdout);
                code = 0;
            } else {
                std::printf("no study of %s among %zu patients\n", wanted.c_str(), patients.size());
            }
        } else {
            std::printf("no folder source\n");
        }
    }
    if (shutdown_application(state) != 1)
        code = 4;
    return code;
}
