#include "services/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace {

enum class Encoding { Utf8, Ascii, Latin1, Utf16Le, Utf16Be };

constexpr char32_t kReplacement = 0xfffd;

std::optional<Encoding> Lookup(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "utf-8" || lower == "utf8")
        return Encoding::Utf8;
    if (lower == "us-ascii" || lower == "ascii")
        return Encoding::Ascii;
    if (lower == "iso-8859-1" || lower == "latin1")
        return Encoding::Latin1;
    if (lower == "utf-16" || lower == "unicode" || lower == "utf-16le")
        return Encoding::Utf16Le;
    if (lower == "utf-16be" || lower == "unicodefffe")
        return Encoding::Utf16Be;
    return std::nullopt;
}

std::vector<char32_t> DecodeUtf8(std::string_view bytes) {
    std::vector<char32_t> points;
    points.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = lead < 0x80                   ? 1
                        : lead >= 0xc2 && lead < 0xe0 ? 2
                        : lead >= 0xe0 && lead < 0xf0 ? 3
                        : lead >= 0xf0 && lead < 0xf5 ? 4
                                                      : 0;
        if (length == 0 || i + length > bytes.size()) {
            points.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80) {
                valid = false;
                break;
            }
            point = (point << 6) | (next & 0x3f);
        }
        constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || point < kMinimum[length] || point > 0x10ffff ||
            (point >= 0xd800 && point < 0xe000)) {
            points.push_back(kReplacement);
            ++i;
            continue;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    }
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xff);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

}  // namespace

std::optional<std::string> TextEncoding::Encode(std::string_view encodingName,
                                                std::string_view utf8Text) {
    std::optional<Encoding> encoding = Lookup(encodingName);
    if (!encoding) {
        return std::nullopt;
    }
    std::string out;
    for (char32_t point : DecodeUtf8(utf8Text)) {
        switch (*encoding) {
            case Encoding::Utf8:
                AppendUtf8(out, point);
                break;
            case Encoding::Ascii:
                out.push_back(point < 0x80 ? static_cast<char>(point) : '?');
                break;
            case Encoding::Latin1:
                out.push_back(point < 0x100 ? static_cast<char>(point) : '?');
                break;
            case Encoding::Utf16Le:
            case Encoding::Utf16Be: {
                bool bigEndian = *encoding == Encoding::Utf16Be;
                if (point < 0x10000) {
                    AppendUnit(out, static_cast<uint16_t>(point), bigEndian);
                } else {
                    char32_t offset = point - 0x10000;
                    AppendUnit(out, static_cast<uint16_t>(0xd800 | (offset >> 10)), bigEndian);
                    AppendUnit(out, static_cast<uint16_t>(0xdc00 | (offset & 0x3ff)), bigEndian);
                }
                break;
            }
        }
    }
    return out;
}

std::optional<std::string> TextEncoding::Decode(std::string_view encodingName,
                                                std::string_view bytes) {
    std::optional<Encoding> encoding = Lookup(encodingName);
    if (!encoding) {
        return std::nullopt;
    }
    std::string out;
    switch (*encoding) {
        case Encoding::Utf8:
            for (char32_t point : DecodeUtf8(bytes)) {
                AppendUtf8(out, point);
            }
            break;
        case Encoding::Ascii:
            for (char c : bytes) {
                out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
            }
            break;
        case Encoding::Latin1:
            for (char c : bytes) {
                AppendUtf8(out, static_cast<unsigned char>(c));
            }
            break;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            bool bigEndian = *encoding == Encoding::Utf16Be;
            auto unitAt = [&](size_t i) {
                auto first = static_cast<unsigned char>(bytes[i]);
                auto second = static_cast<unsigned char>(bytes[i + 1]);
                return static_cast<char32_t>(bigEndian ? (first << 8) | second
                                                       : (second << 8) | first);
            };
            size_t i = 0;
            for (; i + 1 < bytes.size(); i += 2) {
                char32_t unit = unitAt(i);
                if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < bytes.size()) {
                    char32_t next = unitAt(i + 2);
                    if (next >= 0xdc00 && next < 0xe000) {
                        AppendUtf8(out, 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
                        i += 2;
                        continue;
                    }
                }
                AppendUtf8(out, unit >= 0xd800 && unit < 0xe000 ? kReplacement : unit);
            }
            if (i < bytes.size()) {
                AppendUtf8(out, kReplacement);
            }
            break;
        }
    }
    return out;
}
