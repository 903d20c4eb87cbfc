#pragma once
// The Maps pane: the thumbnail size and the report limits (pages listed
// per issue, line numbers listed per page).
#include <cstdint>

class CPrefs;

struct MapsPaneModel
{
    int64_t thumbWidth = 60;
    int64_t thumbHeight = 44;
    int64_t maxPagesShown = 20;
    int64_t maxLineNumsShown = 5;

    // Every field is filled from its setting, held to the field's range.
    void Load(const CPrefs& prefs);
    void Save(CPrefs& prefs) const;

    bool operator==(const MapsPaneModel&) const = default;
};
