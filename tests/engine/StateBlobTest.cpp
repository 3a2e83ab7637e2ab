/*
 * Saves, builds by hand and loads the processor's binary state, to pin down its layout and what a
 * load may change. A state taken from one fixture goes into another through setStateInformation,
 * and the receiver's parameter values and undo history show whether it was accepted: a good state
 * replaces the values and clears the history, a bad one leaves both alone. Values are chosen to
 * differ from what the receiver holds, so that an ignored load cannot pass for a successful one.
 */
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // The binary wrapper by hand: magic, a chosen length field, the text and a zero byte.
    juce::MemoryBlock makeBlob (const juce::String& xmlText, int storedLength)
    {
        juce::MemoryOutputStream out;
        // writeInt stores the low byte first, so this number becomes the bytes 56 43 32 21 in hex.
        out.writeInt (0x21324356);
        out.writeInt (storedLength);
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String stateXmlWithBitsAt (const juce::String& rootName, float bits)
    {
        test::ProcessorFixture source;
        source.set ("bits", bits);
        auto xml = source.processor->parameters.copyState().createXml();
        // Renaming the root leaves the parameters inside as they were, so whether a load works
        // depends on the name alone.
        xml->setTagName (rootName);
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    }
}

TEST (StateBlob, HasMagicLengthAndTerminator)
{
    test::ProcessorFixture fixture;
    const auto blob = test::stateOf (*fixture.processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    const auto size = blob.getSize();

    // size is unsigned: without this check, size - 9 below would wrap round on a short blob. The 9
    // bytes are 4 of magic, 4 of length and 1 terminator.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone: a blob of 509 bytes stores 500.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), size - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<BitcrushOutputParams"));
    EXPECT_TRUE (text.contains ("id=\"sync filterFreq speed\""));
}

TEST (StateBlob, RoundTripRestoresEveryValueAndClearsUndo)
{
    test::ProcessorFixture source;

    // Move every parameter off its default, to a value on its own step grid.
    for (auto* parameter : source.processor->getParameters())
        parameter->setValueNotifyingHost (0.37f);

    // Read back rather than taken as 0.37, since a parameter may snap to its own steps.
    const auto expected = test::parameterValues (*source.processor);
    ASSERT_EQ ((int) expected.size(), test::numParameters());
    const auto blob = test::stateOf (*source.processor);

    test::ProcessorFixture target;
    // A change made through the Value enters the undo history, which gives the load something to
    // clear.
    target.processor->parameters.getParameterAsValue ("bits").setValue (5.0f);
    ASSERT_TRUE (target.processor->undoManager.canUndo());

    target.processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (test::parameterValues (*target.processor), expected);
    EXPECT_FALSE (target.processor->undoManager.canUndo());

    // Loading the same blob again changes nothing, and saving gives the same bytes.
    target.processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (test::parameterValues (*target.processor), expected);
    EXPECT_EQ (test::stateOf (*target.processor), blob);
}

TEST (StateBlob, RootNameIsMatchedWithoutCaseAndLongLengthFieldIsCut)
{
    struct Case { const char* root; int extraLength; float expectedBits; };

    // 7.5 is not the default of bits, so a refused load would fail the check. In the third case a
    // text of N bytes claims N + 1000, past the end of the blob, yet must load from the bytes that
    // are there.
    for (const auto& c : { Case { "bitcrushoutputparams", 0, 7.5f },
                           Case { "BITCRUSHOUTPUTPARAMS", 0, 7.5f },
                           Case { "BitcrushOutputParams", 1000, 7.5f } })
    {
        test::ProcessorFixture fixture;
        const auto text = stateXmlWithBitsAt (c.root, 7.5f);
        const auto blob = makeBlob (text, (int) text.getNumBytesAsUTF8() + c.extraLength);

        fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (fixture.get ("bits"), c.expectedBits) << c.root << " +" << c.extraLength;
    }
}

TEST (StateBlob, InvalidBlobsChangeNeitherValuesNorUndoHistory)
{
    const auto goodText = stateXmlWithBitsAt ("BitcrushOutputParams", 3.0f);
    const auto goodLength = (int) goodText.getNumBytesAsUTF8();
    const auto otherText = stateXmlWithBitsAt ("OtherParams", 3.0f);
    const juce::MemoryBlock plainXml (goodText.toRawUTF8(), (size_t) goodLength);
    juce::Random random (42);
    juce::MemoryBlock noise (300);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // A sizeOverride of 0 stands for the blob's real size, so the null pointer case passes null
    // together with a positive size.
    struct Case { const char* what; juce::MemoryBlock blob; int sizeOverride; bool nullData; };
    const Case cases[] {
        { "null pointer",          makeBlob (goodText, goodLength), 0, true },
        { "negative size",         makeBlob (goodText, goodLength), -5, false },
        { "header only (8 bytes)", makeBlob (goodText, goodLength), 8, false },
        { "length field 0",        makeBlob (goodText, 0), 0, false },
        { "negative length field", makeBlob (goodText, -12), 0, false },
        { "other root element",    makeBlob (otherText, (int) otherText.getNumBytesAsUTF8()), 0, false },
        { "not XML",               makeBlob ("this is not xml at all", 22), 0, false },
        { "plain XML, no header",  plainXml, 0, false },
        { "random bytes",          noise, 0, false },
    };

    for (const auto& c : cases)
    {
        test::ProcessorFixture fixture;
        // Every case needs an undo step and a changed value that a wrongly accepted blob would
        // wipe out.
        fixture.processor->parameters.getParameterAsValue ("Rate").setValue (9.0f);
        ASSERT_TRUE (fixture.processor->undoManager.canUndo());
        const auto before = test::parameterValues (*fixture.processor);

        const auto size = c.sizeOverride != 0 ? c.sizeOverride : (int) c.blob.getSize();
        fixture.processor->setStateInformation (c.nullData ? nullptr : c.blob.getData(), size);

        EXPECT_EQ (test::parameterValues (*fixture.processor), before) << c.what;
        EXPECT_TRUE (fixture.processor->undoManager.canUndo()) << c.what;
    }
}
