/*
 * Gives number parsing and printing one pair of names, FromChars and ToChars, that forward to the
 * standard functions or to charconv_fallback. The fallback's FromChars measures the number with
 * detail::NumberLength, then hands just that stretch to the C parser detail::Parse picks for the
 * type. Its ToChars tries growing precisions until the text reads back equal.
 */
#pragma once
// std::from_chars / std::to_chars for every arithmetic type. Standard libraries without
// the floating-point overloads (libc++ before 14) get a strtod / printf fallback that
// keeps their contract: no locale, no leading space or '+', value untouched on error.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace charconv_fallback {
namespace detail {

// The length of the decimal number (chars_format::general) or inf/nan at `first`, 0 if none.
inline size_t NumberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    // Matches a lower-case word in either case, as OR with 0x20 lower-cases an ASCII letter; p
    // moves only on a full match.
    auto word = [&](const char* w) {
        const char* q = p;
        for (; *w; ++w, ++q) {
            if (q == last || (*q | 0x20) != *w) {
                return false;
            }
        }
        p = q;
        return true;
    };
    // The longer word goes first: with "inf" ahead of it, "infinity" would be cut to three
    // characters.
    if (word("infinity") || word("inf") || word("nan")) {
        return size_t(p - first);
    }
    const char* digits = p;
    while (p != last && *p >= '0' && *p <= '9') {
        ++p;
    }
    size_t count = size_t(p - digits);
    if (p != last && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p != last && *p >= '0' && *p <= '9') {
            ++p;
        }
        count += size_t(p - fraction);
    }
    // A digit on either side of the point is enough: "-.5" gives 3 and "5." gives 2, but "." and
    // "+1" give 0.
    if (count == 0) {
        return 0;
    }
    // An exponent counts only with a digit in it: "1e+" has length 1, "1e+5" has 4.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        const char* exponent = q;
        while (q != last && *q >= '0' && *q <= '9') {
            ++q;
        }
        if (q != exponent) {
            p = q;
        }
    }
    return size_t(p - first);
}

template <class T>
T Parse(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, end);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::strtod(text, end);
    } else {
        return std::strtold(text, end);
    }
}

}  // namespace detail

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_integral_v<T>) {
        return std::from_chars(first, last, value);
    } else {
        const size_t length = detail::NumberLength(first, last);
        if (length == 0) {
            return {first, std::errc::invalid_argument};
        }
        // The C parsers need a terminated string, and the copy also stops them reading on: "0x1F"
        // reaches them as "0".
        const std::string text(first, length);
        char* end = nullptr;
        // The C parsers set errno but never clear it, so an old ERANGE would be blamed on this
        // number.
        errno = 0;
        const T parsed = detail::Parse<T>(text.c_str(), &end);
        if (errno == ERANGE) {
            return {first + length, std::errc::result_out_of_range};
        }
        value = parsed;
        return {first + (end - text.c_str()), std::errc()};
    }
}

// The shortest %g text that reads back as the same float.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    char buffer[32];
    int written = 0;
    // Nine significant digits tell any two floats apart, so no more are needed; 0.1f already stops
    // at one. NaN equals nothing and runs all nine rounds.
    for (int precision = 1; precision <= 9; ++precision) {
        written = std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
        if (std::strtof(buffer, nullptr) == value) {
            break;
        }
    }
    // Text that does not fit leaves the range unwritten; text that fits gets no terminator.
    if (written <= 0 || written > last - first) {
        return {last, std::errc::value_too_large};
    }
    std::char_traits<char>::copy(first, buffer, size_t(written));
    return {first + written, std::errc()};
}

}  // namespace charconv_fallback

#if defined(__cpp_lib_to_chars)

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

inline std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

#else

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return charconv_fallback::FromChars(first, last, value);
}

inline std::to_chars_result ToChars(char* first, char* last, float value) {
    return charconv_fallback::ToChars(first, last, value);
}

#endif

}  // namespace engine
