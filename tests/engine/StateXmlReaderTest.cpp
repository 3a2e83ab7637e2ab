// The reader of state text: it must take every state and preset text, and refuse what is not
// well-formed or what a state never contains.

#include "processor/BitCrusherAudioProcessor.h"
#include "state/StateBlob.h"
#include "state/StateXmlReader.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace
{
    // Passes the size along with the pointer, so a text with a zero byte inside reaches the reader
    // whole.
    bool check (const std::string& text) { return StateXmlReader::parse (text.data(), text.size()) != nullptr; }

    // Builds from the inside out: a depth of 2 gives one a element inside another, and a depth of
    // 0 gives an empty text.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text = "<a>" + text + "</a>";

        return text;
    }

    // The length field is one more than the text because it counts the zero byte too: 100 bytes of
    // text store 101, in a blob of 109.
    juce::MemoryBlock wrapAsBlob (const std::string& text)
    {
        juce::MemoryOutputStream blob;
        blob.writeInt (0x21324356);
        blob.writeInt ((int) text.size() + 1);
        blob.write (text.data(), text.size());
        blob.writeByte (0);
        return blob.getMemoryBlock();
    }
}

TEST (StateXmlReader, AcceptsWhatStatesAndPresetsHold)
{
    test::ProcessorFixture fixture (48000.0, 256);
    fixture.set ("bits", 5.0f);
    juce::MemoryBlock blob;
    fixture.processor->getStateInformation (blob);
    // Skips the magic and the length, 4 bytes each. The remaining size still includes the final
    // zero byte, so the reader has to end the text there.
    const auto xml = StateXmlReader::parse (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 8);
    ASSERT_NE (xml, nullptr);
    // The false argument makes the order of attributes count in the comparison.
    EXPECT_TRUE (xml->isEquivalentTo (juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()).get(), false))
        << "the state reads as the framework's own parser reads it";

    // The last text carries an explicit size of 38: 4 bytes of element, the zero byte and 33 of
    // garbage. A plain literal would be cut at the zero and never test what follows it.
    for (const std::string& text : std::initializer_list<std::string> {
             "<a/>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b x='1' y = \"2\"/>\n</a>\n",
             "<!-- hand-made --><a><!-- note -->text<b/></a><!-- end -->",
             "<a v=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;\">&amp; &#10;</a>",
             "<a><![CDATA[<not a tag>]]>after</a>",
             "<a v=\"x > y\">\xc3\xa9t\xc3\xa9</a>",
             "\xef\xbb\xbf<a/>", // a byte-order mark, as some text editors write
             std::string ("<a/>\0garbage after the end of the text", 38) })
        EXPECT_TRUE (check (text)) << text;
}

TEST (StateXmlReader, RefusesMalformedAndUnusualText)
{
    struct Case
    {
        const char* what;
        std::string text;
    };

    // The first text is split into adjacent literals because two question marks followed by > form
    // a trigraph, which a compiler that honours them turns into a closing brace. The over-long
    // text fills maxBytes with spaces and adds 7 bytes of tags.
    const Case cases[] {
        { "processing instruction then text inside an element (parser never returns)", "<?" "?><t><?" "?>>" },
        { "the same in a state", "<?xml version=\"1.0\"?><BitcrushOutputParams><?p?>x</BitcrushOutputParams>" },
        { "empty", "" },
        { "only a declaration", "<?xml version=\"1.0\"?>" },
        { "attribute without =", "<a><P id;\"x\"/></a>" },
        { "attribute without quotes", "<a x=1/>" },
        { "attributes not separated", "<a x=\"1\"y=\"2\"/>" },
        { "unterminated value", "<a x=\"1/>" },
        { "< in a value", "<a x=\"<\"/>" },
        { "unknown entity", "<a>&nbsp;</a>" },
        { "entity without ;", "<a>&amp</a>" },
        { "character reference 0", "<a>&#0;</a>" },
        { "character reference too large", "<a>&#x110000;</a>" },
        { "mismatched close tag", "<a><b></a></b>" },
        { "element left open", "<a><b/>" },
        { "two roots", "<a/><b/>" },
        { "text after the root", "<a/>x" },
        { "document type", "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>" },
        { "unterminated comment", "<a><!-- </a>" },
        { "unterminated CDATA", "<a><![CDATA[x</a>" },
        { "control character", "<a>\x01</a>" },
        { "name starting with a digit", "<1a/>" },
        { "nested deeper than the limit", nested (StateXmlReader::maxDepth + 1) },
        { "longer than the limit", "<a>" + std::string (StateXmlReader::maxBytes, ' ') + "</a>" },
        { "processing instruction before the root", "<?p?><a/>" },
        { "processing instruction after the root", "<a/><?p?>" },
        { "entity declared in a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "the same attribute twice", "<a x=\"1\" x=\"2\"/>" },
        { "]]> in text", "<a>]]></a>" },
        { "-- inside a comment", "<a><!-- x -- y --></a>" },
        { "declaration after whitespace", " <?xml version=\"1.0\"?><a/>" },
        { "character reference to a surrogate", "<a>&#xD800;</a>" },
        { "invalid UTF-8", "<a>\xc3</a>" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (check (c.text)) << c.what;

    // Together with the refused case of maxDepth + 1, this fixes the limit as inclusive.
    EXPECT_TRUE (check (nested (StateXmlReader::maxDepth))) << "nesting at the limit";
}

TEST (StateXmlReader, AStateThatFreezesTheParserIsIgnoredAtOnce)
{
    // Before the gate, loading this never returned.
    const auto blob = wrapAsBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <BitcrushOutputParams>"
                                  "<PARAM id=\"bits\" value=\"4.0\"/><?p?>x</BitcrushOutputParams>");

    std::promise<std::pair<float, bool>> result;
    auto loaded = result.get_future();

    // On a thread of its own, so that a hang is reported instead of stalling the suite.
    std::thread ([&blob, &result] {
        test::ProcessorFixture fixture (48000.0, 256);
        fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        // The result is set only after the load has returned, so a ready future means that the
        // load finished.
        result.set_value ({ fixture.get ("bits"), StateBlob::isStateBlob (blob.getData(), (int) blob.getSize()) });
    }).detach();

    if (loaded.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "loading the state hangs";
        // Returning would destroy blob and result while the detached thread may still use them,
        // and joining a hung thread would never end. _Exit ends the process without running
        // destructors.
        std::_Exit (1);
    }

    const auto [bits, accepted] = loaded.get();
    // A fresh fixture holds 24 bits and the blob carries 4, so a 4 here would mean that the part
    // before the processing instruction was applied.
    EXPECT_FLOAT_EQ (bits, 24.0f) << "the broken state must leave the current value";
    EXPECT_FALSE (accepted);
}
