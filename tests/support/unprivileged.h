#pragma once
// A guard for tests of what the program does where it may not write.

#include <cstdlib>
#include <unistd.h>

namespace mv::test {

// While alive, file permissions apply even when the tests run as root.
struct AsUnprivileged {
    bool dropped = false;
    AsUnprivileged()
    {
        if (geteuid() == 0)
            dropped = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsUnprivileged()
    {
        if (dropped && (seteuid(0) != 0 || setegid(0) != 0))
            std::abort();
    }
};

} // namespace mv::test
