/*
 * Checks XML text with a cursor that moves forward from construct to construct and builds no tree.
 * The scanner's methods each take one piece of syntax and report failure as false or an empty
 * name, after which the whole check gives up, so the cursor is never wound back. The function at
 * the end drives them: what precedes the root, the root's start tag, a loop over the content with
 * a stack of open names, then what follows.
 */
#include "state/StateTextCheck.h"

#include <cstring>
#include <string_view>

namespace
{
    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Without the cast, bytes of multi-byte characters would be negative where char is signed and
    // would count as control characters.
    bool isControl (char c) { return (unsigned char) c < 0x20 && ! isSpace (c); }

    bool isNameStart (char c)
    {
        const auto u = (unsigned char) c;
        // Any byte from 0x80 up is accepted, so non-ASCII names pass without being decoded.
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
    }

    bool isNameChar (char c)
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool isHexDigit (char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    /** A cursor over the text that never reads past its end. */
    class Scanner
    {
    public:
        explicit Scanner (std::string_view textToScan) : text (textToScan) {}

        bool atEnd() const { return pos >= text.size(); }

        // The position never exceeds the size, as substr requires. Near the end substr returns a
        // shorter piece, which simply compares unequal.
        bool startsWith (std::string_view prefix) const { return text.substr (pos, prefix.size()) == prefix; }

        bool consume (std::string_view prefix)
        {
            if (! startsWith (prefix))
                return false;

            pos += prefix.size();
            return true;
        }

        void skipSpace()
        {
            while (! atEnd() && isSpace (text[pos]))
                ++pos;
        }

        /** Skips past the next occurrence of the terminator; false if there is none or a
            control character comes first. */
        bool skipPast (std::string_view terminator)
        {
            // The search starts after the opening mark, so "<!-->" does not close itself.
            const auto end = text.find (terminator, pos);

            if (end == std::string_view::npos || containsControl (pos, end))
                return false;

            pos = end + terminator.size();
            return true;
        }

        std::string_view readName()
        {
            const auto start = pos;

            // An empty result means that no name starts here, and the position has not moved.
            if (atEnd() || ! isNameStart (text[pos]))
                return {};

            while (! atEnd() && isNameChar (text[pos]))
                ++pos;

            return text.substr (start, pos - start);
        }

        /** After an '&': one of the predefined entities or a character reference, up to ';'. */
        bool readReference()
        {
            // A failed consume leaves the position alone, so the candidates can be tried in turn.
            for (auto entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
                if (consume (entity))
                    return true;

            if (! consume ("#"))
                return false;

            const auto hex = consume ("x");
            unsigned long value = 0;
            int digits = 0;

            for (; ! atEnd() && (hex ? isHexDigit (text[pos]) : (text[pos] >= '0' && text[pos] <= '9')); ++pos)
            {
                // Eight digits, leading zeros included, keep the value within 32 bits: the largest
                // is 0xffffffff. The range check below can therefore not be fooled by overflow.
                if (++digits > 8)
                    return false;

                const auto c = text[pos];
                // Setting bit 0x20 makes a letter lower case. For "&#x4F;" the digits are 4 and
                // 15, so the value is 4 * 16 + 15 = 79.
                const auto digit = (unsigned long) (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
                value = value * (hex ? 16 : 10) + digit;
            }

            return digits > 0 && value >= 1 && value <= 0x10ffff && consume (";");
        }

        /** Character data up to the next '<' (or the end), references checked. */
        bool readText()
        {
            while (! atEnd() && text[pos] != '<')
            {
                // The character is stepped over before it is tested, because readReference expects
                // to start just after the '&'.
                const auto c = text[pos++];

                if (isControl (c) || (c == '&' && ! readReference()))
                    return false;
            }

            return true;
        }

        bool readQuotedValue()
        {
            if (atEnd() || (text[pos] != '"' && text[pos] != '\''))
                return false;

            // Only the same kind of quote ends the value; the other kind is ordinary text inside
            // it.
            const auto quote = text[pos++];

            while (! atEnd())
            {
                const auto c = text[pos++];

                if (c == quote)
                    return true;

                if (c == '<' || isControl (c) || (c == '&' && ! readReference()))
                    return false;
            }

            return false;
        }

        /** Comments, processing instructions and whitespace, as found around the root. */
        bool skipMisc()
        {
            for (;;)
            {
                skipSpace();

                if (consume ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (consume ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    // Anything else is left for the caller to judge, so true does not mean that a
                    // root follows.
                    return true;
                }
            }
        }

        /** After '<': the name and attributes of a start tag. Sets isEmpty for "/>". */
        bool readStartTag (std::string_view& name, bool& isEmpty)
        {
            name = readName();

            if (name.empty())
                return false;

            for (;;)
            {
                // Remembered so that a missing separator shows: in a="1"b="2" no space is skipped
                // before b, the position is unchanged and the tag is refused.
                const auto before = pos;
                skipSpace();

                if (consume ("/>"))
                {
                    isEmpty = true;
                    return true;
                }

                if (consume (">"))
                {
                    isEmpty = false;
                    return true;
                }

                // Attributes are separated from the name and from each other by whitespace.
                if (pos == before || readName().empty())
                    return false;

                skipSpace();

                if (! consume ("="))
                    return false;

                skipSpace();

                if (! readQuotedValue())
                    return false;
            }
        }

    private:
        bool containsControl (size_t from, size_t to) const
        {
            for (auto i = from; i < to; ++i)
                if (isControl (text[i]))
                    return true;

            return false;
        }

        std::string_view text;
        size_t pos = 0;
    };
}

bool StateTextCheck::isPlainWellFormedXml (const char* text, size_t length)
{
    if (text == nullptr)
        return false;

    // The parser is handed the text up to its first NUL.
    Scanner scanner ({ text, strnlen (text, length) });

    // A "<!DOCTYPE" gets past this test but fails in readStartTag, since '!' cannot start a name.
    if (! scanner.skipMisc() || ! scanner.consume ("<"))
        return false;

    // The names are views into the caller's text, so nothing is copied, and the fixed array takes
    // the place of recursion.
    std::string_view openElements[maxDepth];
    int depth = 0;
    std::string_view name;
    bool isEmpty = false;

    if (! scanner.readStartTag (name, isEmpty))
        return false;

    // An empty root leaves the depth at 0, so the loop is skipped and only the trailing check
    // remains.
    if (! isEmpty)
        openElements[depth++] = name;

    while (depth > 0)
    {
        if (! scanner.readText())
            return false;

        if (scanner.atEnd())
            return false; // an element is left open

        if (scanner.consume ("</"))
        {
            // Closing names must match the innermost open element byte for byte, including letter
            // case.
            if (scanner.readName() != openElements[depth - 1])
                return false;

            scanner.skipSpace();

            if (! scanner.consume (">"))
                return false;

            --depth;
        }
        else if (scanner.consume ("<!--"))
        {
            if (! scanner.skipPast ("-->"))
                return false;
        }
        else if (scanner.consume ("<![CDATA["))
        {
            // Inside CDATA '<' and '&' are plain characters, so only control characters are
            // refused.
            if (! scanner.skipPast ("]]>"))
                return false;
        }
        else
        {
            // This always succeeds: readText stopped at a '<' and the end was ruled out. The
            // longer openings must be tried first, and a "<?" ends up here and fails for want of a
            // name.
            scanner.consume ("<");

            if (! scanner.readStartTag (name, isEmpty))
                return false;

            if (! isEmpty)
            {
                // Tested before the push, since a 33rd open element would be written past the
                // array. Empty elements take no slot.
                if (depth == maxDepth)
                    return false;

                openElements[depth++] = name;
            }
        }
    }

    // A second root or stray text stops skipMisc early, so the end is not reached and the text is
    // refused.
    return scanner.skipMisc() && scanner.atEnd();
}
