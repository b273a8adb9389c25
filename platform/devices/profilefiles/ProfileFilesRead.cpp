// Reading a profile file the player named: the same on every platform.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/devices/profilefiles/ProfileFiles.h"

namespace steplog::ProfileFiles {

std::optional<std::string> Read(const std::filesystem::path& path, size_t maxBytes, std::string& problem) {
    if (path.empty()) {
        problem = "no file was named";
        return std::nullopt;
    }
    // Opened once and looked at through that handle: a folder, a device or a pipe is refused
    // before anything is read from it, and the file cannot be swapped between the look and the read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = errno == ENOENT ? "there is no such file"
                                  : std::string("it cannot be opened (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) != 0) {
        problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    } else if (S_ISDIR(st.st_mode)) {
        problem = "it is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        problem = "it is larger than " + std::to_string(maxBytes >> 20) + " MiB, more than a profile holds";
    } else {
        std::string data;
        data.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != data.size()) {
            problem = "it could not be read whole";
        } else {
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace steplog::ProfileFiles
