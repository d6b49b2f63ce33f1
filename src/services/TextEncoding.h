#pragma once
// Character encodings by name, for the scripts' Base64 helpers. Texts on our side are
// UTF-8; these convert them to and from the bytes of a named encoding: any name iconv
// knows ("gb2312", "shift_jis", "iso-8859-1", ...), in any case. "utf-16" and "unicode"
// mean UTF-16 little-endian without a byte-order mark, "unicodefffe" big-endian, as on
// the platform the scripts were written for. Unencodable characters become "?",
// malformed input U+FFFD, as the usual platform encoders do.

#include <optional>
#include <string>
#include <string_view>

class TextEncoding {
public:
    // None when the encoding name is unknown.
    static std::optional<std::string> Encode(std::string_view encodingName,
                                             std::string_view utf8Text);
    static std::optional<std::string> Decode(std::string_view encodingName, std::string_view bytes);
};
