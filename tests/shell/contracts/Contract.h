#pragma once
// An interface's contract: its promises, each a case run against every implementation of it (the
// tests' stand-in under tests/support and the game's own). A case that needs what an
// implementation does not have skips for it with the subject's reason.
//
//   const contract::Promise<MySubject> promises[] = {{"AnswersThePrevious", &answersThePrevious}, ...};
//   CONTRACT_CASES(MyContract, MySubject, promises, makeSubject);
//
// makeSubject(contract::Side) answers a std::unique_ptr<MySubject>.

#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace contract {

enum class Side { StandIn, Game };

inline const char* sideName(Side side)
{
    return side == Side::StandIn ? "StandIn" : "Game";
}

template <class Subject>
struct Promise {
    // The case's name (letters and digits).
    const char* name;
    void (*check)(Subject& subject);
};

template <class Subject>
using Param = std::tuple<Side, Promise<Subject>>;

template <class Subject>
std::string caseName(const ::testing::TestParamInfo<Param<Subject>>& info)
{
    return std::string(sideName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

} // namespace contract

// Defines the suite Suite over the promises (an array of contract::Promise<Subject>) for both
// sides; make(contract::Side) gives each case a fresh subject.
#define CONTRACT_CASES(Suite, Subject, promises, make)                                                         \
    class Suite : public ::testing::TestWithParam<contract::Param<Subject>> {};                                \
    TEST_P(Suite, Keeps)                                                                                       \
    {                                                                                                          \
        const auto& [side, promise] = GetParam();                                                              \
        std::unique_ptr<Subject> subject = make(side);                                                         \
        ASSERT_TRUE(subject) << contract::sideName(side);                                                      \
        promise.check(*subject);                                                                               \
    }                                                                                                          \
    INSTANTIATE_TEST_SUITE_P(Promises, Suite,                                                                  \
                             ::testing::Combine(::testing::Values(contract::Side::StandIn, contract::Side::Game), \
                                                ::testing::ValuesIn(promises)),                                \
                             contract::caseName<Subject>)
