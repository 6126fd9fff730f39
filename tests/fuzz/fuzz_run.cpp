// libFuzzer target: one whole conversion per input, in process, in one or
// both modes (see fuzz_kit.h for the checks).
#include <initializer_list>
#include "fuzz_kit.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input(data, size);
    for (bool be : {false, true})
        if (fuzz_mode(be))
            fuzz_run(be);
    return 0;
}
