/*
 * Moves four numbers between the stored settings and the pane's model, passing each through
 * ScanOptionsFieldLimits::Hold in both directions.
 */
#include "ScanOptions/MapsPaneModel.h"

#include "ScanOptions/ScanOptionsFieldLimits.h"
#include "Settings/Prefs.h"

namespace
{
using Field = ScanOptionsFieldLimits::Field;
}

void MapsPaneModel::Load(const CPrefs& prefs)
{
    // A stored value outside the field's range is already changed here, so saving an untouched
    // pane writes the held value.
    thumbWidth = ScanOptionsFieldLimits::Hold(Field::ThumbWidth, prefs.m_thumbWidth.m_value);
    thumbHeight = ScanOptionsFieldLimits::Hold(Field::ThumbHeight, prefs.m_thumbHeight.m_value);
    maxPagesShown = ScanOptionsFieldLimits::Hold(Field::MaxPagesShown, prefs.m_maxIssueCount.m_value);
    maxLineNumsShown =
        ScanOptionsFieldLimits::Hold(Field::MaxLineNumsShown, prefs.m_maxLocationCount.m_value);
}

void MapsPaneModel::Save(CPrefs& prefs) const
{
    // Held again because the model's fields are public and can be set without Load.
    prefs.m_maxIssueCount.m_value = ScanOptionsFieldLimits::Hold(Field::MaxPagesShown, maxPagesShown);
    prefs.m_maxLocationCount.m_value =
        ScanOptionsFieldLimits::Hold(Field::MaxLineNumsShown, maxLineNumsShown);
    prefs.m_thumbWidth.m_value = ScanOptionsFieldLimits::Hold(Field::ThumbWidth, thumbWidth);
    prefs.m_thumbHeight.m_value = ScanOptionsFieldLimits::Hold(Field::ThumbHeight, thumbHeight);
}
