/*
 * Builds, as strings, the three Turtle texts of the LV2 bundle: the manifest, the description of
 * both plugin variants and their UI, and the factory presets. The manifest points to the other two
 * by file name, and the shared URI strings together with presetUri make an entry in one text refer
 * to the same thing in another. The description calls plugin once per variant, which walks the
 * processor's parameters in layout order and takes each port's text from the helpers in the
 * unnamed namespace. Indexes and symbols come from Lv2PortLayout, which the plugin's UI also uses
 * to match ports to parameters. Nothing is written to disk here; the caller gets the text.
 */
#include "lv2/Lv2Turtle.h"

#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2PortLayout.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/PresetLibrary.h"
#include "text/NumberText.h"

#include <algorithm>
#include <map>

namespace
{
    // Heads the description and the presets; the manifest writes a shorter set of its own. A
    // prefix used anywhere in those two texts must be declared here, or a Turtle parser rejects
    // the file.
    const juce::String prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                  "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                  "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                  "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

    const juce::String pluginUri = VOZ_LV2_URI;
    const juce::String sidechainPluginUri = VOZ_LV2_SIDECHAIN_URI;
    // Made from pluginUri, so it has to stay below it: strings at namespace scope in one source
    // file are initialised from top to bottom.
    const juce::String uiUri = pluginUri + ":UI";

    /** The unit each parameter is shown in; the bit depth and hold lengths have units of
        their own, described in the file. */
    juce::String unitOf (const juce::String& parameterID)
    {
        // Keyed by the exact parameter identifier, including case and spaces. The values are
        // finished Turtle terms, either a prefixed name or a full URI in angle brackets, and go
        // into the text unquoted.
        static const std::map<juce::String, juce::String> units {
            { "Gain In", "units:db" }, { "Gain Out", "units:db" },
            { "frequency", "units:hz" }, { "rate_hz", "units:hz" }, { "jitter", "units:pc" }, { "rate1", "units:hz" }, { "rate2", "units:hz" }, { "rate3", "units:hz" }, { "amount3", "units:hz" },
            { "bits", "<" VOZ_LV2_URI "#bits>" }, { "amount1", "<" VOZ_LV2_URI "#bits>" },
            { "Rate", "<" VOZ_LV2_URI "#samples>" }, { "amount2", "<" VOZ_LV2_URI "#samples>" },
        };

        // An identifier that is not in the table gives an empty string, and parameterPort then
        // leaves the unit line out.
        const auto found = units.find (parameterID);
        return found != units.end() ? found->second : juce::String();
    }

    // Makes a Turtle string literal. Backslashes are doubled before quotes are escaped; the other
    // way round, the backslash just added before a quote would be doubled too and the quote would
    // end the literal early. Line breaks are not escaped, so the text must be a single line.
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // Gives only the inside of a port's brackets; plugin writes the brackets and the commas
    // between ports. The channel counts from 0 while symbol and name count from 1, so input
    // channel 0 becomes "audio_in_1", designated left.
    juce::String audioPort (uint32_t index, bool isInput, int channel)
    {
        const juce::String direction = isInput ? "in" : "out";
        return "\t\ta lv2:" + juce::String (isInput ? "InputPort" : "OutputPort") + " , lv2:AudioPort ;\n"
               "\t\tlv2:index " + juce::String (index) + " ;\n"
               "\t\tlv2:symbol \"audio_" + direction + "_" + juce::String (channel + 1) + "\" ;\n"
               "\t\tlv2:name \"Audio " + (isInput ? "In " : "Out ") + juce::String (channel + 1) + "\" ;\n"
               "\t\tlv2:designation pg:" + (channel == 0 ? "left" : "right") + " ;\n";
    }

    juce::String sidechainPort (uint32_t index, int channel)
    {
        // Optional: a host may leave it unconnected (silence), and one that connects audio
        // inputs in their order fills the main ones first.
        return "\t\ta lv2:InputPort , lv2:AudioPort ;\n"
               "\t\tlv2:index " + juce::String (index) + " ;\n"
               "\t\tlv2:symbol \"sidechain_in_" + juce::String (channel + 1) + "\" ;\n"
               "\t\tlv2:name \"Sidechain In " + juce::String (channel + 1) + "\" ;\n"
               "\t\tlv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n";
    }

    /** A choice's name as a host lists it. In a list of fractions ("1", "1/2", "1/4" …) a
        whole number is written as one too ("1/1"): some hosts (Ardour's generic controls)
        take a label that begins another label for that one, and so lose entries. */
    juce::String scalePointLabel (const juce::StringArray& choices, int index)
    {
        const auto& name = choices[index];
        const auto isFraction = [] (const juce::String& s) { return s.containsChar ('/'); };
        // True when exactly one choice has no slash. For "1", "1/2", "1/4" the count is 2 and the
        // size 3, so "1" becomes "1/1" while the other two keep their names. With two whole
        // numbers in such a list the count falls short and both stay as they are.
        const auto othersAreFractions = std::count_if (choices.begin(), choices.end(), isFraction) == choices.size() - 1;

        if (! isFraction (name) && othersAreFractions && name.containsOnly ("0123456789"))
            return name + "/1";

        return name;
    }

    // The index is the parameter's place in the layout, not its port. Index 38, for example, is
    // port 44 in the plain plugin and port 46 in the one with a sidechain, whose own inputs take
    // 44 and 45.
    juce::String parameterPort (const juce::RangedAudioParameter& parameter, int index, bool withSidechain)
    {
        const auto& range = parameter.getNormalisableRange();
        // The framework keeps defaults normalised from 0 to 1, but the port's default must be in
        // the same units as its minimum and maximum. In an unskewed range from 0 to 50, a stored
        // 0.5 is written as 25.
        const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

        juce::String port;
        port << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) Lv2PortLayout::portForParameter (index, withSidechain) << " ;\n"
             << "\t\tlv2:symbol " << quoted (Lv2PortLayout::symbolFor (parameter.getParameterID())) << " ;\n"
             << "\t\tlv2:name " << quoted (parameter.getName (100)) << " ;\n"
             << "\t\tlv2:default " << Lv2Turtle::number (defaultValue) << " ;\n"
             << "\t\tlv2:minimum " << Lv2Turtle::number (range.start) << " ;\n"
             << "\t\tlv2:maximum " << Lv2Turtle::number (range.end) << " ;\n";

        // Switches and choices are ranged parameters as well, so they are picked out by type
        // first, and only what remains is judged by its range. A port may carry several
        // portProperty lines; in Turtle they add up rather than replace each other.
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            port << "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n";
        }
        else if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        {
            port << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";

            // The value of each scale point is the choice's index, which is also what the
            // parameter holds in its own units, so the order of the choices is part of the port's
            // meaning.
            for (int i = 0; i < choice->choices.size(); ++i)
                port << "\t\tlv2:scalePoint [ rdfs:label " << quoted (scalePointLabel (choice->choices, i)) << " ; rdf:value " << Lv2Turtle::number (i) << " ] ;\n";
        }
        else
        {
            // Whole-number steps (the hold length) are integers; skewed ranges that start
            // above zero, and ranges whose middle is the geometric mean of their ends, are
            // shown logarithmically (a logarithm of a zero minimum has no meaning).
            if (range.interval == 1.0f && range.start == std::floor (range.start))
                port << "\t\tlv2:portProperty lv2:integer ;\n";

            // For a range from 20 to 20000 this is about 632.5, and the range's midpoint must lie
            // within a thousandth of that, about 0.63. Ends of opposite sign give no number here,
            // but the test for a start above zero comes first and keeps that from being compared.
            const auto geometricMiddle = std::sqrt ((double) range.start * (double) range.end);
            const auto logarithmic = range.start > 0.0f
                                  && std::abs ((double) range.convertFrom0to1 (0.5f) - geometricMiddle) < 1.0e-3 * geometricMiddle;

            // Both tests are needed: a range built on its own conversion functions keeps a skew of
            // 1, so only its midpoint shows that it is logarithmic.
            if ((range.skew != 1.0f && range.start > 0.0f) || logarithmic)
                port << "\t\tlv2:portProperty pprop:logarithmic ;\n";
        }

        if (const auto unit = unitOf (parameter.getParameterID()); unit.isNotEmpty())
            port << "\t\tunits:unit " << unit << " ;\n";

        return port;
    }
}

juce::String Lv2Turtle::number (double value)
{
    // Nine significant digits are enough to tell any two single-precision values apart, so a
    // default or limit can be read back as the same float.
    auto result = NumberText::formatSignificant (value, 9);

    // Turtle reads a bare "2" as an integer, so it becomes "2.0"; "0.5" and "1e-05" already have a
    // point or an exponent and stay as they are.
    if (! result.containsAnyOf (".eE"))
        result << ".0";

    return result;
}

// The manifest and the presets text both call this, so their entries meet under one URI. It
// depends on the preset's name and not its place: reordering the bank changes nothing, renaming a
// preset gives it a new URI, and two names must not reduce to the same one. The index must lie
// inside the bank, as it is not checked.
juce::String Lv2Turtle::presetUri (int index)
{
    // From the name: letters and digits, every other run of characters one "-".
    juce::String slug;

    // "Lo-Fi  Drum #2!" grows to "lo-fi-drum-2-": a separator adds nothing when the text already
    // ends in one. The last step cuts the trailing "-", but one at the front would stay.
    for (auto c : juce::String (FactoryPresets::bank()[(size_t) index].name).toLowerCase())
        slug << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c)
                                                                : (slug.endsWith ("-") ? juce::String() : juce::String ("-")));

    return pluginUri + "#preset-" + slug.trimCharactersAtEnd ("-");
}

// The binary's name goes between angle brackets unescaped, so it must already be valid as a
// relative URI, without spaces for instance.
juce::String Lv2Turtle::manifest (const juce::String& binaryName)
{
    juce::String ttl = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";

    // Both variants and the UI name the same binary, so a host tells them apart by URI alone.
    for (const auto& uri : { pluginUri, sidechainPluginUri })
        ttl << "<" + uri + ">\n"
               "\ta lv2:Plugin ;\n"
               "\tlv2:binary <" + binaryName + "> ;\n"
               "\trdfs:seeAlso <" + descriptionFileName + "> .\n\n";

    ttl << "<" + uiUri + ">\n"
           "\ta ui:X11UI ;\n"
           "\tlv2:binary <" + binaryName + "> ;\n"
           "\trdfs:seeAlso <" + descriptionFileName + "> .\n";

    for (int i = 0; i < (int) FactoryPresets::bank().size(); ++i)
        ttl << "\n<" << presetUri (i) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> , <" << sidechainPluginUri << "> ;\n"
            << "\trdfs:seeAlso <" << presetsFileName << "> .\n";

    return ttl;
}

// The processor must really be a BitCrusherAudioProcessor, since it is cast to one without a check
// to get each preset's state.
juce::String Lv2Turtle::presets (juce::AudioProcessor& processor)
{
    juce::String ttl = prefixes;

    // The key the state is stored under, described so that tools know what it holds.
    ttl << "<" << Lv2Plugin::stateKey() << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"vozareZOZA state\" ;\n"
        << "\trdfs:comment \"The plugin's whole state: its state blob, base64-encoded.\" .\n\n";

    // The factory bank: no folder of files.
    for (const auto& entry : PresetLibrary::entries ({}))
    {
        // The index carried by the entry, not its place in this list, selects the URI, the port
        // values and the state, so all three belong to the same preset whatever the list's order.
        const auto i = entry.factoryIndex;

        ttl << "<" << presetUri (i) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (entry.name) << " ;\n"
            << "\trdfs:comment " << quoted (entry.category + " preset of the factory bank") << " ;\n"
            << "\tlv2:port [\n";

        // Every control port's value, as a host that restores only ports sets them.
        const auto& all = processor.getParameters();

        for (int p = 0; p < all.size(); ++p)
        {
            // Cast without a check, so every parameter in the layout must be a ranged one.
            const auto& ranged = *static_cast<juce::RangedAudioParameter*> (all[p]);

            // From the second parameter on, this first closes the previous port's bracket; the
            // last is closed after the loop. Ports are named by symbol, so the index shift of the
            // sidechain variant plays no part here, but the symbol must be made exactly as in
            // parameterPort.
            ttl << (p == 0 ? "" : "\t] , [\n")
                << "\t\tlv2:symbol " << quoted (Lv2PortLayout::symbolFor (ranged.getParameterID())) << " ;\n"
                << "\t\tpset:value " << number (FactoryPresets::valueOf (i, ranged)) << " ;\n";
        }

        // And the state, as a host that restores state sets it: the very same patch.
        const auto blob = static_cast<BitCrusherAudioProcessor&> (processor).getProgramStateForHost (i);
        ttl << "\t] ;\n"
            << "\tstate:state [\n"
            << "\t\t<" << Lv2Plugin::stateKey() << "> " << quoted (blob.toBase64Encoding()) << "\n"
            << "\t] .\n\n";
    }

    return ttl;
}

juce::String Lv2Turtle::description (const juce::AudioProcessor& processor)
{
    juce::String ttl = prefixes;

    // These two subjects must spell the same URIs as the table in unitOf. They are built on the
    // plain plugin's URI and serve both variants.
    ttl << "<" << pluginUri << "#bits>\n\ta units:Unit ;\n\trdfs:label \"bits\" ;\n\tunits:symbol \"bits\" ;\n\tunits:render \"%.2f bits\" .\n\n"
        << "<" << pluginUri << "#samples>\n\ta units:Unit ;\n\trdfs:label \"samples\" ;\n\tunits:symbol \"smp\" ;\n\tunits:render \"%.2f samples\" .\n\n";

    ttl << plugin (processor, false) << plugin (processor, true);

    // The idle interface is required because Lv2Ui delivers the editor's messages and sends
    // parameter changes from its idle call, and the parent because it drops the editor without
    // one. Instance access and resize are optional: the UI then uses a processor of its own, or
    // skips telling the host its size.
    ttl << "<" << uiUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:noUserResize , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";

    return ttl;
}

juce::String Lv2Turtle::plugin (const juce::AudioProcessor& processor, bool withSidechain)
{
    juce::String ttl;
    // The port list is one chain: this opens the first bracket, each later port is preceded by the
    // closing of the one before, and the end of the function closes the last. The fixed ports come
    // first, in the index order of Lv2PortLayout.
    ttl << "<" << (withSidechain ? sidechainPluginUri : pluginUri) << ">\n"
        << "\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;\n"
        << "\tdoap:name \"vozareZOZA" << (withSidechain ? " (sidechain)" : "") << "\" ;\n"
        << "\trdfs:comment \"Bit-depth and sample-and-hold crusher with a resonant filter, three LFOs and an envelope follower"
        << (withSidechain ? ", which may listen to the sidechain inputs" : "") << ".\" ;\n"
        << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name \"vozareZOZA\" ;\n\t\tfoaf:homepage <https://vozarezoza.org>\n\t] ;\n"
        << "\tlv2:minorVersion 7 ;\n\tlv2:microVersion 0 ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
        << "\tui:ui <" << uiUri << "> ;\n"
        << "\tlv2:port [\n"
        << audioPort (Lv2PortLayout::audioInLeft, true, 0) << "\t] , [\n"
        << audioPort (Lv2PortLayout::audioInRight, true, 1) << "\t] , [\n"
        << audioPort (Lv2PortLayout::audioOutLeft, false, 0) << "\t] , [\n"
        << audioPort (Lv2PortLayout::audioOutRight, false, 1) << "\t] , [\n"
        << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << (int) Lv2PortLayout::enabled << " ;\n"
        << "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n"
        << "\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
        << "\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n"
        << "\t] , [\n"
        << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
        << "\t\tlv2:index " << (int) Lv2PortLayout::control << " ;\n"
        << "\t\tlv2:symbol \"control\" ;\n\t\tlv2:name \"Control\" ;\n"
        << "\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tatom:supports time:Position ;\n"
        << "\t\tlv2:designation lv2:control ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional ;\n";

    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        // In index order: the sidechain's ports stand after the ports of the parameters the
        // plugin with a sidechain was first released with.
        if (withSidechain && i == Lv2PortLayout::parametersBeforeSidechain)
            ttl << "\t] , [\n" << sidechainPort (Lv2PortLayout::sidechainLeft, 0)
                << "\t] , [\n" << sidechainPort (Lv2PortLayout::sidechainRight, 1);

        // The separator is written together with the port, so the chain stays well formed even if
        // a parameter is passed over.
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]))
            ttl << "\t] , [\n" << parameterPort (*ranged, i, withSidechain);
    }

    // With exactly 38 parameters the loop ends at index 37 and never reaches the place where it
    // would insert the sidechain ports, so they are added here. With more, the loop has already
    // written them, and the equality keeps them from appearing twice.
    if (withSidechain && parameters.size() == Lv2PortLayout::parametersBeforeSidechain)
        ttl << "\t] , [\n" << sidechainPort (Lv2PortLayout::sidechainLeft, 0)
            << "\t] , [\n" << sidechainPort (Lv2PortLayout::sidechainRight, 1);

    ttl << "\t] .\n\n";
    return ttl;
}
