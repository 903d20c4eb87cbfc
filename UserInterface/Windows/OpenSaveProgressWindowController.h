#pragma once
// The small window that shows the progress of opening or saving a document:
// what is being done to which file, and a bar from 0 to 100.
#include "Windows/CustomWindowController.h"

#include <gtkmm/progressbar.h>

class OpenSaveProgressWindowController : public CustomWindowController
{
public:
    explicit OpenSaveProgressWindowController(WindowManager& manager);

    // The operation and the file name, shortened past 40 characters.
    void SetOperation(const std::string& operation, const std::string& fileName);
    // Shows the percentage unless the bar already shows it.
    void UpdateOpenSaveProgressBar(double percent);

    Gtk::Label* GetOperationTypeLabel() { return m_operationTypeLabel; }
    Gtk::ProgressBar* GetOpenSaveProgressBar() { return m_openSaveProgressBar; }

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    Gtk::Label* m_operationTypeLabel = nullptr;
    Gtk::ProgressBar* m_openSaveProgressBar = nullptr;
};
