// DosMapCase: upper-cases the ASCII letters only, so that bytes above 0x7F
// (UTF-8 names among them) pass through unharmed.
#include "platform/os2.h"

APIRET DosMapCase(ULONG cb, PCOUNTRYCODE pcc, PCHAR pch) {
    if (pcc == nullptr || (pch == nullptr && cb != 0)) return ERROR_INVALID_PARAMETER;
    for (ULONG i = 0; i < cb; ++i) {
        if (pch[i] >= 'a' && pch[i] <= 'z') pch[i] = static_cast<char>(pch[i] - 'a' + 'A');
    }
    return NO_ERROR;
}
