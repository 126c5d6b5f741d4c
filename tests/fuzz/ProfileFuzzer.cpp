// A profile file's bytes as sx's --profile reads them.

#include "FuzzSupport.h"

#include "SxProfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    // The buffer is handed over with its length, so the parser gets bytes after a NUL too.
    const std::optional<SxProfile> profile =
        SxProfile::parse(QByteArray(reinterpret_cast<const char*>(data), int(size)), &error);
    // An empty optional needs a non-empty error; what error holds after success is left open.
    fuzzsupport::require(profile.has_value() || !error.isEmpty(), "a refused profile says why");
    return 0;
}
