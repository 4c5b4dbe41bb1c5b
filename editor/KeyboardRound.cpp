#include "KeyboardRound.h"

#include <algorithm>
#include <iterator>

namespace ZelkAudio
{
    namespace
    {
        // Every component of the editor that wants the keyboard focus, in the toolkit's order: explicit order,
        // always-on-top first, then top to bottom and left to right, each container followed by what it holds.
        std::vector<juce::Component*> focusableComponentsOf (juce::Component& editor)
        {
            juce::KeyboardFocusTraverser toolkitOrder;
            return toolkitOrder.getAllComponents (&editor);
        }

        // A label's field opens on a click or on the focus Tab brings; one whose field opens on a double-click only
        // would wear the ring and answer no key.
        bool answersKeys (const juce::Component& component)
        {
            if (const auto* label = dynamic_cast<const juce::Label*> (&component))
                return label->isEditableOnSingleClick();

            return true;
        }

        // Whether a component lying above others takes a click at a point of its parent: then it also hides what is
        // below it there (a component that lets clicks through, such as a row of names or the focus ring, does not).
        bool takesClickAt (const juce::Component& above, juce::Point<int> pointInParent)
        {
            if (! above.isVisible())
                return false;

            auto& component = const_cast<juce::Component&> (above);
            return component.getComponentAt (above.getLocalPoint (above.getParentComponent(), pointInParent)) != nullptr;
        }

        bool isCoveredAt (const juce::Component& control, juce::Point<int> point, const juce::Component& editor)
        {
            for (const auto* level = &control; level != &editor;)
            {
                const auto* parent = level->getParentComponent();

                if (parent == nullptr)
                    return false;

                point = parent->getLocalPoint (level, point);

                // Later children lie above: the toolkit keeps the always-on-top ones at the end.
                for (int i = parent->getIndexOfChildComponent (level) + 1; i < parent->getNumChildComponents(); ++i)
                    if (takesClickAt (*parent->getChildComponent (i), point))
                        return true;

                level = parent;
            }

            return false;
        }

        class RoundTraverser : public juce::KeyboardFocusTraverser
        {
        public:
            explicit RoundTraverser (const KeyboardRound* roundToWalk) : round (roundToWalk) {}

            // The toolkit asks for a default control when a component that takes no focus is clicked (or loses a
            // focused child), and would give the focus to the first switch of that section: Return would then work
            // a switch nobody chose. With none here the request climbs to the editor, which takes the focus.
            juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }

            juce::Component* getNextComponent (juce::Component* current) override
            {
                if (round == nullptr || current == nullptr)
                    return juce::KeyboardFocusTraverser::getNextComponent (current);

                return round->step (*current, true);
            }

            juce::Component* getPreviousComponent (juce::Component* current) override
            {
                if (round == nullptr || current == nullptr)
                    return juce::KeyboardFocusTraverser::getPreviousComponent (current);

                return round->step (*current, false);
            }

            std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
            {
                if (round == nullptr || parent == nullptr)
                    return juce::KeyboardFocusTraverser::getAllComponents (parent);

                auto controls = round->getControls();
                controls.erase (std::remove_if (controls.begin(), controls.end(),
                                                [&] (juce::Component* c) { return ! parent->isParentOf (c); }),
                                controls.end());
                return controls;
            }

        private:
            const KeyboardRound* round;
        };
    }

    KeyboardRound::KeyboardRound (juce::Component& editorToWalk) : editor (editorToWalk) {}

    bool KeyboardRound::isSeen (const juce::Component& control, const juce::Component& editor)
    {
        const auto area = control.getLocalBounds();

        if (area.isEmpty())
            return false;

        // A grid of points across the control: a cover that leaves any of them free leaves part of it in sight.
        constexpr int pointsAcross = 5;

        for (int row = 0; row < pointsAcross; ++row)
            for (int column = 0; column < pointsAcross; ++column)
            {
                const juce::Point<int> point (area.getX() + (2 * column + 1) * area.getWidth() / (2 * pointsAcross),
                                              area.getY() + (2 * row + 1) * area.getHeight() / (2 * pointsAcross));

                if (! isCoveredAt (control, point, editor))
                    return true;
            }

        return false;
    }

    std::vector<juce::Component*> KeyboardRound::getControls() const
    {
        return controlsAmong (focusableComponentsOf (editor));
    }

    std::vector<juce::Component*> KeyboardRound::controlsAmong (const std::vector<juce::Component*>& focusable) const
    {
        const auto page = openPage != nullptr ? openPage() : std::vector<juce::Component*>();
        const auto isOnThePage = [&] (const juce::Component* control)
        {
            return page.empty() || std::any_of (page.begin(), page.end(), [&] (const juce::Component* part)
            {
                return part != nullptr && (part == control || part->isParentOf (control));
            });
        };

        std::vector<juce::Component*> controls;

        for (auto* component : focusable)
            if (component->isShowing() && answersKeys (*component) && isOnThePage (component)
                && isSeen (*component, editor))
                controls.push_back (component);

        return controls;
    }

    juce::Component* KeyboardRound::step (juce::Component& from, bool forwards) const
    {
        const auto all = focusableComponentsOf (editor);
        const auto controls = controlsAmong (all);

        if (controls.empty())
            return nullptr;

        auto position = std::find (all.begin(), all.end(), &from);

        // Inside a listed component (the open field of a box): from there. The deepest such is listed last.
        if (position == all.end())
            for (auto c = all.begin(); c != all.end(); ++c)
                if ((*c)->isParentOf (&from))
                    position = c;

        if (position == all.end())
            return forwards ? controls.front() : controls.back();

        const auto count = all.size();
        const auto start = (size_t) std::distance (all.begin(), position);

        for (size_t k = 1; k <= count; ++k)
        {
            auto* candidate = all[(start + (forwards ? k : count - k)) % count];

            if (std::find (controls.begin(), controls.end(), candidate) != controls.end())
                return candidate;
        }

        return forwards ? controls.front() : controls.back();
    }

    bool KeyboardRound::reaches (const juce::Component& component) const
    {
        const auto controls = getControls();
        return std::any_of (controls.begin(), controls.end(), [&] (const juce::Component* control)
        {
            return control == &component || control->isParentOf (&component);
        });
    }

    std::unique_ptr<juce::ComponentTraverser> KeyboardRound::createTraverser() const
    {
        return std::make_unique<RoundTraverser> (this);
    }

    std::unique_ptr<juce::ComponentTraverser> KeyboardRound::createTraverserWithoutRound()
    {
        return std::make_unique<RoundTraverser> (nullptr);
    }
} // namespace ZelkAudio
