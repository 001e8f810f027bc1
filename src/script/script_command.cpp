/*
 * Splits one script line into a command name and a list of argument strings, and offers helpers to
 * check numbers and names. ParseScriptCommand moves a Cursor through the line from left to right
 * and hands it to ReadArguments, which uses ReadQuoted and ReadEscape for quoted strings. Each
 * reader leaves the cursor just after what it consumed. The first failure sets the error text and
 * false is passed straight up.
 */
#include "script/script_command.h"

#include "core/settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Carriage return counts as blank, so a line that ends in one still parses.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Holds a reference to the line, not a copy, so the line must outlive the cursor.
struct Cursor {
    const std::string& text;
    std::size_t at = 0;
    bool AtEnd() const { return at >= text.size(); }
    // The '\0' at the end matches none of the characters the parser looks for, so callers can test
    // Peek without checking AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text[at]))
            ++at;
    }
};

// Called with the cursor just after the backslash.
bool ReadEscape(Cursor& c, std::string& out, std::string& error) {
    const char e = c.Peek();
    // Steps on even at the end of the line. That does no harm, because the '\0' from Peek then
    // reaches the default case, which fails.
    ++c.at;
    switch (e) {
    case 'n':
        out += '\n';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'r':
        out += '\r';
        return true;
    case '"':
    case '\\':
        out += e;
        return true;
    case 'x': {
        const int high = HexDigit(c.Peek());
        // The second digit is read only when the first is valid and the line has one more
        // character. The substitute 0 is no hex digit and gives -1, so the single test of low
        // covers both digits.
        const int low = high < 0 ? -1 : HexDigit(c.at + 1 < c.text.size() ? c.text[c.at + 1] : 0);
        if (low < 0) {
            error = "\\x needs two hexadecimal digits";
            return false;
        }
        c.at += 2;
        // The character of that code, in UTF-8 like the rest of the line.
        const int code = high * 16 + low;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            // Codes from 0x80 up take two bytes: \xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }
    default:
        error = e == '\0' ? std::string("a string ends with a backslash")
                          : std::string("unknown escape \\") + e;
        return false;
    }
}

bool ReadQuoted(Cursor& c, std::string& out, std::string& error) {
    ++c.at; // the opening quote
    while (!c.AtEnd()) {
        const char ch = c.text[c.at++];
        if (ch == '"') return true;
        if (ch == '\\') {
            if (!ReadEscape(c, out, error)) return false;
        } else {
            out += ch;
        }
    }
    error = "a string has no closing quote";
    return false;
}

// Expects the cursor on the opening parenthesis and leaves it after the closing one. Arguments
// read before a failure stay in args.
bool ReadArguments(Cursor& c, std::vector<std::string>& args, std::string& error) {
    ++c.at; // the opening parenthesis
    c.SkipBlanks();
    // Settles "()" as no arguments here, because the loop below would report a missing argument.
    if (c.Peek() == ')') {
        ++c.at;
        return true;
    }
    for (;;) {
        c.SkipBlanks();
        std::string arg;
        if (c.Peek() == '"') {
            if (!ReadQuoted(c, arg, error)) return false;
        } else {
            // An unquoted argument keeps its inner blanks and loses those at its ends. A quote
            // stops it, so (ab"c") ends in the error about a missing comma instead of joining the
            // parts.
            while (!c.AtEnd() && c.Peek() != ',' && c.Peek() != ')' && c.Peek() != '"')
                arg += c.text[c.at++];
            while (!arg.empty() && IsBlank(arg.back()))
                arg.pop_back();
            // Only unquoted arguments must have text: (a,) is an error, while ("") passes one
            // empty string.
            if (arg.empty()) {
                error = c.AtEnd() ? "the arguments have no closing parenthesis"
                                  : "an argument is missing";
                return false;
            }
        }
        args.push_back(arg);
        c.SkipBlanks();
        if (c.Peek() == ',') {
            ++c.at;
            continue;
        }
        if (c.Peek() == ')') {
            ++c.at;
            return true;
        }
        error = c.AtEnd() ? "the arguments have no closing parenthesis"
                          : "a comma or a closing parenthesis is missing after an argument";
        return false;
    }
}

} // namespace

// The command is reset first, so nothing is left from an earlier line. The parentheses are
// optional: a bare name is a command without arguments. On false the command may be partly filled
// and only error is meaningful.
bool ParseScriptCommand(const std::string& line, ScriptCommand& command, std::string& error) {
    command = ScriptCommand{};
    Cursor c{line};
    c.SkipBlanks();
    // The name ends at the first character that is not a letter or digit, so "Ab_1" yields the
    // name "Ab" and then fails on the leftover "_1".
    while (!c.AtEnd() && std::isalnum(static_cast<unsigned char>(c.Peek())))
        command.name += line[c.at++];
    if (command.name.empty()) {
        error = "a command starts with its name";
        return false;
    }
    c.SkipBlanks();
    if (c.Peek() == '(' && !ReadArguments(c, command.args, error)) return false;
    c.SkipBlanks();
    if (!c.AtEnd()) {
        error = "unexpected text after the command: " + line.substr(c.at);
        return false;
    }
    return true;
}

bool ParseBoundedInt(const std::string& text, int low, int high, int& value) {
    // Nine digits give at most 999999999, which fits a 32-bit long, so strtol cannot overflow.
    // Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return false;
    // Signs and blanks are refused too, so negative numbers cannot be entered even when low is
    // below zero. On failure value stays unchanged.
    for (char ch : text)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

bool SameName(const std::string& a, const char* b) {
    const std::size_t length = std::strlen(b);
    // MatchesWord is given only the length of b, so the size test is what refuses a longer name
    // that merely begins with b.
    return a.size() == length && MatchesWord(a, b, length);
}
