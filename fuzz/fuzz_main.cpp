// The libFuzzer entry points of one fuzz program; CORVANE_FUZZ_TARGET names
// the function of fuzz_targets.h that it drives.
#include "fuzz_targets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::prepare_scratch_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    fuzz::CORVANE_FUZZ_TARGET(bytes);
    return 0;
}
