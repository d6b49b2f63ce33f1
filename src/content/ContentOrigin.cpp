/*
 * Records in a one-word marker file who installed a content set and decides from it whether the
 * package may replace that set. An installer writes the marker into the staged folder. A later
 * start reads it back and passes it, with both manifest texts, to the choice function. Reading has
 * no failure result: whatever cannot be recognised becomes Unknown, which the choice then settles
 * by the signature.
 */
#include "content/ContentOrigin.h"

#include "content/ContentFiles.h"

namespace content {
namespace {

// These words are the stored format, shared by writer and reader. If one changes, markers already
// on disk read as Unknown.
constexpr std::string_view kPackage = "package";
constexpr std::string_view kUpdate = "update";

}  // namespace

ContentStatus WriteContentOrigin(const std::filesystem::path& folder, ContentOrigin origin) {
    const std::string_view name = origin == ContentOrigin::Update ? kUpdate : kPackage;
    return WriteFileText(folder / kContentOriginName, std::string(name) + "\n");
}

ContentOrigin ReadContentOrigin(const std::filesystem::path& folder) {
    auto bytes = ReadFileBytes(folder / kContentOriginName);
    if (!bytes) {
        return ContentOrigin::Unknown;
    }
    std::string text(bytes.value().begin(), bytes.value().end());
    // Strips the line feed the writer adds, and a carriage return too. Other surrounding
    // characters stay, so "update " with a trailing space reads as Unknown.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (text == kPackage) {
        return ContentOrigin::Package;
    }
    return text == kUpdate ? ContentOrigin::Update : ContentOrigin::Unknown;
}

InstalledChoice ChooseInstalledOrPackaged(const std::string& installedManifest,
                                          const std::optional<std::string>& packagedManifest,
                                          ContentOrigin origin, bool installedSigned) {
    // An unreadable or identical packaged manifest gives no reason to replace by origin. The texts
    // are compared byte for byte, so one changed MD5 is enough to go on.
    if (!packagedManifest || *packagedManifest == installedManifest) {
        return InstalledChoice::ByVersion;
    }
    // Unknown with a signature counts as an update and goes by version; Unknown without one is
    // replaced.
    const bool fromPackage =
        origin == ContentOrigin::Package || (origin == ContentOrigin::Unknown && !installedSigned);
    return fromPackage ? InstalledChoice::InstallPackaged : InstalledChoice::ByVersion;
}

}  // namespace content
