#include "state/StateBlob.h"

#include "state/StateSanitiser.h"
#include "state/StateTextCheck.h"

const juce::Identifier StateBlob::stateType { "BitcrushOutputParams" };

juce::MemoryBlock StateBlob::fromState (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
{
    StateSanitiser::sanitiseOutgoing (state, parameters);
    juce::MemoryBlock blob;

    if (const auto xml = StateSanitiser::createXml (state))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    return blob;
}

std::unique_ptr<juce::XmlElement> StateBlob::toXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // The framework's XML parser reads past the end of text that is not valid UTF-8 (a
    // multi-byte sequence cut short by the end of the text), and never returns from some
    // malformed XML. No state of ours holds such text, so it never reaches the parser.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textLength = juce::jmin (sizeInBytes - 8, storedLength);

    const auto* text = static_cast<const char*> (data) + 8;

    if (textLength <= 0 || ! juce::CharPointer_UTF8::isValidString (text, textLength)
        || ! StateTextCheck::isPlainWellFormedXml (text, (size_t) textLength))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

bool StateBlob::isStateBlob (const void* data, int sizeInBytes)
{
    const auto xml = toXml (data, sizeInBytes);
    return xml != nullptr && xml->hasTagName (stateType.toString());
}
