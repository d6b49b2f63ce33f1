#pragma once
// Stateless helpers offered to the Lua game scripts and used by a few host parts:
// number formatting with unit letters, 64-bit arithmetic for the scripts, distinct random
// draws, angles, Unix seconds, the device's IP address and identifier, vibration.

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Outcome.h"
#include "engine/core/Random.h"
#include "util/StringPrefs.h"

enum class ADDRESSFAM { IPv4 = 0, IPv6 = 1 };

class GameTools {
public:
    static bool compare(int64_t v1, int64_t v2) { return v1 > v2; }
    // Integer quotient truncated toward zero, as float; a zero divisor gives 0.
    static float division(int64_t v1, int64_t v2);
    // Decimal text of the sum, wrapping around on overflow.
    static std::string addition(int64_t v1, int64_t v2);
    // Signed degrees in (-180, 180] of from_ - to_ (z ignored); NaN for equal points.
    static float angle_360(engine::Vector3 from_, engine::Vector3 to_);
    static bool IsBangs() { return false; }
    static void Vibrator() {}

    // [number text, unit letter]: K for thousands below 10^4, then M, B, T, E in steps of 10^4.
    static std::array<std::string, 2> UnitConvert(int64_t val);

    // `count` distinct values from minnum .. maxnum - 1, drawn from `random`; an error when
    // count > maxnum - minnum or minnum > maxnum - 1.
    static engine::Outcome<std::vector<int>> RandomFunction(int count, int minnum, int maxnum,
                                                            engine::Random& random);
    // The same with a freshly seeded generator, as the scripts call it.
    static engine::Outcome<std::vector<int>> RandomFunction(int count, int minnum, int maxnum);

    // x multiplied by itself y more times (x to the power y + 1; x itself for y <= 0);
    // an error when the result leaves the range of the 96-bit decimal type.
    static engine::Outcome<double> pow(double x, int y);

    // Whole seconds from 1970-01-01 00:00 UTC, truncated to 32 bits.
    static int32_t ConvertDateTimeInt(std::chrono::system_clock::time_point time);
    // The same for a broken-down local time.
    static int32_t ConvertDateTimeInt(const std::tm& localTime);

    // The text of the last address of the asked family over all interfaces, in the order
    // the system lists them; empty when none matches; none when IPv6 is asked for and the
    // system has no IPv6. Listing failures are errors.
    static engine::Outcome<std::optional<std::string>> GetIP(ADDRESSFAM Addfam);

    // The stored "udid", created (32 lower-case hex digits) and stored on first use.
    static std::string GetUdid(StringPrefs& prefs);

    // One short vibration: the maker's plug-in on Android, a log line elsewhere.
    static void SetVibrator();
};
