// The renderer tests' program: GTK on the main thread, and the desktop
// program's browser control as the host's, as the desktop installs it
// before the engine starts (without a main window).
#include "App/MainThread.h"
#include "Host/BrowserControlMaker.h"
#include "Rendering/GtkBrowserControl.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    gtk_init();
    RecordMainThread();
    AppSetBrowserControlMaker([] { return std::make_unique<CGtkBrowserControl>(nullptr); });
    return RUN_ALL_TESTS();
}
