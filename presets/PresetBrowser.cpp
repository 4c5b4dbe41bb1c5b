/*
 * Implements the preset browser, a tree of Element rows under a hidden root that ElementContainer
 * holds, shown inside Browser's viewport. rebuildPresetTree rebuilds the tree from the store's
 * preset list, adding a folder row for each path part, sorting the rows and reopening folders that
 * were open. Browser::resized then sizes the container from contentHeight, and
 * ElementContainer::resized stacks the visible rows from the top, giving hidden ones empty bounds.
 * A row loads its preset or toggles its folder on a left click and asks the browser to lay out
 * again. Clicks outside the rows reach the container or the browser, which close it. Every row
 * shares one set of parsed pictures through a SharedResourcePointer.
 */
#include "PresetBrowser.h"

#include "PresetBarIcons.h"
#include "PresetFolder.h"
#include "ZelkPresets.h"
#include "platform/OutsideText.h"

#include <functional>

namespace ZelkPresetMenu::PresetBrowser
{
    //==============================================================================
    Element::Icons::Icons()
        : closedFolderIcon (createPresetBarIcon ("PresetBrowser_Folder_Closed_svg")),
          closedFolderHoverIcon (createPresetBarIcon ("PresetBrowser_Folder_Closed_Hover_svg")),
          openFolderIcon (createPresetBarIcon ("PresetBrowser_Folder_Open_svg")),
          openFolderHoverIcon (createPresetBarIcon ("PresetBrowser_Folder_Open_Hover_svg")),
          presetIcon (createPresetBarIcon ("PresetBrowser_Preset_svg")),
          presetHighlightIcon (createPresetBarIcon ("PresetBrowser_Preset_Highlight_svg"))
    {
    }

    // presets may be null, as the root of a bar-less row would be. In that case depth is 1, the
    // row is never current and clicks load nothing.
    Element::Element (juce::File rowFile, Presets* bar)
        : file (std::move (rowFile)), presets (bar)
    {
    }

    // OwnedArray::remove deletes each child row, and each of those in turn deletes its own
    // children.
    Element::~Element()
    {
        // Children go first, from the last to the first, as the tree was built.
        for (int i = children.size(); --i >= 0;)
            children.remove (i);
    }

    bool Element::isFolder() const
    {
        // The disk is asked on every call, so the answer follows the file system rather than how
        // the row was made.
        return file.isDirectory();
    }

    bool Element::isCurrentPreset() const
    {
        return presets != nullptr && ! isFolder() && isSamePreset (file, presets->getCurrentPresetFile());
    }

    int Element::depth() const
    {
        if (presets == nullptr)
            return 1;

        // The depth is the number of parts in the path relative to the presets folder. For
        // example, "Factory/Bass/Deep.preset" gives 3, and a file directly in the folder gives 1.
        return juce::StringArray::fromTokens (file.getRelativePathFrom (presets->presetsFolder), "/", {}).size();
    }

    juce::String Element::displayedName() const
    {
        return isFolder() ? file.getFileName() : file.getFileNameWithoutExtension();
    }

    void Element::mouseEnter (const juce::MouseEvent&)
    {
        hovered = true;
        repaint();
    }

    void Element::mouseExit (const juce::MouseEvent&)
    {
        hovered = false;
        repaint();
    }

    bool Element::isLeftClickInside (const juce::MouseEvent& event) const
    {
        // In a release the modifiers still hold the button that went up.
        return event.mods.isLeftButtonDown() && clickableArea().contains (event.getPosition());
    }

    namespace
    {
        // Both paint and clickableArea use this height, so the click area matches the drawn name.
        constexpr float nameFontHeight = 12.0f;
        // Room around the icon and the name that still counts as a click on them.
        constexpr int clickMargin = 6;
    }

    Element::Content Element::layOutContent (bool folder, bool highlighted) const
    {
        Content content;
        auto area = getLocalBounds().toFloat();
        // Each depth level indents by 22 pixels, plus 5. A depth-2 row starts at 49. The jmin
        // calls keep a narrow row from being cut below zero width.
        area.removeFromLeft (juce::jmin (area.getWidth(), (float) (22 * depth() + 5)));
        area.removeFromRight (juce::jmin (area.getWidth(), 5.0f));

        if (folder)
            content.icon = expanded ? (highlighted ? icons->openFolderHoverIcon.get() : icons->openFolderIcon.get())
                                    : (highlighted ? icons->closedFolderHoverIcon.get() : icons->closedFolderIcon.get());
        else
            content.icon = highlighted ? icons->presetHighlightIcon.get() : icons->presetIcon.get();

        if (content.icon != nullptr)
        {
            // The icon takes a square as tall as the row (20 × 20) unless the row is narrower, and
            // a 5-pixel gap follows it.
            content.iconArea = area.removeFromLeft (juce::jmin (area.getWidth(), area.getHeight()));
            area.removeFromLeft (juce::jmin (area.getWidth(), 5.0f));
        }

        content.textArea = area;
        return content;
    }

    juce::Rectangle<int> Element::clickableArea() const
    {
        // The area is laid out with the resting pictures, so hovering does not move where the row
        // takes clicks.
        const auto content = layOutContent (isFolder(), false);
        const auto nameWidth = juce::jmin (content.textArea.getWidth(),
                                           juce::Font (nameFontHeight).getStringWidthFloat (displayedName()));
        const auto left = content.icon != nullptr ? content.iconArea.getX() : content.textArea.getX();
        const auto right = content.textArea.getX() + nameWidth;

        // For example, at depth 1 with the icon at x 27–47 and an 80-pixel name starting at 52,
        // the span runs from 27 to 132. The margin widens it to 21–138, and it is then clipped to
        // the row.
        return juce::Rectangle<float> (left, 0.0f, right - left, (float) getHeight())
            .getSmallestIntegerContainer()
            .expanded (clickMargin, 0)
            .getIntersection (getLocalBounds());
    }

    bool Element::hitTest (int x, int y)
    {
        // Returning false lets a click beside the name fall through to the container, which closes
        // the browser.
        return clickableArea().contains (x, y);
    }

    void Element::mouseUp (const juce::MouseEvent& event)
    {
        // A release after dragging off the icon and name does not count.
        if (! isLeftClickInside (event))
            return;

        if (isFolder())
        {
            // Without the browser's resized call, the rows below would keep their old places and
            // the rows inside the folder would stay hidden or shown.
            expanded = ! expanded;

            if (auto* browser = findParentComponentOfClass<Browser>())
                browser->resized();
        }
        else if (presets != nullptr)
        {
            // A single click loads the preset but leaves the browser open; a double click also
            // closes it.
            presets->loadCurrentStateFromPreset (file, false);
        }
    }

    void Element::mouseDoubleClick (const juce::MouseEvent& event)
    {
        if (isFolder() || presets == nullptr || ! isLeftClickInside (event))
            return;

        presets->loadCurrentStateFromPreset (file, false);
        presets->hidePresetBrowser();
    }

    void Element::paint (juce::Graphics& g)
    {
        const bool isHovered = hovered;
        const bool folder = isFolder();
        // The current preset gets the highlighted picture and brighter text, but not the hover
        // fill.
        const bool current = isCurrentPreset();

        if (isHovered)
            g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x40));

        const auto content = layOutContent (folder, isHovered || current);

        if (content.icon != nullptr)
        {
            const auto square = content.iconArea;
            // The picture is inset by 2 pixels on each side, capped at half the square so the
            // rectangle never turns negative.
            content.icon->drawWithin (g, square.reduced (juce::jmin (2.0f, square.getWidth() / 2.0f), juce::jmin (2.0f, square.getHeight() / 2.0f)),
                                      juce::RectanglePlacement::centred, 1.0f);
        }

        g.setFont (nameFontHeight);
        // Highlighted names use alpha 0xe6, and the others 0x99.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isHovered || current ? 0xe6 : 0x99)));
        g.drawText (displayedName(), content.textArea, juce::Justification::centredLeft, true);
    }

    //==============================================================================
    namespace
    {
        // Folders first, then names in natural order without regard to case; the stable sort keeps equal names in
        // the order of the preset list.
        struct RowOrder
        {
            static int compareElements (const Element* a, const Element* b)
            {
                const bool aFolder = a->isFolder(), bFolder = b->isFolder();

                if (aFolder != bFolder)
                    return aFolder ? -1 : 1;

                // compareNatural with false ignores case and orders digit runs by value, so "Pad
                // 2" comes before "Pad 10".
                return a->file.getFileNameWithoutExtension().compareNatural (b->file.getFileNameWithoutExtension(), false);
            }
        };

        void sortPresetElements (Element& row)
        {
            RowOrder order;
            // The true argument asks for a stable sort. The order of children is the order resized
            // stacks rows in, so this sort decides what the user sees.
            row.children.sort (order, true);

            for (auto* child : row.children)
                sortPresetElements (*child);
        }

        void collectExpandedFolders (const Element& row, juce::Array<juce::File>& expanded)
        {
            // Rows are recreated on every rebuild, so open folders are remembered by their file.
            if (row.expanded && row.isFolder())
                expanded.add (row.file);

            for (const auto* child : row.children)
                collectExpandedFolders (*child, expanded);
        }

        bool containsFolder (const juce::Array<juce::File>& folders, const juce::File& folder)
        {
            // Paths are compared without regard to case, so ".../Bass" matches ".../bass".
            for (const auto& f : folders)
                if (f.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
                    return true;

            return false;
        }
    }

    ElementContainer::ElementContainer (Presets& bar)
        : presets (&bar), root (bar.presetsFolder, &bar)
    {
    }

    ElementContainer::~ElementContainer() = default;

    void ElementContainer::rebuildPresetTree()
    {
        juce::Array<juce::File> expandedFolders;
        // This must run before the rows are deleted, because the expanded flags live on the rows.
        collectExpandedFolders (root, expandedFolders);

        // Deleting a row also removes it from this container as a child component.
        for (int i = root.children.size(); --i >= 0;)
            root.children.remove (i);

        const auto& folder = presets->presetsFolder;

        // The store's own list: the browser offers exactly the presets that previous and next step through.
        for (const auto& presetFile : presets->getPresetFiles())
        {
            auto parts = juce::StringArray::fromTokens (presetFile.getRelativePathFrom (folder), "/", {});

            // An empty path, or one that climbs out with "..", is skipped, so only files inside
            // the presets folder get rows.
            if (parts.isEmpty() || parts.contains (".."))
                continue;

            auto* parent = &root;

            // Every part but the last names a folder. An existing folder row of that name is
            // reused, so presets that share a folder share one row.
            for (int i = 0; i < parts.size() - 1; ++i)
            {
                Element* next = nullptr;

                for (auto* child : parent->children)
                    if (child->file.getFileName() == parts[i] && child->isFolder())
                    {
                        next = child;
                        break;
                    }

                if (next == nullptr)
                {
                    next = parent->children.add (new Element (ZelkAudio::OutsideText::namedChild (parent->file, parts[i]), presets));
                    addAndMakeVisible (next);
                    // A new folder row opens only if its file was among the open folders before
                    // this rebuild.
                    next->expanded = next->isFolder() && containsFolder (expandedFolders, next->file);
                }

                parent = next;
            }

            // The preset row keeps the store's own file, which is also what isCurrentPreset
            // compares against.
            auto* row = parent->children.add (new Element (presetFile, presets));
            addAndMakeVisible (row);
        }

        sortPresetElements (root);

        // On a first build with nothing but the factory folder at the top, that folder opens.
        if (expandedFolders.isEmpty() && ! root.children.isEmpty())
        {
            int entries = 0;

            // Listed by hand: JUCE's own listing makes text of names that are not UTF-8 and overruns its buffer.
            ZelkAudio::OutsideText::forEachFolderEntry (folder, [&entries] (const juce::File& entry)
            {
                // Hidden entries return true without being counted. The callback returns false
                // once a second visible entry is counted.
                return entry.isHidden() || ++entries < 2;
            });

            // The folder opens only when the presets folder holds exactly one visible entry and
            // the first sorted row is a folder.
            if (entries == 1 && root.children.getFirst()->isFolder())
                root.children.getFirst()->expanded = true;
        }

        // The container's height follows the rows; only the browser knows it, and a browser that shows must
        // make room for rows added while it is open.
        auto* browser = findParentComponentOfClass<Browser>();

        // A visible browser recomputes the container's height and lays the rows out. Otherwise the
        // rows are laid out at the container's current size.
        if (browser != nullptr && browser->isVisible())
            browser->resized();
        else
            resized();
    }

    void ElementContainer::mouseUp (const juce::MouseEvent&)
    {
        // Beside and below the rows the user sees the dimmed panel, and a click there means "close", as on the
        // backdrop itself. The container keeps the click rather than letting it through, so that the mouse wheel
        // still scrolls the rows from anywhere over them.
        presets->hidePresetBrowser();
    }

    int ElementContainer::countVisibleRows() const
    {
        // A std::function lets the lambda call itself. Every child counts as one row, and only
        // open folders add their own rows. For example, an open folder with 3 presets plus one
        // more preset gives 5.
        std::function<int (const Element&)> count = [&count] (const Element& row)
        {
            int n = 0;

            for (const auto* child : row.children)
            {
                ++n;

                if (child->isFolder() && child->expanded)
                    n += count (*child);
            }

            return n;
        };

        return count (root);
    }

    void ElementContainer::resized()
    {
        auto free = getLocalBounds();

        // Each shown row takes the next 20 pixels from the top. Rows under a closed folder get
        // empty bounds, so they neither show nor take clicks. The recursion continues through
        // hidden rows so every one of them is cleared.
        std::function<void (Element&, bool)> layOut = [&] (Element& row, bool shown)
        {
            for (auto* child : row.children)
            {
                if (shown)
                    child->setBounds (free.removeFromTop (rowHeight));
                else
                    child->setBounds ({});

                layOut (*child, shown && child->isFolder() && child->expanded);
            }
        };

        layOut (root, true);
    }

    //==============================================================================
    Browser::Browser (Presets& presets) : container (presets)
    {
        addAndMakeVisible (viewport);
        // The false argument means the viewport does not own the container, which is a member of
        // this browser.
        viewport.setViewedComponent (&container, false);
        // This shows a vertical scroll bar but no horizontal one, while scrolling in both
        // directions stays allowed.
        viewport.setScrollBarsShown (true, false, true, true);
        container.setVisible (true);
        // Below the rows the viewport shows only the backdrop: a click there reaches the browser, which closes.
        viewport.setInterceptsMouseClicks (false, true);
    }

    Browser::~Browser() = default;

    void Browser::mouseUp (const juce::MouseEvent&)
    {
        container.presets->hidePresetBrowser();
    }

    int Browser::contentHeight() const
    {
        // There are two spare rows below the last one. For example, 5 visible rows give 20 × 7 =
        // 140 pixels.
        return ElementContainer::rowHeight * (container.countVisibleRows() + 2);
    }

    void Browser::resized()
    {
        viewport.setBounds (getLocalBounds());
        // The container keeps the position the viewport scrolled it to and takes the browser's
        // width.
        container.setBounds (container.getX(), container.getY(), getWidth(), contentHeight());
        // The rows move when a folder opens even though the container's size may not change.
        container.resized();
    }
}
