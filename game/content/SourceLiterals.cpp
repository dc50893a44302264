/*
 * Pulls the string literals out of C++ source text with a hand-written scanner. scan walks one
 * file a character at a time and keeps a running line number. It steps over comments, #include
 * lines, character literals, identifiers and numbers, and records each ordinary or raw string
 * literal, decoding escapes through unescape and appendUtf8. scanTree gathers the .cpp and .h
 * files under the given folders, sorts their relative paths and joins the per-file results in that
 * order. The output therefore depends only on the files' paths and contents, not on the order in
 * which directories are listed.
 */
#include "game/content/SourceLiterals.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace content
{

namespace
{

// Encodes a code point as 1 to 4 UTF-8 bytes, chosen by its range; for example U+00E9 is below
// 0x800 and becomes 0xC3 0xA9.
void appendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80)
    {
        out += char(code);
    }
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// Reads the escape sequence whose first character (after the backslash) is at `i`, appends what it stands for
/// and returns the position after it.
size_t unescape(const std::string& source, size_t i, std::string& out)
{
    const char c = source[i];
    // Reads at most `most` digits of `base` starting at `from` and returns the position after the
    // last one. A non-digit maps to 99, which is at least any base, so it stops the loop; for
    // example "41g" in base 16 gives 0x41 and stops at g.
    const auto digits = [&source](size_t from, size_t most, int base, unsigned long& value)
    {
        size_t j = from;
        value = 0;
        while (j < source.size() && j - from < most)
        {
            const char d = source[j];
            const int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                              : (base == 16 && std::isxdigit(static_cast<unsigned char>(d)))
                                  ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                  : 99;
            if (digit >= base)
                break;
            value = value * base + unsigned(digit);
            ++j;
        }
        return j;
    };
    unsigned long value = 0;
    switch (c)
    {
    case 'n':
        out += '\n';
        return i + 1;
    case 't':
        out += '\t';
        return i + 1;
    case 'r':
        out += '\r';
        return i + 1;
    case 'x':
    {
        // Up to eight hex digits are consumed but only the low byte is kept, so "\x141" gives
        // 0x141 & 0xFF = 0x41.
        const size_t end = digits(i + 1, 8, 16, value);
        out += char(value & 0xFF);
        return end;
    }
    case 'u':
    case 'U':
    {
        const size_t end = digits(i + 1, c == 'u' ? 4 : 8, 16, value);
        appendUtf8(char32_t(value), out);
        return end;
    }
    default:
        // An octal escape begins at the digit itself, so reading starts at i rather than i + 1;
        // "\101" gives 65, 'A'.
        if (c >= '0' && c <= '7')
        {
            const size_t end = digits(i, 3, 8, value);
            out += char(value & 0xFF);
            return end;
        }
        // Any other escaped character, such as a quote or a backslash, stands for itself, so an
        // escaped quote does not end the literal.
        out += c;
        return i + 1;
    }
}

/// Past the `/*` comment starting at `i`, counting its lines into `line`.
size_t skipBlockComment(const std::string& source, size_t i, int& line)
{
    const size_t n = source.size();
    i += 2;
    while (i + 1 < n && !(source[i] == '*' && source[i + 1] == '/'))
        line += source[i++] == '\n' ? 1 : 0;
    return i + 2;
}

/// Past the character literal starting at `i`.
size_t skipCharacter(const std::string& source, size_t i)
{
    const size_t n = source.size();
    ++i;
    // A backslash skips the character after it, so '\'' does not stop early. Stopping at a newline
    // means a stray apostrophe consumes at most the rest of its line.
    while (i < n && source[i] != '\'' && source[i] != '\n')
        i += source[i] == '\\' ? 2 : 1;
    return i + 1;
}

/// Past the word (identifier or number) starting at `i`; stops at the R of a prefixed raw string.
size_t skipWord(const std::string& source, size_t i)
{
    const size_t n = source.size();
    // In u8R"(x)" the walk reaches the 8, sees R followed by a quote and returns the R's position,
    // so scan reads the raw string from there. In 1'000 the quote after the digit is stepped over,
    // so it is never taken for a character literal.
    while (i < n && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
    {
        if (i + 1 < n && source[i + 1] == 'R' && i + 2 < n && source[i + 2] == '"')
            return i + 1; // u8R"(...)": the raw string starts at the R
        if (i + 1 < n && source[i + 1] == '\'' && std::isdigit(static_cast<unsigned char>(source[i])))
            i += 2; // digit separator
        else
            ++i;
    }
    return i;
}

} // namespace

// Records each literal with the line on which it opens.
std::vector<SourceLiterals::Literal> SourceLiterals::scan(const std::string& source, const std::string& file)
{
    std::vector<Literal> literals;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    // Set at the start of the text and after each newline; spaces and tabs do not clear it, so an
    // indented # is still treated as a directive.
    bool lineStart = true;
    while (i < n)
    {
        const char c = source[i];
        if (c == '\n')
        {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (lineStart && c == '#')
        {
            // #include "..." names a header, not a resource: skip the directive line.
            const size_t end = source.find('\n', i);
            const std::string directive = source.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // Only lines containing "include" are skipped; other directives fall through, so a
            // string in a #define is still recorded.
            if (directive.find("include") != std::string::npos)
            {
                // Stops at the newline rather than past it, so the newline branch still counts the
                // line.
                i = end == std::string::npos ? n : end;
                continue;
            }
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && source[i + 1] == '/')
        {
            while (i < n && source[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*')
        {
            i = skipBlockComment(source, i, line);
            continue;
        }
        if (c == '\'')
        {
            // A character literal; a quote between digits is a digit separator and changes nothing here.
            i = skipCharacter(source, i);
            continue;
        }
        if (c == 'R' && i + 1 < n && source[i + 1] == '"')
        {
            // The delimiter is the text between R" and the opening parenthesis; the literal ends
            // at ) + delimiter + ". For example R"x(a)x" gives the text "a".
            const size_t open = source.find('(', i + 2);
            if (open != std::string::npos)
            {
                const std::string delimiter = ")" + source.substr(i + 2, open - i - 2) + "\"";
                const size_t close = source.find(delimiter, open + 1);
                // A raw string with no closing sequence takes everything up to the end of the
                // source.
                const size_t end = close == std::string::npos ? n : close;
                literals.push_back({file, line, source.substr(open + 1, end - open - 1)});
                // Counts the newlines from the R to the close so that the following lines keep
                // their numbers.
                line += int(std::count(source.begin() + long(i), source.begin() + long(end), '\n'));
                i = close == std::string::npos ? n : close + delimiter.size();
                continue;
            }
        }
        if (c == '"')
        {
            Literal literal{file, line, {}};
            ++i;
            while (i < n && source[i] != '"' && source[i] != '\n')
            {
                // The backslash is dropped and unescape reads from the character after it; a
                // backslash as the last character of the source is kept as it stands.
                if (source[i] == '\\' && i + 1 < n)
                {
                    i = unescape(source, i + 1, literal.text);
                    continue;
                }
                literal.text += source[i++];
            }
            ++i;
            literals.push_back(std::move(literal));
            continue;
        }
        // Identifiers and numbers, so that an R or a quote inside them is not taken for a literal.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
        {
            i = skipWord(source, i);
            continue;
        }
        // Operators and any other punctuation carry no literal and are passed over.
        ++i;
    }
    return literals;
}

std::vector<SourceLiterals::Literal> SourceLiterals::scanTree(const std::string& root,
                                                              const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const std::string& folder : folders)
    {
        const fs::path start = fs::path(root) / folder;
        // A folder that is missing or is not a directory is skipped; one error_code is shared by
        // all filesystem calls.
        if (!fs::is_directory(start, error))
            continue;
        for (fs::recursive_directory_iterator it(start, error), end; !error && it != end; it.increment(error))
        {
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file(error) && (extension == ".cpp" || extension == ".h"))
                files.push_back(fs::relative(it->path(), root, error).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Literal> literals;
    for (const std::string& file : files)
    {
        // Read in binary, so "\r\n" line ends arrive unchanged; scan treats '\r' as whitespace.
        std::ifstream in(fs::path(root) / file, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (Literal& literal : scan(source, file))
            literals.push_back(std::move(literal));
    }
    return literals;
}

} // namespace content
