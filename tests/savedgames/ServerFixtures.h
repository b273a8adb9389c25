#pragma once
// Servers for the saved-games tests, all on 127.0.0.1 at free ports:
//   RcloneServer  a real WebDAV server (`rclone serve webdav`) with a user and password over a
//                 temporary folder; stopped (and its folder removed) when the object goes, and
//                 killed by the kernel if the test process dies first.
//   FaultyProxy   stands between the client and a server and misbehaves on purpose: answers that
//                 never come, 507 to uploads, downloads cut short.
// And helpers to run the main-thread answers until a condition holds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/savedgames/MainThreadCallbacks.h"

namespace steplog::testing {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("steplog-" + tag + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = ::mkdtemp(buffer.data());
    return made ? fs::path(made) : fs::path();
}

// A free port now; the server that takes it starts right after.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline bool CanConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class RcloneServer {
public:
    static constexpr const char* kUser = "player";

    explicit RcloneServer(std::string password) : password_(std::move(password)) {
        root_ = MakeTempDir("webdav");
        Start();
    }
    ~RcloneServer() {
        Stop();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    RcloneServer(const RcloneServer&) = delete;
    RcloneServer& operator=(const RcloneServer&) = delete;

    // False (said on stderr) when rclone is missing or did not start.
    bool Running() const { return pid_ > 0; }
    int port() const { return port_; }
    const std::string& password() const { return password_; }
    const fs::path& root() const { return root_; }
    std::string Url(const std::string& folder = "Steplog/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + folder;
    }

    void Start() {
        for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
            port_ = FreePort();
            std::string addr = "127.0.0.1:" + std::to_string(port_);
            pid_t parent = ::getpid();
            pid_t pid = ::fork();
            if (pid == 0) {
                // The server dies with the test process, even when the test crashes.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) ::_exit(127);
                std::string pass = password_;
                ::setenv("RCLONE_CONFIG", "/dev/null", 1);
                execlp("rclone", "rclone", "serve", "webdav", root_.c_str(), "--addr", addr.c_str(), "--user",
                       kUser, "--pass", pass.c_str(), "--log-level", "ERROR", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            pid_ = pid;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!CanConnect(port_)) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;  // exited: rclone missing, or the port was taken meanwhile
                    break;
                }
                if (std::chrono::steady_clock::now() > deadline) {
                    Stop();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (pid_ <= 0) std::fprintf(stderr, "rclone serve webdav did not start (is rclone installed?)\n");
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    std::string password_;
    fs::path root_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// An HTTP/1.1 proxy with one connection per request (it answers "Connection: close").
class FaultyProxy {
public:
    enum class Mode {
        Silent,         // accepts and reads, never answers
        RefuseUploads,  // PUT answers 507 Insufficient Storage; the rest is forwarded
        CutDownloads,   // GET of a ".json.zip" sends half the body, then closes
    };

    FaultyProxy(Mode mode, int upstreamPort) : mode_(mode), upstream_(upstreamPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t length = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 16);
        thread_ = std::thread([this] { Loop(); });
    }
    ~FaultyProxy() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        std::lock_guard lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        for (std::thread& worker : workers_) worker.join();
        for (int fd : open_) ::close(fd);
    }
    FaultyProxy(const FaultyProxy&) = delete;
    FaultyProxy& operator=(const FaultyProxy&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& folder = "Steplog/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + folder;
    }
    int faults() const { return faults_; }

private:
    static bool SendAll(int fd, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // One request: the head (through the blank line) and a body of Content-Length bytes.
    static bool ReadRequest(int fd, std::string& head, std::string& body) {
        std::string data;
        char buffer[65536];
        size_t headEnd = std::string::npos;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        head = data.substr(0, headEnd + 4);
        body = data.substr(headEnd + 4);
        size_t length = 0;
        std::string lower;
        for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t at = lower.find("\r\ncontent-length:");
        if (at != std::string::npos) length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
        while (body.size() < length) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    std::string Forward(std::string head, const std::string& body) const {
        // Keep-alive would leave the upstream answer open-ended; each request gets a connection.
        head.insert(head.size() - 2, "Connection: close\r\n");
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(upstream_));
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && SendAll(fd, head + body)) {
            char buffer[65536];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return answer;
    }
    void Serve(int client) {
        std::string head, body;
        while (!stopping_ && ReadRequest(client, head, body)) {
            std::string method = head.substr(0, head.find(' '));
            std::string target =
                head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
            if (mode_ == Mode::Silent) {
                ++faults_;
                continue;  // keeps the connection open and says nothing
            }
            if (mode_ == Mode::RefuseUploads && method == "PUT") {
                ++faults_;
                SendAll(
                    client,
                    "HTTP/1.1 507 Insufficient Storage\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            std::string answer = Forward(head, body);
            bool isData = target.size() > 9 && target.compare(target.size() - 9, 9, ".json.zip") == 0;
            if (mode_ == Mode::CutDownloads && method == "GET" && isData) {
                size_t bodyAt = answer.find("\r\n\r\n");
                if (bodyAt != std::string::npos) {
                    ++faults_;
                    size_t bodyLength = answer.size() - bodyAt - 4;
                    answer.resize(bodyAt + 4 + bodyLength / 2);
                }
            }
            SendAll(client, answer);
            break;
        }
        if (mode_ != Mode::Silent) {
            ::shutdown(client, SHUT_RDWR);
        }
    }
    void Loop() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            // Silent connections park in Serve's read loop until the client gives up.
            std::lock_guard lock(mutex_);
            open_.push_back(client);
            workers_.emplace_back([this, client] { Serve(client); });
        }
    }

    Mode mode_;
    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> faults_{0};
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
    std::thread thread_;
};

// Runs the main-thread answers until `done` holds or `limit` passes; whether it held.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MainThreadCallbacks::WaitAndRunPending(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace steplog::testing
