#pragma once
// Runs the openssl command line as an implementation independent of ours.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0x0f]);
    }
    return hex;
}

// Runs `command` with `input` on its standard input; returns its standard output and
// sets `exitCode`.
inline std::string RunWithInput(const std::string& command, const std::string& input,
                                int& exitCode) {
    auto dir = std::filesystem::temp_directory_path();
    auto file = dir / ("openssl-in-" + std::to_string(std::random_device{}()));
    std::ofstream(file, std::ios::binary) << input;
    std::string full = command + " < '" + file.string() + "' 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe != nullptr) {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            output.append(buffer.data(), n);
        }
        exitCode = ::pclose(pipe);
    } else {
        exitCode = -1;
    }
    std::filesystem::remove(file);
    return output;
}

inline std::string AesCommand(bool decrypt, size_t keyBytes, const std::string& key,
                              const std::string& iv, const std::string& extra) {
    return "openssl enc " + std::string(decrypt ? "-d " : "-e ") + "-aes-" +
           std::to_string(keyBytes * 8) + "-cbc -K " + Hex(key) + " -iv " + Hex(iv) + " " + extra;
}

// Base64 (one line) cipher text -> plain text, by the openssl command line.
inline std::string OpensslDecryptBase64(const std::string& base64, const std::string& key,
                                        const std::string& iv, int& exitCode) {
    return RunWithInput(AesCommand(true, key.size(), key, iv, "-base64 -A"), base64 + "\n",
                        exitCode);
}

// Plain text -> raw cipher bytes, by the openssl command line.
inline std::string OpensslEncrypt(const std::string& plain, const std::string& key,
                                  const std::string& iv, bool pad, int& exitCode) {
    return RunWithInput(AesCommand(false, key.size(), key, iv, pad ? "" : "-nopad"), plain,
                        exitCode);
}

}  // namespace testsupport
