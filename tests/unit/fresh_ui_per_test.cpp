// Every test starts with the recorder and the user-interface state as a new process has
// them: a test that cancels or counts errors must not hand that on to whichever test runs
// next (a cancel left behind stops the next test's decoding at its first break check).
#include <gtest/gtest.h>

#include "support/ui_recorder.hpp"

namespace {

class FreshUiPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Recorder().Reset(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUiPerTest);
    return true;
}();

}  // namespace
