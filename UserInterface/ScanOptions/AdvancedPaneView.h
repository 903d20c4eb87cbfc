/*
 * Declares the view that shows an AdvancedPaneModel in GTK controls and reads it back.
 * Construction must come first, since Fill and Read use the widgets it creates without checking
 * most of the pointers.
 */
#pragma once
// The controls of the Advanced pane over its model: the sliders' labels
// follow their values.
#include "ScanOptions/AdvancedPaneModel.h"

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <array>

class AdvancedPaneView
{
public:
    explicit AdvancedPaneView(Gtk::Box& pane);
    void Fill(const AdvancedPaneModel& model);
    void Read(AdvancedPaneModel& model) const;

private:
    Gtk::Scale& Slider(Gtk::Box& pane, const char* name, const AdvancedPaneModel::SliderRange& range,
                       Gtk::Label*& label, const char* labelName, std::string (*format)(int32_t));

    // Indexed by the model's jsDomChanges value. These members are plain pointers that the class
    // never deletes, so the view must not be used once the pane's widgets are gone.
    std::array<Gtk::CheckButton*, 3> m_jsDOMChangesRadioButtons{};
    Gtk::CheckButton* m_authenticateOffRadioButton = nullptr;
    Gtk::CheckButton* m_authenticateOnRadioButton = nullptr;
    Gtk::Scale* m_serverLoadSlider = nullptr;
    Gtk::Label* m_serverLoadTextField = nullptr;
    Gtk::Scale* m_pageTimeoutSlider = nullptr;
    Gtk::Label* m_pageTimeoutTextField = nullptr;
    Gtk::ComboBoxText* m_userAgentComboBox = nullptr;
};
