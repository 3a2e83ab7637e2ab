/*
 * The strip of controls that picks what plays, moves through it and exports it. Its handlers pass
 * the user's choice to the player or the exporter, write it to the settings with keep() and then
 * call refresh(), which sets the controls from the player's real state. A timer calls refresh()
 * too and collects problems and export results that arise on their own. The static functions do
 * the same work on a player and settings without needing a bar. Settings may be null throughout;
 * then nothing is remembered.
 */
#include "app/SourceBar.h"

#include "app/AudioFileOpener.h"
#include "app/DemoLoop.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "cli/FileRenderer.h"

namespace
{
    // The ids start at 1 because a ComboBox uses 0 for no selection.
    enum SourceItem { demoItem = 1, fileItem = 2, inputItem = 3 };

    const juce::String sourceKey = "source", fileKey = "sourceFile", folderKey = "sourceFolder",
                       sidechainKey = "sidechainFile", loopKey = "sourceLoop";

    /** Minutes, seconds and tenths, the same in every locale. */
    juce::String clock (double seconds)
    {
        // Counting in whole tenths rounds down once, so the parts agree: 75.38 s becomes 753
        // tenths and reads 1:15.3. Negative times show as zero.
        const auto tenths = (juce::int64) std::floor (juce::jmax (0.0, seconds) * 10.0);
        return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "."
               + juce::String (tenths % 10);
    }

    struct ExportChoice
    {
        const char* label;
        const char* extension;
        std::optional<RenderOptions::SampleFormat> format;
    };

    // The menu and chooser callbacks keep references to these entries after chooseExport() has
    // returned, so the array must have static lifetime.
    const ExportChoice exportChoices[] = {
        { "WAV, 32-bit float", ".wav", RenderOptions::SampleFormat::float32 },
        { "WAV, 24-bit", ".wav", RenderOptions::SampleFormat::int24 },
        { "WAV, 16-bit", ".wav", RenderOptions::SampleFormat::int16 },
        { "AIFF, 24-bit", ".aiff", RenderOptions::SampleFormat::int24 },
        { "AIFF, 16-bit", ".aiff", RenderOptions::SampleFormat::int16 },
        { "FLAC, 24-bit", ".flac", RenderOptions::SampleFormat::int24 },
        { "FLAC, 16-bit", ".flac", RenderOptions::SampleFormat::int16 },
    };
}

// The player, the exporter, the settings and the processor are held by reference or pointer and
// must outlive the bar. The Value refers to the same underlying source as the caller's, so setting
// it here is seen there.
SourceBar::SourceBar (SourcePlayer& sourcePlayer, FileExport& fileExport, juce::PropertySet* appSettings,
                      juce::AudioProcessor& audioProcessor, juce::Value inputPlaysValue)
    : player (sourcePlayer), exporter (fileExport), settings (appSettings), processor (audioProcessor), inputPlays (inputPlaysValue)
{
    for (auto* component : std::initializer_list<juce::Component*> { &source, &open, &sidechain, &exportButton, &playStop,
                                                                      &loop, &position, &time })
        addAndMakeVisible (component);

    // Added without being shown; refresh() makes it visible while an export runs.
    addChildComponent (cancel);

    source.setTooltip ("What plays through the effect");
    open.setTooltip ("Choose an audio file to play (WAV, AIFF, FLAC or Ogg Vorbis); or drop one on the window");
    sidechain.setTooltip ("A second file for the envelope follower's sidechain, played in step with the source");
    exportButton.setTooltip ("Render the source file through the current settings to a new file");
    playStop.setTooltip ("Play or stop the source");
    time.setJustificationType (juce::Justification::centredRight);
    position.setRange (0.0, 1.0);
    position.setColour (juce::Slider::backgroundColourId, juce::Colours::black.withAlpha (0.45f));
    position.setColour (juce::Slider::trackColourId, juce::Colour (0xfff39c2b));
    position.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    position.setTooltip ("Where the source plays");

    source.onChange = [this] { sourceChosen(); };
    open.onClick = [this] { chooseFile (false); };
    sidechain.onClick = [this]
    {
        // Without a sidechain file there is nothing to remove, so the button goes straight to the
        // chooser and skips the menu.
        if (player.getSidechainFile() == juce::File())
        {
            chooseFile (true);
            return;
        }

        juce::PopupMenu menu;
        menu.addItem ("Choose another sidechain file...", [this] { chooseFile (true); });
        menu.addItem ("No sidechain file", [this] { player.clearSidechain(); keep(); refresh(); });
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sidechain));
    };
    exportButton.onClick = [this] { chooseExport(); };
    cancel.onClick = [this] { exporter.cancel(); };
    playStop.onClick = [this]
    {
        if (player.isPlaying())
            player.stop();
        else
            player.play();

        refresh();
    };
    loop.onClick = [this] { player.setLooping (loop.getToggleState()); keep(); };
    // During a drag, refresh() leaves the slider alone and onValueChange does not seek; otherwise
    // the timer would pull the thumb from under the mouse. The one seek follows on release.
    position.onDragStart = [this] { draggingPosition = true; };
    position.onDragEnd = [this] { draggingPosition = false; player.seekSeconds (position.getValue()); };
    position.onValueChange = [this]
    {
        // Changes made outside a drag seek at once. Those from refresh() are set without
        // notification and do not come through here.
        if (! draggingPosition)
            player.seekSeconds (position.getValue());
    };

    loop.setToggleState (player.isLooping(), juce::dontSendNotification);
    setSize (560, height);
    // Fills the controls before the first timer tick, so the bar does not appear with empty ones.
    refresh();
    startTimerHz (20);
}

SourceBar::~SourceBar()
{
    stopTimer();
}

// Brings back the source, looping and sidechain of the last session. It returns an empty string
// when all went well, else text for the user; a problem with a file does not leave the player
// without a source, as long as the demo loop opens.
juce::String SourceBar::restoreSource (SourcePlayer& player, juce::PropertySet* settings)
{
    // Before the source was a choice, the app played its input, which a user who unmuted it
    // played through: that stays their source. Everyone else starts with the demo loop.
    const auto playedInputBefore = settings != nullptr && settings->containsKey ("shouldMuteInput")
                                   && ! settings->getBoolValue ("shouldMuteInput", true);
    // The older setting serves only as the default for a missing source entry: a stored
    // shouldMuteInput of false without a source gives "input", while a stored source wins over it.
    const auto kept = settings != nullptr ? settings->getValue (sourceKey, playedInputBefore ? "input" : "demo")
                                          : juce::String ("demo");

    if (settings != nullptr)
        player.setLooping (settings->getBoolValue (loopKey, true));

    // Returns before the sidechain is looked at, so a stored sidechain file is not opened for the
    // device input.
    if (kept == "input")
    {
        player.useDeviceInput();
        return {};
    }

    juce::String problem;
    auto opened = false;

    if (kept == "file")
    {
        problem = player.useFile (juce::File (settings->getValue (fileKey)));
        opened = problem.isEmpty();
    }

    // The demo loop on a first start, and in place of a file that is gone.
    if (! opened)
    {
        // Reached for "demo", for a file that failed and for an unknown stored word alike. If even
        // the loop fails, its problem is the one returned.
        if (const auto demoProblem = player.useDemoLoop(); demoProblem.isNotEmpty())
            return demoProblem;

        if (problem.isNotEmpty())
            problem << "\nThe demo loop is the source instead.";
    }

    // An empty path makes an empty File, which means no sidechain. A sidechain that fails does not
    // undo the source; its message goes on a line of its own after an earlier one.
    if (const juce::File side (settings != nullptr ? settings->getValue (sidechainKey) : juce::String()); side != juce::File())
        if (const auto sideProblem = player.useSidechainFile (side); sideProblem.isNotEmpty())
            problem << (problem.isNotEmpty() ? "\n" : "") << sideProblem;

    return problem;
}

void SourceBar::keep()
{
    keepSource (player, settings);
}

void SourceBar::keepSource (const SourcePlayer& player, juce::PropertySet* settings)
{
    if (settings == nullptr)
        return;

    const auto kind = player.getKind();
    settings->setValue (sourceKey, kind == SourcePlayer::Kind::file ? "file" : kind == SourcePlayer::Kind::demoLoop ? "demo" : "input");

    // Written only while a file is the source, so the last file stays known when the user turns to
    // the demo loop or the input. sourceChosen() and refresh() rely on that.
    if (kind == SourcePlayer::Kind::file)
        settings->setValue (fileKey, player.getFile().getFullPathName());

    // Written without a condition: with no sidechain file the path is empty, which clears the
    // entry for the next start.
    settings->setValue (sidechainKey, player.getSidechainFile().getFullPathName());
    settings->setValue (loopKey, player.isLooping());
}

// Leaves the settings untouched when the file cannot be used, so a bad file does not become the
// remembered source. Returns the problem and shows nothing itself; the member function of the same
// name adds the dialog.
juce::String SourceBar::openFile (SourcePlayer& player, juce::PropertySet* settings, const juce::File& file)
{
    if (auto problem = player.useFile (file); problem.isNotEmpty())
        return problem;

    if (settings != nullptr)
        settings->setValue (folderKey, file.getParentDirectory().getFullPathName());

    keepSource (player, settings);
    return {};
}

bool SourceBar::openFile (const juce::File& file)
{
    if (const auto problem = openFile (player, settings, file); problem.isNotEmpty())
    {
        showProblem ("Cannot open the file", problem);
        return false;
    }

    refresh();
    return true;
}

// Acts on a choice in the source list. Each branch also compares with the player's present kind,
// so picking the current source again does not restart it.
void SourceBar::sourceChosen()
{
    const auto chosen = source.getSelectedId();

    if (chosen == demoItem && player.getKind() != SourcePlayer::Kind::demoLoop)
    {
        if (const auto problem = player.useDemoLoop(); problem.isNotEmpty())
            showProblem ("Cannot play the demo loop", problem);
    }
    else if (chosen == inputItem && player.getKind() != SourcePlayer::Kind::deviceInput)
    {
        player.useDeviceInput();
    }
    else if (chosen == fileItem && player.getKind() != SourcePlayer::Kind::file)
    {
        const juce::File last (settings != nullptr ? settings->getValue (fileKey) : juce::String());

        // The entry goes back to the remembered file without asking; the chooser opens only when
        // none is known.
        if (last == juce::File())
            chooseFile (false);
        else
            openFile (last);
    }

    keep();
    // Sets the list back to what really plays. When a file failed to open, or the chooser is still
    // open, the player still has its former kind, and the entry just picked must not stay
    // selected.
    refresh();
}

void SourceBar::chooseFile (bool forSidechain)
{
    // Kept in a member because launchAsync() returns at once and the chooser has to exist until
    // its callback has run. Assigning a new one destroys the one before.
    chooser = std::make_unique<juce::FileChooser> (forSidechain ? "Choose the sidechain file" : "Choose an audio file to play",
                                                   startFolder(), AudioFileOpener::wildcard());

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, forSidechain] (const juce::FileChooser& chosen)
                          {
                              const auto file = chosen.getResult();

                              // A dismissed dialog reports an empty File; nothing changes apart
                              // from the controls being brought up to date.
                              if (file == juce::File())
                              {
                                  refresh();
                                  return;
                              }

                              if (! forSidechain)
                              {
                                  // openFile() shows its own problems, stores the choice and
                                  // refreshes, so nothing is left to do here.
                                  openFile (file);
                                  return;
                              }

                              // A file that opens but cannot be heard yet stays chosen, and the
                              // user is told what the device lacks.
                              if (const auto problem = player.useSidechainFile (file); problem.isNotEmpty())
                                  showProblem ("Cannot use the sidechain file", problem);
                              else if (! player.canFeedSidechain())
                                  juce::AlertWindow::showMessageBoxAsync (
                                      juce::MessageBoxIconType::InfoIcon, "The sidechain needs four inputs",
                                      file.getFileName().quoted() + " plays as the sidechain once the audio device is opened with "
                                      "four input channels (Options > Audio/MIDI Settings): they give the effect its sidechain "
                                      "inputs. Until then the follower does not hear it.", "OK", this);

                              // The folder is remembered even if the file was refused, so the next
                              // dialog starts where the user was looking.
                              if (settings != nullptr)
                                  settings->setValue (folderKey, file.getParentDirectory().getFullPathName());

                              keep();
                              refresh();
                          });
}

juce::File SourceBar::startFolder() const
{
    // The folder used last, else the source file's, else the user's music (or home) folder.
    const juce::File last (settings != nullptr ? settings->getValue (folderKey) : juce::String());

    if (last.isDirectory())
        return last;

    // The parent is tested for existence because the file's folder may be gone, for instance on a
    // removed drive; the empty File of a source without one is ruled out as well.
    if (const auto file = player.getFile(); file.getParentDirectory().isDirectory() && file != juce::File())
        return file.getParentDirectory();

    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Goes through three steps that each return at once: the format menu, the save dialog and, a
// message later, exportTo(). State needed later travels in the lambdas.
void SourceBar::chooseExport()
{
    juce::PopupMenu menu;

    for (const auto& choice : exportChoices)
        menu.addItem (choice.label, [this, &choice]
        {
            const auto name = player.getKind() == SourcePlayer::Kind::file ? player.getFile().getFileNameWithoutExtension()
                                                                           : DemoLoop::name();
            // Proposes a name beside the folder used last: song.wav exported as FLAC becomes "song
            // (vozareZOZA).flac".
            const auto start = startFolder().getChildFile (name + " (vozareZOZA)" + choice.extension);

            chooser = std::make_unique<juce::FileChooser> ("Export to", start, juce::String ("*") + choice.extension);
            chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [this, &choice] (const juce::FileChooser& chosen)
                                  {
                                      // Once the dialog's own event is over: the Return that
                                      // saved a name would otherwise go on to answer the
                                      // question whether to replace a file.
                                      if (const auto file = chosen.getResult(); file != juce::File())
                                          juce::MessageManager::callAsync ([bar = SafePointer<SourceBar> (this), file, &choice]
                                          {
                                              // The SafePointer turns null if the bar was deleted
                                              // between posting this message and its delivery.
                                              if (bar != nullptr)
                                                  bar->exportTo (file, choice.format, choice.extension);
                                          });
                                  });
        });

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&exportButton));
}

// Settles the final name, asks about replacing a file where the save dialog could not have, and
// starts the export. The output is taken by value because it is changed here.
void SourceBar::exportTo (juce::File output, std::optional<RenderOptions::SampleFormat> format, const juce::String& extension)
{
    // A name typed without the format's extension gets it; the file of that name, if there is
    // one, was not the one the chooser asked about, so it is asked about here.
    const auto typed = output;

    // For FLAC, both "take" and "take.wav" become "take.flac". A name ending in .aif is left alone
    // for AIFF, as it is the short form of the same extension.
    if (! output.hasFileExtension (extension) && ! (extension == ".aiff" && output.hasFileExtension (".aif")))
        output = output.withFileExtension (extension);

    // Captures the output and the format by value, since it may run after exportTo() has returned,
    // once the question is answered. The preset state and the source are read at that moment, not
    // when the name was chosen.
    const auto startExport = [this, output, format]
    {
        // The bar knows its processor only by the general JUCE type; for another kind of processor
        // the export gets an empty state.
        const auto* crusher = dynamic_cast<BitCrusherAudioProcessor*> (&processor);
        auto state = crusher != nullptr ? const_cast<BitCrusherAudioProcessor*> (crusher)->getPresetState() : juce::MemoryBlock();
        const auto fromDemo = player.getKind() == SourcePlayer::Kind::demoLoop;
        // One of the two inputs is empty: the demo loop travels as bytes with no file, a file with
        // no bytes. FileExport goes by the size of the bytes.
        const auto problem = exporter.start (fromDemo ? juce::File() : player.getFile(), fromDemo ? DemoLoop::asWav() : juce::MemoryBlock(),
                                             output, state, format);

        if (problem.isNotEmpty())
            showProblem ("Cannot export", problem);

        if (settings != nullptr)
            settings->setValue (folderKey, output.getParentDirectory().getFullPathName());

        refresh();
    };

    // If the name was not changed, the save dialog has already asked about overwriting, and a
    // second question would be one too many.
    if (output != typed && output.exists())
    {
        // Returns at once; the answer arrives in the callback, where 0 stands for Cancel.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace the file?",
                                            output.getFileName().quoted() + " exists already. Replace it with the export?",
                                            "Replace", "Cancel", this,
                                            juce::ModalCallbackFunction::create (
                                                [startExport, bar = juce::Component::SafePointer<SourceBar> (this)] (int chosen)
                                                {
                                                    // The bar goes with the window's content (Reset to default state).
                                                    if (chosen != 0 && bar != nullptr)
                                                        startExport();
                                                }));
        return;
    }

    startExport();
}

void SourceBar::showProblem (const juce::String& title, const juce::String& message)
{
    // Does not wait for the user, so the code after a call carries on while the message is still
    // open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

bool SourceBar::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A single file only, since there is one source to fill; a drag of several is not accepted.
    return files.size() == 1;
}

void SourceBar::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.size() == 1)
        openFile (juce::File (files[0]));
}

void SourceBar::timerCallback()
{
    // Problems that arise during playback are collected here by polling, because a message box has
    // to be opened on the message thread, where this timer runs.
    if (const auto problem = player.takeProblem(); problem.isNotEmpty())
        showProblem ("The source", problem);

    // takeResult() empties what it returns, so an export is reported once although this runs 20
    // times a second. An empty text means success and shows no dialog.
    if (auto result = exporter.takeResult())
    {
        // A cancel arrives as an ordinary failure and is told apart by its text alone, so both
        // sides must use cancelledMessage().
        if (*result == FileRenderer::cancelledMessage())
            showProblem ("Export cancelled", "The export was cancelled; no file was written.");
        else if (result->isNotEmpty())
            showProblem ("Export failed", "The export failed (" + *result + "); no file was written.");
    }

    refresh();
}

// Sets the controls from the player and the exporter. The list, the slider, and the time are set
// without notification, since their handlers would otherwise seek or choose a source again. It is
// cheap enough to call after any change and holds no state except the export's progress.
void SourceBar::refresh()
{
    const auto kind = player.getKind();
    const auto file = player.getFile();
    const juce::File lastFile (settings != nullptr ? settings->getValue (fileKey) : juce::String());
    // With another source playing, the list still offers the last file by name, so one click
    // returns to it.
    const auto shownFile = kind == SourcePlayer::Kind::file ? file : lastFile;

    // The list is made again only when it changes: not under an open popup 20 times a second.
    const auto fileItemText = shownFile != juce::File() ? shownFile.getFileName() : juce::String ("Audio file...");

    // Item index 1 is the second entry, the file's; the other two texts do not change.
    if (source.getNumItems() != 3 || source.getItemText (1) != fileItemText)
    {
        source.clear (juce::dontSendNotification);
        source.addItem (DemoLoop::name(), demoItem);
        source.addItem (fileItemText, fileItem);
        source.addItem ("Device input", inputItem);
    }

    source.setSelectedId (kind == SourcePlayer::Kind::file ? fileItem : kind == SourcePlayer::Kind::demoLoop ? demoItem : inputItem,
                          juce::dontSendNotification);

    const auto playable = kind != SourcePlayer::Kind::deviceInput;

    // inputPlays should be the opposite of playable, so equal values mean that it is out of date.
    // With a file playing and inputPlays still true, it is set to false; a value already right is
    // not written again.
    if ((bool) inputPlays.getValue() == playable)
        inputPlays = ! playable;

    const auto length = player.getLengthSeconds();
    playStop.setEnabled (playable);
    playStop.setButtonText (player.isPlaying() ? "Stop" : "Play");
    loop.setEnabled (playable);
    // A source of no length leaves the slider disabled, with the range it had.
    position.setEnabled (playable && length > 0.0);

    if (length > 0.0 && ! draggingPosition)
    {
        // The range goes first because a slider clips its value to the range in force: 30 s would
        // be cut short under the former limits of a shorter file.
        position.setRange (0.0, length, 0.0);
        position.setValue (player.getPositionSeconds(), juce::dontSendNotification);
    }

    time.setText (playable ? clock (player.getPositionSeconds()) + " / " + clock (length) : juce::String ("live input"),
                  juce::dontSendNotification);

    const auto sideFile = player.getSidechainFile();
    sidechain.setEnabled (playable);
    sidechain.setButtonText (sideFile != juce::File() ? "SC: " + sideFile.getFileName() : juce::String ("Sidechain..."));
    // With no device open the rate is not above zero and the number of inputs says nothing yet, so
    // the hint about four channels is held back.
    sidechain.setTooltip (player.canFeedSidechain() || player.getDeviceRate() <= 0.0
                              ? "A second file for the envelope follower's sidechain, played in step with the source"
                              : "A second file for the envelope follower's sidechain: heard once the device is opened with four "
                                "input channels (Options > Audio/MIDI Settings)");

    const auto exporting = exporter.isRunning();
    exportProgress = exporter.getProgress();

    // Repaints on each call during an export and once more after it, to wipe the bar away. The
    // comparison needs the old showsProgress, which is why that is updated afterwards.
    if (exporting != showsProgress || exporting)
        repaint (progressArea);

    showsProgress = exporting;
    // The cancel button and the progress take the place of the export and sidechain buttons, which
    // share the same area.
    cancel.setVisible (exporting);
    exportButton.setVisible (! exporting);
    sidechain.setVisible (! exporting);
    exportButton.setEnabled (playable);
}

void SourceBar::paint (juce::Graphics& g)
{
    paintBackground (g);

    // An export under way: how far it has come, filled in the look's orange, the figure
    // light on dark, in place of Sidechain... and Export...
    if (showsProgress)
    {
        const auto area = progressArea.toFloat();
        const auto radius = area.getHeight() * 0.5f;
        g.setColour (juce::Colour (0xff15191b));
        g.fillRoundedRectangle (area, radius);
        g.setColour (juce::Colour (0xfff39c2b));
        // The fill is at least as wide as it is high, so that its rounded ends keep their shape:
        // at 0 % it is a disc, and it starts to grow once the share of the width exceeds the
        // height.
        g.fillRoundedRectangle (area.withWidth (juce::jmax (area.getHeight(), area.getWidth() * (float) exportProgress)), radius);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.setFont (area.getHeight() * 0.6f);
        g.drawText (juce::String (juce::roundToInt (exportProgress * 100.0)) + " %", progressArea, juce::Justification::centred, false);
    }
}

void SourceBar::paintBackground (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.2f));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // A thin dark line along the lower edge sets the bar off from what lies below it.
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

// Lays out two rows by cutting pieces off a rectangle. The removeFrom calls shrink the rectangle
// they are called on, so their order decides the places, and the last control gets what is left.
void SourceBar::resized()
{
    auto area = getLocalBounds().reduced (6, 4);
    auto top = area.removeFromTop (area.getHeight() / 2).reduced (0, 2);
    auto bottom = area.reduced (0, 2);

    // The right part is 300 wide at most, and half the row in a narrow window. At a width of 560
    // the row has 548, so it gets 274: 90 for Export, a gap of 6 and 178 for the sidechain.
    const auto right = top.removeFromRight (juce::jmin (300, top.getWidth() / 2));
    auto exportArea = right;
    exportButton.setBounds (exportArea.removeFromRight (90));
    exportArea.removeFromRight (6);
    sidechain.setBounds (exportArea);

    // The same strip is divided a second time for the export's view: of 274, 70 go to Cancel and 6
    // to the gap, which leaves 198 for the progress.
    progressArea = right;
    cancel.setBounds (progressArea.removeFromRight (70));
    progressArea.removeFromRight (6);

    top.removeFromRight (6);
    open.setBounds (top.removeFromRight (80));
    top.removeFromRight (6);
    source.setBounds (top);

    playStop.setBounds (bottom.removeFromLeft (70));
    bottom.removeFromLeft (6);
    loop.setBounds (bottom.removeFromLeft (64));
    time.setBounds (bottom.removeFromRight (110));
    // The slider takes the remainder, 298 at a width of 560, and so is the part of this row that
    // grows with the window.
    position.setBounds (bottom);
}
