// DosWrite on standard output and standard error: straight to the file
// descriptor, past the streams of the C library (after flushing what stdout
// still holds, so both paths keep the order in which they were issued). The
// program's texts are CP850; a terminal whose locale speaks UTF-8 gets UTF-8.
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/common/cp850.h"
#include "platform/os2.h"

namespace {

// Decided once; asks the environment's locale without changing the process's.
bool locale_is_utf8() {
    static const bool utf8 = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
        if (locale == locale_t{}) return false;
        const char* codeset = nl_langinfo_l(CODESET, locale);
        bool is = strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
        freelocale(locale);
        return is;
    }();
    return utf8;
}

std::string cp850_to_utf8(std::string_view source) {
    std::string out;
    for (char c : source) utf8_append(out, cp850_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

// How many source bytes have their whole UTF-8 form within the first `written` bytes.
ULONG source_bytes_within(std::string_view source, std::size_t written) {
    std::string out;
    ULONG count = 0;
    for (char c : source) {
        utf8_append(out, cp850_to_unicode(static_cast<unsigned char>(c)));
        if (out.size() > written) break;
        ++count;
    }
    return count;
}

APIRET write_error(int error) {
    if (error == EBADF) return ERROR_INVALID_HANDLE;
    if (error == ENOSPC) return ERROR_DISK_FULL;
    return ERROR_WRITE_FAULT;
}

// Writes all of `bytes`, over partial writes; *written is what went out.
APIRET write_all(int fd, std::string_view bytes, std::size_t* written) {
    *written = 0;
    while (*written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + *written, bytes.size() - *written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? write_error(errno) : ERROR_WRITE_FAULT;
        *written += static_cast<std::size_t>(n);
    }
    return NO_ERROR;
}

}  // namespace

APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (pcbActual != nullptr) *pcbActual = 0;
    if (hFile != HF_STDOUT && hFile != HF_STDERR) return ERROR_INVALID_HANDLE;
    if (pBuffer == nullptr && cbWrite != 0) return ERROR_INVALID_PARAMETER;
    std::string_view source(static_cast<const char*>(pBuffer), cbWrite);
    std::fflush(stdout);
    int fd = static_cast<int>(hFile);
    std::size_t written = 0;
    APIRET rc = NO_ERROR;
    ULONG actual = 0;
    if (locale_is_utf8()) {
        std::string converted = cp850_to_utf8(source);
        rc = write_all(fd, converted, &written);
        actual = rc == NO_ERROR ? cbWrite : source_bytes_within(source, written);
    } else {
        rc = write_all(fd, source, &written);
        actual = static_cast<ULONG>(written);
    }
    if (pcbActual != nullptr) *pcbActual = actual;
    return rc;
}
