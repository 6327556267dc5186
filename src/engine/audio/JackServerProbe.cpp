#include "engine/audio/JackServerProbe.h"

#include <dlfcn.h>

namespace Work
{
namespace
{
// The few functions of the library used here, declared as the library does
// (jack/jack.h), so that the program needs no JACK headers to build.
struct JackLibrary
{
    using Client = void;
    using Open = Client* (*) (const char* name, int options, int* status, ...);
    using Close = int (*) (Client*);
    using SetReporter = void (*) (void (*) (const char*));

    static constexpr int noStartServer = 0x01; // JackNoStartServer

    Open open = nullptr;
    Close close = nullptr;
    SetReporter setErrorFunction = nullptr, setInfoFunction = nullptr;
};

/** Loaded once, as the framework loads it; never unloaded, as the framework does not. */
const JackLibrary& GetLibrary()
{
    static const JackLibrary library = []
    {
        JackLibrary loaded;
        void* handle = dlopen ("libjack.so.0", RTLD_LAZY);

        if (handle == nullptr)
            handle = dlopen ("libjack.so", RTLD_LAZY);

        if (handle == nullptr)
            return loaded;

        loaded.open = reinterpret_cast<JackLibrary::Open> (dlsym (handle, "jack_client_open"));
        loaded.close = reinterpret_cast<JackLibrary::Close> (dlsym (handle, "jack_client_close"));
        loaded.setErrorFunction =
            reinterpret_cast<JackLibrary::SetReporter> (dlsym (handle, "jack_set_error_function"));
        loaded.setInfoFunction = reinterpret_cast<JackLibrary::SetReporter> (dlsym (handle, "jack_set_info_function"));
        return loaded;
    }();

    return library;
}

void Silent (const char*) {}
} // namespace

void JackServerProbe::QuietenLibrary()
{
    const auto& library = GetLibrary();

    if (library.setErrorFunction != nullptr)
        library.setErrorFunction (Silent);

    if (library.setInfoFunction != nullptr)
        library.setInfoFunction (Silent);
}

bool JackServerProbe::Check()
{
    const auto& library = GetLibrary();

    if (library.open == nullptr || library.close == nullptr)
        return false;

    int status = 0;
    auto* client = library.open ("Tornavel-check", JackLibrary::noStartServer, &status);

    if (client == nullptr)
        return false;

    library.close (client);
    return true;
}
} // namespace Work
