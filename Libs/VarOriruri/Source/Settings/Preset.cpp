// Preset groups.
#include "Settings/Preset.h"

// Moves a preset into its group's map, destroying any earlier one with its id.
CPreset* CPresetGroup::AddPreset(std::unique_ptr<CPreset> preset)
{
    if (!preset)
        return nullptr;
    preset->m_group = this;
    auto& held = m_presets[preset->m_id];
    held = std::move(preset);
    return held.get();
}
