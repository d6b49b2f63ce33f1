/*
 * Checks the marker that records whether a package or an update wrote the installed content, and
 * the choice that is made from it. The first test writes and reads the marker in a temporary
 * folder; the second feeds manifest texts, an origin and a signature flag straight into the
 * decision, without touching the disk. Together they keep a rebuilt package from being ignored and
 * a downloaded update from being overwritten merely because it differs.
 */
#include "content/ContentOrigin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/ContentFiles.h"
#include "support/TempDir.h"

namespace content {
namespace {

TEST(ContentOriginTest, TheMarkerSaysWhichInstallWroteTheContent) {
    testsupport::TempDir dir;
    EXPECT_EQ(ReadContentOrigin(dir.Path()), ContentOrigin::Unknown) << "installed before markers";
    ASSERT_TRUE(WriteContentOrigin(dir.Path(), ContentOrigin::Update));
    EXPECT_EQ(ReadContentOrigin(dir.Path()), ContentOrigin::Update);
    ASSERT_TRUE(WriteContentOrigin(dir.Path(), ContentOrigin::Package));
    EXPECT_EQ(ReadContentOrigin(dir.Path()), ContentOrigin::Package);
    // Text that names no known origin reads as Unknown, the same answer as for a missing marker,
    // and not as an error.
    ASSERT_TRUE(WriteFileText(dir.Path() / std::string(kContentOriginName), "somewhere\n"));
    EXPECT_EQ(ReadContentOrigin(dir.Path()), ContentOrigin::Unknown);
}

TEST(ContentOriginTest, OnlyContentThePackageInstalledIsReplacedWhenThePackageDiffers) {
    const std::string installed = "lua/lua.unity3d|0123\n";
    const std::string rebuilt = "lua/lua.unity3d|4567\n";
    // The manifests are compared as text first: equal ones leave the choice to the version. When
    // they differ, Package installs the packaged set whatever signedSet says, and Update never
    // does so in these rows. Only for Unknown does signedSet decide, as the two rows for an old
    // data path show. A packaged value of nullopt means the package's list could not be read.
    const struct {
        const char* why;
        std::optional<std::string> packaged;
        ContentOrigin origin;
        bool signedSet;
        InstalledChoice choice;
    } cases[] = {
        {"a rebuilt package over its own content", rebuilt, ContentOrigin::Package, false,
         InstalledChoice::InstallPackaged},
        {"a signed rebuilt package over its own content", rebuilt, ContentOrigin::Package, true,
         InstalledChoice::InstallPackaged},
        {"the same package", installed, ContentOrigin::Package, false, InstalledChoice::ByVersion},
        {"an update stays unless the package is newer", rebuilt, ContentOrigin::Update, true,
         InstalledChoice::ByVersion},
        {"an old data path without a signature was extracted", rebuilt, ContentOrigin::Unknown,
         false, InstalledChoice::InstallPackaged},
        {"an old data path with a signature may be an update", rebuilt, ContentOrigin::Unknown,
         true, InstalledChoice::ByVersion},
        {"an unreadable package decides nothing", std::nullopt, ContentOrigin::Package, false,
         InstalledChoice::ByVersion},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseInstalledOrPackaged(installed, c.packaged, c.origin, c.signedSet), c.choice)
            << c.why;
    }
}

}  // namespace
}  // namespace content
