#include "services/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/Text.h"

namespace {

constexpr std::string_view kReplacementUtf8 = "\xef\xbf\xbd";  // U+FFFD

// The platform names whose meaning differs from iconv's: "unicode" and "utf-16" are
// little-endian without a byte-order mark, "unicodefffe" big-endian. Every other name
// goes to iconv as it stands.
std::string IconvName(std::string_view name) {
    const std::string lower = engine::Lower(name);
    if (lower == "utf-16" || lower == "unicode") {
        return "UTF-16LE";
    }
    if (lower == "unicodefffe") {
        return "UTF-16BE";
    }
    if (lower == "utf-32") {
        return "UTF-32LE";
    }
    return lower;
}

// An iconv descriptor, closed when it goes.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can onto `out`; returns 0 when all of it went, or
    // the errno that stopped it (EILSEQ, EINVAL) with `in` advanced to the bad spot.
    int Convert(std::string_view& in, std::string& out) {
        char* source = const_cast<char*>(in.data());
        size_t sourceLeft = in.size();
        int error = 0;
        for (;;) {
            char buffer[512];
            char* target = buffer;
            size_t targetLeft = sizeof(buffer);
            size_t rc = in.empty() ? iconv(cd_, nullptr, nullptr, &target, &targetLeft)
                                   : iconv(cd_, &source, &sourceLeft, &target, &targetLeft);
            out.append(buffer, target);
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            if (errno != E2BIG) {
                error = errno;
                break;
            }
        }
        in = std::string_view(source, sourceLeft);
        return error;
    }

    // Ends a stateful encoding's output (a shift back to its initial state).
    void Finish(std::string& out) {
        std::string_view none;
        Convert(none, out);
    }

private:
    iconv_t cd_;
};

// Bytes of the UTF-8 sequence that starts at `lead`; 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
    return lead >= 0xc2 && lead < 0xe0   ? 2
           : lead >= 0xe0 && lead < 0xf0 ? 3
           : lead >= 0xf0 && lead < 0xf5 ? 4
                                         : 1;
}

// `text` with every malformed UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text) {
    Converter check("UTF-8", "UTF-8");
    std::string out;
    out.reserve(text.size());
    while (check.Convert(text, out) != 0 && !text.empty()) {
        out += kReplacementUtf8;
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace

std::optional<std::string> TextEncoding::Encode(std::string_view encodingName,
                                                std::string_view utf8Text) {
    Converter encode(IconvName(encodingName), "UTF-8");
    if (!encode.ok()) {
        return std::nullopt;
    }
    std::string valid = ValidUtf8(utf8Text);
    std::string_view rest = valid;
    std::string out;
    while (encode.Convert(rest, out) != 0 && !rest.empty()) {
        // A character the encoding cannot hold becomes its "?".
        std::string_view question = "?";
        encode.Convert(question, out);
        rest.remove_prefix(std::min(rest.size(), SequenceLength(rest.front())));
    }
    encode.Finish(out);
    return out;
}

std::optional<std::string> TextEncoding::Decode(std::string_view encodingName,
                                                std::string_view bytes) {
    Converter decode("UTF-8", IconvName(encodingName));
    if (!decode.ok()) {
        return std::nullopt;
    }
    std::string out;
    while (decode.Convert(bytes, out) != 0 && !bytes.empty()) {
        out += kReplacementUtf8;
        bytes.remove_prefix(1);
    }
    return out;
}
