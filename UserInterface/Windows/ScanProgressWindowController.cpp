/*
 * Builds the sheet shown during a scan and keeps its counters, ring, status and buttons current.
 * SetupWindowContentView creates the widgets, places them by the end points of the background
 * view's lines and starts a one-second clock; the update methods then change texts and move the
 * labels whose width matters. A button changes title and controls at once, tells the main
 * controller, and lets a short timer write the status from the crawler's actual state. The scan
 * type and start page have to be set before the setup, which copies them into labels.
 */
#include "Windows/ScanProgressWindowController.h"

#include "Controls/CircularProgressBarView.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Text/ScanTexts.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/ScanProgressWindowBackgroundView.h"

#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double kSpinningWheelSize = 20;
constexpr double kCircularProgressIndicatorSize = 180;
constexpr double kSpinningWheelHorizontalOffset = 6;
constexpr double kSpinningWheelVerticalOffset = 30;
constexpr double kDistanceBetweenButtons = 10;
constexpr double kScanProgressTitleLabelVerticalOffset = 8;
constexpr double kNumberLabelsToSmallTextLabels = 14;
// Measured from a short line to the far edge of its small labels: the left ones start 88 before
// it, the right ones end 88 after it.
constexpr double kMiniVerticalLinesToSmallTextLabels = 88;
constexpr double kMiniMiniVerticalLinesToSmallTextLabels = 16;
constexpr double kMiniMiniVerticalLinesToTextLabels = 110;
// Leaves the crawler a moment to change its state after a button press, before the status label
// reads it.
constexpr unsigned kStatusRefreshDelayMilliseconds = 200;

const char* const kRunningTitle = "Building Sitemap";

// The size the widget asks for in that direction, else its natural size.
double Size(const Gtk::Widget& widget, Gtk::Orientation orientation)
{
    int width = 0;
    int height = 0;
    widget.get_size_request(width, height);
    const int requested = orientation == Gtk::Orientation::HORIZONTAL ? width : height;
    // An unset direction is reported as -1, so only a positive request counts.
    if (requested > 0)
        return requested;
    int minimum = 0;
    int natural = 0;
    int baseline = 0;
    // Measuring works before the sheet has been laid out, when the widget's allocated size would
    // still be 0. The -1 sets no limit on the other direction.
    widget.measure(orientation, -1, minimum, natural, baseline, baseline);
    return natural;
}

double Width(const Gtk::Widget& widget)
{
    return Size(widget, Gtk::Orientation::HORIZONTAL);
}

double Height(const Gtk::Widget& widget)
{
    return Size(widget, Gtk::Orientation::VERTICAL);
}

// Meant for vertical lines, so only the heights are averaged: one from 160 to 196 gives 178.
double Middle(const ScanProgressWindowBackgroundView::Line& line)
{
    return (line.start.y + line.end.y) / 2;
}
} // namespace

ScanProgressWindowController::ScanProgressWindowController() = default;

// Both timers call back into this object, so they have to stop before it goes.
ScanProgressWindowController::~ScanProgressWindowController()
{
    m_clock.disconnect();
    m_statusRefresh.disconnect();
}

// The label goes to the corner first, because its size, and with it its place, is known only once
// font and text are set. Callers then move it with Place.
Gtk::Label* ScanProgressWindowController::CreateLabel(const Pango::FontDescription& font,
                                                      const Gdk::RGBA& colour, const std::string& text,
                                                      const char* name)
{
    Gtk::Label* const label = CreateGenericLabel(font, colour, Gtk::Justification::LEFT);
    label->set_name(name);
    UpdateAndResizeLabel(*label, text);
    m_layout->put(*label, 0, 0);
    return label;
}

// Rounds to whole pixels, since centring often gives halves. The widget has to be in m_layout
// already.
void ScanProgressWindowController::Place(Gtk::Widget& widget, double x, double y)
{
    m_layout->move(widget, std::round(x), std::round(y));
}

void ScanProgressWindowController::UpdateAndResizeLabel(Gtk::Label& label, const std::string& text)
{
    // The label keeps its height and takes the width of its text.
    label.set_text(text);
}

// Keeps a pointer to the main controller, which the timers and buttons use later. The order
// matters: lines first, then the widgets placed by them, then the descriptions that read the
// finished labels.
void ScanProgressWindowController::SetupWindowContentView(MainAppWindowController& main)
{
    m_main = &main;
    SetWindowBackgroundToOpaque();
    // Returning true keeps the timer running; the first tick comes after one second.
    m_clock = Glib::signal_timeout().connect(
        [this]
        {
            UpdateTimeElapsed();
            return true;
        },
        1000);

    const Gdk::RGBA numberColour = UserInterfaceColours::GetLightestBlackTextColour();
    const Gdk::RGBA textLabelColour = UserInterfaceColours::GetLightestBlackTextColour();
    const Gdk::RGBA smallTextLabelColour = UserInterfaceColours::GetGreyLineColour();
    const Pango::FontDescription textLabelFont =
        UserInterfaceFonts::GetLightHelveticaNeueFontWithCustomSize(16);
    const Pango::FontDescription smallTextLabelFont =
        UserInterfaceFonts::GetFontWithDefaultPropertiesAndCustomSize(14);
    const Pango::FontDescription timeNumberLabelsFont =
        UserInterfaceFonts::GetThinHelveticaNeueFontWithCustomSize(30);
    const Pango::FontDescription pagesNumberLabelsFont =
        UserInterfaceFonts::GetThinHelveticaNeueFontWithCustomSize(42);
    const Pango::FontDescription percentageNumberLabelFont =
        UserInterfaceFonts::GetThinHelveticaNeueFontWithCustomSize(52);

    m_layout = Gtk::make_managed<Gtk::Fixed>();
    m_layout->set_name("scanProgressWindow");
    m_layout->set_size_request(kContentWidth, kContentHeight);
    auto* const lines = Gtk::make_managed<ScanProgressWindowBackgroundView>(kContentWidth, kContentHeight);
    // Put in before the other widgets, so these are drawn above the lines.
    m_layout->put(*lines, 0, 0);
    GetAttachedSheetContentView().append(*m_layout);
    // The constructor has already computed the end points, so they can be used before anything is
    // shown.
    const ScanProgressWindowBackgroundView& v = *lines;

    // The ring in its square panel, the spinning wheel and the buttons.
    m_circularProgressIndicator = Gtk::make_managed<CircularProgressBarView>();
    m_circularProgressIndicator->set_name("circularProgressIndicator");
    m_circularProgressIndicator->set_size_request(kCircularProgressIndicatorSize,
                                                  kCircularProgressIndicatorSize);
    m_layout->put(*m_circularProgressIndicator, 0, 0);
    // Centres the ring in its square panel of 240, which leaves (240 - 180) / 2 = 30 on each side;
    // its top is at (110 + 350 - 180) / 2 = 140.
    Place(
        *m_circularProgressIndicator,
        (v.m_middleVerticalLine.start.x + v.m_rightVerticalLine.start.x - kCircularProgressIndicatorSize) / 2,
        (v.m_topHorizontalLine.start.y + v.m_bottomHorizontalLine.start.y - kCircularProgressIndicatorSize) /
            2);
    m_spinningWheel = Gtk::make_managed<Gtk::Spinner>();
    m_spinningWheel->set_name("spinningWheel");
    m_spinningWheel->set_size_request(kSpinningWheelSize, kSpinningWheelSize);
    m_spinningWheel->start();
    m_layout->put(*m_spinningWheel, 0, 0);
    // Counted upwards from the sheet's lower edge; the buttons take their height from this value.
    const double wheelY = v.m_internalBottomLeftCorner.y - kSpinningWheelVerticalOffset - kSpinningWheelSize;
    Place(*m_spinningWheel, v.m_leftVerticalLine.start.x + kSpinningWheelHorizontalOffset, wheelY);
    // Takes the action as a member pointer, so one lambda builds and connects all three buttons.
    const auto makeButton =
        [this](const char* title, const char* name, void (ScanProgressWindowController::*action)())
    {
        Gtk::Button* const button = CreateGenericButtonWithTitle(title);
        button->set_name(name);
        button->signal_clicked().connect([this, action] { (this->*action)(); });
        m_layout->put(*button, 0, 0);
        return button;
    };
    m_pauseButton = makeButton("Pause", "pauseButton", &ScanProgressWindowController::PauseScan);
    m_resumeButton = makeButton("Resume", "resumeButton", &ScanProgressWindowController::ResumeScan);
    m_cancelButton = makeButton("Stop", "cancelButton", &ScanProgressWindowController::CancelScan);
    // Centres the buttons on the wheel: a button 34 high starts (20 - 34) / 2 = 7 above the
    // wheel's top.
    const double buttonY = wheelY + (kSpinningWheelSize - Height(*m_pauseButton)) / 2;
    const double pauseX =
        v.m_rightVerticalLine.start.x - kSpinningWheelHorizontalOffset - Width(*m_pauseButton);
    // Pause and Resume share one place, and ShowButtonsForRunning keeps one of them visible. Stop
    // stands to their left, placed from the left edge of Pause.
    Place(*m_pauseButton, pauseX, buttonY);
    Place(*m_resumeButton, pauseX, buttonY);
    Place(*m_cancelButton, pauseX - kDistanceBetweenButtons - Width(*m_cancelButton), buttonY);
    // Needs all three buttons and the wheel, so it comes after they are created.
    ShowButtonsForRunning(true);

    // The title and the percentage in the ring.
    m_scanProgressTitleLabel = CreateLabel(UserInterfaceFonts::GetLightHelveticaNeueFontWithCustomSize(24),
                                           UserInterfaceColours::GetDarkCheckButtonBlueLineColour(),
                                           kRunningTitle, "scanProgressTitleLabel");
    m_scanProgressPercentageLabel =
        CreateLabel(percentageNumberLabelFont, numberColour, "0%", "scanProgressPercentageLabel");
    RepositionCentredLabels();

    // The four counters: two small labels beside each short line, the number outside them.
    const double mini = v.m_topMiniVerticalLine.start.x;
    const double leftSmallX = mini - kMiniVerticalLinesToSmallTextLabels;
    const double rightSmallEnd = mini + kMiniVerticalLinesToSmallTextLabels;
    // Builds one counter from the bottom up: the second small label ends level with the line's end
    // and the first stands on top of it. On the left side both start at the same x; on the right
    // side both end at the same x, so each uses its own width.
    const auto counter = [&](const ScanProgressWindowBackgroundView::Line& line, const char* one,
                             const char* two, bool leftSide, const Pango::FontDescription& numberFont,
                             const char* initial, const char* name)
    {
        Gtk::Label* const second = CreateLabel(smallTextLabelFont, smallTextLabelColour, two, "");
        Gtk::Label* const first = CreateLabel(smallTextLabelFont, smallTextLabelColour, one, "");
        const double secondY = line.end.y - Height(*second);
        const double x = leftSide ? leftSmallX : rightSmallEnd - Width(*second);
        Place(*second, x, secondY);
        Place(*first, leftSide ? x : rightSmallEnd - Width(*first), secondY - Height(*first));
        Gtk::Label* const number = CreateLabel(numberFont, numberColour, initial, name);
        // Centred on the line instead of on the labels, so the two numbers of a row line up
        // whatever their font size.
        const double numberY = Middle(line) - Height(*number) / 2;
        Place(*number,
              leftSide ? leftSmallX - kNumberLabelsToSmallTextLabels - Width(*number)
                       : rightSmallEnd + kNumberLabelsToSmallTextLabels,
              numberY);
        return number;
    };
    m_pagesScannedNumberLabel = counter(v.m_topMiniVerticalLine, "Links", "mapped", true,
                                        pagesNumberLabelsFont, "0", "pagesScannedNumberLabel");
    m_pagesFoundNumberLabel = counter(v.m_topMiniVerticalLine, "Links", "found", false, pagesNumberLabelsFont,
                                      "0", "pagesFoundNumberLabel");
    m_timeElapsedNumberLabel = counter(v.m_bottomMiniVerticalLine, "Time", "elapsed", true,
                                       timeNumberLabelsFont, "00:00:00", "timeElapsedNumberLabel");
    m_timeLeftNumberLabel = counter(v.m_bottomMiniVerticalLine, "Approx.", "time left", false,
                                    timeNumberLabelsFont, "-", "timeLeftNumberLabel");

    // The scan type, start page and status, each after its tiny line.
    const double tiny = v.m_topMiniMiniVerticalLine.start.x;
    // The values stand in one column; where a small label is wider than its
    // place in this font, the column keeps clear of it.
    double valueX = tiny + kMiniMiniVerticalLinesToTextLabels;
    // The column starts 110 after the tiny line, while small labels start 16 after it. One wider
    // than 94 pushes it on: a width of 100 gives 116.
    for (const char* const small : {"Scan type:", "Start page:", "Scan status:"})
        valueX = std::max(valueX, tiny + kMiniMiniVerticalLinesToSmallTextLabels +
                                      GetWidthOfString(small, smallTextLabelFont));
    // The small label ends level with its tiny line. The value is centred on it by height, because
    // the two fonts differ in size.
    const auto line = [&](const ScanProgressWindowBackgroundView::Line& mark, const char* small,
                          const std::string& text, const char* name)
    {
        Gtk::Label* const smallLabel = CreateLabel(smallTextLabelFont, smallTextLabelColour, small, "");
        const double smallY = mark.end.y - Height(*smallLabel);
        Place(*smallLabel, tiny + kMiniMiniVerticalLinesToSmallTextLabels, smallY);
        Gtk::Label* const label = CreateLabel(textLabelFont, textLabelColour, text, name);
        Place(*label, valueX, smallY + (Height(*smallLabel) - Height(*label)) / 2);
        return label;
    };
    m_scanTypeLabel = line(v.m_topMiniMiniVerticalLine, "Scan type:", m_scanType, "scanTypeLabel");
    m_startPageLabel =
        line(v.m_middleMiniMiniVerticalLine,
             "Start page:", ShortenedStringFromString(m_startPage, kMaximumLabelLength), "startPageLabel");
    m_scanStatusLabel =
        line(v.m_bottomMiniMiniVerticalLine, "Scan status:", "Starting scan...", "scanStatusLabel");

    // The label shows only "-" at first, which says little when read aloud.
    // RefreshAccessibleDescriptions leaves out the two time labels, so this one is described here.
    SetAccessibleDescription(*m_timeLeftNumberLabel, "Approximate time left: calculating");
    RefreshAccessibleDescriptions();
}

// Has to follow each change of the title or percentage, since a text of another width is no longer
// centred. Before the setup there is nothing to place, and it returns.
void ScanProgressWindowController::RepositionCentredLabels()
{
    if (!m_layout)
        return;
    double ringX = 0;
    double ringY = 0;
    // The ring's place is read back from the layout, so the percentage stays in its middle
    // wherever the ring was put.
    m_layout->get_child_position(*m_circularProgressIndicator, ringX, ringY);
    const double centre = kCircularProgressIndicatorSize / 2;
    Place(*m_scanProgressPercentageLabel, ringX + centre - Width(*m_scanProgressPercentageLabel) / 2,
          ringY + centre - Height(*m_scanProgressPercentageLabel) / 2);
    const double top = ScanProgressWindowBackgroundView::kDistanceFromTopBorderToTopLine;
    // Centres the title in the 110 above the top line and raises it by 8: a title 30 high starts
    // at (110 - 30) / 2 - 8 = 32.
    Place(*m_scanProgressTitleLabel, (kContentWidth - Width(*m_scanProgressTitleLabel)) / 2,
          (top - Height(*m_scanProgressTitleLabel)) / 2 - kScanProgressTitleLabelVerticalOffset);
}

void ScanProgressWindowController::SetTitle(const std::string& title)
{
    UpdateAndResizeLabel(*m_scanProgressTitleLabel, title);
    RepositionCentredLabels();
}

// Sets sensitivity as well as visibility, because UpdateScanStatusLabel may have disabled all
// three buttons while cancelling. The wheel turns only while the scan runs.
void ScanProgressWindowController::ShowButtonsForRunning(bool running)
{
    m_pauseButton->set_visible(running);
    m_pauseButton->set_sensitive(running);
    m_resumeButton->set_visible(!running);
    m_resumeButton->set_sensitive(!running);
    // Stop works while the scan runs as well as while it is paused.
    m_cancelButton->set_visible(true);
    m_cancelButton->set_sensitive(true);
    if (running)
        m_spinningWheel->start();
    else
        m_spinningWheel->stop();
}

void ScanProgressWindowController::ScheduleStatusRefresh()
{
    // Drops a refresh still waiting, so two presses in quick succession give one update, 200
    // milliseconds after the second.
    m_statusRefresh.disconnect();
    m_statusRefresh = Glib::signal_timeout().connect(
        [this]
        {
            // The argument is shown only while the crawler is mapping or busy; in other states the
            // method writes its own word.
            UpdateScanStatusLabel("");
            return false;
        },
        kStatusRefreshDelayMilliseconds);
}

// Pause and Resume call the same toggle of the main controller, so which button shows has to agree
// with the crawler's state. The title and buttons change before the call, without waiting for it.
void ScanProgressWindowController::PauseScan()
{
    if (!m_main)
        return;
    SetTitle("Scan Paused");
    ShowButtonsForRunning(false);
    ScheduleStatusRefresh();
    m_main->PauseOrResumeOngoingScan();
}

void ScanProgressWindowController::ResumeScan()
{
    if (!m_main)
        return;
    SetTitle(kRunningTitle);
    ShowButtonsForRunning(true);
    ScheduleStatusRefresh();
    m_main->PauseOrResumeOngoingScan();
}

// Leaves the buttons as they are; they are disabled when the delayed status refresh finds the
// crawler neither mapping nor paused.
void ScanProgressWindowController::CancelScan()
{
    if (!m_main)
        return;
    SetTitle("Scan Cancelled");
    ScheduleStatusRefresh();
    m_main->CancelOngoingScan();
}

void ScanProgressWindowController::UpdateScanStatusLabel(const std::string& text)
{
    if (!m_main || !m_scanStatusLabel)
        return;
    // The crawler's state decides before the text does, so a late progress message cannot
    // overwrite "Paused" or "Cancelling...".
    if (m_main->CrawlerHostStateIsMappingOrBusy())
        UpdateAndResizeLabel(*m_scanStatusLabel, ShortenedStringFromString(text, kMaximumLabelLength));
    else if (m_main->CrawlerHostStateIsPaused())
        UpdateAndResizeLabel(*m_scanStatusLabel, "Paused");
    else
    {
        // Whatever is neither mapping nor paused counts as being cancelled. The buttons are
        // disabled, so no further request can follow from here; ShowButtonsForRunning enables them
        // again.
        UpdateAndResizeLabel(*m_scanStatusLabel, "Cancelling...");
        for (Gtk::Button* const button : {m_pauseButton, m_resumeButton, m_cancelButton})
            button->set_sensitive(false);
    }
    RefreshAccessibleDescriptions();
}

// Does nothing before the setup has created the ring; the percentage label exists from the same
// setup.
void ScanProgressWindowController::UpdatePercentCompleted(double percent)
{
    if (!m_circularProgressIndicator)
        return;
    if (m_circularProgressIndicator->GetDoubleValue() != percent)
        m_circularProgressIndicator->SetDoubleValue(percent);
    m_circularProgressIndicator->queue_draw();
    // Cut, not rounded: 99.9 shows "99%", so "100%" appears only when the value has reached it.
    UpdateAndResizeLabel(*m_scanProgressPercentageLabel,
                         std::to_string(static_cast<int>(std::trunc(percent))) + "%");
    RepositionCentredLabels();
}

void ScanProgressWindowController::UpdatePagesScanned(const std::string& scanned, const std::string& found,
                                                      const std::string& secondsLeft)
{
    if (!m_layout)
        return;
    // The mapped number stands right-aligned against its labels.
    double x = 0;
    double y = 0;
    m_layout->get_child_position(*m_pagesScannedNumberLabel, x, y);
    // The edge is taken before the text changes and kept afterwards. A number at x 50 with width
    // 20 ends at 70; when it grows to a width of 40 it moves to x 30. The found number is
    // left-aligned on the other side and needs no move.
    const double rightEdge = x + Width(*m_pagesScannedNumberLabel);
    UpdateAndResizeLabel(*m_pagesScannedNumberLabel, scanned);
    Place(*m_pagesScannedNumberLabel, rightEdge - Width(*m_pagesScannedNumberLabel), y);
    UpdateAndResizeLabel(*m_pagesFoundNumberLabel, found);
    // The seconds arrive as text; one that does not begin with a number gives 0.
    const int seconds = static_cast<int>(std::strtol(secondsLeft.c_str(), nullptr, 10));
    UpdateAndResizeLabel(*m_timeLeftNumberLabel, TimeStringFromSeconds(seconds));
    SetAccessibleDescription(*m_timeLeftNumberLabel,
                             "Approximate time left: " + AccessibilityTimeStringFromSeconds(seconds));
    RefreshAccessibleDescriptions();
}

void ScanProgressWindowController::UpdateTimeElapsed()
{
    if (!m_main || !m_timeElapsedNumberLabel)
        return;
    // The clock stands still while the scan is paused or being cancelled.
    if (m_main->CrawlerHostStateIsMappingOrBusy())
    {
        // Counts ticks of the timer instead of comparing times, so seconds spent paused are left
        // out without further bookkeeping.
        ++m_secondsElapsed;
        UpdateAndResizeLabel(*m_timeElapsedNumberLabel, TimeStringFromSeconds(m_secondsElapsed));
        SetAccessibleDescription(*m_timeElapsedNumberLabel,
                                 "Time elapsed: " + AccessibilityTimeStringFromSeconds(m_secondsElapsed));
    }
    RefreshAccessibleDescriptions();
}

// Reads the texts back from the labels, so the descriptions match what is shown, including a
// shortened start page. All six labels have to exist. The two time labels are described where they
// change, since they need the seconds in spoken form.
void ScanProgressWindowController::RefreshAccessibleDescriptions()
{
    SetAccessibleDescription(*m_scanProgressPercentageLabel,
                             "Scan progress: " + m_scanProgressPercentageLabel->get_text() + " complete");
    SetAccessibleDescription(*m_pagesScannedNumberLabel,
                             "Links mapped: " + m_pagesScannedNumberLabel->get_text());
    SetAccessibleDescription(*m_pagesFoundNumberLabel, "Links found: " + m_pagesFoundNumberLabel->get_text());
    SetAccessibleDescription(*m_scanTypeLabel, "Scan type: " + m_scanTypeLabel->get_text());
    SetAccessibleDescription(*m_startPageLabel, "Start page: " + m_startPageLabel->get_text());
    SetAccessibleDescription(*m_scanStatusLabel, "Scan status: " + m_scanStatusLabel->get_text());
}
