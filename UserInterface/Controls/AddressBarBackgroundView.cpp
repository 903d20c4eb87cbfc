/*
 * Draws the address field's rounded background and slides its left edge while a page loads, with
 * the field and the loading indicator as child widgets. Requests to widen or narrow go to a state
 * object, and Run turns its answer into a started animation, a later retry or nothing. During an
 * animation a tick callback asks for a new layout each frame, and layout and drawing both work out
 * the left edge from the time elapsed. A separate one-shot timer ends the animation.
 */
#include "Controls/AddressBarBackgroundView.h"

#include "AddressBar/AddressBarGeometry.h"
#include "Controls/AddressBarTextField.h"
#include "Controls/CustomButtonCell.h"
#include "Look/UserInterfaceColours.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include <algorithm>

namespace
{
using BackgroundState = AddressBarBackgroundState;
// The text starts clear of the rounded left end of the background, and stops
// clear of its right end.
constexpr int kTextLeftInset = 14;
constexpr int kTextRightInset = 12;
constexpr int kBackgroundHeight = 28;
constexpr int kIndicatorSize = 14;
constexpr int kIndicatorLeft = 8;
// The fraction is cut off, not rounded: 0.2 seconds gives 200 milliseconds.
constexpr int ToMilliseconds(double seconds)
{
    return static_cast<int>(seconds * 1000);
}
} // namespace

AddressBarBackgroundView::AddressBarBackgroundView(AddressBarTextField& field, Gtk::Spinner& loadingIndicator,
                                                   std::function<bool()> somePageIsLoading)
    : m_field(field), m_loadingIndicator(loadingIndicator), m_somePageIsLoading(std::move(somePageIsLoading))
{
    set_name("addressBarBackground");
    set_hexpand(true);
    set_valign(Gtk::Align::CENTER);
    m_loadingIndicator.set_name("loadingIndicator");
    m_loadingIndicator.set_visible(false);
    m_loadingIndicator.set_parent(*this);
    m_field.set_parent(*this);
    // The animation and the children go when the view is disposed, while
    // GTK still knows it: by the time its window frees it, it is no widget.
    signal_destroy().connect(
        [this]
        {
            StopTicking();
            ReleaseChildren();
        });
    // The focus ring comes and goes with the field's focus.
    auto focus = Gtk::EventControllerFocus::create();
    // The ring is painted in snapshot_vfunc, so a change of focus has to ask for a redraw.
    focus->signal_enter().connect([this] { queue_draw(); });
    focus->signal_leave().connect([this] { queue_draw(); });
    m_field.add_controller(focus);
}

AddressBarBackgroundView::~AddressBarBackgroundView()
{
    StopTicking();
    // The timer callbacks hold this and would otherwise run on a freed view.
    for (sigc::connection* const timer : {&m_completion, &m_expansionRetry, &m_contractionRetry})
        timer->disconnect();
    ReleaseChildren();
}

void AddressBarBackgroundView::ReleaseChildren()
{
    // Both the destroy signal and the destructor come here. Unparenting drops the view's hold on a
    // child and can free it, so the references must not be used a second time.
    if (m_childrenReleased)
        return;
    m_childrenReleased = true;
    m_field.unparent();
    m_loadingIndicator.unparent();
}

void AddressBarBackgroundView::AnimateExpansion()
{
    // The method passes itself as the retry, so a postponed request asks afresh whether a page is
    // loading.
    Run(m_state.AnimateExpansion(m_somePageIsLoading()), &AddressBarBackgroundView::AnimateExpansion,
        m_expansionRetry);
}

void AddressBarBackgroundView::AnimateContraction()
{
    Run(m_state.AnimateContraction(m_somePageIsLoading()), &AddressBarBackgroundView::AnimateContraction,
        m_contractionRetry);
}

void AddressBarBackgroundView::Run(BackgroundState::Outcome outcome,
                                   void (AddressBarBackgroundView::*retry)(), sigc::connection& retryTimer)
{
    switch (outcome)
    {
    case BackgroundState::Outcome::Nothing:
        return;
    case BackgroundState::Outcome::RetryLater:
        // A newer request in the same direction replaces the waiting one; each direction has its
        // own timer, so neither cancels the other's.
        retryTimer.disconnect();
        retryTimer = Glib::signal_timeout().connect(
            [this, retry]
            {
                (this->*retry)();
                return false;
            },
            ToMilliseconds(BackgroundState::kDoubleAnimationSeconds));
        return;
    case BackgroundState::Outcome::Started:
        break;
    }
    // The state has already moved on when Run is called, so its status tells which way the new
    // animation goes.
    if (m_state.GetFrameStatus() == BackgroundState::FrameStatus::Contracting)
    {
        m_loadingIndicator.stop();
        m_loadingIndicator.set_visible(false);
    }
    // Microseconds from a clock that does not jump when the system time is set.
    m_animationStart = g_get_monotonic_time();
    // Each frame lays the background out afresh; the animation ends on the
    // clock, drawn or not.
    StopTicking();
    m_tick = add_tick_callback(
        [this](const Glib::RefPtr<Gdk::FrameClock>&)
        {
            queue_allocate();
            return true;
        });
    // A completion left over from an earlier animation would end this one too soon.
    m_completion.disconnect();
    m_completion = Glib::signal_timeout().connect(
        [this]
        {
            AnimationCompleted();
            return false;
        },
        ToMilliseconds(BackgroundState::kAnimationSeconds));
}

void AddressBarBackgroundView::AnimationCompleted()
{
    StopTicking();
    // True means that the indicator may now show; otherwise it stays hidden, as Run left it when
    // the narrowing began.
    if (m_state.AnimationCompleted())
    {
        m_loadingIndicator.set_visible(true);
        m_loadingIndicator.start();
    }
    // The ticking has stopped, so the resting position needs one last layout.
    queue_allocate();
}

void AddressBarBackgroundView::StopTicking()
{
    if (m_tick)
        remove_tick_callback(m_tick);
    // Zero means that no callback is registered, which lets StopTicking be called again without
    // harm.
    m_tick = 0;
}

double AddressBarBackgroundView::AnimationFraction() const
{
    if (!m_state.IsAnimating())
        return 1;
    // With a 0.2 second animation, 100000 microseconds after the start give 0.5. Nothing limits
    // the result here, so a late completion timer can bring it slightly above 1.
    return static_cast<double>(g_get_monotonic_time() - m_animationStart) /
           (BackgroundState::kAnimationSeconds * G_USEC_PER_SEC);
}

double AddressBarBackgroundView::GetBackgroundX() const
{
    return m_state.LeftEdgeOffset(AnimationFraction());
}

Gtk::SizeRequestMode AddressBarBackgroundView::get_request_mode_vfunc() const
{
    // Neither dimension depends on the other, which is why measure_vfunc ignores the size it is
    // offered and passes -1 on.
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void AddressBarBackgroundView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                             int& minimumBaseline, int& naturalBaseline) const
{
    int fieldMinimum = 0, fieldNatural = 0, ignored = 0;
    m_field.measure(orientation, -1, fieldMinimum, fieldNatural, ignored, ignored);
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL)
    {
        // The room for widening is always counted in, so the view's requested size stays the same
        // during an animation. With 15 points of widening the insets come to 15 + 14 + 12 = 41.
        const int insets = BackgroundState::kExpansionAnimationLength + kTextLeftInset + kTextRightInset;
        minimum = fieldMinimum + insets;
        natural = fieldNatural + insets;
    }
    else
    {
        minimum = std::max(fieldMinimum, kBackgroundHeight);
        natural = std::max(fieldNatural, kBackgroundHeight);
    }
}

void AddressBarBackgroundView::size_allocate_vfunc(int width, int height, int)
{
    // The field keeps its place while the background widens to its left.
    const int fieldX = BackgroundState::kExpansionAnimationLength + kTextLeftInset;
    int fieldMinimum = 0, fieldNatural = 0, ignored = 0;
    m_field.measure(Gtk::Orientation::VERTICAL, -1, fieldMinimum, fieldNatural, ignored, ignored);
    // The field gets no more than its natural height and is centred: 24 in a height of 28 puts it
    // at y = 2.
    const int fieldHeight = std::min(height, fieldNatural);
    m_field.size_allocate(Gtk::Allocation(fieldX, (height - fieldHeight) / 2,
                                          std::max(0, width - fieldX - kTextRightInset), fieldHeight),
                          -1);
    // Allocations take whole numbers, so the indicator moves in whole points while the background
    // is drawn at the exact position. With left at 0 the indicator spans 8 to 22, clear of the
    // field, which starts at 15 + 14 = 29.
    const int left = static_cast<int>(GetBackgroundX());
    m_loadingIndicator.size_allocate(
        Gtk::Allocation(left + kIndicatorLeft, (height - kIndicatorSize) / 2, kIndicatorSize, kIndicatorSize),
        -1);
    // The view's own size does not change during an animation, so the moved background needs an
    // explicit redraw.
    queue_draw();
}

void AddressBarBackgroundView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width > 0 && height > 0)
    {
        const double x = GetBackgroundX();
        const double radius = AddressBarGeometry::kBackgroundCornerRadius;
        auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
        // The rim, then the field's ground inset by one point.
        Gdk::RGBA rim(0.72, 0.76, 0.82, 1);
        if (UserInterfaceColours::IsDarkMode())
            rim = UserInterfaceColours::GetLightestGreyLineColour();
        CustomButtonCell::AddRoundedRectangle(cairo, x, 0, width - x, height, radius);
        CustomButtonCell::SetSourceColour(cairo, rim);
        cairo->fill();
        // Two fills make the rim: at x = 15 and width 400 the outer shape runs from 15 to 400 and
        // the inner from 16 to 399, leaving one point showing all round.
        CustomButtonCell::AddRoundedRectangle(cairo, x + 1, 1, width - x - 2, height - 2, radius);
        CustomButtonCell::SetSourceColour(cairo, AddressBarGeometry::FillsBackgroundWhite(height)
                                                     ? UserInterfaceColours::GetWhiteColour()
                                                     : UserInterfaceColours::GetAddressBarBackgroundColour());
        cairo->fill();
        // While the field is edited a focus ring surrounds the whole background.
        const Gtk::Root* const root = get_root();
        const Gtk::Widget* const focus = root ? root->get_focus() : nullptr;
        // A GTK entry hands the keyboard focus to a text widget inside it, so comparing with the
        // field alone would miss it.
        if (focus && (focus == &m_field || focus->is_ancestor(m_field)))
        {
            // The two-point line is centred one point inside the edge, so it covers the rim and
            // stays within the view.
            CustomButtonCell::AddRoundedRectangle(cairo, x + 1, 1, width - x - 2, height - 2, radius - 1);
            CustomButtonCell::SetSourceColour(cairo, UserInterfaceColours::GetCheckButtonBlueLineColour());
            cairo->set_line_width(2);
            cairo->stroke();
        }
    }
    // The override has to draw the children itself, and does so last so that the background lies
    // beneath them.
    snapshot_child(m_loadingIndicator, snapshot);
    snapshot_child(m_field, snapshot);
}
