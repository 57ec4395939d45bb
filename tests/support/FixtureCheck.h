#pragma once
// The checks the shared fixtures make while they build their worlds. In the test programs they are
// gtest's; a program built without gtest (a benchmark, with Q7_FIXTURES_WITHOUT_GTEST) stops with
// the failed check on stderr instead, since it would time a broken world.

#ifdef Q7_FIXTURES_WITHOUT_GTEST

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace testsupport {

class FixtureFailure {
public:
    FixtureFailure(const char* condition, const char* file, int line)
    {
        message << file << ":" << line << ": fixture check failed: " << condition;
    }
    FixtureFailure(const FixtureFailure&) = delete;
    FixtureFailure& operator=(const FixtureFailure&) = delete;
    ~FixtureFailure()
    {
        std::fprintf(stderr, "%s\n", message.str().c_str());
        std::abort();
    }
    template <typename T>
    FixtureFailure& operator<<(const T& value)
    {
        message << " " << value;
        return *this;
    }

private:
    std::ostringstream message;
};

} // namespace testsupport

// The switch keeps an else after the check from pairing with its if.
#define FIXTURE_EXPECT(condition)                                                                            \
    switch (0)                                                                                               \
    case 0:                                                                                                  \
    default:                                                                                                 \
        if (condition) {                                                                                     \
        } else                                                                                               \
            testsupport::FixtureFailure(#condition, __FILE__, __LINE__)
#define FIXTURE_ASSERT(condition) FIXTURE_EXPECT(condition)

#else

#include <gtest/gtest.h>

#define FIXTURE_EXPECT(condition) EXPECT_TRUE(condition)
#define FIXTURE_ASSERT(condition) ASSERT_TRUE(condition)

#endif
