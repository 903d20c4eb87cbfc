#pragma once
// The rounded background of the address field widens to the left while a
// page loads and narrows again when loading ends. This is its rule, apart
// from any window: four states, requests that meet a running animation wait
// and ask again, and where the background's left edge stands meanwhile.
#include <cstdint>

class AddressBarBackgroundState
{
public:
    enum class FrameStatus : uint8_t
    {
        Contracted = 0,
        Expanded = 1,
        Expanding = 2,
        Contracting = 3,
    };
    // What a request leads to.
    enum class Outcome : uint8_t
    {
        Nothing,
        // An animation runs the other way: ask again after kDoubleAnimationSeconds.
        RetryLater,
        // An animation began; AnimationCompleted ends it.
        Started,
    };

    // Points the background widens by.
    static constexpr int kExpansionAnimationLength = 15;
    // An animation lasts half of it; a request that meets a running animation
    // is retried after the whole of it.
    static constexpr double kDoubleAnimationSeconds = 0.4;
    static constexpr double kAnimationSeconds = kDoubleAnimationSeconds / 2;

    Outcome AnimateExpansion(bool pageIsLoading);
    Outcome AnimateContraction(bool pageIsLoading);
    // A widening (d > 0) only while a page loads, a narrowing (d < 0) only
    // while none does, never while an animation runs, never for 0.
    Outcome AnimateExpansionOrContractionWithLengthDifference(int difference, bool pageIsLoading);
    // Ends the running animation; true when the background is now widened
    // (the loading indicator shows).
    bool AnimationCompleted();

    FrameStatus GetFrameStatus() const { return m_frameStatus; }
    bool IsAnimating() const
    {
        return m_frameStatus == FrameStatus::Expanding || m_frameStatus == FrameStatus::Contracting;
    }
    // How far the background's left edge stands right of its widened
    // position, for an animation that has run the fraction (0 to 1) of its time.
    double LeftEdgeOffset(double fraction) const;

private:
    FrameStatus m_frameStatus = FrameStatus::Contracted;
};
