/*
 * Wraps POSIX file calls in plain integer handles, with HFILE_ERROR standing for a failed open,
 * write or close. The caller owns a handle from the create and open functions until it passes it
 * to CloseFile. No state is kept here.
 */
#include "platform/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string TempDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string directory = tmpdir && *tmpdir ? tmpdir : "/tmp";
    // Stops at one character, so "/var/tmp//" becomes "/var/tmp" but the root "/" survives.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

int CreateTempFile(const std::string& prefix, std::string& path) {
    path = TempDirectory() + "/" + prefix + "XXXXXX.tmp";
    // Replaces the six X's in path itself with a unique name. The 4 is the length of ".tmp" and
    // must change with that suffix.
    const int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        path.clear();
        return HFILE_ERROR;
    }
    return fd;
}

int OpenFileForWrite(const std::string& path) {
    // Without O_TRUNC, old bytes beyond what is written remain in the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : fd;
}

int OpenFileForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd < 0 ? HFILE_ERROR : fd;
}

int WriteFile(int handle, const std::uint8_t* bytes, std::size_t count) {
    if (handle < 0) return HFILE_ERROR;
    std::size_t written = 0;
    // A write may take only part of the data, so the loop goes on from there. After an error,
    // earlier parts may already be in the file.
    while (written < count) {
        const ssize_t n = ::write(handle, bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return HFILE_ERROR;
        }
        written += static_cast<std::size_t>(n);
    }
    return static_cast<int>(written);
}

int CloseFile(int handle) {
    if (handle < 0) return HFILE_ERROR;
    return ::close(handle) == 0 ? 0 : HFILE_ERROR;
}

bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

} // namespace plat
