#pragma once
// The rounded background of the address field. While a page loads it widens
// by 15 points to the left, its right edge staying; the loading indicator
// shows in the widened part once the widening ends and goes as soon as the
// narrowing begins. An animation takes 0.2 seconds; a request that meets
// one running the other way asks again after 0.4 seconds.
#include "AddressBar/AddressBarBackgroundState.h"

#include <gtkmm/spinner.h>
#include <gtkmm/widget.h>

#include <functional>

class AddressBarTextField;

class AddressBarBackgroundView : public Gtk::Widget
{
public:
    // The field and the indicator become its children; somePageIsLoading
    // answers whether the main window's web view is loading a page.
    AddressBarBackgroundView(AddressBarTextField& field, Gtk::Spinner& loadingIndicator,
                             std::function<bool()> somePageIsLoading);
    ~AddressBarBackgroundView() override;

    void AnimateExpansion();
    void AnimateContraction();
    AddressBarBackgroundState::FrameStatus GetFrameStatus() const { return m_state.GetFrameStatus(); }
    // The background's left edge in the view (it moves while widening).
    double GetBackgroundX() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void Run(AddressBarBackgroundState::Outcome outcome, void (AddressBarBackgroundView::*retry)(),
             sigc::connection& retryTimer);
    void AnimationCompleted();
    void StopTicking();
    void ReleaseChildren();
    double AnimationFraction() const;

    AddressBarTextField& m_field;
    Gtk::Spinner& m_loadingIndicator;
    std::function<bool()> m_somePageIsLoading;
    AddressBarBackgroundState m_state;
    gint64 m_animationStart = 0;
    guint m_tick = 0;
    bool m_childrenReleased = false;
    sigc::connection m_completion;
    sigc::connection m_expansionRetry;
    sigc::connection m_contractionRetry;
};
