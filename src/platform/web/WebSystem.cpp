// The few system calls the host makes that the browser's C library lacks, done the
// browser's way: flushing a file system saves the IndexedDB data, and starting the
// desktop's opener for a web address opens it in a new tab.

#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstring>

// stb's PNG writer (screenshots); the desktop links Debian's compiled stb instead.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

extern "C" {

// After an install or update the host flushes the data path: that is when the page's
// IndexedDB copy is written (pre.js also saves after every write on its own).
int syncfs(int) {
    EM_ASM({
        if (Module.webStorage)
            Module.webStorage.flush();
    });
    return 0;
}

// Only "xdg-open URL" is ever started (a web address to show the player).
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t*,
                 const posix_spawnattr_t*, char* const argv[], char* const[]) {
    if (!file || std::strcmp(file, "xdg-open") != 0 || !argv || !argv[0] || !argv[1]) {
        return ENOSYS;
    }
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, argv[1]);
    if (pid) {
        *pid = 0;
    }
    return 0;
}
}
