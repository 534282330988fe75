#pragma once
// A plain TCP connection to the test's server, driven byte by byte as a hostile client would:
// partial requests, idle sockets, reads with a deadline.

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace zelk::testing {

class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept : fd_(other.fd_), connected_(other.connected_) {
        other.fd_ = -1;
    }
    ~RawConnection() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    int localPort() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    // False once the server has closed the connection.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // What arrives until the server closes the connection or `millis` pass; `closed` says which.
    std::string readAll(int millis, bool* closed = nullptr) {
        std::string out;
        char buffer[4096];
        for (;;) {
            pollfd watched{fd_, POLLIN, 0};
            if (poll(&watched, 1, millis) <= 0) {
                if (closed) {
                    *closed = false;
                }
                return out;
            }
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) {
                    *closed = true;
                }
                return out;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // What arrives until it holds `part`, the server closes the connection or `millis` pass
    // with nothing new.
    std::string readUntil(const std::string& part, int millis) {
        std::string out;
        char buffer[4096];
        while (out.find(part) == std::string::npos) {
            pollfd watched{fd_, POLLIN, 0};
            if (poll(&watched, 1, millis) <= 0) {
                break;
            }
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    // The first answer's status line, read within `millis`; empty if none came.
    std::string statusLine(int millis) {
        std::string got;
        char buffer[4096];
        while (got.find("\r\n") == std::string::npos) {
            pollfd watched{fd_, POLLIN, 0};
            if (poll(&watched, 1, millis) <= 0) {
                return {};
            }
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got.substr(0, got.find("\r\n"));
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace zelk::testing
