#pragma once
// Character encodings by name, for the scripts' Base64 helpers. Texts on our side are
// UTF-8; these convert them to and from the bytes of a named encoding. Known names (any
// case): "utf-8", "utf8", "us-ascii", "ascii", "iso-8859-1", "latin1", "utf-16",
// "unicode", "utf-16le", "utf-16be", "unicodefffe". Unencodable characters become "?",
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
