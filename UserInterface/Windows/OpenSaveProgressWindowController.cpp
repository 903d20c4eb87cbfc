/*
 * Builds a column with a label above a progress bar and keeps pointers to both for later updates.
 * The widgets are created when the window loads, so the operation and the percentage can be set
 * only after that. The label's font and colours are applied separately, whenever the colours are
 * defined.
 */
#include "Windows/OpenSaveProgressWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Text/WindowTexts.h"

#include <gtkmm/box.h>

#include <algorithm>

OpenSaveProgressWindowController::OpenSaveProgressWindowController(WindowManager& manager)
    : CustomWindowController(manager, "OpenSaveProgressWindow")
{
}

void OpenSaveProgressWindowController::WindowDidLoad()
{
    auto* const content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 14);
    content->set_margin(22);
    content->set_valign(Gtk::Align::CENTER);
    m_window->set_child(*content);
    m_operationTypeLabel = Gtk::make_managed<Gtk::Label>();
    m_operationTypeLabel->set_name("operationTypeLabel");
    m_operationTypeLabel->set_xalign(0);
    // A long text loses its middle, so its beginning and the end of the file name stay readable.
    m_operationTypeLabel->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    content->append(*m_operationTypeLabel);
    m_openSaveProgressBar = Gtk::make_managed<Gtk::ProgressBar>();
    m_openSaveProgressBar->set_name("openSaveProgressBar");
    m_openSaveProgressBar->set_fraction(0);
    SetAccessibleLabel(*m_openSaveProgressBar, "Progress");
    content->append(*m_openSaveProgressBar);
}

void OpenSaveProgressWindowController::DefineColours()
{
    CustomWindowController::DefineColours();
    // The colours may be asked for before the label exists.
    if (m_operationTypeLabel)
        SetLabelFontAndColour(*m_operationTypeLabel, UserInterfaceFonts::GetSizeTwelveLabelFont(),
                              UserInterfaceColours::GetLightestBlackTextColour());
}

void OpenSaveProgressWindowController::SetOperation(const std::string& operation, const std::string& fileName)
{
    m_operationTypeLabel->set_text(BuildOpenSaveOperationText(operation, fileName));
}

void OpenSaveProgressWindowController::UpdateOpenSaveProgressBar(double percent)
{
    // Values outside the range stop at its ends: 37.5 gives 0.375 and 150 gives 1.
    const double fraction = std::clamp(percent, 0.0, 100.0) / 100.0;
    if (m_openSaveProgressBar->get_fraction() != fraction)
        m_openSaveProgressBar->set_fraction(fraction);
}
