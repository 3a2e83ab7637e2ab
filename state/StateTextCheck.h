#pragma once

#include <cstddef>

/**
    Decides, in one bounded pass, whether the text of a state blob is plain well-formed XML
    before the framework's XML parser sees it.

    That parser is made for trusted text: a processing instruction followed by text inside an
    element ("<a><?p?>x</a>") makes it go back and forth over the same characters for ever,
    and it recurses once per nesting level. A damaged session file must not freeze the host,
    so only text of the shape that states and presets have is let through:

    - an optional XML declaration, comments and processing instructions around one root
      element, whitespace between them, nothing after;
    - elements with names, attributes written name="value" or name='value' (no '<' in a
      value), properly closed and nested at most 32 deep;
    - text, comments and CDATA inside elements (no processing instructions there);
    - references only to the five predefined entities and to characters (&#65; &#x41;);
    - no document type declaration, no control characters besides tab, CR and LF.

    Every state this plugin writes has that shape, so valid states load exactly as before.
    The text must be valid UTF-8 already (multi-byte sequences are only passed through).
*/
class StateTextCheck
{
public:
    /** True if the first length bytes of text (up to a NUL, as the parser would stop there)
        are XML of the shape described above. */
    static bool isPlainWellFormedXml (const char* text, size_t length);

    /** How deep elements may nest. */
    static constexpr int maxDepth = 32;
};
