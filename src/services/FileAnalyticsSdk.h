#pragma once
// Desktop stand-in for the analytics SDK: appends each event as one JSON line,
// {"event":name,"params":{name:value,...}}, to a file in the persistent folder.

#include <filesystem>

#include "services/AnalyticsSdk.h"

class FileAnalyticsSdk : public AnalyticsSdk {
public:
    explicit FileAnalyticsSdk(std::filesystem::path file);

    void LogEvent(const std::string& eventName,
                  const std::vector<AnalyticsParameter>& parameters) override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};
