// A fake system behind the platform API for the message tests: system level
// files, the system's message file, the boot drive and loadable modules, with
// a record of the calls made.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/os2.h"

struct OpenCall {
    std::string name;
    ULONG openFlags;
    ULONG openMode;
    bool extendedAttributes;
};

struct FakeSystem {
    std::optional<ULONG> bootDrive = 3;
    std::map<char, std::string> sysLevel;  // drive letter -> file content
    bool seekFails = false;
    // Message files not bound into the program: file name -> number -> text.
    std::map<std::string, std::map<ULONG, std::string>> messageFiles;
    APIRET unreadableFileRc = ERROR_MR_UN_ACC_MSGF;
    std::set<std::string> unreadableFiles;
    std::set<std::string> modules;

    std::vector<OpenCall> opens;
    std::set<HFILE> openHandles;
    std::vector<std::string> loadedModules;  // names asked of loadModule
    std::vector<ULONG> loadBufferSizes;
    std::vector<HMODULE> freedModules;
};

// A system level file whose byte 46 is `letter`.
std::string sys_level_file(char letter);

// Installs a fresh fake system for the life of the object.
class FakeSystemScope {
public:
    FakeSystemScope();
    ~FakeSystemScope();
    FakeSystemScope(const FakeSystemScope&) = delete;
    FakeSystemScope& operator=(const FakeSystemScope&) = delete;
    FakeSystem& system();
};

// The system's message 0, as "Y N A R I" plus CR LF.
void set_system_answers(FakeSystem& system, const std::string& answers);
