// The system's own files that programs open through DosOpen: one definition
// for the programs that read them and for the backends that serve them.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/os2.h"

// The fast-I/O driver and its forced-kill request (the parameter: a 16-bit pid).
inline constexpr const char* kFastIoDevice = "/dev/fastio$";
inline constexpr ULONG kFastIoCategory = 0x76;
inline constexpr ULONG kFastIoForceKill = 0x65;

// "X:\os2\install\syslevel.os2" on drive X: kSysLevelSize bytes, the
// national-version letter at byte kSysLevelLetterOffset.
inline constexpr std::string_view kSysLevelTail = ":\\os2\\install\\syslevel.os2";
inline constexpr std::size_t kSysLevelSize = 64;
inline constexpr std::size_t kSysLevelLetterOffset = 46;
