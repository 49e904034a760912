// DosWrite on standard output and standard error: straight to the file
// descriptor, past the streams of the C library (after flushing what stdout
// still holds, so both paths keep the order in which they were issued). The
// program's texts are CP850; a terminal whose locale speaks UTF-8 gets UTF-8.
// Inserts that the user typed are already in the locale's character set.
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/common/cp850.h"
#include "platform/common/standard_output.h"
#include "platform/common/text_pieces.h"

namespace {

bool names_utf8(const char* text) {
    return strcasestr(text, "UTF-8") != nullptr || strcasestr(text, "UTF8") != nullptr;
}

// The locale's name as the environment gives it: LC_ALL, LC_CTYPE, then LANG.
const char* locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

// Decided once; asks the environment's locale without changing the process's.
// A locale that is not installed still says by its name what the terminal speaks.
bool locale_is_utf8() {
    static const bool utf8 = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
        if (locale == locale_t{}) return names_utf8(locale_name());
        const char* codeset = nl_langinfo_l(CODESET, locale);
        bool is = strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
        freelocale(locale);
        return is;
    }();
    return utf8;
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
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            if (fd == HF_STDOUT) standard_output_failed(error);
            return n < 0 ? write_error(error) : ERROR_WRITE_FAULT;
        }
        *written += static_cast<std::size_t>(n);
    }
    return NO_ERROR;
}

// The bytes to write, and after each source byte how many of them it ends at.
struct Output {
    std::string bytes;
    std::vector<std::size_t> ends;
};

Output console_form(const std::vector<TextPiece>& pieces) {
    Output out;
    bool convert = locale_is_utf8();
    for (const TextPiece& piece : pieces) {
        for (char c : piece.text) {
            if (convert && !piece.asTyped) {
                utf8_append(out.bytes, cp850_to_unicode(static_cast<unsigned char>(c)));
            } else {
                out.bytes += c;
            }
            out.ends.push_back(out.bytes.size());
        }
    }
    return out;
}

}  // namespace

APIRET console_write(HFILE hFile, const std::vector<TextPiece>& pieces, PULONG pcbActual) {
    if (pcbActual != nullptr) *pcbActual = 0;
    if (hFile != HF_STDOUT && hFile != HF_STDERR) return ERROR_INVALID_HANDLE;
    Output out = console_form(pieces);
    std::fflush(stdout);
    std::size_t written = 0;
    APIRET rc = write_all(static_cast<int>(hFile), out.bytes, &written);
    if (pcbActual != nullptr) {
        ULONG count = 0;
        while (count < out.ends.size() && out.ends[count] <= written) ++count;
        *pcbActual = count;
    }
    return rc;
}

APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (pcbActual != nullptr) *pcbActual = 0;
    if (hFile != HF_STDOUT && hFile != HF_STDERR) return ERROR_INVALID_HANDLE;
    if (pBuffer == nullptr && cbWrite != 0) return ERROR_INVALID_PARAMETER;
    std::string_view source(static_cast<const char*>(pBuffer), cbWrite);
    return console_write(hFile, {TextPiece{source, false}}, pcbActual);
}
