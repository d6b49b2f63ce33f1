/*
 * Splits an error report into a message and a shortened traceback, saves the full text to a file
 * and draws it all through the immediate GUI. Show prepares the strings once, and OnGUI lays them
 * out anew on each call from the current screen size. The stored report doubles as the visible
 * flag: while it is empty, OnGUI draws nothing.
 */
#include "app/ErrorScreen.h"

#include <algorithm>

#include "content/ContentFiles.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/UiSystem.h"

namespace luagame {
namespace {

// Sizes in the 1080 x 1920 design's pixels: on a phone the traceback is still read
// without zooming.
constexpr int kTitleSize = 60;
constexpr int kMessageSize = 44;
constexpr int kTracebackSize = 34;
constexpr int kFooterSize = 32;
constexpr float kMargin = 48;

// A rough height for a wrapped text, so the traceback starts below the message.
float WrappedHeight(const std::string& text, int fontSize, float width) {
    // Takes a character as 0.55 of the font size wide. With width 984 and size 44 that is about
    // 40.7 per line, so 100 characters count as 2.46 + 0.99 = 3.45 lines, or about 190 pixels.
    // Lengths are in bytes, so multi-byte UTF-8 text is estimated too tall rather than too short.
    const float perLine = std::max(1.0f, width / (fontSize * 0.55f));
    float lines = 0;
    size_t start = 0;
    // "<=" lets an empty text, or the empty piece after a final newline, count as one line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines += std::max(1.0f, static_cast<float>(end - start) / perLine + 0.99f);
        start = end + 1;
    }
    return lines * fontSize * 1.25f;
}

}  // namespace

void ErrorScreen::OnEnable() {
    // The GUI is handed a reference to this object, so OnDisable has to take it out again.
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Add(*this);
    }
}

void ErrorScreen::OnDisable() {
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Remove(*this);
    }
}

void ErrorScreen::Show(const std::string& report) {
    report_ = report.empty() ? std::string("(no error text)") : report;
    const size_t firstEnd = report_.find('\n');
    message_ = report_.substr(0, firstEnd);
    traceback_.clear();
    if (firstEnd != std::string::npos) {
        size_t lines = 0;
        size_t at = firstEnd + 1;
        while (at < report_.size() && lines < kShownLines) {
            size_t end = report_.find('\n', at);
            if (end == std::string::npos) {
                end = report_.size();
            }
            // The font has no tab: Lua indents its traceback lines with one.
            for (size_t i = at; i < end; ++i) {
                traceback_ += report_[i] == '\t' ? std::string("    ") : std::string(1, report_[i]);
            }
            traceback_.push_back('\n');
            at = end + 1;
            ++lines;
        }
        // True only when the line limit stopped the loop with text left: 30 traceback lines give
        // 28 and the dots, exactly 28 give no dots.
        if (at < report_.size()) {
            traceback_ += "...\n";
        }
    }
    const std::string copy = "Press C or tap to copy this report.";
    if (auto written = content::WriteFileText(report_file_, report_ + "\n"); written) {
        footer_ = copy + " It is also in " + report_file_;
        engine::Log::Info("the error report is in " + report_file_);
    } else {
        footer_ =
            copy + " (It could not be written to " + report_file_ + ": " + written.error() + ")";
        engine::Log::Error("cannot write the error report " + report_file_ + ": " +
                           written.error());
    }
}

void ErrorScreen::Clear() {
    report_.clear();
    message_.clear();
    traceback_.clear();
    footer_.clear();
}

void ErrorScreen::OnGUI(engine::ImmediateGui& gui) {
    const auto* ui = scene().Service<engine::UiSystem>();
    if (!shown() || !ui) {
        return;
    }
    const engine::Vector2 screen = ui->screenSize();
    const float width = screen.x - 2 * kMargin;
    engine::GuiStyle back;
    back.background = true;
    back.backgroundColor = {0.10f, 0.04f, 0.06f, 1};
    // Drawn first, so the texts that follow lie on top of it.
    gui.Label({0, 0, screen.x, screen.y}, "", back);

    float y = kMargin * 2;
    engine::GuiStyle title;
    title.fontSize = kTitleSize;
    title.textColor = {1.0f, 0.45f, 0.40f, 1};
    gui.Label({kMargin, y, width, kTitleSize * 1.5f}, "The game stopped at an error", title);
    y += kTitleSize * 2.0f;

    engine::GuiStyle message;
    message.fontSize = kMessageSize;
    const float messageHeight = WrappedHeight(message_, kMessageSize, width);
    gui.Label({kMargin, y, width, messageHeight}, message_, message);
    y += messageHeight + kMargin;

    engine::GuiStyle footer;
    footer.fontSize = kFooterSize;
    footer.textColor = {1.0f, 0.85f, 0.45f, 1};
    const float footerHeight = WrappedHeight(footer_, kFooterSize, width);
    // The footer is placed up from the bottom edge while the title and message run down from the
    // top; the traceback gets the space between.
    const float footerTop = screen.y - kMargin * 2 - footerHeight;

    engine::GuiStyle traceback;
    traceback.fontSize = kTracebackSize;
    traceback.textColor = {0.85f, 0.85f, 0.85f, 1};
    // A long message can push y past the footer, and the clamp then gives a height of 0 instead of
    // a negative one.
    gui.Label({kMargin, y, width, std::max(0.0f, footerTop - kMargin - y)}, traceback_, traceback);
    gui.Label({kMargin, footerTop, width, footerHeight}, footer_, footer);
}

}  // namespace luagame
