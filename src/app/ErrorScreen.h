#pragma once
// The error screen: what stopped the game, over the whole window, readable on a phone.
// The first line of the report is its message, the rest (a Lua traceback, with script
// paths and lines) goes below it. Show writes the report to a file as well, whose path
// the screen gives, and the front end copies report() to the clipboard on a key or tap.
//
//   auto& screen = object.AddComponent<ErrorScreen>(dataPath + "error.txt");
//   screen.Show("Lua error in Game.OnInitOK: ...\nstack traceback:\n...");
//   screen.Clear();   // the game runs again

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/ImmediateGui.h"

namespace luagame {

class ErrorScreen : public engine::Component, public engine::GuiDrawer {
public:
    // The most traceback lines shown; the file and the clipboard get them all.
    static constexpr size_t kShownLines = 28;

    explicit ErrorScreen(std::string reportFile) : report_file_(std::move(reportFile)) {}
    const char* TypeName() const override { return "ErrorScreen"; }
    bool WantsUpdate() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
    void OnGUI(engine::ImmediateGui& gui) override;

    // Shows `report` (replacing one shown) and writes it to the report file.
    void Show(const std::string& report);
    // Takes the screen away.
    void Clear();
    bool shown() const { return !report_.empty(); }
    // The whole report, as written and copied.
    const std::string& report() const { return report_; }
    const std::string& reportFile() const { return report_file_; }
    // The screen's last line: how to copy the report and where its file is (or why it is
    // not there).
    const std::string& footer() const { return footer_; }

private:
    std::string report_file_;
    std::string report_;
    std::string message_;
    std::string traceback_;  // at most kShownLines lines
    std::string footer_;
};

}  // namespace luagame
