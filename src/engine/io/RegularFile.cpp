/*
 * Reads a whole regular file into a string under a size limit, or fails with the path and the
 * reason. ReadRegularFile opens first and then checks type and size on the descriptor, so the
 * checks hold for the very file it reads. NotRegularFileReason words the refusal and expects a
 * mode already known not to be regular.
 */
#include "engine/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string NotRegularFileReason(unsigned mode) {
    if (S_ISDIR(mode)) {
        return "is a folder, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a regular file";
    }
    if (S_ISFIFO(mode) || S_ISSOCK(mode)) {
        return "is a pipe or socket, not a regular file";
    }
    return "is not a regular file";
}

Outcome<std::string> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes) {
    using Result = Outcome<std::string>;
    auto failure = [&path](const std::string& why) {
        return Result::Fail(path.string() + ": " + why);
    };
    // Non-blocking, so opening a pipe with no writer cannot hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return failure(std::strerror(errno));
    }
    // Closes fd on every return below. The failure text is built before that, so close cannot
    // disturb the errno it reports.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        return failure(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failure(NotRegularFileReason(info.st_mode));
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return failure("larger than the limit of " + std::to_string(maxBytes) + " bytes");
    }
    std::string bytes;
    // Just a hint: the loop reads to the end whatever size was reported, so a file reporting 0
    // bytes still yields its content.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        // Tested before appending, so bytes never grows beyond maxBytes.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            return failure("grew past the limit of " + std::to_string(maxBytes) +
                           " bytes while read");
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return Result::Ok(std::move(bytes));
}

}  // namespace engine
