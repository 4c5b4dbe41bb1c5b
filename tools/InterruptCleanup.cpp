#include "InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace hush::render::InterruptCleanup
{
    namespace
    {
        constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE };

        // The audio output and the state output, with room to spare.
        constexpr int maximumPaths = 4;

        char paths[maximumPaths][PATH_MAX];
        // Set once its path is complete, so that the handler, on any thread, reads whole paths only.
        std::atomic<bool> inUse[maximumPaths] {};

        static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler reads these");

        extern "C" void removeAndReraise (int signal)
        {
            for (int i = 0; i < maximumPaths; ++i)
                if (inUse[i].load (std::memory_order_acquire))
                    ::unlink (paths[i]);

            // The handler resets itself when called: once it returns, the signal raised here, held back while it
            // runs, takes its default action.
            ::raise (signal);
        }
    }

    void install()
    {
        for (const auto signal : handledSignals)
        {
            struct sigaction previous {};

            if (::sigaction (signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
                continue;

            struct sigaction action {};
            action.sa_handler = removeAndReraise;
            action.sa_flags = SA_RESETHAND;
            sigemptyset (&action.sa_mask);

            for (const auto other : handledSignals)
                sigaddset (&action.sa_mask, other);

            ::sigaction (signal, &action, nullptr);
        }
    }

    int add (const std::string& path)
    {
        if (path.size() >= PATH_MAX)
            return -1;

        for (int i = 0; i < maximumPaths; ++i)
        {
            if (inUse[i].load (std::memory_order_relaxed))
                continue;

            std::memcpy (paths[i], path.c_str(), path.size() + 1);
            inUse[i].store (true, std::memory_order_release);
            return i;
        }

        return -1;
    }

    void remove (int slot)
    {
        if (slot >= 0 && slot < maximumPaths)
            inUse[slot].store (false, std::memory_order_release);
    }
}
