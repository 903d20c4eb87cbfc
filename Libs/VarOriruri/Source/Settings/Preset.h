#pragma once
// Presets: named sets of category states and versions that the user picks
// as a whole, in groups (one group per choice the settings window offers).
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPresetGroup;

// One category setting of a preset.
struct CPresetCategory
{
    utfstring m_classId;
    utfstring m_categoryId;
    double m_versionFrom = 0.0;
    int32_t m_state = 0;
};

class CPreset
{
public:
    utfstring m_id;
    utfstring m_name;
    std::vector<CPresetCategory> m_categories;
    CPresetGroup* m_group = nullptr;
};

class CPresetGroup
{
public:
    CPresetGroup(const utfstring& id, const utfstring& currentPreset)
        : m_id(id), m_currentPreset(currentPreset)
    {
    }
    CPresetGroup(const CPresetGroup&) = delete;
    CPresetGroup& operator=(const CPresetGroup&) = delete;

    // Files the preset under its id (replacing one with the same id) and
    // makes this its group.
    CPreset* AddPreset(std::unique_ptr<CPreset> preset);

    utfstring m_id;
    utfstring m_currentPreset;
    std::map<utfstring, std::unique_ptr<CPreset>> m_presets;
};
