#pragma once
// An interface's promises, written once as a table of cases and checked against each of its
// implementations: the game's own (in a running game) and a stand-in of tests/support. A promise
// a stand-in cannot keep says why, and the case is skipped for that stand-in with the reason.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

template <class Interface>
struct Promise {
    // What a caller relies on, as a test name (letters and digits).
    const char* name;
    // Why the stand-in cannot keep it; null when it does.
    const char* standInCannot;
    std::function<void(Interface&)> check;
};

enum class Implementation { Game, StandIn };

template <class Interface>
struct ContractCase {
    const Promise<Interface>* promise;
    Implementation implementation;
};

template <class Interface>
void PrintTo(const ContractCase<Interface>& c, std::ostream* out)
{
    *out << c.promise->name << (c.implementation == Implementation::Game ? " (game)" : " (stand-in)");
}

// Every promise of the table once for each implementation.
template <class Interface, std::size_t N>
std::vector<ContractCase<Interface>> contractCases(const Promise<Interface> (&table)[N])
{
    std::vector<ContractCase<Interface>> cases;
    for (const Promise<Interface>& promise : table)
        for (Implementation implementation : {Implementation::Game, Implementation::StandIn})
            cases.push_back({&promise, implementation});
    return cases;
}

// "<promise>_Game" or "<promise>_StandIn".
struct ContractCaseName {
    template <class Interface>
    std::string operator()(const ::testing::TestParamInfo<ContractCase<Interface>>& info) const
    {
        return std::string(info.param.promise->name) +
               (info.param.implementation == Implementation::Game ? "_Game" : "_StandIn");
    }
};

// Runs the case on the stand-in (skipped with the reason when it cannot keep the promise); the
// game's cases are left to runGame, which runs the check on the game's implementation.
template <class Interface, class StandIn>
void checkContractCase(const ContractCase<Interface>& c, StandIn& standIn,
                       const std::function<void(const std::function<void()>&)>& runGame,
                       const std::function<Interface&()>& gamesImplementation)
{
    if (c.implementation == Implementation::StandIn) {
        if (c.promise->standInCannot)
            GTEST_SKIP() << "the stand-in cannot keep it: " << c.promise->standInCannot;
        c.promise->check(standIn);
        return;
    }
    runGame([&] { c.promise->check(gamesImplementation()); });
}

} // namespace testsupport
