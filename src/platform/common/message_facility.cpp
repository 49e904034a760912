// DosGetMessage over the catalogues bound into the program; any other message
// file is the system's own and comes from the backend. On a failure other than
// a cut text nothing lands in the buffer and the reported length is 0.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/common/bound_catalogue.h"
#include "platform/common/text_pieces.h"

namespace {

const char* catalogueInUse = nullptr;

bool same_name(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

const BoundCatalogue* find_bound_catalogue(PCSZ fileName) {
    for (std::size_t i = 0; i < bound_catalogue_count; ++i) {
        if (same_name(bound_catalogues[i].fileName, fileName)) return &bound_catalogues[i];
    }
    return nullptr;
}

// The text of a message as stored, placeholders and final CR LF included.
APIRET stored_text(PCSZ fileName, ULONG number, std::string* text) {
    const BoundCatalogue* catalogue = find_bound_catalogue(fileName);
    if (catalogue == nullptr) return platform_system_message(fileName, number, text);
    if (number >= catalogue->messageCount) return ERROR_MR_MID_NOT_FOUND;
    catalogueInUse = catalogue->fileName;
    const BoundMessage& message = catalogue->messages[number];
    text->assign(message.text, message.length);
    return NO_ERROR;
}

std::string fill_inserts(std::string_view stored, PCHAR* table, ULONG count) {
    std::string text;
    for (const TextPiece& piece : message_pieces(stored, table, count)) text += piece.text;
    return text;
}

}  // namespace

const char* bound_catalogue_in_use() { return catalogueInUse; }

APIRET DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgnumber,
                     PCSZ pszFile, PULONG pcbMsg) {
    if (pcbMsg != nullptr) *pcbMsg = 0;
    if (pszFile == nullptr || (pBuf == nullptr && cbBuf != 0) ||
        (pTable == nullptr && cTable != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string text;
    APIRET rc = stored_text(pszFile, msgnumber, &text);
    if (rc != NO_ERROR) return rc;
    if (cTable != 0) text = fill_inserts(text, pTable, cTable);
    ULONG length = text.size() > cbBuf ? cbBuf : static_cast<ULONG>(text.size());
    std::copy_n(text.data(), length, pBuf);
    if (pcbMsg != nullptr) *pcbMsg = length;
    return text.size() > cbBuf ? ERROR_MR_MSG_TOO_LONG : NO_ERROR;
}
