#pragma once
// The controls the scan-options panes are made of, each named for the
// self-test and the accessibility check: headings, explanations, check
// boxes, radio buttons, number fields and token fields.
#include "ScanOptions/ScanOptionsFieldLimits.h"

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>

#include <string>

class ScanOptionsWidgets
{
public:
    static Gtk::Label& Heading(Gtk::Box& pane, const std::string& text);
    static Gtk::Label& Explanation(Gtk::Box& pane, const std::string& text);
    static Gtk::CheckButton& CheckBox(Gtk::Box& pane, const std::string& name, const std::string& label);
    // A radio button of the group of the first one given (none: it starts a group).
    static Gtk::CheckButton& Radio(Gtk::Box& pane, const std::string& name, const std::string& label,
                                   Gtk::CheckButton* group);
    // A number field with its stepper, held to the field's range; a
    // caption before it and a unit after it when given.
    static Gtk::SpinButton& NumberField(Gtk::Box& pane, const std::string& name,
                                        ScanOptionsFieldLimits::Field field, double step,
                                        const std::string& caption, const std::string& unit);
    // A field of tokens, one a line, in a scrolled frame of that height.
    static Gtk::TextView& TokenField(Gtk::Box& pane, const std::string& name,
                                     const std::string& accessibleName, int height);
    // The field's number once what was typed is taken (and held to its range).
    static int64_t IntegerOf(Gtk::SpinButton& field);
    static std::string TextOf(const Gtk::TextView& view);
    static void SetText(Gtk::TextView& view, const std::string& text);
};
