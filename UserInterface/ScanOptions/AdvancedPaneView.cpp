/*
 * Builds the Advanced pane's controls and copies values between them and an AdvancedPaneModel. The
 * constructor creates the widgets once and keeps pointers to them; Fill then pushes a model into
 * them and Read collects their state. Nothing here touches the preferences: the model's own Load
 * and Save do that, so a change on screen lasts only once it has been read back and saved.
 */
#include "ScanOptions/AdvancedPaneView.h"

#include "Look/WidgetStyle.h"
#include "ScanOptions/ScanOptionsWidgets.h"

#include <gtkmm/entry.h>

#include <cmath>

AdvancedPaneView::AdvancedPaneView(Gtk::Box& pane)
{
    using Widgets = ScanOptionsWidgets;
    Widgets::Heading(pane, "Pages that scripts change");
    const char* const titles[3] = {"Check pages as the server sends them",
                                   "Check the changes scripts make on the first pages",
                                   "Check the changes scripts make on every page"};
    // The first button is made without a group partner and the other two are given it, so button 0
    // must exist before the rest. The position in the array is the tag that Fill and Read exchange
    // with the model.
    for (int tag = 0; tag < 3; ++tag)
        m_jsDOMChangesRadioButtons[tag] =
            &Widgets::Radio(pane, "jsDOMChangesRadioButton" + std::to_string(tag), titles[tag],
                            tag ? m_jsDOMChangesRadioButtons[0] : nullptr);
    Widgets::Heading(pane, "Sign-in");
    m_authenticateOffRadioButton =
        &Widgets::Radio(pane, "authenticateOffRadioButton", "Skip pages that ask for a password", nullptr);
    m_authenticateOnRadioButton =
        &Widgets::Radio(pane, "authenticateOnRadioButton",
                        "Sign in where a page asks, with the saved password", m_authenticateOffRadioButton);
    Widgets::Heading(pane, "Server load");
    m_serverLoadSlider =
        &Slider(pane, "serverLoadSlider", AdvancedPaneModel::kServerLoadRange, m_serverLoadTextField,
                "serverLoadTextField", &AdvancedPaneModel::FormatServerLoad);
    Widgets::Heading(pane, "Page time-out");
    m_pageTimeoutSlider =
        &Slider(pane, "pageTimeoutSlider", AdvancedPaneModel::kPageTimeoutRange, m_pageTimeoutTextField,
                "pageTimeoutTextField", &AdvancedPaneModel::FormatPageTimeout);
    Widgets::Heading(pane, "User agent");
    m_userAgentComboBox = Gtk::make_managed<Gtk::ComboBoxText>(true);
    m_userAgentComboBox->set_name("userAgentComboBox");
    SetAccessibleLabel(*m_userAgentComboBox, "User agent");
    pane.append(*m_userAgentComboBox);
}

// Adds a row holding a slider and its value label. The label comes back through the reference
// parameter and the slider as the result, so one call sets both of the caller's members.
Gtk::Scale& AdvancedPaneView::Slider(Gtk::Box& pane, const char* name,
                                     const AdvancedPaneModel::SliderRange& range, Gtk::Label*& label,
                                     const char* labelName, std::string (*format)(int32_t))
{
    auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    // The slider starts at its minimum, and a page step is ten normal steps: 1000 ms for the
    // server load, whose step is 100.
    auto* const slider = Gtk::make_managed<Gtk::Scale>(
        Gtk::Adjustment::create(static_cast<double>(range.minimum), static_cast<double>(range.minimum),
                                static_cast<double>(range.maximum), static_cast<double>(range.step),
                                static_cast<double>(range.step) * 10),
        Gtk::Orientation::HORIZONTAL);
    slider->set_name(name);
    slider->set_draw_value(false);
    slider->set_hexpand(true);
    slider->set_round_digits(0);
    label = Gtk::make_managed<Gtk::Label>();
    label->set_name(labelName);
    label->set_size_request(170, -1);
    label->set_xalign(0);
    // Wrapping the literal in std::string makes this compare the text and not two pointers. Any
    // other name is announced as the page time-out, so a third slider would need its own case
    // here.
    SetAccessibleLabel(*slider,
                       name == std::string("serverLoadSlider") ? "Delay between pages" : "Page time-out");
    row->append(*slider);
    row->append(*label);
    pane.append(*row);
    // The handler outlives this call, so it captures the widget pointers and the formatter by
    // value.
    Gtk::Label* const shown = label;
    slider->signal_value_changed().connect(
        [slider, shown, format]
        { shown->set_text(format(static_cast<int32_t>(std::lround(slider->get_value())))); });
    return *slider;
}

void AdvancedPaneView::Fill(const AdvancedPaneModel& model)
{
    // A tag outside 0 to 2 makes at() throw; a negative one turns into a huge index and throws
    // too. Load produces only 0, 1 or 2.
    m_jsDOMChangesRadioButtons.at(static_cast<size_t>(model.jsDomChanges))->set_active(true);
    (model.authenticateOn ? m_authenticateOnRadioButton : m_authenticateOffRadioButton)->set_active(true);
    m_serverLoadSlider->set_value(static_cast<double>(model.serverLoad));
    // The label is set directly because the slider signals only a change of value: a model value
    // equal to the slider's present one, such as a delay of 0 just after construction, would
    // otherwise leave the label empty.
    m_serverLoadTextField->set_text(
        AdvancedPaneModel::FormatServerLoad(static_cast<int32_t>(model.serverLoad)));
    m_pageTimeoutSlider->set_value(static_cast<double>(model.pageTimeout));
    m_pageTimeoutTextField->set_text(
        AdvancedPaneModel::FormatPageTimeout(static_cast<int32_t>(model.pageTimeout)));
    // Clearing first keeps a second Fill from listing the agents twice.
    m_userAgentComboBox->remove_all();
    for (const std::string& item : model.userAgentItems)
        m_userAgentComboBox->append(item);
    // The text is set apart from the items because it may be a custom agent that is not among
    // them.
    if (auto* const entry = m_userAgentComboBox->get_entry())
        entry->set_text(model.userAgent);
}

// Overwrites the editable values only; userAgentItems stays as the model had it.
void AdvancedPaneView::Read(AdvancedPaneModel& model) const
{
    for (int tag = 0; tag < 3; ++tag)
        if (m_jsDOMChangesRadioButtons[tag]->get_active())
            model.jsDomChanges = tag;
    model.authenticateOn = m_authenticateOnRadioButton->get_active();
    model.serverLoad = std::lround(m_serverLoadSlider->get_value());
    model.pageTimeout = std::lround(m_pageTimeoutSlider->get_value());
    if (const auto* const entry = m_userAgentComboBox->get_entry())
        model.userAgent = entry->get_text().raw();
}
