// Decoding COMPOUND_TEXT: the escapes switch the set that the left (GL,
// bytes 0x21-0x7E) or the right half (GR, 0xA0-0xFF) stands for; runs of one
// set go through iconv.
#include "platform/host/desktop/x11/x11_compound_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/desktop/host_desktop_text.h"

namespace taskherd::x11 {

namespace {

constexpr char kReplacement[] = "\xef\xbf\xbd";

// The iconv names of the 96-character sets by their final byte (ESC - F).
const char* latin_part(char final) {
    switch (final) {
        case 'A': return "ISO-8859-1";
        case 'B': return "ISO-8859-2";
        case 'C': return "ISO-8859-3";
        case 'D': return "ISO-8859-4";
        case 'F': return "ISO-8859-7";
        case 'G': return "ISO-8859-6";
        case 'H': return "ISO-8859-8";
        case 'L': return "ISO-8859-5";
        case 'M': return "ISO-8859-9";
        case 'V': return "ISO-8859-10";
        case 'Y': return "ISO-8859-13";
        case '_': return "ISO-8859-14";
        case 'b': return "ISO-8859-15";
        case 'f': return "ISO-8859-16";
        default: return nullptr;
    }
}

// The double-byte sets (ESC $ ( F, ESC $ ) F), in their EUC form: both bytes
// with the top bit set.
const char* double_byte(char final) {
    switch (final) {
        case 'A': return "EUC-CN";
        case 'B': return "EUC-JP";
        case 'C': return "EUC-KR";
        default: return nullptr;
    }
}

struct Set {
    const char* charset = nullptr;  // null: ASCII (GL) or unknown (GR)
    bool wide = false;
};

void convert(const char* charset, const std::string& bytes, std::string* out) {
    if (bytes.empty()) return;
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *out += kReplacement;
        return;
    }
    std::string in = bytes;
    char* from = in.data();
    std::size_t left = in.size();
    while (left > 0) {
        char buf[256];
        char* to = buf;
        std::size_t room = sizeof buf;
        std::size_t rc = iconv(cd, &from, &left, &to, &room);
        out->append(buf, static_cast<std::size_t>(to - buf));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte the set does not have: one replacement, then on.
            *out += kReplacement;
            ++from;
            --left;
        }
    }
    iconv_close(cd);
}

class Decoder {
public:
    explicit Decoder(std::string_view text) : text_(text) {}

    std::string run() {
        while (at_ < text_.size()) {
            auto c = static_cast<unsigned char>(text_[at_]);
            if (c == 0x1B) {
                escape();
            } else if (c >= 0xA0) {
                take(gr_, c);
            } else if (c >= 0x21 && c <= 0x7E && gl_.charset != nullptr) {
                take(gl_, static_cast<unsigned char>(c | 0x80));
            } else {
                flush();
                out_ += static_cast<char>(c);
                ++at_;
            }
        }
        flush();
        return out_;
    }

private:
    // A byte of `set`, the top bit set; the second byte of a wide set too.
    void take(const Set& set, unsigned char c) {
        if (set.charset != runCharset_) flush();
        runCharset_ = set.charset;
        ++at_;
        if (set.charset == nullptr) {
            out_ += kReplacement;
            return;
        }
        run_ += static_cast<char>(c);
        if (set.wide && at_ < text_.size()) {
            run_ += static_cast<char>(static_cast<unsigned char>(text_[at_]) | 0x80);
            ++at_;
        }
    }

    void flush() {
        if (runCharset_ != nullptr) convert(runCharset_, run_, &out_);
        run_.clear();
        runCharset_ = nullptr;
    }

    void escape() {
        flush();
        std::size_t start = ++at_;
        while (at_ < text_.size() && text_[at_] >= 0x20 && text_[at_] <= 0x2F) ++at_;
        if (at_ >= text_.size()) return;
        std::string_view mid = text_.substr(start, at_ - start);
        char final = text_[at_++];
        if (mid == "(") {
            gl_ = Set{};  // ASCII, or the Roman half of JIS X 0201, as good as ASCII
        } else if (mid == "-") {
            gr_ = Set{latin_part(final), false};
        } else if (mid == "$(") {
            gl_ = Set{double_byte(final), true};
        } else if (mid == "$)") {
            gr_ = Set{double_byte(final), true};
        } else if (mid == "%" && final == 'G') {
            utf8_segment();
        } else if (mid == "%/") {
            skip_extended();
        }
    }

    // ESC % G ... ESC % @: UTF-8 as it is.
    void utf8_segment() {
        std::size_t end = text_.find("\x1b%@", at_);
        std::string_view part = text_.substr(at_, end == std::string_view::npos ? end : end - at_);
        out_ += valid_utf8(part);
        at_ = end == std::string_view::npos ? text_.size() : end + 3;
    }

    // ESC % / F M L name STX bytes: an extended segment of M*128+L bytes, in
    // an encoding only named; unreadable here.
    void skip_extended() {
        if (at_ + 2 > text_.size()) {
            at_ = text_.size();
            return;
        }
        std::size_t length = (static_cast<unsigned char>(text_[at_]) & 0x7F) * 128 +
                             (static_cast<unsigned char>(text_[at_ + 1]) & 0x7F);
        at_ = std::min(text_.size(), at_ + 2 + length);
        out_ += kReplacement;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Set gl_{}, gr_{"ISO-8859-1", false};
    const char* runCharset_ = nullptr;
    std::string run_, out_;
};

}  // namespace

std::string compound_text_to_utf8(std::string_view text) { return Decoder(text).run(); }

}  // namespace taskherd::x11
