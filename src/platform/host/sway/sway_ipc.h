// The sway IPC socket ($SWAYSOCK): the i3-ipc framing, a message type and a
// JSON payload each way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint32_t SWAY_RUN_COMMAND = 0;
constexpr std::uint32_t SWAY_GET_TREE = 4;

// Connects to $SWAYSOCK; false when it is unset or nobody answers there.
bool sway_ipc_open();
void sway_ipc_close();
// Sends one message and reads its reply; false when the socket fails.
bool sway_ipc_request(std::uint32_t type, std::string_view payload, std::string* reply);
