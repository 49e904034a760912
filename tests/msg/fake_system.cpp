// The fake system of the message tests, served through a PlatformBackend.
#include "fake_system.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/backend.h"

namespace {

// Answers platform calls from data that a test puts into one FakeSystem, and records module loads
// and open attempts for the test to check. FakeSystemScope creates that object, points active at
// it and installs the function table; from then on the fake functions find their answers through
// active. Opening a file copies its content into files, where the read position is kept, so the
// test's own data stays as it was. All of this state belongs to the process, so only one scope
// should be alive at a time.
FakeSystem* active = nullptr;
constexpr HMODULE loaded_handle = 0x4711;

struct FakeFile {
    std::string content;
    ULONG position = 0;
};
std::map<HFILE, FakeFile> files;
// A new scope does not reset this, so a handle left from an earlier test matches no file of a
// later one.
HFILE next_handle = 10;

APIRET fake_query_sys_info(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    // An empty bootDrive takes the same error path as a malformed request, which lets a test make
    // the query fail.
    bool bootDrive = iStart == QSV_BOOT_DRIVE && iLast == QSV_BOOT_DRIVE && cbBuf == 4;
    if (!bootDrive || !active->bootDrive) return ERROR_INVALID_PARAMETER;
    std::memcpy(pBuf, &*active->bootDrive, 4);
    return NO_ERROR;
}

APIRET fake_open(PCSZ name, PHFILE phf, PULONG, ULONG, ULONG, ULONG flags, ULONG mode,
                 PEAOP2 eaop) {
    // Recorded before any check, so refused opens are counted too.
    active->opens.push_back({name, flags, mode, eaop != nullptr});
    std::string text = name;
    const std::string tail = ":\\os2\\install\\syslevel.os2";
    // The length is compared first, so that skipping the drive letter stays inside the string.
    if (text.size() != tail.size() + 1 || strcasecmp(text.c_str() + 1, tail.c_str()) != 0) {
        return ERROR_OPEN_FAILED;
    }
    auto file = active->sysLevel.find(text[0]);
    if (file == active->sysLevel.end()) return ERROR_OPEN_FAILED;
    *phf = next_handle++;
    files[*phf] = {file->second, 0};
    active->openHandles.insert(*phf);
    return NO_ERROR;
}

APIRET fake_set_file_ptr(HFILE hf, LONG ib, ULONG method, PULONG actual) {
    auto file = files.find(hf);
    if (file == files.end()) return ERROR_INVALID_HANDLE;
    if (active->seekFails || method != FILE_BEGIN || ib < 0) return ERROR_INVALID_PARAMETER;
    file->second.position = static_cast<ULONG>(ib);
    *actual = file->second.position;
    return NO_ERROR;
}

APIRET fake_read(HFILE hf, PVOID buffer, ULONG cb, PULONG actual) {
    auto file = files.find(hf);
    if (file == files.end()) return ERROR_INVALID_HANDLE;
    FakeFile& f = file->second;
    // A position past the end, such as 46 in a 10-byte file, gives 0 bytes with NO_ERROR; a plain
    // subtraction would wrap round.
    ULONG available = f.position < f.content.size() ? f.content.size() - f.position : 0;
    *actual = cb < available ? cb : available;
    std::memcpy(buffer, f.content.data() + f.position, *actual);
    f.position += *actual;
    return NO_ERROR;
}

APIRET fake_close(HFILE hf) {
    if (files.erase(hf) == 0) return ERROR_INVALID_HANDLE;
    active->openHandles.erase(hf);
    return NO_ERROR;
}

APIRET fake_system_message(PCSZ file, ULONG number, std::string* text) {
    // Checked first, so a name listed here fails even if messageFiles has texts for it.
    for (const std::string& name : active->unreadableFiles) {
        if (strcasecmp(name.c_str(), file) == 0) return active->unreadableFileRc;
    }
    for (const auto& [name, messages] : active->messageFiles) {
        if (strcasecmp(name.c_str(), file) != 0) continue;
        auto message = messages.find(number);
        if (message == messages.end()) return ERROR_MR_MID_NOT_FOUND;
        *text = message->second;
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}

APIRET fake_load_module(PSZ object, ULONG cbObject, PCSZ name, PHMODULE phmod) {
    active->loadedModules.push_back(name);
    active->loadBufferSizes.push_back(cbObject);
    for (const std::string& module : active->modules) {
        if (strcasecmp(module.c_str(), name) == 0) {
            *phmod = loaded_handle;
            return NO_ERROR;
        }
    }
    // A failed load names the module in the caller's buffer, cut to cbObject - 1 characters.
    std::snprintf(object, cbObject, "%s", name);
    return ERROR_FILE_NOT_FOUND;
}

APIRET fake_free_module(HMODULE hmod) {
    active->freedModules.push_back(hmod);
    return hmod == loaded_handle ? NO_ERROR : ERROR_INVALID_HANDLE;
}

PlatformBackend make_backend() {
    PlatformBackend backend{};
    backend.name = "fake";
    backend.querySysInfo = fake_query_sys_info;
    backend.loadModule = fake_load_module;
    backend.freeModule = fake_free_module;
    backend.open = fake_open;
    backend.read = fake_read;
    backend.setFilePtr = fake_set_file_ptr;
    backend.close = fake_close;
    backend.systemMessage = fake_system_message;
    return backend;
}

const PlatformBackend fake_backend = make_backend();
std::unique_ptr<FakeSystem> current_system;

}  // namespace

std::string sys_level_file(char letter) {
    std::string content(60, 'x');
    content[46] = letter;
    return content;
}

void set_system_answers(FakeSystem& system, const std::string& answers) {
    // Adds the CR LF itself, so callers pass the bare text.
    system.messageFiles["OSO001.MSG"][0] = answers + "\r\n";
}

FakeSystemScope::FakeSystemScope() {
    current_system = std::make_unique<FakeSystem>();
    active = current_system.get();
    files.clear();
    platform_set_backend(&fake_backend);
}

FakeSystemScope::~FakeSystemScope() {
    // The backend goes first, so that no platform call can reach a null active.
    platform_set_backend(nullptr);
    active = nullptr;
    current_system.reset();
}

FakeSystem& FakeSystemScope::system() { return *active; }
