/*
 * Wraps a parameter tree as a binary blob and unwraps it again. Unwrapping treats the bytes as
 * possibly damaged: header and length are checked before the text goes to the reader.
 */
#include "state/StateBlob.h"

#include "state/StateSanitiser.h"
#include "state/StateXmlReader.h"

const juce::Identifier StateBlob::stateType { "BitcrushOutputParams" };

juce::MemoryBlock StateBlob::fromState (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
{
    // A ValueTree passed by value still refers to the caller's tree, so replaced values show up
    // there too.
    StateSanitiser::sanitiseOutgoing (state, parameters);
    juce::MemoryBlock blob;

    if (const auto xml = StateSanitiser::createXml (state))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    return blob;
}

std::unique_ptr<juce::XmlElement> StateBlob::toXml (const void* data, int sizeInBytes)
{
    // The framework's binary wrapper: its magic number, the text's length, the text.
    constexpr juce::uint32 magicNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // The stored length cannot reach past the data: 100 bytes claiming 500 give 92, and 0xffffffff
    // turns into -1, refused below.
    const auto textLength = juce::jmin (sizeInBytes - 8, storedLength);

    if (textLength <= 0)
        return {};

    return StateXmlReader::parse (static_cast<const char*> (data) + 8, (size_t) textLength);
}

bool StateBlob::isStateBlob (const void* data, int sizeInBytes)
{
    const auto xml = toXml (data, sizeInBytes);
    return xml != nullptr && xml->hasTagName (stateType.toString());
}
