// Replays fuzz inputs without libFuzzer (for g++ builds): each argument is a
// file, or a folder whose files are replayed, handed to the fuzz entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
void replay (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    int replayed = 0;
    for (int a = 1; a < argc; ++a)
    {
        const std::filesystem::path path (argv[a]);
        if (std::filesystem::is_directory (path))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                {
                    replay (entry.path());
                    ++replayed;
                }
        }
        else
        {
            replay (path);
            ++replayed;
        }
    }
    std::printf ("replayed %d inputs\n", replayed);
    return 0;
}
