// Test oracle: the matcher as a plain recursive backtracker without memo,
// written apart from the engine, with a step budget of its own.
#pragma once

#include "match_spans.h"
#include "urgx/regexp.h"

#include <cstring>

class PlainWalk {
public:
    // 1 for a match (spans() describes it), 0 for none, -1 when the budget ran out.
    int search(const regexp* prog, const char* subject, long budget)
    {
        subject_ = subject;
        stepsLeft_ = budget;
        if (prog->mustlit != nullptr && std::strstr(subject, prog->mustlit) == nullptr) {
            return 0;
        }
        // The node program starts behind the stamp byte.
        const unsigned char* first = regprogbytes(prog) + 1;
        // The terminator is tried as a starting place too, since an empty match may lie there.
        for (const char* start = subject;; start++) {
            bool candidate = prog->anchored != 0 ? start == subject
                                                 : prog->firstch == 0 || *start == static_cast<char>(prog->firstch);
            if (candidate && attempt(first, start)) {
                return 1;
            }
            // Once the count is negative each further walk() fails at its first node, so this
            // failure proves nothing about the subject.
            if (stepsLeft_ < 0) {
                return -1;
            }
            if (*start == '\0' || prog->anchored != 0) {
                return 0;
            }
        }
    }

    Spans spans() const
    {
        Spans spans;
        for (int i = 0; i < REGNSUB; i++) {
            spans[i] = {beg_[i] != nullptr ? static_cast<int>(beg_[i] - subject_) : -1,
                        end_[i] != nullptr ? static_cast<int>(end_[i] - subject_) : -1};
        }
        return spans;
    }

private:
    const char* subject_ = nullptr;
    const char* pos_ = nullptr;
    const char* beg_[REGNSUB] = {};
    const char* end_[REGNSUB] = {};
    long stepsLeft_ = 0;

    bool attempt(const unsigned char* first, const char* start)
    {
        pos_ = start;
        for (int i = 0; i < REGNSUB; i++) {
            // mark() fills only null entries, so spans left by an earlier search would otherwise
            // stay.
            beg_[i] = end_[i] = nullptr;
        }
        if (!walk(first)) {
            return false;
        }
        beg_[0] = start;
        end_[0] = pos_;
        return true;
    }

    unsigned char at() const
    {
        return static_cast<unsigned char>(*pos_);
    }

    // strchr also finds the terminator, so c must not be 0; the callers rule that out first.
    static bool member(const unsigned char* node, unsigned char c)
    {
        return std::strchr(reinterpret_cast<const char*>(node + REGNODE), c) != nullptr;
    }

    // Counts how many characters in a row the operand takes, without moving pos_. An EXACTLY
    // operand is compared by its first character only.
    long repeat(const unsigned char* node) const
    {
        const char* p = pos_;
        for (; *p != '\0'; p++) {
            auto c = static_cast<unsigned char>(*p);
            bool one = node[0] == ANY || (node[0] == EXACTLY && c == node[REGNODE]) ||
                       (node[0] == ANYOF && member(node, c)) || (node[0] == ANYBUT && !member(node, c));
            if (!one) {
                break;
            }
        }
        return p - pos_;
    }

    // Stores the position after the rest has matched, and only into an empty entry, so the last
    // pass through a repeated group wins. For "(ab)+" on "abab" the inner pass stores 2 as the
    // beginning, and the outer pass with 0 finds it filled.
    bool mark(const char** entry, const unsigned char* next)
    {
        const char* remembered = pos_;
        if (!walk(next)) {
            return false;
        }
        if (*entry == nullptr) {
            *entry = remembered;
        }
        return true;
    }

    bool walk(const unsigned char* node)
    {
        for (; node != nullptr;) {
            if (--stepsLeft_ < 0) {
                return false;
            }
            const unsigned char* next = regfollow(node);
            unsigned char op = node[0];
            if (op == END) {
                return true;
            }
            if (op == BOL && pos_ != subject_) {
                return false;
            }
            if (op == EOL && at() != 0) {
                return false;
            }
            if (op == ANY || op == ANYOF || op == ANYBUT) {
                if (at() == 0 || (op == ANYOF && !member(node, at())) || (op == ANYBUT && member(node, at()))) {
                    return false;
                }
                pos_++;
            }
            if (op == EXACTLY) {
                std::size_t len = std::strlen(reinterpret_cast<const char*>(node + REGNODE));
                if (std::strncmp(pos_, reinterpret_cast<const char*>(node + REGNODE), len) != 0) {
                    return false;
                }
                pos_ += len;
            }
            if (op == BRANCH) {
                if (next[0] != BRANCH) {
                    next = node + REGNODE;
                } else {
                    const char* start = pos_;
                    for (const unsigned char* alt = node; alt != nullptr && alt[0] == BRANCH; alt = regfollow(alt)) {
                        if (walk(alt + REGNODE)) {
                            return true;
                        }
                        pos_ = start;
                    }
                    return false;
                }
            }
            if (op == STAR || op == PLUS) {
                unsigned char nextch = next[0] == EXACTLY ? next[REGNODE] : 0;
                const char* start = pos_;
                for (long k = repeat(node + REGNODE); k >= (op == STAR ? 0 : 1); k--) {
                    pos_ = start + k;
                    if ((nextch == 0 || nextch == at()) && walk(next)) {
                        return true;
                    }
                }
                return false;
            }
            if (op > OPEN && op < OPEN + REGNSUB) {
                return mark(&beg_[op - OPEN], next);
            }
            if (op > CLOSE && op < CLOSE + REGNSUB) {
                return mark(&end_[op - CLOSE], next);
            }
            node = next;
        }
        return false;
    }
};
