// Numbers stored or read as text mean the same in every locale: a host that leaves its
// process in the user's locale (a decimal comma in most of Europe) must neither load its
// sessions and presets as the default patch nor write them so that other hosts do.

#include "state/FactoryPresets.h"
#include "support/CommaLocale.h"
#include "support/TestSignals.h"
#include "text/NumberText.h"

#include <map>

namespace
{
    /** A patch far from the defaults: every parameter at a random place of its range,
        fractions and values in the thousands among them. */
    void randomise (test::ProcessorFixture& fixture, int seed)
    {
        juce::Random random (seed);

        for (auto* parameter : fixture.processor->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    }
}

TEST (CommaLocale, StateIsWrittenTheSameAndReadBackExactly)
{
    test::ProcessorFixture source;
    randomise (source, 3);
    const auto expected = test::parameterValues (*source.processor);
    const auto writtenInC = test::stateOf (*source.processor);

    test::CommaLocale german;
    VOZ_ASSERT_COMMA_LOCALE (german);

    // The same bytes, whichever locale wrote them: another host must read them.
    EXPECT_EQ (test::stateOf (*source.processor), writtenInC);

    // Read back in the comma locale, both what it wrote and what the C locale wrote.
    test::ProcessorFixture target;
    target.processor->setStateInformation (writtenInC.getData(), (int) writtenInC.getSize());
    EXPECT_EQ (test::parameterValues (*target.processor), expected);

    test::ProcessorFixture again;
    const auto writtenInGerman = test::stateOf (*source.processor);
    again.processor->setStateInformation (writtenInGerman.getData(), (int) writtenInGerman.getSize());
    EXPECT_EQ (test::parameterValues (*again.processor), expected);
}

TEST (CommaLocale, EveryFactoryProgramLoadsItsValues)
{
    test::ProcessorFixture inC;
    std::vector<std::map<juce::String, float>> expected;

    for (int i = 0; i < inC.processor->getNumPrograms(); ++i)
    {
        inC.processor->setCurrentProgram (i);
        expected.push_back (test::parameterValues (*inC.processor));
    }

    test::CommaLocale german;
    VOZ_ASSERT_COMMA_LOCALE (german);
    test::ProcessorFixture fixture;

    for (int i = 0; i < fixture.processor->getNumPrograms(); ++i)
    {
        // From another program each time, so that a program left at the defaults shows.
        fixture.processor->setCurrentProgram ((i + 1) % fixture.processor->getNumPrograms());
        fixture.processor->setCurrentProgram (i);
        EXPECT_EQ (test::parameterValues (*fixture.processor), expected[(size_t) i]) << fixture.processor->getProgramName (i);

        // And the bank's own values are what the program holds.
        for (const auto& [id, value] : FactoryPresets::bank()[(size_t) i].values)
        {
            auto* parameter = fixture.processor->parameters.getParameter (id);
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), parameter->convertFrom0to1 (parameter->convertTo0to1 (value)))
                << fixture.processor->getProgramName (i) << " " << id;
        }
    }
}

TEST (NumberText, ReadsAndWritesTheSameInEveryLocale)
{
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] {
        { "4.5", 4.5 },      { " -6 ", -6.0 },   { "+4", 4.0 },     { "1e3", 1000.0 },
        { "12000.0", 12000.0 }, { ".5", 0.5 },   { "4,5", {} },     { "0x10", {} },
        { "inf", {} },       { "-infinity", {} }, { "nan", {} },     { "", {} },
        { "+-4", {} },       { "4 5", {} },       { "1.2.3", {} },   { "8 bit", {} },
    };

    const auto check = [&] (const char* where)
    {
        for (const auto& c : cases)
            EXPECT_EQ (NumberText::parse (juce::String (c.text)), c.value) << where << ": \"" << c.text << "\"";

        for (const auto value : { 0.1, 0.885f * 1.0, 8000.0, -60.0, 1.0e-7, 123456789.25 })
        {
            const auto text = NumberText::format (value);
            EXPECT_FALSE (text.containsChar (',')) << where << ": " << text;
            EXPECT_EQ (NumberText::parse (text), value) << where << ": " << text;
        }

        EXPECT_EQ (NumberText::format (8000.0), "8000.0") << where;
        EXPECT_EQ (NumberText::format (2.5, 3), "2.500") << where;
        EXPECT_EQ (NumberText::formatSignificant (0.1f, 9), "0.100000001") << where;
    };

    check ("C locale");
    test::CommaLocale german;
    VOZ_ASSERT_COMMA_LOCALE (german);
    check (test::CommaLocale::name);
    EXPECT_TRUE (NumberText::userWritesDecimalComma());
}
