// The sway IPC connection: "i3-ipc", the payload's length and the message
// type in the host's byte order, then the payload, in both directions.
#include "platform/host/desktop/sway/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/desktop/host_desktop_owner.h"

namespace taskherd::sway {

namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);

int sock = -1;

bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = send(sock, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = recv(sock, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool sway_ipc_open() {
    if (sock >= 0) return true;
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    if (path == nullptr || *path == '\0' || std::strlen(path) >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return false;
    // A compositor that stops answering must not hang the command.
    timeval limit{2, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        sway_ipc_close();
        return false;
    }
    return true;
}

pid_t compositor_pid() { return socket_peer_pid(sock); }

void sway_ipc_close() {
    if (sock >= 0) close(sock);
    sock = -1;
}

bool sway_ipc_request(std::uint32_t type, std::string_view payload, std::string* reply) {
    if (sock < 0) return false;
    char header[kHeaderSize];
    auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header, kMagic.data(), kMagic.size());
    std::memcpy(header + kMagic.size(), &length, sizeof length);
    std::memcpy(header + kMagic.size() + sizeof length, &type, sizeof type);
    if (!write_all(header, sizeof header) || !write_all(payload.data(), payload.size())) {
        return false;
    }
    if (!read_all(header, sizeof header) || std::memcmp(header, kMagic.data(), kMagic.size())) {
        return false;
    }
    std::memcpy(&length, header + kMagic.size(), sizeof length);
    reply->resize(length);
    return read_all(reply->data(), length);
}

}  // namespace taskherd::sway
