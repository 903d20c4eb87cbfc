#pragma once
// The sheet that hangs from the main window while a scan runs: a progress
// ring with the percentage, the links mapped and found, the time elapsed and
// left, the scan type, the start page and the latest status, a spinning
// wheel and the Pause, Resume and Stop buttons. It keeps no scan state but
// its elapsed-seconds clock: what depends on the scan reads the host state
// through the main window, which also pauses, resumes and stops the scan.
#include "Windows/AttachedSheetWindowController.h"

#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <sigc++/connection.h>

#include <string>

class CircularProgressBarView;
class MainAppWindowController;

class ScanProgressWindowController : public AttachedSheetWindowController
{
public:
    static constexpr int kContentWidth = 900;
    static constexpr int kContentHeight = 600;
    // The start page is shown up to this many characters, the status too.
    static constexpr size_t kMaximumLabelLength = 70;

    ScanProgressWindowController();
    ~ScanProgressWindowController() override;

    void SetScanType(std::string scanType) { m_scanType = std::move(scanType); }
    void SetStartPage(std::string startPage) { m_startPage = std::move(startPage); }
    // Builds the content once the sheet is attached; starts the clock.
    void SetupWindowContentView(MainAppWindowController& main);

    // The host's reports, forwarded by the main window while the sheet shows.
    void UpdatePercentCompleted(double percent);
    void UpdateScanStatusLabel(const std::string& text);
    void UpdatePagesScanned(const std::string& scanned, const std::string& found,
                            const std::string& secondsLeft);

    // The buttons' actions.
    void PauseScan();
    void ResumeScan();
    void CancelScan();

    // The clock's tick (once a second).
    void UpdateTimeElapsed();
    int GetSecondsElapsed() const { return m_secondsElapsed; }

private:
    Gtk::Label* CreateLabel(const Pango::FontDescription& font, const Gdk::RGBA& colour,
                            const std::string& text, const char* name);
    void Place(Gtk::Widget& widget, double x, double y);
    // Sets a label's text and its width to that of the text.
    void UpdateAndResizeLabel(Gtk::Label& label, const std::string& text);
    void SetTitle(const std::string& title);
    void RepositionCentredLabels();
    void ShowButtonsForRunning(bool running);
    void ScheduleStatusRefresh();
    void RefreshAccessibleDescriptions();

    MainAppWindowController* m_main = nullptr;
    std::string m_scanType;
    std::string m_startPage;
    int m_secondsElapsed = 0;
    sigc::connection m_clock;
    sigc::connection m_statusRefresh;

    Gtk::Fixed* m_layout = nullptr;
    CircularProgressBarView* m_circularProgressIndicator = nullptr;
    Gtk::Spinner* m_spinningWheel = nullptr;
    Gtk::Button* m_pauseButton = nullptr;
    Gtk::Button* m_resumeButton = nullptr;
    Gtk::Button* m_cancelButton = nullptr;
    Gtk::Label* m_scanProgressTitleLabel = nullptr;
    Gtk::Label* m_scanProgressPercentageLabel = nullptr;
    Gtk::Label* m_pagesScannedNumberLabel = nullptr;
    Gtk::Label* m_pagesFoundNumberLabel = nullptr;
    Gtk::Label* m_timeElapsedNumberLabel = nullptr;
    Gtk::Label* m_timeLeftNumberLabel = nullptr;
    Gtk::Label* m_scanTypeLabel = nullptr;
    Gtk::Label* m_startPageLabel = nullptr;
    Gtk::Label* m_scanStatusLabel = nullptr;
};
