#include "ZelkPresets.h"

#include "FactoryInstaller.h"
#include "PresetFile.h"
#include "PresetFolder.h"
#include "engine/ZelkAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "platform/HostThread.h"
#include "platform/SystemOpener.h"

namespace ZelkPresetMenu
{
    Presets::Presets (ZelkAudioProcessor& owner, const juce::String& initialPath)
        : presetsFolder (defaultPresetsFolder()),
          presetExtension (productPresetExtension()),
          initialPresetPath (initialPath),
          processor (owner),
          fileDialogs (PresetFileDialogs::createNative (*this))
    {
        installFactoryPresets();
        setAlwaysOnTop (true);
        refreshPresetList();
        setUpBar();
    }

    Presets::~Presets()
    {
        stopTimer();
        closeBrowserParts();
        // The parameter state is gone by now (the processor deletes it first), so only our own trees are touched.
        internalsTree.removeListener (this);
        masterReference.clear();
    }

    //==============================================================================
    void Presets::connectAPVTSListener (juce::AudioProcessorValueTreeState& parameters)
    {
        if (! parameters.state.isValid() || parameters.state.getNumChildren() == 0)
        {
            juce::WeakReference<Presets> weakThis (this);
            juce::Timer::callAfterDelay (10, [weakThis, &parameters]
            {
                if (weakThis != nullptr)
                    weakThis->connectAPVTSListener (parameters);
            });
            return;
        }

        for (const auto& child : parameters.state)
            parameters.addParameterListener (child.getProperty ("id").toString(), this);

        internalsTree = processor.getGenWrapper().getInternals();

        if (internalsTree.isValid())
            internalsTree.addListener (this);

        requestUndoRedoUpdate();

        if (initialPresetPending && initialPresetPath.isNotEmpty() && presetsFolder != juce::File())
        {
            const auto file = presetsFolder.getChildFile (initialPresetPath);

            if (file.existsAsFile())
                loadCurrentStateFromPreset (file, false);
        }
    }

    void Presets::parameterChanged (const juce::String&, float)
    {
        currentPresetModified.store (true);
        requestRepaint (false);
    }

    void Presets::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
    {
        currentPresetModified.store (true);
        requestRepaint (false);
    }

    //==============================================================================
    void Presets::refreshPresetList()
    {
        // The factory presets are listed first: however many presets the user keeps, a bounded walk still has them.
        auto search = searchPresetFiles (presetsFolder, presetExtension, {}, { factoryFolderName });
        auto& files = search.files;
        sortPresetFiles (files);

        // A presets folder linked to a huge or looping tree is listed only in part; whoever wonders why a preset
        // is missing finds the reason here.
        if (search.cutShort.isNotEmpty())
            juce::Logger::writeToLog ("Presets: listed " + juce::String (files.size()) + " presets of "
                                      + presetsFolder.getFullPathName() + " and stopped there: " + search.cutShort
                                      + "; left out: " + describeWhatWasLeftOut (search) + ".");

        if (search.namesNotUtf8 > 0)
            juce::Logger::writeToLog ("Presets: left out " + juce::String (search.namesNotUtf8) + " entries of "
                                      + presetsFolder.getFullPathName() + " whose names are not UTF-8 text, such as "
                                      + search.firstNameNotUtf8 + ".");

        const juce::ScopedLock lock (presetListLock);
        presetFiles.swapWith (files);

        if (browser != nullptr)
            browser->container.rebuildPresetTree();
    }

    juce::Array<juce::File> Presets::getPresetFiles() const
    {
        const juce::ScopedLock lock (presetListLock);
        return presetFiles;
    }

    juce::File Presets::getCurrentPresetFile() const
    {
        const juce::ScopedLock lock (currentPresetLock);
        return currentPresetFile;
    }

    void Presets::setCurrentPresetFile (const juce::File& file)
    {
        const juce::ScopedLock lock (currentPresetLock);
        currentPresetFile = file;
        failedPreset = juce::File();
    }

    void Presets::setFailedPreset (const juce::File& file)
    {
        const juce::ScopedLock lock (currentPresetLock);
        failedPreset = file;
    }

    juce::File Presets::getFailedPreset() const
    {
        const juce::ScopedLock lock (currentPresetLock);
        return failedPreset;
    }

    juce::File Presets::dialogStartLocation() const
    {
        // After a change the dialog proposes the changed preset's own file.
        const auto current = getCurrentPresetFile();

        if (current.existsAsFile() && currentPresetModified)
            return current;

        // Without a usable home there is no presets folder, and JUCE's dialogs would turn to that same home.
        return presetsFolder != juce::File() ? presetsFolder : juce::File ("/");
    }

    //==============================================================================
    void Presets::saveCurrentStateAsPreset()
    {
        openSaveDialog (dialogStartLocation());
    }

    void Presets::openSaveDialog (const juce::File& start)
    {
        juce::WeakReference<Presets> weakThis (this);

        fileDialogs->chooseFileToSave (start, "*" + presetExtension, [weakThis] (const juce::File& chosen)
        {
            if (weakThis != nullptr)
                weakThis->writePresetFile (chosen);
        });
    }

    void Presets::writePresetFile (const juce::File& chosenFile)
    {
        if (chosenFile == juce::File())
            return;

        const auto fileName = chosenFile.getFileName();
        const bool hasExtension = fileName.endsWithIgnoreCase (presetExtension);

        // A name of spaces only is no name: the dialog does not close on an empty one, so it opens again where
        // the user was, instead of saving a preset whose name the bar shows as nothing.
        if ((hasExtension ? fileName.dropLastCharacters (presetExtension.length()) : fileName).trim().isEmpty())
        {
            openSaveDialog (chosenFile.getParentDirectory());
            return;
        }

        if (hasExtension)
        {
            writePresetFileNow (chosenFile);
            return;
        }

        // The dialog warned only about the name the user typed; the file actually written is another one.
        const auto target = chosenFile.getSiblingFile (chosenFile.getFileName() + presetExtension);

        if (! target.exists())
        {
            writePresetFileNow (target);
            return;
        }

        juce::WeakReference<Presets> weakThis (this);

        fileDialogs->confirmOverwrite (target, [weakThis, target] (bool replace)
        {
            if (replace && weakThis != nullptr)
                weakThis->writePresetFileNow (target);
        });
    }

    void Presets::writePresetFileNow (const juce::File& target)
    {
        // Cleared before the state is taken: a change that arrives while the file is written marks the new preset
        // as modified again instead of being lost.
        const bool wasModified = currentPresetModified.exchange (false);

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

        for (auto bookkeeping = tree.getChildWithName ("ZelkyProperties"); bookkeeping.isValid();
             bookkeeping = tree.getChildWithName ("ZelkyProperties"))
            tree.removeChild (bookkeeping, nullptr);

        const auto result = tree.isValid() ? PresetFile::write (target, tree)
                                           : juce::Result::fail ("The plug-in's state could not be read.");

        if (result.failed())
        {
            if (wasModified)
                currentPresetModified.store (true);

            fileDialogs->showFailure ("Preset Not Saved",
                                      "\"" + target.getFileName() + "\" could not be saved. " + result.getErrorMessage()
                                          + "\n\nThe sound and any existing file are unchanged.");
            return;
        }

        // The file holds exactly the sound that is playing: nothing needs to be applied again.
        setCurrentPresetFile (target);
        refreshPresetList();
        requestRepaint (true);
    }

    //==============================================================================
    void Presets::loadCurrentStateFromPreset (juce::File file, bool direct)
    {
        if (direct)
        {
            loadNow (file, true);
            return;
        }

        juce::WeakReference<Presets> weakThis (this);

        juce::MessageManager::callAsync ([weakThis, file]
        {
            if (weakThis != nullptr)
                weakThis->loadNow (file, false);
        });
    }

    void Presets::loadNow (const juce::File& file, bool direct)
    {
        if (file.getFullPathName().isNotEmpty() && file.exists())
        {
            const auto result = readPresetFile (file);

            // A direct load restores a session on the host's thread; there is nobody to tell.
            if (result.failed() && ! direct)
            {
                setFailedPreset (file);
                fileDialogs->showFailure ("Preset Not Loaded",
                                          "\"" + file.getFileName() + "\" is not a preset this plug-in can load. "
                                              + result.getErrorMessage() + "\n\nThe sound is unchanged.");
            }
        }
        else if (! direct)
        {
            // A preset deleted since the list was read fails too; the arrows then step on past it.
            if (file.getFullPathName().isNotEmpty())
                setFailedPreset (file);

            openLoadDialog();
        }

        requestRepaint (false);
    }

    void Presets::openLoadDialog()
    {
        juce::WeakReference<Presets> weakThis (this);

        fileDialogs->chooseFileToLoad (dialogStartLocation(), "*" + presetExtension, [weakThis] (const juce::File& picked)
        {
            if (weakThis == nullptr)
                return;

            if (picked != juce::File())
                weakThis->loadNow (picked, false);

            weakThis->requestRepaint (false);
        });
    }

    juce::Result Presets::readPresetFile (const juce::File& file)
    {
        juce::ValueTree tree;

        if (auto result = PresetFile::read (file, tree); result.failed())
            return result;

        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);

        // Restoring copies values into the kernel internals; those copies are the preset, not a change of it.
        const auto internals = internalsTree;

        if (internals.isValid())
            internalsTree.removeListener (this);

        const bool applied = processor.restoreState (stream.getData(), (int) stream.getDataSize());

        if (applied)
        {
            setCurrentPresetFile (file);
            currentPresetModified.store (false);
        }

        requestUndoRedoUpdate();

        if (internals.isValid())
            internalsTree.addListener (this);

        if (! applied)
            return juce::Result::fail ("The plug-in could not apply its values.");

        requestRepaint (true);
        return juce::Result::ok();
    }

    //==============================================================================
    int Presets::indexOfCurrentPreset() const
    {
        return juce::jmax (0, indexInPresetList (getCurrentPresetFile()));
    }

    int Presets::indexInPresetList (const juce::File& file) const
    {
        const juce::ScopedLock lock (presetListLock);

        // Where the file system tells names apart by case, two presets may differ only in case; each must be
        // reachable, so the preset's own path wins over the first one that matches it ignoring case.
        if (const auto exact = presetFiles.indexOf (file); exact >= 0)
            return exact;

        for (int i = 0; i < presetFiles.size(); ++i)
            if (isSamePreset (presetFiles.getReference (i), file))
                return i;

        return -1;
    }

    int Presets::indexOfSteppingOrigin() const
    {
        // After a failed load the arrows start from the preset that failed, or they would offer it again and again.
        if (const auto failed = getFailedPreset(); failed != juce::File())
            if (const auto index = indexInPresetList (failed); index >= 0)
                return index;

        return indexOfCurrentPreset();
    }

    void Presets::loadPresetAtIndex (int index)
    {
        const juce::ScopedLock lock (presetListLock);
        loadCurrentStateFromPreset (juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::File(),
                                    false);
    }

    void Presets::loadPreviousPreset()
    {
        const juce::ScopedLock lock (presetListLock);
        const auto index = indexOfSteppingOrigin();
        loadPresetAtIndex (index > 0 ? index - 1 : juce::jmax (presetFiles.size(), 1) - 1);
    }

    void Presets::loadNextPreset()
    {
        const juce::ScopedLock lock (presetListLock);
        loadPresetAtIndex ((indexOfSteppingOrigin() + 1) % juce::jmax (presetFiles.size(), 1));
    }

    void Presets::revealPresetsFolder()
    {
        if (presetsFolder == juce::File())
            return;

        if (systemOpener == nullptr)
            systemOpener = ZelkAudio::SystemOpener::createDefault();

        presetsFolder.createDirectory();

        // Without a desktop opener, or with one that gives up, the click would do nothing unexplained: the user
        // is told where the folder is.
        const auto tellNotShown = [this] (const juce::String&)
        {
            showFailure ("Presets Folder Not Opened",
                         "The desktop could not open the presets folder. It is at:\n" + presetsFolder.getFullPathName());
        };

        systemOpener->onOpenFailed = tellNotShown;

        if (! systemOpener->revealFolder (presetsFolder))
            tellNotShown (presetsFolder.getFullPathName());
    }

    void Presets::showFailure (const juce::String& title, const juce::String& message)
    {
        fileDialogs->showFailure (title, message);
    }

    //==============================================================================
    void Presets::setFileDialogs (std::unique_ptr<PresetFileDialogs> dialogs)
    {
        jassert (dialogs != nullptr);
        fileDialogs = std::move (dialogs);
    }

    void Presets::setSystemOpener (std::unique_ptr<ZelkAudio::SystemOpener> opener)
    {
        systemOpener = std::move (opener);
    }

    void Presets::requestRepaint (bool relayoutParent) noexcept
    {
        repaintPending.store (true);

        if (relayoutParent)
            layoutPending.store (true);
    }

    void Presets::parentHierarchyChanged()
    {
        // An editor that closes while the browser is open takes the browser's parts with it; without this the
        // next editor would find the browser still marked open.
        if (browser != nullptr && (browser->getParentComponent() != getParentComponent() || getParentComponent() == nullptr))
            closeBrowserParts();

        if (getParentComponent() != nullptr)
            showBarParts();

        // Only a bar inside an editor has anything to show; without one nothing needs to poll. The poll lays out
        // the editor, so it waits for the host's thread: the editor's attachment to the host comes back here.
        if (getParentComponent() != nullptr && ZelkAudio::HostThread::allowsUiWorkFor (*this))
        {
            requestRepaint (false);
            startTimerHz (30);
        }
        else
        {
            stopTimer();
        }

        applyPendingUndoRedoUpdate();
    }

    void Presets::timerCallback()
    {
        if (layoutPending.exchange (false))
            if (auto* parent = getParentComponent())
                parent->resized();

        if (repaintPending.exchange (false))
        {
            repaint();

            // The browser's rows mark the current preset.
            if (browser != nullptr && browser->isVisible())
                browser->repaint();
        }
    }
}
