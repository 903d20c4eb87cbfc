#pragma once
// Runs systemd's own checker ("systemd-analyze WORDS…") on what the tests
// wrote; true when it ends with status 0, its standard output in *out.
#include <glib.h>

#include <string>
#include <vector>

inline bool RunSystemdAnalyze(const std::vector<std::string>& words, std::string* out = nullptr)
{
    std::vector<const char*> argv = {"systemd-analyze"};
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    gchar* output = nullptr;
    gchar* errors = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &output, &errors, &status, nullptr))
        return false;
    if (out)
        *out = std::string(output ? output : "") + (errors ? errors : "");
    g_free(output);
    g_free(errors);
    return g_spawn_check_wait_status(status, nullptr);
}
