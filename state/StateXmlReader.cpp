/*
 * Turns untrusted text into an XmlElement tree by letting expat call back into a Builder as it
 * reads. Start and end callbacks keep a stack of open elements, the innermost last, and character
 * data gathers until the next tag attaches it to that element. A callback that meets something
 * unacceptable marks the Builder refused and stops expat, and parse() gives out the tree only if
 * expat reported success, nothing was refused and the stack is empty again. The Builder's address
 * is expat's user data, so it has to outlive the XML_Parse call.
 */
#include "state/StateXmlReader.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace
{
    /** The document being built, and whether it is still of the accepted shape. */
    struct Builder
    {
        XML_Parser parser = nullptr;
        std::unique_ptr<juce::XmlElement> root;
        // Pointers into the tree that root owns, outermost first; these entries own nothing.
        std::vector<juce::XmlElement*> open;
        // Expat may deliver one run of text in several calls, so the pieces collect here until a
        // tag ends the run. Comments have no handler, so "a<!-- x -->b" gathers as "ab".
        juce::String pendingText;
        bool refused = false;

        void refuse()
        {
            // The flag is needed besides the stop, as expat can still deliver the end of an empty
            // element after being stopped in its start callback.
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        // Adjacent runs of text and CDATA become one text element, as the framework's reader
        // makes them; whitespace between elements is dropped, as it drops it.
        void flushText()
        {
            // Trimming only decides whether the text counts: " a " is stored with its spaces.
            if (! open.empty() && pendingText.trim().isNotEmpty())
                open.back()->addChildElement (juce::XmlElement::createTextElement (pendingText));

            pendingText.clear();
        }

        static void XMLCALL startElement (void* data, const XML_Char* name, const XML_Char** attributes)
        {
            auto& b = *static_cast<Builder*> (data);
            b.flushText();

            // The size is the number of ancestors: with 31 open the 32nd level is accepted, with
            // 32 open the next is refused.
            if ((int) b.open.size() >= StateXmlReader::maxDepth)
                return b.refuse();

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            // Expat passes names and values alternately, ended by a null name.
            for (auto** a = attributes; a[0] != nullptr; a += 2)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));

            auto* raw = element.get();

            if (b.open.empty())
                b.root = std::move (element);
            else
                b.open.back()->addChildElement (element.release());

            b.open.push_back (raw);
        }

        static void XMLCALL endElement (void* data, const XML_Char*)
        {
            auto& b = *static_cast<Builder*> (data);
            // The flush comes before the pop, because the text belongs to the element that is
            // closing.
            b.flushText();
            b.open.pop_back();
        }

        static void XMLCALL characters (void* data, const XML_Char* text, int length)
        {
            static_cast<Builder*> (data)->pendingText += juce::String::fromUTF8 (text, length);
        }

        static void XMLCALL processingInstruction (void* data, const XML_Char*, const XML_Char*)
        {
            static_cast<Builder*> (data)->refuse();
        }

        static void XMLCALL documentType (void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<Builder*> (data)->refuse();
        }

        static void XMLCALL entityDeclaration (void* data, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            static_cast<Builder*> (data)->refuse();
        }
    };

    struct ParserDeleter
    {
        void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
    };
}

std::unique_ptr<juce::XmlElement> StateXmlReader::parse (const char* text, size_t length)
{
    if (text == nullptr)
        return {};

    // From here on length excludes any NUL, so text that starts with one counts as empty. The
    // limit is checked on this shortened length and also keeps the cast to int below within range.
    length = strnlen (text, length);

    if (length == 0 || length > maxBytes)
        return {};

    // The blob's text is UTF-8 whatever its declaration says.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    Builder builder;
    builder.parser = parser.get();
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), Builder::startElement, Builder::endElement);
    XML_SetCharacterDataHandler (parser.get(), Builder::characters);
    XML_SetProcessingInstructionHandler (parser.get(), Builder::processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), Builder::documentType);
    XML_SetEntityDeclHandler (parser.get(), Builder::entityDeclaration);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // XML_TRUE marks this as the last piece, so an element left unclosed at the end is an error
    // and not a wait for more.
    const auto status = XML_Parse (parser.get(), text, (int) length, XML_TRUE);

    if (status != XML_STATUS_OK || builder.refused || builder.root == nullptr || ! builder.open.empty())
        return {};

    // The move is written out because a member of a local object is not moved implicitly on
    // return.
    return std::move (builder.root);
}
