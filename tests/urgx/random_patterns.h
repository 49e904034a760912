// Test helpers: random patterns of every construct, random subjects, and
// subjects made printable for failure messages.
#pragma once

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

// A fixed generator of its own, so the cases are the same on every library.
struct Dice {
    std::mt19937 engine{20240611};
    unsigned below(unsigned n)
    {
        return static_cast<unsigned>(engine() % n);
    }
    bool chance(unsigned percent)
    {
        return below(100) < percent;
    }
    char pick(const char* from)
    {
        return from[below(static_cast<unsigned>(std::strlen(from)))];
    }
};

// Characters for literals and subjects: a small alphabet so that matches
// are common, plus bytes that are special to one syntax or the other.
constexpr const char* common = "abc";
constexpr const char* rare = "-]^.\\{}\n\x01\x7F\xE9\xFF";

inline char literal(Dice& dice)
{
    return dice.chance(85) ? dice.pick(common) : dice.pick(rare);
}

inline std::string setText(Dice& dice)
{
    std::string text = "[";
    if (dice.chance(30)) {
        text += '^';
    }
    unsigned members = 1 + dice.below(4);
    for (unsigned i = 0; i < members; i++) {
        text += dice.chance(75) ? dice.pick("abc-") : dice.pick("]^\\.\xE9");
    }
    return text + "]";
}

struct PatternGen {
    Dice& dice;
    int groups = 0;

    std::string atom(int depth)
    {
        unsigned roll = dice.below(100);
        if (roll < 45) {
            return std::string(1, literal(dice));
        }
        if (roll < 55) {
            return ".";
        }
        if (roll < 67) {
            return setText(dice);
        }
        if (roll < 73) {
            return std::string("\\") + (dice.chance(50) ? dice.pick("^$.[()|?+*\\") : literal(dice));
        }
        if (roll < 78) {
            return dice.chance(50) ? "^" : "$";
        }
        if (depth < 3 && groups < 9) {
            groups++;
            return "(" + alternatives(depth + 1) + ")";
        }
        return std::string(1, dice.pick(common));
    }

    std::string piece(int depth)
    {
        std::string text = atom(depth);
        unsigned roll = dice.below(100);
        if (roll < 15) {
            text += '*';
        } else if (roll < 25) {
            text += '+';
        } else if (roll < 35) {
            text += '?';
        }
        return text;
    }

    std::string sequence(int depth)
    {
        std::string text;
        unsigned pieces = dice.below(5);
        for (unsigned i = 0; i < pieces; i++) {
            text += piece(depth);
        }
        return text;
    }

    std::string alternatives(int depth)
    {
        std::string text = sequence(depth);
        while (dice.chance(25)) {
            text += "|" + sequence(depth);
        }
        return text;
    }
};

// Raw token soup, for the corners of the syntax the structured generator
// rarely produces.
inline std::string tokenSoup(Dice& dice)
{
    std::string text;
    unsigned length = dice.below(10);
    for (unsigned i = 0; i < length; i++) {
        text += dice.chance(60) ? dice.pick("abc") : dice.pick("^$.[]()|?+*\\-");
    }
    return text;
}

inline std::string randomSubject(Dice& dice, unsigned longest = 10)
{
    std::string subject;
    unsigned length = dice.below(longest + 1);
    for (unsigned i = 0; i < length; i++) {
        subject += literal(dice);
    }
    return subject;
}

// What a differential run compared, and how often the two sides differed.
struct Tally {
    long compiled = 0;
    long compared = 0;
    long matched = 0;
    long differences = 0;
};

inline std::string printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
