/*
 * Looks the row's sketch up in `QZ_Sketches` and compares its first control parameter with the
 * row's drawing id.
 */
#include "KRTParameterRow.h"

#include "QZProductTables.h"

bool KRTParameterRow::sketchBelongsToRow (const QZParameter& row)
{
    const auto sketch = QZ_Sketches.find (row.sketchId);
    return sketch != QZ_Sketches.end() && ! sketch->second.controlParameters.empty()
           && (std::int32_t) sketch->second.controlParameters.front() == drawingId (row);
}
