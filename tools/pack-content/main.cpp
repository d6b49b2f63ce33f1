// pack-content SRC_DIR OUT_DIR [--sign-key FILE]
// Writes the packaged content (bundles, "StreamingAssets", "files.txt" and, with a key,
// "files.txt.sig") from a content source folder. Same input, same bytes.

#include <cstdio>
#include <string>
#include <vector>

#include "content/ContentFiles.h"
#include "content/ContentPacker.h"

// Exits with 0 on success, 1 when reading the key or packing fails, and 2 for wrong arguments. The
// option may stand before, between or after the two folders.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    content::PackOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // As the last argument, --sign-key has no file to take, so it falls through to the branch
        // for unknown options.
        if (args[i] == "--sign-key" && i + 1 < args.size()) {
            // Steps past the file name, so it is not counted as a folder.
            auto key = content::ReadFileBytes(args[++i]);
            if (!key) {
                std::fprintf(stderr, "pack-content: %s\n", key.error().c_str());
                return 1;
            }
            options.signingKeyPem = std::string(key.value().begin(), key.value().end());
        } else if (!args[i].empty() && args[i][0] == '-') {
            // Emptying the list makes the count check below fail, which prints the usage even if
            // two folders were already given.
            positional.clear();
            break;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: pack-content SRC_DIR OUT_DIR [--sign-key FILE]\n");
        return 2;
    }
    options.sourceDir = positional[0];
    options.outDir = positional[1];
    auto report = content::PackContent(options);
    if (!report) {
        std::fprintf(stderr, "pack-content: %s\n", report.error().c_str());
        return 1;
    }
    std::printf("pack-content: %zu script bundle(s), %zu asset bundle(s), %zu file(s) in %s\n",
                report.value().scriptBundles, report.value().assetBundles, report.value().files,
                options.outDir.c_str());
    // The key text is empty when nothing was signed.
    if (!report.value().publicKeyBase64.empty()) {
        std::printf("pack-content: signed; public key setting: %s\n",
                    report.value().publicKeyBase64.c_str());
    }
    return 0;
}
