#include "NotificationsComponent.h"

#include "notifications/model/NotificationManager.h"
#include "notifications/views/NotificationArt.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool hasArea (juce::Rectangle<float> r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; }
    }

    NotificationsComponent::NotificationsComponent (NotificationManager& manager, juce::WeakReference<PluginLogo>* pluginLogo)
        : viewport (juce::String()),
          holder (manager, pluginLogo),
          manualButton (pluginLogo),
          clearAllButton (manager),
          upToDate (manager),
          counter (manager)
    {
        leftCap = makeNotificationArt (NotificationArt::leftCap);
        rightCap = makeNotificationArt (NotificationArt::rightCap);
        divider = makeNotificationArt (NotificationArt::divider);

        addAndMakeVisible (viewport);
        holder.setVisible (true);
        viewport.setViewedComponent (&holder, false);
        viewport.setLookAndFeel (&scrollbarLAF);
        viewport.setScrollBarsShown (true, false);

        addAndMakeVisible (manualButton);
        addAndMakeVisible (closeButton);
        addAndMakeVisible (clearAllButton);
        addAndMakeVisible (counter);
        // Its visibility was set by the manager's first call; above the viewport.
        addChildComponent (upToDate);

        setAlpha (0.0f);
        setInterceptsMouseClicks (false, false);
    }

    NotificationsComponent::~NotificationsComponent()
    {
        viewport.setLookAndFeel (nullptr);
    }

    void NotificationsComponent::resized()
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        bounds = { 0.0f, 0.0f, w, h };

        if (leftCap != nullptr)
        {
            const auto capW = h * widthOverHeight (leftCap.get(), 0.0f);
            leftCapArea = { 0.0f, 0.0f, capW, h };
            rightCapArea = { w - capW, 0.0f, capW, h };
            fillArea = { capW - 2.0f, 0.0f, (w - capW) - capW + 4.0f, h };
        }

        float dh = 0.0f;

        if (divider != nullptr)
        {
            dh = w * heightOverWidth (divider.get(), 0.0f);
            bottomDividerArea = { 0.0f, 0.855f * h - dh / 2.0f, w, dh };
        }

        const int vw = (int) (0.96f * w), vh = (int) (0.73f * h);
        const int vx = (int) (0.5f * w) - vw / 2, vy = (int) (0.49f * h) - vh / 2;

        // The list takes the full width while its rows fit; otherwise it leaves room at the right for the bar.
        const int rows = holder.getNumRows();
        int holderW = vw, holderH = 0;

        if (rows > 0)
        {
            const float r = holder.getRowHeightToWidth();
            const float rowH = r * (float) vw;
            int total = (int) (0.1f * rowH);

            const float narrowW = 0.96f * w - 0.07f * (0.73f * h);
            const float rowN = r * (float) (int) narrowW;
            int narrowTotal = (int) (0.1f * rowN);

            for (int i = 0; i < rows; ++i)
            {
                total = (int) ((float) total + (rowH + 0.1f * rowH));
                narrowTotal = (int) ((float) narrowTotal + (rowN + 0.1f * rowN));
            }

            if ((float) total > 0.73f * h)
                holderW = (int) narrowW, holderH = narrowTotal;
            else
                holderH = total;
        }

        holder.setSize (holderW, holderH);
        viewport.setBounds (vx, vy, vw, vh);
        upToDate.setBounds (vx, vy, vw, vh);

        const auto dw = bottomDividerArea.getWidth(), dividerH = bottomDividerArea.getHeight();
        topDividerArea = { 0.5f * w - dw / 2.0f, (float) vy - 1.5f * dividerH, dw, dividerH };

        const auto stripTop = bottomDividerArea.getY() + dividerH;
        const auto stripH = juce::jmin (h, h - stripTop);
        const auto stripY = h - stripH;
        const auto buttonH = 0.5f * (h - stripTop);
        const int centreY = (int) (stripY + stripH / 2.0f);

        const int manualW = (int) (manualButton.getAspectRatio (1.65f) * buttonH), manualH = (int) buttonH;
        manualButton.setBounds ((int) (w - 0.168f * h) - manualW / 2, centreY - manualH / 2, manualW, manualH);

        const int side = (int) (0.83f * buttonH);
        closeButton.setBounds ((int) (w - 0.05f * h) - side / 2, (int) (0.056f * h) - side / 2, side, side);

        const auto ch = 1.03f * buttonH;
        const int clearW = (int) (clearAllButton.getAspectRatio (1.65f) * ch), clearH = (int) ch;
        clearAllButton.setBounds ((int) (0.14f * h) - clearW / 2,
                                  manualButton.getY() + manualButton.getHeight() / 2 - clearH / 2, clearW, clearH);

        titleArea = { 0.165f * h - 0.13f * h, 0.06f * h - 0.023f * h, 0.26f * h, 0.046f * h };

        const auto kh = 1.5f * titleArea.getHeight();
        const auto a = counter.getAspectRatio (1.09f);
        const int counterW = (int) (a * kh), counterH = (int) kh;
        counter.setBounds ((int) (titleArea.getRight() + a * kh / 2.0f) - counterW / 2,
                           (int) (titleArea.getY() + titleArea.getHeight() / 2.0f + 0.07f * titleArea.getHeight())
                               - counterH / 2,
                           counterW, counterH);
    }

    void NotificationsComponent::paint (juce::Graphics& g)
    {
        if (leftCap != nullptr && rightCap != nullptr && leftCapArea.getWidth() > 0.0f && rightCapArea.getWidth() > 0.0f)
        {
            g.setColour (juce::Colour (0xff161617));
            g.fillRect (fillArea);
            leftCap->drawWithin (g, leftCapArea, juce::RectanglePlacement::stretchToFit, 1.0f);
            rightCap->drawWithin (g, rightCapArea, juce::RectanglePlacement::stretchToFit, 1.0f);
        }

        if (divider != nullptr)
        {
            for (auto area : { bottomDividerArea, topDividerArea })
                if (hasArea (area))
                    divider->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
        }

        if (titleArea.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (0xfffefefe));
            g.setFont (robotoMediumFont().withHeight (titleArea.getHeight()));
            g.drawText ("Notifications", titleArea, juce::Justification::centredLeft, true);
        }
    }
}
