/*
 * Gives the setup windows their shared way to quit and the styling of their explanation label,
 * which is skipped while no label exists.
 */
#include "Windows/InitialSetupWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Windows/WindowManager.h"

#include <glibmm/main.h>

void InitialSetupWindowController::ExitApplication()
{
    // The callback captures the manager alone, so it does not depend on this controller still
    // existing when it runs.
    WindowManager& manager = GetApplicationWindowManager();
    Glib::signal_idle().connect_once([&manager] { manager.TerminateApplication(); });
}

void InitialSetupWindowController::DefineColours()
{
    CustomWindowController::DefineColours();
    if (m_explanationLabel)
        SetLabelFontAndColour(*m_explanationLabel, UserInterfaceFonts::GetSizeThirteenLabelFont(),
                              UserInterfaceColours::GetLightestBlackTextColour());
}
