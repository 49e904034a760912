// Reading a catalogue source line by line: "catalogue NAME", "component ID",
// "@N T [NAME]" opening message N of type T, "|text" lines, "#" comments,
// blank lines.
#include "catalogue_source.h"

#include <charconv>

#include "utf8_line.h"

namespace {

// A catalogue source is split into lines, and each line is dispatched on its first characters to a
// handler that fills the SourceCatalogue. Reader carries the state the handlers share: the
// position for error texts, the catalogue being filled and the error string, neither of which it
// owns. Handlers return false through fail, which stops the parse at the first error. Messages are
// built in place, so text lines and names go to the last one opened. Checks that need the whole
// source run after the last line.
struct Reader {
    std::string_view name;
    std::size_t lineNumber = 0;
    SourceCatalogue* catalogue;
    std::string* error;

    bool fail(const std::string& reason) {
        *error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    }
};

bool read_setting(Reader& r, std::string_view value, std::string* setting, const char* what) {
    // A non-empty setting doubles as the mark that its line was seen, which works because empty
    // values are refused below.
    if (!setting->empty()) return r.fail(std::string("second ") + what + " line");
    if (value.empty() || value.find(' ') != std::string_view::npos) {
        return r.fail(std::string(what) + " needs one word");
    }
    *setting = value;
    return true;
}

// A message name: capital letters, digits and "_", from a letter on.
bool is_message_name(std::string_view name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name) {
        if ((c < 'A' || c > 'Z') && (c < '0' || c > '9') && c != '_') return false;
    }
    return true;
}

// The message must already be in the list, since the name goes to the last entry.
bool name_message(Reader& r, std::string_view name) {
    if (!is_message_name(name)) {
        return r.fail("message name \"" + std::string(name) +
                      "\" is not capital letters, digits and _");
    }
    const std::vector<SourceMessage>& messages = r.catalogue->messages;
    // The bound leaves out the new message itself. Unnamed messages hold an empty name and cannot
    // clash, and the index equals the message number because numbers run from 0 without gaps.
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        if (messages[i].name == name) {
            return r.fail("message name " + std::string(name) + " is taken by message " +
                          std::to_string(i));
        }
    }
    r.catalogue->messages.back().name = name;
    return true;
}

// "@N T [NAME]": N must be the next number, T the type letter I or E.
bool open_message(Reader& r, std::string_view header) {
    std::vector<SourceMessage>& messages = r.catalogue->messages;
    // Each new header checks that the message before it got text; the last message has no
    // successor and is checked at the end of the parse.
    if (!messages.empty() && messages.back().text.empty()) {
        return r.fail("message " + std::to_string(messages.size() - 1) + " has no text");
    }
    std::size_t number = 0;
    // Only digits are taken, so a leading space or sign fails, as does a number too large for
    // size_t. On failure end still lies within the header, so rest can be formed before ec is
    // tested.
    auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), number);
    std::string_view rest(end, header.data() + header.size() - end);
    if (ec != std::errc() || end == header.data()) return r.fail("\"@\" needs a message number");
    if (number != messages.size()) {
        return r.fail("message " + std::to_string(number) + " where " +
                      std::to_string(messages.size()) + " is due");
    }
    // For "3 E NOT_FOUND" rest is " E NOT_FOUND": the type is " E", rest[2] is the space and the
    // name starts at 3. A header with nothing after the number gives an empty type and is refused.
    std::string_view type = rest.substr(0, 2);
    if ((type != " I" && type != " E") || (rest.size() > 2 && rest[2] != ' ')) {
        return r.fail("type letter must be I or E");
    }
    // The message is added before it is named because name_message works on the last entry.
    messages.push_back({rest[1], std::string(), std::string()});
    return rest.size() == 2 || name_message(r, rest.substr(3));
}

bool add_text_line(Reader& r, std::string_view line) {
    if (r.catalogue->messages.empty()) return r.fail("text line before the first message");
    SourceMessage& message = r.catalogue->messages.back();
    std::string reason;
    if (!utf8_line_to_cp850(line, &message.text, &reason)) return r.fail(reason);
    // The line end also makes a bare "|" count as text, so an empty text means that no text line
    // was read.
    message.text += "\r\n";
    return true;
}

bool read_line(Reader& r, std::string_view line) {
    if (line.empty() || line[0] == '#') return true;
    if (line[0] == '|') return add_text_line(r, line.substr(1));
    if (line[0] == '@') return open_message(r, line.substr(1));
    // Both keywords are 10 characters long with their space, hence the offset 10. A second space
    // would become part of the value and be refused.
    if (line.starts_with("catalogue ")) {
        return read_setting(r, line.substr(10), &r.catalogue->fileName, "catalogue");
    }
    if (line.starts_with("component ")) {
        return read_setting(r, line.substr(10), &r.catalogue->component, "component");
    }
    return r.fail("unknown line");
}

}  // namespace

// On failure the catalogue keeps what was read up to the bad line, so callers should use it only
// after a true result.
bool parse_catalogue_source(std::string_view name, std::string_view content,
                            SourceCatalogue* catalogue, std::string* error) {
    *catalogue = SourceCatalogue();
    Reader r{name, 0, catalogue, error};
    while (!content.empty()) {
        std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // The npos case needs its own branch: end + 1 would wrap to 0 and the loop would read the
        // same last line forever.
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ++r.lineNumber;
        if (!read_line(r, line)) return false;
    }
    // Settings may stand anywhere in the source, so their absence is known only here; these errors
    // carry the number of the last line read.
    if (catalogue->fileName.empty()) return r.fail("no catalogue line");
    if (catalogue->component.empty()) return r.fail("no component line");
    if (catalogue->messages.empty()) return r.fail("no messages");
    if (catalogue->messages.back().text.empty()) return r.fail("last message has no text");
    return true;
}
