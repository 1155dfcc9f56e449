// The publisher SDK's configuration reader (--sdk FILE): any text gives a configuration whose
// shares and durations the simulation can act on.

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/sdk/sdk_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    platform::SdkConfig c =
        platform::ParseSdkConfig(std::string(reinterpret_cast<const char*>(data), size), "sdk");
    const bool sane = c.interstitialFill >= 0 && c.interstitialFill <= 1 &&
                      c.interstitialLoad >= 0 && c.interstitialLoad <= 600 &&
                      c.interstitialSeconds >= 0 && c.interstitialSeconds <= 600 &&
                      c.rewardedLoad >= 0 && c.rewardedLoad <= 600 && c.rewardedSeconds >= 0 &&
                      c.rewardedSeconds <= 600 && c.bannerHeight >= 0 && c.bannerHeight <= 1920;
    if (!sane) std::abort();
    return 0;
}
