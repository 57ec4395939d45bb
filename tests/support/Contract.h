#pragma once
// An interface's contract: its promises, written once as a table of cases and run against every
// implementation of it (the tests' stand-in under tests/support and the game's own). A promise the
// stand-in cannot keep says why in the table, and its case is skipped for the stand-in with that
// reason; a check may also skip for a side itself when what it needs depends on the subject.
//
//   const contract::Promise<MySubject> promises[] = {
//       {"AnswersThePrevious", &answersThePrevious},
//       {"ReachesTheWorld", "the stand-in has no world", &reachesTheWorld},
//   };
//   CONTRACT_CASES(MyContract, MySubject, promises, makeSubject);
//
// makeSubject(contract::Side) answers a std::unique_ptr<MySubject> (null: the subject could not be
// made, which fails the case). Whole-game contracts run their game side through ContractGame.h.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace contract {

enum class Side { StandIn, Game };

inline const char* sideName(Side side)
{
    return side == Side::StandIn ? "StandIn" : "Game";
}

template <class Subject>
struct Promise {
    using Check = std::function<void(Subject& subject)>;

    Promise(const char* what, Check checked) : name(what), check(std::move(checked)) {}
    Promise(const char* what, const char* cannot, Check checked)
        : name(what), standInCannot(cannot), check(std::move(checked))
    {
    }

    // What a caller relies on, as a case name (letters and digits).
    const char* name;
    // Why the stand-in cannot keep it; null when it does.
    const char* standInCannot = nullptr;
    Check check;
};

// One promise on one side.
template <class Subject>
struct Case {
    Side side;
    const Promise<Subject>* promise;
};

template <class Subject>
void PrintTo(const Case<Subject>& c, std::ostream* out)
{
    *out << sideName(c.side) << " " << c.promise->name;
}

// Every promise of the table on both sides.
template <class Subject, std::size_t N>
std::vector<Case<Subject>> cases(const Promise<Subject> (&table)[N])
{
    std::vector<Case<Subject>> all;
    for (Side side : {Side::StandIn, Side::Game})
        for (const Promise<Subject>& promise : table)
            all.push_back({side, &promise});
    return all;
}

// "<side>_<promise>".
struct CaseName {
    template <class Subject>
    std::string operator()(const ::testing::TestParamInfo<Case<Subject>>& info) const
    {
        return std::string(sideName(info.param.side)) + "_" + info.param.promise->name;
    }
};

// Runs the case: skipped for the stand-in with the table's reason when it cannot keep the promise;
// otherwise run(side, check) hands the side's subject to the check.
template <class Subject, class Run>
void runCase(const Case<Subject>& c, Run&& run)
{
    if (c.side == Side::StandIn && c.promise->standInCannot)
        GTEST_SKIP() << "the stand-in cannot keep it: " << c.promise->standInCannot;
    run(c.side, c.promise->check);
}

// A fresh subject of make(side) for the check.
template <class Subject, class Make>
void checkOnNewSubject(Side side, const typename Promise<Subject>::Check& check, Make&& make)
{
    std::unique_ptr<Subject> subject = make(side);
    ASSERT_TRUE(subject) << sideName(side);
    check(*subject);
}

} // namespace contract

// Defines the suite Suite (Suite.Keeps) over the promises (an array of contract::Promise<Subject>)
// for both sides; make(contract::Side) gives each case a fresh subject.
#define CONTRACT_CASES(Suite, Subject, promises, make)                                                         \
    class Suite : public ::testing::TestWithParam<contract::Case<Subject>> {};                                 \
    TEST_P(Suite, Keeps)                                                                                       \
    {                                                                                                          \
        contract::runCase(GetParam(), [](contract::Side side, const contract::Promise<Subject>::Check& check) { \
            contract::checkOnNewSubject<Subject>(side, check, make);                                           \
        });                                                                                                    \
    }                                                                                                          \
    INSTANTIATE_TEST_SUITE_P(Promises, Suite, ::testing::ValuesIn(contract::cases(promises)), contract::CaseName())
