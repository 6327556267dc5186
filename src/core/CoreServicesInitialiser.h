#pragma once

namespace Work
{
/**
    Starts the core services when constructed and stops them when destroyed: the
    global allocator, then the string tools; stopped in reverse order.

    The main window holds one as its first member, so the services exist before
    anything else of the engine and outlive everything that allocates through them.
    Its two arguments are not used.
*/
class CoreServicesInitialiser
{
public:
    explicit CoreServicesInitialiser (const char* unusedName = nullptr, bool unusedFlag = false);
    ~CoreServicesInitialiser();

    CoreServicesInitialiser (const CoreServicesInitialiser&) = delete;
    CoreServicesInitialiser& operator= (const CoreServicesInitialiser&) = delete;
};
} // namespace Work
