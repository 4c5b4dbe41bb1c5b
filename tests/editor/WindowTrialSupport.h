#pragma once

// What the window trials (programs a test runs under a window manager of its own) share: waiting until the window
// manager has settled a window, printing areas, and comparing what the screen shows with what the toolkit draws.

#include "platform/WindowFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's names would hide the toolkit's classes of the same names.
#undef KeyPress

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace hush::trial
{
    // Generous: a loaded machine running sanitizer builds side by side is slow to settle a window.
    constexpr int settleLimitMs = 15000;

    struct TrialFailed
    {
        std::string message;
    };

    inline void dispatchFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    inline void printArea (const char* tag, juce::Rectangle<int> area)
    {
        std::cout << tag << ' ' << area.getX() << ' ' << area.getY() << ' ' << area.getWidth() << ' '
                  << area.getHeight() << std::endl;
    }

    /** Where the window manager has a top-level window, read from the X server. */
    class WindowWatch
    {
    public:
        explicit WindowWatch (juce::Component& w) : window (w), frames (ZelkAudio::WindowFrames::createDefault()) {}

        std::optional<ZelkAudio::WindowFrames::Placement> placement() const
        {
            return frames->find (window.getPeer() != nullptr ? window.getPeer()->getNativeHandle() : nullptr);
        }

        /** Waits, within a bound, until the window manager has the window at the toolkit's size and the window has
            not moved or changed size for a few reads in a row, and returns where it stands. */
        ZelkAudio::WindowFrames::Placement settle (const std::string& step) const
        {
            std::optional<ZelkAudio::WindowFrames::Placement> last;
            int unchanged = 0;

            for (int waited = 0; waited < settleLimitMs; waited += 20)
            {
                dispatchFor (20);
                const auto now = placement();
                const auto wanted = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());

                if (! now.has_value() || now->window.getWidth() != wanted.getWidth()
                    || now->window.getHeight() != wanted.getHeight())
                {
                    unchanged = 0;
                    continue;
                }

                unchanged = last.has_value() && last->window == now->window && last->frameOrigin == now->frameOrigin
                                ? unchanged + 1 : 0;
                last = now;

                if (unchanged >= 4)
                    return *now;
            }

            // What it stood at last tells a window that never settled from one the window manager keeps apart
            // from what the toolkit believes.
            const auto server = placement();
            const auto toolkit = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
            throw TrialFailed { "the window did not settle after " + step + " (is a window manager running?): the server has "
                                + (server.has_value() ? server->window.toString().toStdString() : std::string ("no such window"))
                                + ", the toolkit " + toolkit.toString().toStdString() };
        }

        /** settle, then prints the step as STEP <name> <x> <y> <width> <height> <frame left> <frame top>. */
        void report (const std::string& step) const
        {
            const auto now = settle (step);
            const auto& area = now.window;
            const auto frame = area.getPosition() - now.frameOrigin;
            std::cout << "STEP " << step << ' ' << area.getX() << ' ' << area.getY() << ' ' << area.getWidth() << ' '
                      << area.getHeight() << ' ' << frame.x << ' ' << frame.y << std::endl;
        }

    private:
        juce::Component& window;
        std::unique_ptr<ZelkAudio::WindowFrames> frames;
    };

    /** The window's picture as the display server shows it, read from the window's inside (physical pixels, which
        the trials use at a scale of 1); only the part on the screen can be read. */
    class ScreenPicture
    {
    public:
        ScreenPicture (juce::Component& window, juce::Rectangle<int> area) : origin (area.getPosition())
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                throw TrialFailed { "no display to read the window from" };

            const auto handle = (::Window) window.getPeer()->getNativeHandle();
            const auto root = DefaultRootWindow (display);
            XWindowAttributes screen {};
            ::Window child = 0;
            int x = 0, y = 0;

            if (! XGetWindowAttributes (display, root, &screen) || ! XTranslateCoordinates (display, handle, root, 0, 0, &x, &y, &child))
            {
                XCloseDisplay (display);
                throw TrialFailed { "the window's place on the screen could not be read" };
            }

            readable = area.getIntersection (juce::Rectangle<int> (-x, -y, screen.width, screen.height));

            if (! readable.isEmpty())
                image = XGetImage (display, handle, readable.getX(), readable.getY(), (unsigned int) readable.getWidth(),
                                   (unsigned int) readable.getHeight(), AllPlanes, ZPixmap);

            if (image == nullptr && ! readable.isEmpty())
            {
                XCloseDisplay (display);
                throw TrialFailed { "the window's picture could not be read" };
            }
        }

        ~ScreenPicture()
        {
            if (image != nullptr)
                XDestroyImage (image);

            XCloseDisplay (display);
        }

        /** The colour shown at (x, y) of the area, counted from its top left; nothing past the screen. */
        std::optional<juce::Colour> at (int x, int y) const
        {
            const auto inWindow = origin + juce::Point<int> (x, y);

            if (! readable.contains (inWindow))
                return std::nullopt;

            const auto pixel = XGetPixel (image, inWindow.x - readable.getX(), inWindow.y - readable.getY());
            return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                 (juce::uint8) (pixel & 0xff));
        }

        static bool near (std::optional<juce::Colour> shown, juce::Colour wanted, int tolerance)
        {
            return shown.has_value() && std::abs (shown->getRed() - wanted.getRed()) <= tolerance
                   && std::abs (shown->getGreen() - wanted.getGreen()) <= tolerance
                   && std::abs (shown->getBlue() - wanted.getBlue()) <= tolerance;
        }

    private:
        ::Display* display = nullptr;
        XImage* image = nullptr;
        juce::Point<int> origin;
        juce::Rectangle<int> readable;

        JUCE_DECLARE_NON_COPYABLE (ScreenPicture)
    };

    /** How many pixels of area (in the window's own pixels) the screen shows visibly unlike what the toolkit draws
        there, or not at all (past the screen's edge), and how many there are. */
    inline std::pair<int, int> compareWithScreen (juce::Component& window, juce::Rectangle<int> area)
    {
        const auto drawn = window.createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::ARGB);
        const ScreenPicture screen (window, area);
        const juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readOnly);
        int differing = 0;

        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (! ScreenPicture::near (screen.at (x, y), pixels.getPixelColour (x, y), 40))
                    ++differing;

        return { differing, drawn.getWidth() * drawn.getHeight() };
    }
}
