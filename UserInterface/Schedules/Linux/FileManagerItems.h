#pragma once
// Showing a file in the desktop's file manager with the file selected, as
// the freedesktop.org file-manager interface offers it
// (org.freedesktop.FileManager1.ShowItems on the session bus); where no file
// manager answers there, its folder is opened with the default program for
// folders instead.
#include <gio/gio.h>

#include <functional>
#include <string>

// The way the item was shown: selected in a file manager, or its folder
// opened (nullptr connection or a failed call).
enum class FileManagerShown
{
    Selected,
    FolderOpened,
    Failed,
};

// Asks the file manager on `bus` (the session bus when nullptr) to show the
// file; `done` is called on the calling thread's main context once that is
// known. `openFolder` opens a folder address (the default program for
// folders when empty) and says whether it could.
void ShowFileInFileManager(const std::string& path, std::function<void(FileManagerShown)> done,
                           GDBusConnection* bus = nullptr,
                           std::function<bool(const std::string&)> openFolder = {});
