#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Work::Testing
{
/**
    Takes away, for the calling thread and its lifetime, the capabilities that let a
    privileged user read files whatever their permissions, so that a file without read
    permission cannot be read even when the tests run as root. They come back at the
    end (only the effective set changes).
*/
class ScopedNoReadOverride
{
public:
    ScopedNoReadOverride()
    {
        ::syscall (SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall (SYS_capset, &header, reduced);
    }

    ~ScopedNoReadOverride() { ::syscall (SYS_capset, &header, saved); }

    ScopedNoReadOverride (const ScopedNoReadOverride&) = delete;
    ScopedNoReadOverride& operator= (const ScopedNoReadOverride&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
};
} // namespace Work::Testing
