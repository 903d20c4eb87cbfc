/*
 * Connects the engine to the GTK windows: the engine calls this object, which looks up the main
 * window through the window manager and passes the call on. Updates that arrive while there is no
 * manager or main window are dropped, but a message is shown even then, without a parent. The
 * methods that touch widgets work on them directly, so they belong on the main thread; Post and
 * PerformAndWait bring work there from other threads.
 */
#include "App/GtkHost.h"

#include "Documents/QvDocument.h"

#include "App/MainThread.h"
#include "Platform/AppHost.h"
#include "Text/StringConversionMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/OpenSaveProgressWindowController.h"
#include "Windows/WindowManager.h"

#include <gtkmm/messagedialog.h>

#include <condition_variable>
#include <mutex>

GtkHost::GtkHost() = default;

GtkHost::~GtkHost()
{
    // Only a host that was installed takes itself back, so destroying an unused one leaves the
    // current host in place.
    if (m_installed)
        AppSetHost(nullptr, nullptr);
}

void GtkHost::Install()
{
    // One object fills both of the roles the engine asks for. The engine is handed plain pointers,
    // which is why the destructor has to withdraw them.
    AppSetHost(this, this);
    m_installed = true;
}

void GtkHost::UpdateProgressIndicator(double percent)
{
    if (!m_windowManager)
        return;
    if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
        main->UpdateProgressIndicator(percent);
    // The progress window is looked up separately, so it is updated even when there is no main
    // window.
    if (OpenSaveProgressWindowController* const progress =
            m_windowManager->GetOpenSaveProgressWindowController())
        progress->UpdateOpenSaveProgressBar(percent);
}

void GtkHost::UpdateScanProgressStatus(const OsString& text)
{
    if (m_windowManager)
        if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
            main->UpdateScanProgressStatus(StringConversionMethods::ConvertOsStringToString(text));
}

void GtkHost::UpdateCounts(const utfstring& scanned, const utfstring& found, const utfstring& secondsLeft)
{
    if (m_windowManager)
        if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
            main->UpdateCounts(scanned, found, secondsLeft);
}

void GtkHost::ReportMessage(const utfstring& message, unsigned type)
{
    Gtk::Window* parent = nullptr;
    if (m_windowManager)
        if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
            parent = &main->GetWindow();
    // The icon bits pick the style: 0x30 warning, 0x40 information, else the default.
    const unsigned icon = type & 0xF0;
    const Gtk::MessageType style = icon == 0x30   ? Gtk::MessageType::WARNING
                                   : icon == 0x40 ? Gtk::MessageType::INFO
                                                  : Gtk::MessageType::OTHER;
    // If the conversion gives nothing, the message is shown unconverted rather than lost.
    const std::string text =
        StringConversionMethods::ConvertUtfStringToString(message.c_str()).value_or(message);
    // The false after the text turns markup off, so characters such as & and < appear as written.
    auto dialog =
        parent ? std::make_unique<Gtk::MessageDialog>(*parent, text, false, style, Gtk::ButtonsType::OK, true)
               : std::make_unique<Gtk::MessageDialog>(text, false, style, Gtk::ButtonsType::OK, true);
    dialog->set_name("messageBox");
    dialog->set_title("Quorvane");
    bool dismissed = false;
    dialog->signal_response().connect([&dismissed](int) { dismissed = true; });
    m_messageBox = std::move(dialog);
    m_messageBox->show();
    // Blocks the caller but keeps the main loop turning, so the dialog can be drawn and answered.
    // The response handler may refer to the local flag because this method does not go on until
    // the flag is set.
    RunMainLoopUntil([&dismissed] { return dismissed; });
    m_messageBox->hide();
    m_messageBox.reset();
}

void GtkHost::StopBusy()
{
    if (!m_windowManager)
        return;
    if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
    {
        main->HideScanProgressWindow();
        main->UpdateScanControls();
        // The program is idle again: the menu's commands are back at once.
        main->UpdateMainMenu();
    }
    // Reached without a main window too, as long as there is a manager.
    m_windowManager->CloseNonRunningWindows();
}

void GtkHost::HideScanProgressWindow()
{
    // Sent once per scan, when the scan job has ended.
    if (MainAppWindowController* const main = GetMainWindow())
        main->ScanEnded();
}

void GtkHost::SetNewTempDocument()
{
    if (MainAppWindowController* const main = GetMainWindow())
        main->SetNewTempDocument();
}

void GtkHost::ChangeSavedDocument(const OsString& path)
{
    // An empty path passes on no document at all, so nothing is read from disk.
    if (MainAppWindowController* const main = GetMainWindow())
        main->GetDocuments().ChangeSavedDocument(
            path.empty() ? std::nullopt
                         : QvDocument::CreateDocumentWithContentsOfPath(
                               StringConversionMethods::ConvertOsStringToString(path)));
}

void GtkHost::ShowReportWithLocation(const utfstring& address)
{
    if (MainAppWindowController* const main = GetMainWindow())
        main->ShowReportWithLocation(address);
}

MainAppWindowController* GtkHost::GetMainWindow() const
{
    return m_windowManager ? m_windowManager->GetMainApplicationWindowController() : nullptr;
}

void GtkHost::SelectStyleControls()
{
    if (m_windowManager)
        if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
        {
            main->SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat();
            main->UpdateMainMenu();
        }
}

void GtkHost::SetWebViewScripts()
{
    if (m_windowManager)
        if (MainAppWindowController* const main = m_windowManager->GetMainApplicationWindowController())
            main->SetMainAppWindowWebViewScripts();
}

bool GtkHost::IsMainThread() const
{
    return IsOnMainThread();
}

void GtkHost::Post(std::function<void()> work)
{
    PostToMainThread(std::move(work));
}

void GtkHost::PerformAndWait(std::function<void()> work)
{
    // On the main thread the work runs directly. Posting it and waiting would hang, because the
    // thread that has to run it would be the one waiting.
    if (IsOnMainThread())
    {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    // Capturing the locals by reference is sound because this function does not return before done
    // is set.
    PostToMainThread(
        [&]
        {
            work();
            std::lock_guard lock(mutex);
            done = true;
            // Notified while the lock is still held: the waiting thread cannot wake, return and
            // destroy the mutex and the condition variable until this block lets go.
            doneSignal.notify_one();
        });
    std::unique_lock lock(mutex);
    // The test of done covers work that finished before the wait began, as well as wake-ups
    // without a notification.
    doneSignal.wait(lock, [&done] { return done; });
}
