/*
 * Builds content paths, converts numbers and numeric text, hashes data and finds game objects for
 * host code and Lua scripts. Numeric text for Int and Long is trimmed and parsed by ParseNumber,
 * and what is not a plain integer goes on to RoundedInRange; Float parses for itself but shares
 * the trimming and the half-to-even rounding. GetRelativePath builds on DataPath for mobile, and
 * Peer on Child. Bad numbers and unreadable files end in exceptions, while absent game objects
 * give null and a failed runtime check gives a negative code.
 */
#include "util/Util.h"

#include "base/AppConst.h"
#include "engine/core/Random.h"
#include "engine/crypto/Md5.h"
#include "engine/io/RegularFile.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace luagame {
namespace {

// Adds the slash when it is missing, so a folder chosen with or without one gives the same path;
// an empty folder becomes "/".
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

// Independent of the floating-point rounding mode, which a library could change.
double RoundHalfEven(double value) {
    // At a tie, value / 2 ends in .25 or .75, so std::round has no tie left to push away from
    // zero: 2.5 gives 1.25, 1, then 2, and 3.5 gives 1.75, 2, then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        return 2.0 * std::round(value / 2.0);
    }
    return std::round(value);
}

// Error texts quote the input; a long text is cut so a log line stays readable.
std::string Quoted(std::string_view text) {
    constexpr size_t kLongest = 40;
    if (text.size() > kLongest) {
        return "\"" + std::string(text.substr(0, kLongest)) + "...\"";
    }
    return "\"" + std::string(text) + "\"";
}

// The fixed list of blanks does not depend on the locale, as std::isspace does. The result is a
// view into the caller's text; blanks alone leave it empty, which the parsers reject as not a
// number.
std::string_view Trimmed(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// from_chars takes no leading "+"; accept one, but not "+-1".
std::string_view WithoutPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// A number read from text: exact when the text is an integer.
struct ParsedNumber {
    // Read this before the other fields: after "12.7" the flag is false, though integer holds 12
    // from the first attempt.
    bool isInteger = false;
    int64_t integer = 0;
    double real = 0.0;
};

// Tries the text as an integer first, because a double cannot hold every int64: 9007199254740993
// would come back as 9007199254740992. `function` is the caller's name for the error texts.
ParsedNumber ParseNumber(std::string_view original, const char* function) {
    const std::string_view text = WithoutPlus(Trimmed(original));
    const char* begin = text.data();
    const char* end = text.data() + text.size();

    ParsedNumber number;
    auto [intEnd, intError] = std::from_chars(begin, end, number.integer);
    if (intEnd == end && intError == std::errc()) {
        number.isInteger = true;
        return number;
    }
    // Integer text too large for int64 must stop here. As a double, "-9223372036854775809" would
    // round to exactly -2^63 and pass Long's range check.
    if (intEnd == end && intError == std::errc::result_out_of_range) {
        throw std::out_of_range(std::string(function) + ": " + Quoted(original) +
                                " is out of range");
    }
    auto [realEnd, realError] = std::from_chars(begin, end, number.real);
    // Rejects empty text, trailing characters as in "12abc", and the "inf" and "nan" that
    // from_chars accepts. A well-formed number that is merely out of range passes on to the next
    // check, so it gets the other exception type.
    if (text.empty() || realEnd != end ||
        (realError == std::errc() && !std::isfinite(number.real)) ||
        (realError != std::errc() && realError != std::errc::result_out_of_range)) {
        throw std::invalid_argument(std::string(function) + ": " + Quoted(original) +
                                    " is not a number");
    }
    if (realError == std::errc::result_out_of_range) {
        throw std::out_of_range(std::string(function) + ": " + Quoted(original) +
                                " is out of range");
    }
    return number;
}

// Rounds `value` to a whole number and checks it against [low, high).
double RoundedInRange(double value, double low, double highExclusive, const char* function) {
    if (std::isnan(value)) {
        throw std::out_of_range(std::string(function) + ": NaN is not a number");
    }
    const double rounded = RoundHalfEven(value);
    // The check comes after rounding, so 2147483647.5 becomes 2147483648 and is refused for Int,
    // while -2147483648.4 rounds into range. Callers cast the result to an integer, which is
    // undefined for a double outside the target type.
    if (!(rounded >= low && rounded < highExclusive)) {
        std::ostringstream text;
        text << function << ": " << value << " is out of range";
        throw std::out_of_range(text.str());
    }
    return rounded;
}

// For example, 0.125 gives 12.5 cents, a true tie, which goes to 12 and so 0.12.
float RoundToCents(float value) {
    // A float has 24 significant bits, so value * 100 is exact in a double and the
    // half-way test below sees the single-precision value itself.
    const double cents = RoundHalfEven(static_cast<double>(value) * 100.0);
    return static_cast<float>(cents / 100.0);
}

// The error_code overloads turn a missing or unreadable folder into false instead of an exception.
bool HasEntries(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return false;
    }
    std::filesystem::directory_iterator it(folder, error);
    return !error && it != std::filesystem::directory_iterator();
}

}  // namespace

std::string Util::DataPath(const PlatformFolders& folders) {
    const std::string name = AppConst::DataFolderName();
    switch (folders.kind) {
        case PlatformKind::Android:
        case PlatformKind::IOS:
            return folders.persistentDataFolder + "/" + name + "/";
        // "/work/game/Assets" gives "/work/game/" plus the name; without any slash the result is
        // relative, just the name and "/".
        case PlatformKind::EditorMacOS: {
            // The project folder: the application data folder up to its last "/".
            const std::string& assets = folders.applicationDataFolder;
            const size_t slash = assets.rfind('/');
            const std::string project =
                slash == std::string::npos ? std::string() : assets.substr(0, slash + 1);
            return project + name + "/";
        }
        case PlatformKind::LinuxDesktop:
            // The chosen folder replaces the whole path, so the name is not appended. With current
            // folder "/opt/game", "../data" becomes "/opt/data/"; the normalizing works on the
            // text alone and does not resolve symbolic links.
            if (folders.dataFolderOverride) {
                std::filesystem::path chosen(*folders.dataFolderOverride);
                if (chosen.is_relative()) {
                    chosen = std::filesystem::path(folders.currentFolder) / chosen;
                }
                return WithTrailingSlash(chosen.lexically_normal().string());
            }
            return folders.persistentDataFolder + "/" + name + "/";
        // These kinds share the fixed path below; a new kind without its own case would end up
        // there too.
        case PlatformKind::EditorWindows:
        case PlatformKind::OtherDesktop:
            break;
    }
    return "c:/" + name + "/";
}

// The Android result is an address inside the application archive, with the entry path after "!",
// and not a file path that GetFileText could open.
std::string Util::AppContentPath(const PlatformFolders& folders) {
    switch (folders.kind) {
        case PlatformKind::Android:
            return "jar:file://" + folders.applicationDataFolder + "!/assets/";
        case PlatformKind::IOS:
            return folders.applicationDataFolder + "/Raw/";
        default:
            return folders.applicationDataFolder + "/" + std::string(AppConst::AssetDir) + "/";
    }
}

std::string Util::GetRelativePath(const PlatformFolders& folders) {
    if (folders.IsEditor()) {
        std::string current = folders.currentFolder;
        // An address needs forward slashes, so a Windows folder such as "C:\game" is converted
        // first.
        std::replace(current.begin(), current.end(), '\\', '/');
        return "file://" + current + "/Assets/" + std::string(AppConst::AssetDir) + "/";
    }
    // Mobile bundles come from the writable folder, so DataPath decides where they must be stored;
    // other players read the packaged content directly.
    if (folders.IsMobile()) {
        return "file:///" + DataPath(folders);
    }
    return "file://" + folders.packagedContentFolder + "/";
}

std::string Util::GetFileText(const std::filesystem::path& path) {
    auto text = engine::ReadRegularFile(path, kMaxFileTextBytes);
    if (!text) {
        throw std::runtime_error("GetFileText() cannot read " + text.error());
    }
    // value() refers to the text inside the result, so the move spares a copy of up to
    // kMaxFileTextBytes.
    return std::move(text.value());
}

std::string Util::md5(std::string_view source) {
    return engine::Md5Hex(source);
}

std::string Util::md5file(const std::filesystem::path& file) {
    engine::FileDigest digest = engine::Md5HexOfFile(file, kMaxDigestFileBytes);
    // The digest carries its own error instead of throwing, so it must be checked before hex is
    // used.
    if (!digest.ok()) {
        throw std::runtime_error("md5file() fail, error:" + digest.error);
    }
    return digest.hex;
}

int32_t Util::Int(double value) {
    return static_cast<int32_t>(RoundedInRange(value, -2147483648.0, 2147483648.0, "Int()"));
}

int32_t Util::Int(std::string_view text) {
    const ParsedNumber number = ParseNumber(text, "Int()");
    if (number.isInteger) {
        // ParseNumber checks against int64 alone, so "3000000000" arrives here as a valid integer
        // and is refused by this test.
        if (number.integer < std::numeric_limits<int32_t>::min() ||
            number.integer > std::numeric_limits<int32_t>::max()) {
            throw std::out_of_range("Int(): " + Quoted(text) + " is out of range");
        }
        return static_cast<int32_t>(number.integer);
    }
    return Int(number.real);
}

int64_t Util::Long(double value) {
    // 2^63 is the first double past the int64 range; doubles there are all whole.
    return static_cast<int64_t>(
        RoundedInRange(value, -9223372036854775808.0, 9223372036854775808.0, "Long()"));
}

int64_t Util::Long(std::string_view text) {
    const ParsedNumber number = ParseNumber(text, "Long()");
    // Integer text skips the double and keeps all its digits; text such as "1e3" or "2.5" takes
    // the rounding path.
    return number.isInteger ? number.integer : Long(number.real);
}

float Util::Float(double value) {
    const float single = static_cast<float>(value);
    // A finite value too large for a float, such as 1e39, turns into infinity in the cast, so
    // testing the result covers it along with infinite input.
    if (std::isnan(value) || std::isinf(single)) {
        std::ostringstream message;
        message << "Float(): " << value << " is out of range";
        throw std::out_of_range(message.str());
    }
    return RoundToCents(single);
}

// Parses straight to float rather than through ParseNumber, since going by way of a double would
// round twice before the cents are taken.
float Util::Float(std::string_view original) {
    const std::string_view text = WithoutPlus(Trimmed(original));
    float single = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), single);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range) ||
        (error == std::errc() && !std::isfinite(single))) {
        throw std::invalid_argument("Float(): " + Quoted(original) + " is not a number");
    }
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range("Float(): " + Quoted(original) + " is out of range");
    }
    return RoundToCents(single);
}

// The type of the bounds picks the overload and with it whether `max` can be drawn; mixing an int
// and a float is ambiguous and does not compile.
int Util::Random(engine::Random& source, int min, int max) {
    return source.RangeInt(min, max);
}

float Util::Random(engine::Random& source, float min, float max) {
    return source.RangeFloat(min, max);
}

std::string Util::Uid(std::string_view uid) {
    // The last underscore counts: "a_12_345" gives "345", and a text ending in "_" gives an empty
    // string.
    const size_t underscore = uid.rfind('_');
    return std::string(underscore == std::string_view::npos ? uid : uid.substr(underscore + 1));
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    // This is the wall clock, which can jump when the system time is set, so differences are no
    // reliable measure of elapsed time.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool Util::NetAvailable(engine::Reachability reachability) {
    return reachability != engine::Reachability::NotReachable;
}

bool Util::IsWifi(engine::Reachability reachability) {
    return reachability == engine::Reachability::ViaLocalAreaNetwork;
}

void Util::Log(std::string_view text) {
    engine::Log::Info(text);
}

void Util::LogWarning(std::string_view text) {
    engine::Log::Warning(text);
}

void Util::LogError(std::string_view text) {
    engine::Log::Error(text);
}

int Util::CheckRuntimeFile(const PlatformFolders& folders,
                           const std::filesystem::path& bindingFolder) {
    if (!folders.IsEditor()) {
        return 0;
    }
    const std::filesystem::path content =
        std::filesystem::path(folders.applicationDataFolder) / AppConst::AssetDir;
    std::error_code error;
    // Content is checked before the bindings, so -1 can hide a bindings folder that is missing as
    // well.
    if (!HasEntries(content) || !std::filesystem::exists(content / "files.txt", error)) {
        return -1;
    }
    if (!HasEntries(bindingFolder)) {
        return -2;
    }
    return 0;
}

engine::GameObject* Util::Child(const engine::GameObject* go, std::string_view subnode) {
    if (!go) {
        return nullptr;
    }
    engine::Transform* found = go->transform().Find(subnode);
    return found ? &found->gameObject() : nullptr;
}

engine::GameObject* Util::Peer(const engine::GameObject* go, std::string_view subnode) {
    // A root object has no parent to search from. Since the path starts at the parent, `go` itself
    // can be the result.
    if (!go || !go->parent()) {
        return nullptr;
    }
    return Child(go->parent(), subnode);
}

void Util::ClearChild(engine::GameObject* go) {
    if (!go) {
        return;
    }
    // Destruction waits for the end of the frame, so the list stays intact during this loop.
    // Children added later in the same frame share it with the old ones until then.
    const auto& children = go->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        go->scene().Destroy(**it);
    }
}

}  // namespace luagame
