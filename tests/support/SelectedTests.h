#pragma once
// Runs the tests a program was asked for. A filter that picks none fails with a line saying so:
// a misspelt GTEST_FILTER would otherwise run nothing and pass.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

inline int RunSelectedTests()
{
    const int rc = RUN_ALL_TESTS();
    const std::string filter = GTEST_FLAG_GET(filter);
    if (rc == 0 && filter != "*" && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter '%s' (GTEST_FILTER or --gtest_filter)\n", filter.c_str());
        return 1;
    }
    return rc;
}
