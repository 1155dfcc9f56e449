// Runs a fuzz target over files and folders of inputs without libFuzzer, so the ordinary and the
// sanitizer test builds replay every committed corpus.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Each fuzz target supplies this function, and main calls it once per input file. Arguments are
// expanded into a flat list of files, sorted, then read whole and passed on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path p = argv[i];
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            // A mistyped path stops the run before any input is replayed.
            std::fprintf(stderr, "no input at %s\n", argv[i]);
            return 2;
        }
    }
    // Directory iteration order is unspecified; sorting keeps the replay order repeatable.
    std::sort(inputs.begin(), inputs.end());
    // An empty folder fails instead of passing with nothing tested.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        // The result is ignored: a target signals failure by crashing or aborting, which ends the
        // process before the count is printed.
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
