/*
 * Requests move a resting background into Expanding or Contracting, and the state stays there
 * until AnimationCompleted settles it. Nothing here keeps time: the caller supplies the progress
 * fraction to LeftEdgeOffset and must report the end, or opposite requests keep getting
 * RetryLater.
 */
#include "AddressBar/AddressBarBackgroundState.h"

#include <algorithm>

AddressBarBackgroundState::Outcome AddressBarBackgroundState::AnimateExpansion(bool pageIsLoading)
{
    switch (m_frameStatus)
    {
    case FrameStatus::Contracting:
        // A running contraction is not reversed midway; the state stays untouched, so the request
        // has to be made again after completion.
        return Outcome::RetryLater;
    case FrameStatus::Contracted:
        return AnimateExpansionOrContractionWithLengthDifference(kExpansionAnimationLength, pageIsLoading);
    case FrameStatus::Expanded:
    case FrameStatus::Expanding:
        break;
    }
    return Outcome::Nothing;
}

AddressBarBackgroundState::Outcome AddressBarBackgroundState::AnimateContraction(bool pageIsLoading)
{
    switch (m_frameStatus)
    {
    case FrameStatus::Expanding:
        return Outcome::RetryLater;
    case FrameStatus::Expanded:
        return AnimateExpansionOrContractionWithLengthDifference(-kExpansionAnimationLength, pageIsLoading);
    case FrameStatus::Contracted:
    case FrameStatus::Contracting:
        break;
    }
    return Outcome::Nothing;
}

AddressBarBackgroundState::Outcome
AddressBarBackgroundState::AnimateExpansionOrContractionWithLengthDifference(int difference,
                                                                             bool pageIsLoading)
{
    if (IsAnimating() || difference == 0)
        return Outcome::Nothing;
    if (difference > 0)
    {
        // The sign picks the direction, and the loading flag must agree with it: otherwise the
        // request is dropped without a retry.
        if (!pageIsLoading)
            return Outcome::Nothing;
        m_frameStatus = FrameStatus::Expanding;
    }
    else
    {
        if (pageIsLoading)
            return Outcome::Nothing;
        m_frameStatus = FrameStatus::Contracting;
    }
    return Outcome::Started;
}

bool AddressBarBackgroundState::AnimationCompleted()
{
    // From a resting state this changes nothing and just tells whether the background is expanded.
    if (m_frameStatus == FrameStatus::Contracting)
        m_frameStatus = FrameStatus::Contracted;
    else if (m_frameStatus == FrameStatus::Expanding)
        m_frameStatus = FrameStatus::Expanded;
    return m_frameStatus == FrameStatus::Expanded;
}

double AddressBarBackgroundState::LeftEdgeOffset(double fraction) const
{
    const double done = std::clamp(fraction, 0.0, 1.0);
    switch (m_frameStatus)
    {
    case FrameStatus::Contracted:
        break;
    case FrameStatus::Expanded:
        return 0;
    case FrameStatus::Expanding:
        // At fraction 0.25 three quarters of the length remain, against one quarter when
        // contracting; at 1 both equal their resting offsets, so completion causes no jump.
        return kExpansionAnimationLength * (1 - done);
    case FrameStatus::Contracting:
        return kExpansionAnimationLength * done;
    }
    return kExpansionAnimationLength;
}
