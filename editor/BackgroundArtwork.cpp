#include "editor/BackgroundArtwork.h"

namespace
{
    // The picture is 620 pixels high and drawn 650 high; its features are placed in its own
    // pixels and stretched by the same factor, so both versions line up.
    constexpr float pictureHeight = 620.0f;

    // Everything but the gradient lies above this row of the picture, the name's shadow
    // included (baseline 62, shadow 3 lower and 6 wide).
    constexpr float headerHeight = 80.0f;

    constexpr juce::uint32 topLeftGrey = 0xff333333;
    constexpr juce::uint32 bottomRightGrey = 0xff1a1a1a;
    constexpr juce::uint32 logoGrey = 0xff8a8a8a;
    constexpr juce::uint32 lineGrey = 0xff6e6e6e;
    constexpr juce::uint32 nameOrange = 0xfff39221;
}

void BackgroundArtwork::paint (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (topLeftGrey), area.getTopLeft(),
                                             juce::Colour (bottomRightGrey), area.getBottomRight(), false));
    g.fillRect (area);

    // The rest lies in the header. The meters repaint what is behind them many times a
    // second; below the header that needs no glyph paths or shadow.
    const auto yScale = area.getHeight() / pictureHeight;

    if (! g.clipRegionIntersects (area.withHeight (headerHeight * yScale).getSmallestIntegerContainer()))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (area.getX(), area.getY()));

    paintBars (g, yScale);
    paintName (g, yScale);
    paintLines (g, yScale);
}

void BackgroundArtwork::paintBars (juce::Graphics& g, float yScale)
{
    // Seven bars 4 wide, 7 apart, standing on one line like a level display.
    constexpr float tops[] { 48.0f, 34.0f, 22.0f, 40.0f, 28.0f, 44.0f, 54.0f };
    constexpr float bottom = 69.0f;

    g.setColour (juce::Colour (logoGrey));

    for (int i = 0; i < (int) std::size (tops); ++i)
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (22.0f + 7.0f * (float) i, tops[i] * yScale, 26.0f + 7.0f * (float) i, bottom * yScale));
}

void BackgroundArtwork::paintName (juce::Graphics& g, float yScale)
{
    // "vozare" in orange, "ZOZA" in grey, bold, fitted to where the picture has them: from
    // x 87 to 397, capitals from y 28 to the baseline at 62.
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 48.0f, juce::Font::bold);

    juce::GlyphArrangement first, second;
    first.addLineOfText (font, "vozare", 0.0f, 0.0f);
    second.addLineOfText (font, "ZOZA", first.getBoundingBox (0, -1, true).getRight(), 0.0f);

    juce::Path orange, grey;
    first.createPath (orange);
    second.createPath (grey);

    // The baseline is at 0; the capitals' tops give the height.
    const auto capitals = grey.getBounds();
    const auto left = orange.getBounds().getX();
    const auto fit = juce::AffineTransform::translation (-left, 0.0f)
                         .scaled ((397.0f - 87.0f) / (capitals.getRight() - left), (62.0f - 28.0f) / -capitals.getY())
                         .translated (87.0f, 62.0f)
                         .scaled (1.0f, yScale);

    orange.applyTransform (fit);
    grey.applyTransform (fit);

    juce::Path both (orange);
    both.addPath (grey);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 6, { 3, 3 }).drawForPath (g, both);

    g.setColour (juce::Colour (nameOrange));
    g.fillPath (orange);
    g.setColour (juce::Colour (logoGrey));
    g.fillPath (grey);
}

void BackgroundArtwork::paintLines (juce::Graphics& g, float yScale)
{
    // Six thin grey lines, the second and fifth dashed, over one orange line.
    constexpr float left = 560.0f, right = 735.0f;

    g.setColour (juce::Colour (lineGrey));

    for (const auto y : { 26.0f, 38.0f, 44.0f, 56.0f })
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, y * yScale, right, y * yScale + 1.0f));

    for (const auto y : { 32.0f, 50.0f })
        for (float x = left; x < 723.0f; x += 14.0f)
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x, y * yScale, x + 9.0f, y * yScale + 1.0f));

    g.setColour (juce::Colour (nameOrange));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, 63.7f * yScale, right, 63.7f * yScale + 1.6f));
}
