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
        // Every signal whose default action ends the process (SIGKILL cannot be caught), the real-time ones too.
        constexpr int endingSignals[] = {
            SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
            SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
           #ifdef SIGSTKFLT
            SIGSTKFLT,
           #endif
           #ifdef SIGIO
            SIGIO,
           #endif
           #ifdef SIGPWR
            SIGPWR,
           #endif
        };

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
        struct sigaction action {};
        action.sa_handler = removeAndReraise;
        action.sa_flags = SA_RESETHAND;
        sigfillset (&action.sa_mask);

        // Only a signal at its default action: one ignored stays ignored, and one that something else already
        // handles (a sanitizer's report of a crash) keeps its handler.
        const auto take = [&] (int signal)
        {
            struct sigaction previous {};

            if (::sigaction (signal, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0
                && previous.sa_handler == SIG_DFL)
                ::sigaction (signal, &action, nullptr);
        };

        for (const auto signal : endingSignals)
            take (signal);

        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            take (signal);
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
