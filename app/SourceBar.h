#pragma once

#include "app/FileExport.h"
#include "app/SourcePlayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The application's source bar, above the editor: what plays (the demo loop, an audio file
    or the device's input), Open… and files dropped on the window, play, stop, loop, the
    position with the time, a sidechain file, and Export… with its progress and Cancel.

    It keeps one size whatever the editor's scale, as a host's tool bar does. The choices are
    kept in the app's settings.
*/
class SourceBar : public juce::Component,
                  public juce::FileDragAndDropTarget,
                  private juce::Timer
{
public:
    static constexpr int height = 64;

    /** inputPlays is set true while the device's input is the source, false otherwise. */
    SourceBar (SourcePlayer& player, FileExport& exporter, juce::PropertySet* settings, juce::AudioProcessor& processor,
               juce::Value inputPlays = {});
    ~SourceBar() override;

    /** Puts back the source the settings name (the demo loop on a first start); returns a
        problem for the user when that source is gone. Never starts playing. */
    static juce::String restoreSource (SourcePlayer& player, juce::PropertySet* settings);

    /** Uses a file as the source and keeps the choice; returns a problem instead when it cannot. */
    static juce::String openFile (SourcePlayer& player, juce::PropertySet* settings, const juce::File& file);

    /** Keeps the player's source, sidechain and loop in the settings. */
    static void keepSource (const SourcePlayer& player, juce::PropertySet* settings);

    /** Uses a file as the source and keeps the choice; shows the problem when it cannot. */
    bool openFile (const juce::File& file);

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void timerCallback() override;
    void refresh();
    void sourceChosen();
    void chooseFile (bool forSidechain);
    void chooseExport();
    juce::File startFolder() const;
    void exportTo (juce::File output, std::optional<RenderOptions::SampleFormat> format, const juce::String& extension);
    void showProblem (const juce::String& title, const juce::String& message);
    void paintBackground (juce::Graphics&);
    void keep();

    SourcePlayer& player;
    FileExport& exporter;
    juce::PropertySet* settings;
    juce::AudioProcessor& processor;
    juce::Value inputPlays;

    juce::ComboBox source;
    juce::TextButton open { "Open..." }, sidechain { "Sidechain..." }, exportButton { "Export..." }, cancel { "Cancel" };
    juce::TextButton playStop { "Play" };
    juce::ToggleButton loop { "Loop" };
    juce::Slider position { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Label time;
    double exportProgress = 0.0;
    juce::Rectangle<int> progressArea;
    bool showsProgress = false;
    std::unique_ptr<juce::FileChooser> chooser;
    bool draggingPosition = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceBar)
};
