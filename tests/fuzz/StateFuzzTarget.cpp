// libFuzzer entry: every input is a block handed to setStateInformation.
#include "StateFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static KRTAudioProcessor processor;
    static KRTAudioProcessor checker;
    const auto problem = checkStateBlob (processor, checker, data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "state fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
