#pragma once
// Names the cases of a TEST_P table after their `name` member, so a failing row reads as its
// scenario.

#include <gtest/gtest.h>
#include <string>

namespace qztest {

struct ParamName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

} // namespace qztest
