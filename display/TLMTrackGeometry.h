#pragma once

#include "QZParameter.h"
#include "QZProductTables.h"

/**
 * Where the track of a sketch row's parameter lies in the sketch's own
 * coordinates (units, origin at the sketch's top left): the parameter's
 * control origin less the sketch's, plus the track's offset within the
 * control. The widgets that draw on a slider's track read it once.
 */
struct TLMTrackGeometry
{
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    std::int32_t controlKind = 0;  ///< the parameter's control kind (6: number control)
    bool horizontal = false;       ///< the parameter's value axis is horizontal

    /** The track of `row`'s parameter; all zero when the row has none or
        names an index beyond the table. */
    static TLMTrackGeometry of (const QZSketch& row) noexcept
    {
        TLMTrackGeometry g;
        if (! row.parameter.present || row.parameter.index >= QZ_Parameters.size())
            return g;
        const QZParameter& p = QZ_Parameters[row.parameter.index];
        g.left = p.bounds.getX() - row.bounds.getX() + p.hitArea.getX();
        g.top = p.bounds.getY() - row.bounds.getY() + p.hitArea.getY();
        g.width = p.hitArea.getWidth();
        g.height = p.hitArea.getHeight();
        g.controlKind = p.controlKind;
        g.horizontal = p.horizontal;
        return g;
    }
};
