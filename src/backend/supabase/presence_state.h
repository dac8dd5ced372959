#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

namespace kestrin::supabase {

// Who is present on a channel: presence key -> the metas tracked under it (one per join of a
// client tracking that key). Each meta is the tracked payload plus "presence_ref".
using PresenceMap = QMap<QString, QList<nlohmann::json>>;

// The Phoenix presence algorithm: a full state replaces what is known, diffs add and remove
// metas by their ref, and diffs that arrive after a join but before its first full state wait
// for it. Payloads come from other clients and are outside input: malformed entries are skipped.
class PresenceState {
public:
    // A new join of the channel: forget everything, hold diffs until the next full state.
    void reset();
    // Applies a presence_state push (and the diffs held for it). Returns true: a sync happened.
    bool applyState(const nlohmann::json& state);
    // Applies a presence_diff push; returns false when it is held for the coming full state.
    bool applyDiff(const nlohmann::json& diff);

    PresenceMap entries() const;

private:
    void applyDiffNow(const nlohmann::json& diff);

    QMap<QString, QList<nlohmann::json>> _metasByKey;  // metas keep "phx_ref"
    QList<nlohmann::json> _heldDiffs;
    bool _stateReceived = false;
};

}  // namespace kestrin::supabase
