// The sheet that hangs from the main window (the scan progress sheet): while
// it shows, the window keeps the size it had when the sheet opened; when it
// closes, the window's usual size limits come back.
#include "Windows/MainAppWindowController.h"
#include "Windows/ScanProgressWindowController.h"
#include "Windows/WindowManager.h"

void MainAppWindowController::OpenSheetWithController(AttachedSheetWindowController& controller)
{
    controller.Present();
    // Its least size becomes its size, and it cannot be resized.
    m_window->set_size_request(m_window->get_width(), m_window->get_height());
    m_window->set_resizable(false);
}

void MainAppWindowController::CloseOpenSheet()
{
    if (m_scanWindowController)
        m_scanWindowController->Dismiss();
    m_window->set_resizable(true);
    m_window->set_size_request(WindowManager::kMainApplicationWindowMinimumSize.width,
                               WindowManager::kMainApplicationWindowMinimumSize.height);
}
