/*
 * Appends events to a file as JSON lines, opening it anew for each call so that no handle is held
 * in between.
 */
#include "services/FileAnalyticsSdk.h"

#include <fstream>

#include "engine/log/Log.h"

FileAnalyticsSdk::FileAnalyticsSdk(std::filesystem::path file) : file_(std::move(file)) {}

void FileAnalyticsSdk::LogEvent(const std::string& eventName,
                                const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json line;
    line["event"] = eventName;
    // Created up front so an event without parameters still has an object.
    line["params"] = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        line["params"][parameter.name] = parameter.value;
    }
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    // Invalid UTF-8 from a script is replaced rather than aborting the event.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Flushed before the test so that a failed write shows in the stream state.
    out.flush();
    if (!out) {
        engine::Log::Error("analytics: cannot append to " + file_.string());
    }
}
