/*
 * A set of independent helpers: integer arithmetic and number formatting for display, an angle,
 * distinct random draws, a bounded power, time stamps, the device's network address, a stored
 * identifier and vibration. They share no state with one another; the random generator and the
 * preferences are passed in, or made on the spot by the shorter RandomFunction. Those that can
 * refuse their input or fail in the system return an engine::Outcome with a message.
 */
#include "util/GameTools.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "engine/crypto/Guid.h"
#include "engine/log/Log.h"

#ifdef __ANDROID__
#include "util/android/AndroidJni.h"
#endif

namespace {

// The largest magnitude of the 96-bit scaled decimal type, 2^96 - 1.
constexpr long double kDecimalMax = 79228162514264337593543950335.0L;

// One row of the table: values up to upTo that no earlier row took are divided by divisor and
// given unit.
struct UnitRange {
    int64_t upTo;  // inclusive upper end of the range
    int64_t divisor;
    const char* unit;
};

// The rows must stay in ascending order, because UnitConvert takes the first whose end is not
// below the value. Each divisor is one more than the end of the row before, so a quotient is at
// least 1, and at most four digits long. The last end is the largest int64, so every value finds a
// row.
constexpr UnitRange kUnitRanges[] = {
    {9'999, 1'000, "K"},
    {99'999'999, 10'000, "M"},
    {999'999'999'999, 100'000'000, "B"},
    {9'999'999'999'999'999, 1'000'000'000'000, "T"},
    {std::numeric_limits<int64_t>::max(), 10'000'000'000'000'000, "E"},
};

}  // namespace

float GameTools::division(int64_t v1, int64_t v2) {
    if (v2 == 0) {
        return 0.0f;
    }
    // The one quotient that overflows int64 (its minimum over -1) is 2^63.
    if (v1 == std::numeric_limits<int64_t>::min() && v2 == -1) {
        return 9223372036854775808.0f;
    }
    // The division is done in integers and only the quotient becomes a float: 7 / 2 gives 3 and -7
    // / 2 gives -3.
    return static_cast<float>(v1 / v2);
}

std::string GameTools::addition(int64_t v1, int64_t v2) {
    // Unsigned addition wraps round where signed overflow would be undefined: the largest int64
    // plus 1 comes out as "-9223372036854775808".
    uint64_t sum = static_cast<uint64_t>(v1) + static_cast<uint64_t>(v2);
    return std::to_string(static_cast<int64_t>(sum));
}

float GameTools::angle_360(engine::Vector3 from_, engine::Vector3 to_) {
    constexpr float kPi = 3.1415927f;
    float dx = from_.x - to_.x;
    float dy = from_.y - to_.y;
    // The direction from to_ towards from_, measured from the positive x axis; z is ignored. acos
    // gives 0 to 180 and the sign of dy picks the side, so the result lies between -180 and 180:
    // an offset of (0, 1) gives 90 and (0, -1) gives -90. For (1, 0) acos is 0, the inner division
    // gives infinity and the result is 0.
    float a = 180.0f / (kPi / std::acos(dx / std::sqrt(dx * dx + dy * dy)));
    if (dy < 0) {
        return -a;
    }
    if (dy == 0 && dx < 0) {
        return 180.0f;
    }
    return a;
}

// Integer arithmetic throughout: a detour through single precision turned 10^12 into
// 999,999,995,904 and so "9999" "B".
std::array<std::string, 2> GameTools::UnitConvert(int64_t val) {
    // Negative values of any size also leave here, unscaled and without a unit.
    if (val <= 999) {
        return {std::to_string(val), ""};
    }
    for (const UnitRange& range : kUnitRanges) {
        if (val <= range.upTo) {
            // The quotient is cut and not rounded: 19,999 falls in the second row and gives "1"
            // with "M".
            return {std::to_string(val / range.divisor), range.unit};
        }
    }
    return {std::to_string(val), ""};
}

engine::Outcome<std::vector<int>> GameTools::RandomFunction(int count, int minnum, int maxnum,
                                                            engine::Random& random) {
    using R = engine::Outcome<std::vector<int>>;
    if (count < 0 || maxnum < 0) {
        return R::Fail("RandomFunction: count and maxnum must not be negative");
    }
    if (minnum > maxnum - 1) {
        return R::Fail("RandomFunction: minnum " + std::to_string(minnum) +
                       " is above maxnum - 1 (" + std::to_string(maxnum - 1) + ")");
    }
    if (minnum < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(maxnum) - minnum) {
        return R::Fail("RandomFunction: cannot draw " + std::to_string(count) +
                       " distinct values from " + std::to_string(minnum) + " .. " +
                       std::to_string(maxnum - 1));
    }
    // The pool 0 .. maxnum - 1 as only the slots that moved: the same draws as a full
    // pool, in memory and time of the order of count, not of maxnum.
    std::unordered_map<int, int> moved;
    // The value now at an index, which is the index itself until a draw has moved something there.
    // With minnum 0 and maxnum 5, drawing index 1 yields 1 and puts 4, the last value, in its
    // place; drawing index 1 again yields 4. That is how values stay distinct without a list of
    // those used.
    auto slot = [&moved](int index) {
        auto it = moved.find(index);
        return it == moved.end() ? index : it->second;
    };
    std::vector<int> result(static_cast<size_t>(count));
    int site = maxnum - 1;
    for (int j = 0; j < count; ++j) {
        int id = random.RangeInt(minnum, site);
        result[j] = slot(id);
        moved[id] = slot(site);
        --site;
    }
    return R::Ok(std::move(result));
}

engine::Outcome<std::vector<int>> GameTools::RandomFunction(int count, int minnum, int maxnum) {
    engine::Random random;
    return RandomFunction(count, minnum, maxnum, random);
}

engine::Outcome<double> GameTools::pow(double x, int y) {
    auto tooLarge = [] {
        return engine::Outcome<double>::Fail(
            "pow: value was either too large or too small for a Decimal");
    };
    // x to the power y + 1 by squaring and multiplying: about 2 log2(y) steps, not y.
    // While |x| >= 1 every square is at most the result, so one that overflows means the
    // result does too.
    long double r = x;
    // For x = 2 and y = 3, r goes 2, 4, 16, which is 2 to the power 4. With y at 0 or below the
    // loop is skipped and x itself is returned.
    if (y > 0) {
        long double base = x;
        uint32_t n = static_cast<uint32_t>(y);
        while (n > 0) {
            if (n & 1u) {
                r *= base;
                // Written as a negated comparison so that a NaN, which compares false with
                // everything, is refused too.
                if (!(std::fabs(r) <= kDecimalMax)) {
                    return tooLarge();
                }
            }
            n >>= 1;
            // No square is taken after the last bit, since one that is not needed could overflow
            // and refuse a result that fits.
            if (n > 0) {
                base *= base;
                if (!(std::fabs(base) <= kDecimalMax)) {
                    return tooLarge();
                }
            }
        }
    }
    if (!(std::fabs(r) <= kDecimalMax)) {
        return tooLarge();
    }
    return engine::Outcome<double>::Ok(static_cast<double>(r));
}

int32_t GameTools::ConvertDateTimeInt(std::chrono::system_clock::time_point time) {
    // Fractions of a second are dropped: 1.9 s after the epoch gives 1.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch());
    return static_cast<int32_t>(seconds.count());
}

int32_t GameTools::ConvertDateTimeInt(const std::tm& localTime) {
    // mktime rewrites the fields it is given, so it works on a copy.
    std::tm copy = localTime;
    copy.tm_isdst = -1;  // let the system decide whether summer time applies
    return static_cast<int32_t>(std::mktime(&copy));
}

engine::Outcome<std::optional<std::string>> GameTools::GetIP(ADDRESSFAM Addfam) {
    using R = engine::Outcome<std::optional<std::string>>;
    int family = Addfam == ADDRESSFAM::IPv6 ? AF_INET6 : AF_INET;
    if (family == AF_INET6) {
        // The socket is opened only to learn whether the system knows IPv6. If it does not, the
        // answer is a success without a value; any other error is passed over and the interfaces
        // are still listed.
        int probe = ::socket(AF_INET6, SOCK_DGRAM, 0);
        if (probe < 0) {
            if (errno == EAFNOSUPPORT) {
                return R::Ok(std::nullopt);
            }
        } else {
            ::close(probe);
        }
    }
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return R::Fail(std::string("GetIP: cannot list network interfaces: ") +
                       std::strerror(errno));
    }
    // Each match overwrites the one before, so the last address in the system's list is returned,
    // with no kind of address left out. If none matches, the result is an empty string, unlike the
    // missing value above. The list must be freed on every way out once it has been obtained.
    std::string last;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address appears in the list with a null ifa_addr.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != family) {
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {};
        if (family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
            last = text;
        } else {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            ::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof(text));
            last = text;
            // Scoped (link-local) addresses carry their interface, as the system writes them.
            if (address->sin6_scope_id != 0) {
                last += '%';
                last += std::to_string(address->sin6_scope_id);
            }
        }
    }
    ::freeifaddrs(list);
    return R::Ok(last);
}

std::string GameTools::GetUdid(StringPrefs& prefs) {
    std::string udid = prefs.GetString("udid", "");
    // An empty stored value counts as none, so a new identifier is made and stored, and later
    // calls return that one.
    if (!udid.empty()) {
        return udid;
    }
    udid = engine::Guid::NewGuid().ToHex();
    prefs.SetString("udid", udid);
    return udid;
}

void GameTools::SetVibrator() {
#ifdef __ANDROID__
    // Handles are made anew on every call, as the plug-in expects.
    if (JNIEnv* env = AndroidMainThreadJniEnv()) {
        android::VibrateThroughPlugin(*env);
    }
#else
    engine::Log::Info("vibrate 10 ms");
#endif
}
