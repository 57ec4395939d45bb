#pragma once
// The one installed instance of a host interface, which the interface's current() answers:
// borrowed, installed by the game at set-up and by tests for their life. Asking while none is
// installed is a fault of the program: it is reported on standard error and the program stops.

#include <cstdio>
#include <cstdlib>

template <class Host> class InstalledHost {
public:
    // name: the interface's name, for the report.
    explicit constexpr InstalledHost(const char* name) : name_(name) {}

    Host& get() const
    {
        if (!host_) {
            std::fprintf(stderr, "No %s is installed.\n", name_);
            std::abort();
        }
        return *host_;
    }
    // Installs host (null for none); answers the one it replaced.
    Host* install(Host* host)
    {
        Host* previous = host_;
        host_ = host;
        return previous;
    }

private:
    const char* name_;
    Host* host_ = nullptr;
};
