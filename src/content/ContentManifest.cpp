/*
 * Turns the manifest text into a list of entries and back. Parse walks the text line by line as
 * views, copies a path and its MD5 only once both have passed the checks, and stops at the first
 * bad line, logging it and returning the error. RequireFiles then works on the parsed entries,
 * which keep the order of the lines.
 */
#include "content/ContentManifest.h"

#include <cctype>
#include <functional>
#include <map>

#include "content/ContentPath.h"
#include "engine/log/Log.h"

namespace content {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

engine::Outcome<ContentManifest> ContentManifest::Parse(std::string_view text) {
    using Result = engine::Outcome<ContentManifest>;
    ContentManifest manifest;
    // Maps a path to the line it was first seen on, for the duplicate message. std::less<> lets
    // find take a string_view without building a string.
    std::map<std::string, size_t, std::less<>> lineOf;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without a line feed still counts; start then passes the end of the text
            // and the loop stops.
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before empty lines are skipped, so the number in a message matches the line in
        // the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (Trim(line).empty()) {
            continue;
        }
        std::string where = "files.txt line " + std::to_string(lineNumber);
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            engine::Log::Error(where + " has no MD5: " + std::string(line));
            return Result::Fail(where + " has no MD5");
        }
        std::string_view path = Trim(line.substr(0, bar));
        std::string_view rest = line.substr(bar + 1);
        // Cuts at the next bar, or takes the whole rest when there is none: "a/b.txt|0F3C|120"
        // gives the path "a/b.txt" and the MD5 "0F3C".
        std::string_view md5 = Trim(rest.substr(0, rest.find('|')));
        if (!IsSafeContentPath(path)) {
            engine::Log::Error(where + ": unsafe content path refused: " + std::string(path));
            return Result::Fail(where + ": unsafe content path refused: " + std::string(path));
        }
        // Catches a line such as "a.txt|", which has the bar but nothing after it.
        if (md5.empty()) {
            engine::Log::Error(where + " has no MD5: " + std::string(line));
            return Result::Fail(where + " has no MD5");
        }
        // Paths are compared exactly after trimming, so "A.txt" and "a.txt" count as two files.
        if (auto seen = lineOf.find(path); seen != lineOf.end()) {
            // Which of the two would count is anyone's guess: refuse the set.
            std::string message = where + ": duplicate path " + std::string(path) +
                                  " (first on line " + std::to_string(seen->second) + ")";
            engine::Log::Error(message);
            return Result::Fail(message);
        }
        lineOf.emplace(std::string(path), lineNumber);
        manifest.entries.push_back({std::string(path), std::string(md5)});
    }
    if (manifest.entries.empty()) {
        // Installing it would wipe the content and leave nothing to start.
        engine::Log::Error("files.txt lists no files");
        return Result::Fail("files.txt lists no files");
    }
    return Result::Ok(std::move(manifest));
}

// Matches whole paths, case included. An empty `paths` succeeds.
ContentStatus ContentManifest::RequireFiles(const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
        bool listed = false;
        for (const auto& entry : entries) {
            listed = listed || entry.path == path;
        }
        if (!listed) {
            std::string message = "files.txt lacks " + path + ", which the start needs";
            engine::Log::Error(message);
            return ContentStatus::Fail(message);
        }
    }
    return ContentStatus::Ok();
}

// Parse reads this text back to the same entries, since trimmed fields and one line feed per entry
// are what it expects.
std::string ContentManifest::ToText() const {
    std::string text;
    for (const auto& entry : entries) {
        text += entry.path;
        text += '|';
        text += entry.md5;
        text += '\n';
    }
    return text;
}

}  // namespace content
