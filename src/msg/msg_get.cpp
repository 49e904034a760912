// msg_get: the text of a message without inserts and without its final CR LF.
#include "msg/message_state.h"

APIRET msg_get(ULONG number, char* buffer, ULONG size) {
    if (buffer == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
    ULONG length = 0;
    APIRET rc = DosGetMessage(nullptr, 0, buffer, size, number, message_state().fileName, &length);
    if (rc == NO_ERROR && length >= 2) length -= 2;
    // A text cut to the whole buffer leaves no room for the terminator.
    if (length < size) buffer[length] = '\0';
    return rc;
}
