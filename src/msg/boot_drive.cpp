// query_boot_drive: the letter of the drive the system was started from.
#include "msg/language.h"
#include "platform/os2.h"

char query_boot_drive() {
    ULONG drive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != NO_ERROR) {
        return 'C';
    }
    return static_cast<char>(64 + drive);
}
