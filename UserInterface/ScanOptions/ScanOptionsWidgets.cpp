/*
 * Builds the controls, appends each to the pane given and returns a reference for the caller to
 * fill and read. The widgets are managed, so their parent container owns them, and a reference
 * must not be used once its widget is gone. Text and numbers are read back through the helpers at
 * the end.
 */
#include "ScanOptions/ScanOptionsWidgets.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/frame.h>
#include <gtkmm/scrolledwindow.h>

Gtk::Label& ScanOptionsWidgets::Heading(Gtk::Box& pane, const std::string& text)
{
    auto* const label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_margin_top(6);
    SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeThirteenBoldLabelFont(),
                          UserInterfaceColours::GetDarkCheckButtonBlueLineColour());
    pane.append(*label);
    return *label;
}

Gtk::Label& ScanOptionsWidgets::Explanation(Gtk::Box& pane, const std::string& text)
{
    auto* const label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_wrap(true);
    // Wrapping alone would still let a long text ask for a very wide window; this caps the natural
    // width at about 70 characters.
    label->set_max_width_chars(70);
    SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeElevenLabelFont(),
                          UserInterfaceColours::GetDarkGreyTextColour());
    pane.append(*label);
    return *label;
}

Gtk::CheckButton& ScanOptionsWidgets::CheckBox(Gtk::Box& pane, const std::string& name,
                                               const std::string& label)
{
    auto* const box = Gtk::make_managed<Gtk::CheckButton>(label);
    box->set_name(name);
    pane.append(*box);
    return *box;
}

Gtk::CheckButton& ScanOptionsWidgets::Radio(Gtk::Box& pane, const std::string& name, const std::string& label,
                                            Gtk::CheckButton* group)
{
    Gtk::CheckButton& radio = CheckBox(pane, name, label);
    // In GTK 4 a check button turns into a radio button by joining a group, so the first one
    // becomes a radio only when a second joins it.
    if (group)
        radio.set_group(*group);
    return radio;
}

Gtk::SpinButton& ScanOptionsWidgets::NumberField(Gtk::Box& pane, const std::string& name,
                                                 ScanOptionsFieldLimits::Field field, double step,
                                                 const std::string& caption, const std::string& unit)
{
    auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    if (!caption.empty())
    {
        auto* const label = Gtk::make_managed<Gtk::Label>(caption);
        label->set_xalign(0);
        // Captions get the same minimum width, so that fields stacked in a pane line up; -1 leaves
        // the height to the label.
        label->set_size_request(220, -1);
        row->append(*label);
    }
    const ScanOptionsFieldLimits::Range range = ScanOptionsFieldLimits::RangeOf(field);
    // The field starts at its minimum until a value is set. A page jump is ten steps, so a step of
    // 5 jumps by 50; the final 0 means no decimal places.
    auto* const spin = Gtk::make_managed<Gtk::SpinButton>(
        Gtk::Adjustment::create(static_cast<double>(range.minimum), static_cast<double>(range.minimum),
                                static_cast<double>(range.maximum), step, step * 10),
        1, 0);
    spin->set_name(name);
    spin->set_numeric(true);
    // With ALWAYS, a number out of range moves to the nearest limit instead of being refused: 5000
    // typed for the pages shown becomes 2000.
    spin->set_update_policy(Gtk::SpinButton::UpdatePolicy::ALWAYS);
    // A field without a caption falls back to its widget name, so it still has an accessible
    // label.
    SetAccessibleLabel(*spin, caption.empty() ? name : caption);
    row->append(*spin);
    if (!unit.empty())
        row->append(*Gtk::make_managed<Gtk::Label>(unit));
    pane.append(*row);
    return *spin;
}

Gtk::TextView& ScanOptionsWidgets::TokenField(Gtk::Box& pane, const std::string& name,
                                              const std::string& accessibleName, int height)
{
    auto* const view = Gtk::make_managed<Gtk::TextView>();
    view->set_name(name);
    // Wrapped lines would make one long token look like several; the scroller below takes care of
    // the width.
    view->set_wrap_mode(Gtk::WrapMode::NONE);
    view->set_monospace(true);
    view->set_left_margin(6);
    view->set_top_margin(4);
    SetAccessibleLabel(*view, accessibleName);
    auto* const scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_child(*view);
    scroller->set_min_content_height(height);
    auto* const frame = Gtk::make_managed<Gtk::Frame>();
    frame->set_child(*scroller);
    pane.append(*frame);
    return *view;
}

std::string ScanOptionsWidgets::TextOf(const Gtk::TextView& view)
{
    const auto buffer = view.get_buffer();
    return buffer->get_text(buffer->begin(), buffer->end(), false).raw();
}

void ScanOptionsWidgets::SetText(Gtk::TextView& view, const std::string& text)
{
    view.get_buffer()->set_text(text);
}

int64_t ScanOptionsWidgets::IntegerOf(Gtk::SpinButton& field)
{
    // Typed text may not have reached the field's value while it is still being edited, so without
    // this call the earlier number could be returned.
    field.update();
    return field.get_value_as_int();
}
