// Stands in for libFuzzer in the test build: runs a fuzz target's entry point once on every file given, or on every
// file in every folder given, so that the seed corpora run under the sanitizers with each test run.
//   <target> <folder-or-file>...
// Fails when an argument is missing or holds no file, so that a lost corpus cannot pass unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{

namespace fs = std::filesystem;

bool replay(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that AddressSanitizer catches a read past its end.
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "fuzz replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    size_t total = 0;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path root(argv[i]);
        std::vector<fs::path> files;
        std::error_code error;
        if (fs::is_directory(root, error))
        {
            for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
                if (it->is_regular_file(error))
                    files.push_back(it->path());
        }
        else if (fs::is_regular_file(root, error))
            files.push_back(root);
        if (error || files.empty())
        {
            std::fprintf(stderr, "fuzz replay: no inputs in %s\n", root.c_str());
            return 1;
        }
        // Same order on every machine, so that a failure reproduces.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            if (!replay(file))
                return 1;
            ++total;
        }
    }
    std::fprintf(stderr, "fuzz replay: %zu inputs, no failure\n", total);
    return 0;
}
