/*
 * Styles widgets through CSS providers and Pango attributes. The per-widget setters build a short
 * rule and pass it to one helper, which keeps a separate provider for each purpose on the widget,
 * so a new text colour leaves the background alone. A popover's contents and arrow are nodes below
 * the popover's own, so they are reached by rules on the whole display, matched through a class
 * named after the colour. Label fonts and styled text ranges go through Pango attribute lists
 * instead.
 */
#include "Look/WidgetStyle.h"

#include "Look/UserInterfaceColours.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <cstdio>
#include <set>

namespace
{

// One provider per widget and purpose, kept on the widget's C object so that
// it lives exactly as long as the widget.
void ApplyCss(Gtk::Widget& widget, const char* purpose, const std::string& css)
{
    // The data key is the purpose, so a second call with the same purpose finds the first call's
    // provider and no providers pile up on the widget.
    GObject* const object = G_OBJECT(widget.gobj());
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(object, purpose));
    if (!provider)
    {
        provider = gtk_css_provider_new();
        // The widget's data takes over the reference from gtk_css_provider_new and drops it when
        // the widget is finalised. The style context holds its own.
        g_object_set_data_full(object, purpose, provider, g_object_unref);
        // One step above application priority, so these rules beat the display-wide ones added
        // below. A provider added to a style context styles that widget alone, which is why the
        // selector can be a plain "*".
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget.gobj()),
                                       GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    // Loading replaces everything the provider held, so css must be the complete rule for its
    // purpose.
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
}

} // namespace

void SetLabelFontAndColour(Gtk::Label& label, const Pango::FontDescription& font, const Gdk::RGBA& colour)
{
    // An attribute without a range covers the whole text. Setting the list drops any earlier one,
    // including ranges made with AddTextAttributes.
    Pango::AttrList attributes;
    auto fontAttribute = Pango::Attribute::create_attr_font_desc(font);
    attributes.insert(fontAttribute);
    label.set_attributes(attributes);
    SetWidgetTextColour(label, colour);
}

void SetWidgetBackground(Gtk::Widget& widget, const Gdk::RGBA& colour)
{
    ApplyCss(widget, "quorv-background",
             "* { background-color: " + UserInterfaceColours::ToCss(colour) + "; background-image: none; }");
}

void SetWidgetTextColour(Gtk::Widget& widget, const Gdk::RGBA& colour)
{
    ApplyCss(widget, "quorv-text", "* { color: " + UserInterfaceColours::ToCss(colour) + "; }");
}

void ClearThemeFrame(Gtk::Widget& widget)
{
    ApplyCss(widget, "quorv-frame",
             "* { background: none; border: none; box-shadow: none; outline: none; padding: 0; "
             "min-width: 0; min-height: 0; }");
}

void SetPopoverBackground(Gtk::Popover& popover, const Gdk::RGBA& colour)
{
    // One display-wide rule per colour, picked by a class of that colour's name.
    static std::set<std::string> registered;
    // Channels are rounded to bytes: red 1, green 0.5, blue 0, alpha 1 gives "quorv-bg-ff8000ff",
    // since 0.5 * 255 + 0.5 is 128, hex 80. Colours that round alike share one class and one rule.
    char name[40];
    std::snprintf(
        name, sizeof name, "quorv-bg-%02x%02x%02x%02x", static_cast<int>(colour.get_red() * 255 + 0.5),
        static_cast<int>(colour.get_green() * 255 + 0.5), static_cast<int>(colour.get_blue() * 255 + 0.5),
        static_cast<int>(colour.get_alpha() * 255 + 0.5));
    // insert reports true just the first time a name is seen, so each colour adds at most one
    // provider to the display.
    if (registered.insert(name).second)
        if (GdkDisplay* const display = gdk_display_get_default())
        {
            GtkCssProvider* const provider = gtk_css_provider_new();
            const std::string css =
                std::string("popover.") + name + " > contents, popover." + name +
                " > arrow { background-color: " + UserInterfaceColours::ToCss(colour) +
                "; background-image: none; border-color: " + UserInterfaceColours::ToCss(colour) + "; }";
            gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
            gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            // The display keeps its own reference to the provider.
            g_object_unref(provider);
        }
    // A class left from an earlier colour would match its own rule too, with equal specificity,
    // and the colour shown would depend on which rule was added last. The loop walks a returned
    // list, so removing classes does not disturb it.
    for (const Glib::ustring& existing : popover.get_css_classes())
        if (existing.raw().starts_with("quorv-bg-"))
            popover.remove_css_class(existing);
    popover.add_css_class(name);
}

void SetAccessibleLabel(Gtk::Widget& widget, const std::string& label)
{
    // The argument list is property and value pairs, ended by -1.
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
}

void SetAccessibleDescription(Gtk::Widget& widget, const std::string& description)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
}

void AddTextAttributes(Pango::AttrList& list, size_t start, size_t end, const Pango::FontDescription& font,
                       const Gdk::RGBA& colour)
{
    // Pango's foreground attribute carries no alpha, so transparency needs an attribute of its
    // own.
    Pango::Attribute attributes[] = {Pango::Attribute::create_attr_font_desc(font),
                                     Pango::Attribute::create_attr_foreground(
                                         colour.get_red_u(), colour.get_green_u(), colour.get_blue_u()),
                                     Pango::Attribute::create_attr_foreground_alpha(colour.get_alpha_u())};
    for (Pango::Attribute& attribute : attributes)
    {
        // Indices count UTF-8 bytes and the end is exclusive: in "Ü 12" the digits run from 3 to
        // 5, because "Ü" takes two bytes.
        attribute.set_start_index(static_cast<unsigned>(start));
        attribute.set_end_index(static_cast<unsigned>(end));
        list.insert(attribute);
    }
}
