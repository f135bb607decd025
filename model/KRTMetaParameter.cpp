/*
 * Seeds a linkable parameter's last change with its start value and mirrors each of its outgoing
 * links as a source entry on the target.
 */
#include "KRTMetaParameter.h"

KRTMetaParameter::KRTMetaParameter (std::uint32_t id, float startNormalised)
    : metaId (id), lastChange (Change { startNormalised, startNormalised })
{
    static_assert (std::atomic<Change>::is_always_lock_free, "a change must be exchanged as one unit");
}

KRTMetaParameter::~KRTMetaParameter() = default;

void KRTMetaParameter::syncMetaParams()
{
    for (auto& [id, target] : metaTargets)
        target->metaSources[metaId] = this;
}
