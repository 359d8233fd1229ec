// The plain program of a fuzz target: runs the target once on every file
// named on the command line, or found in a folder named there (recursively,
// in name order).  Exits 0 when every input ran; a fault of the code under
// test ends the process as it would under the fuzzer.  A folder that holds
// no input, or that cannot be walked to its end, fails the replay: a corpus
// lost or unreadable would otherwise pass as a replay of nothing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            const std::size_t before = inputs.size();
            std::filesystem::recursive_directory_iterator entry(path, error), end;
            for (; !error && entry != end; entry.increment(error))
                if (entry->is_regular_file())
                    inputs.push_back(entry->path());
            if (error) {
                std::fprintf(stderr, "replay: cannot read the folder %s: %s\n", argv[i], error.message().c_str());
                return 2;
            }
            if (inputs.size() == before) {
                std::fprintf(stderr, "replay: no input in the folder %s\n", argv[i]);
                return 2;
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs ran\n", inputs.size());
    return 0;
}
