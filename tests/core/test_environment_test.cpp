// CTest hands every discovered test the whole environment the build declares, so a test that
// runs the game finds this build's executable (the sanitizer build's in build-sanitize/).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TestEnvironment, EveryVariableReachesADiscoveredTest) {
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    const char* build = std::getenv("STX_BUILD_DIR");
    if (!audio && !build) GTEST_SKIP() << "run outside CTest";
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio, "dummy");
    ASSERT_NE(build, nullptr) << "only the first variable of the list arrived";
    EXPECT_EQ(std::string(build), STX_BINARY_DIR);
}

}  // namespace
