/*
 * Keeps the presence entries of a channel, as a map from key to metas, in step with the server's
 * full state and the diffs that follow it. Diffs arriving before the state are held and replayed
 * in order once it is there; reset returns to that waiting condition. Metas are matched by their
 * "phx_ref", which readPresences guarantees on all stored ones.
 */
#include "presence_state.h"

#include "http_message.h"

#include <utility>

namespace kestrin::supabase {

namespace {

QString metaRef(const nlohmann::json& meta) {
    return stringMember(meta, "phx_ref").value_or(QString());
}

// key -> metas of a state or of one side of a diff, keeping only objects with a ref.
QMap<QString, QList<nlohmann::json>> readPresences(const nlohmann::json& presences) {
    QMap<QString, QList<nlohmann::json>> result;
    if (!presences.is_object()) {
        return result;
    }
    for (const auto& [key, presence] : presences.items()) {
        const auto metas = presence.is_object() ? presence.find("metas") : presence.end();
        if (metas == presence.end() || !metas->is_array()) {
            continue;
        }
        QList<nlohmann::json> kept;
        for (const auto& meta : *metas) {
            if (meta.is_object() && !metaRef(meta).isEmpty()) {
                kept << meta;
            }
        }
        // A key without a usable meta is dropped, so stored lists start out non-empty.
        if (!kept.isEmpty()) {
            result.insert(toQString(key), kept);
        }
    }
    return result;
}

}  // namespace

void PresenceState::reset() {
    _metasByKey.clear();
    _heldDiffs.clear();
    _stateReceived = false;
}

bool PresenceState::applyState(const nlohmann::json& state) {
    _metasByKey = readPresences(state);
    _stateReceived = true;
    // The queue is emptied as it is taken, so a later state does not replay old diffs.
    const auto held = std::exchange(_heldDiffs, {});
    for (const auto& diff : held) {
        applyDiffNow(diff);
    }
    return true;
}

bool PresenceState::applyDiff(const nlohmann::json& diff) {
    if (!_stateReceived) {
        _heldDiffs << diff;
        // False tells the caller that the entries have not changed yet.
        return false;
    }
    applyDiffNow(diff);
    return true;
}

void PresenceState::applyDiffNow(const nlohmann::json& diff) {
    if (!diff.is_object()) {
        return;
    }
    // Joins go before leaves, so a ref listed in both ends up removed.
    const auto joins = readPresences(diff.value("joins", nlohmann::json::object()));
    for (auto it = joins.cbegin(); it != joins.cend(); ++it) {
        auto& metas = _metasByKey[it.key()];
        for (const auto& joined : it.value()) {
            const QString ref = metaRef(joined);
            // An entry with the same ref is replaced, so a held diff whose join the state already
            // contains does not add it twice.
            metas.removeIf([&](const nlohmann::json& meta) { return metaRef(meta) == ref; });
            metas << joined;
        }
    }
    const auto leaves = readPresences(diff.value("leaves", nlohmann::json::object()));
    for (auto it = leaves.cbegin(); it != leaves.cend(); ++it) {
        const auto found = _metasByKey.find(it.key());
        if (found == _metasByKey.end()) {
            continue;
        }
        for (const auto& left : it.value()) {
            const QString ref = metaRef(left);
            found->removeIf([&](const nlohmann::json& meta) { return metaRef(meta) == ref; });
        }
        if (found->isEmpty()) {
            // Removing the key with its last meta keeps entries() from listing someone with no
            // presence left.
            _metasByKey.erase(found);
        }
    }
}

PresenceMap PresenceState::entries() const {
    PresenceMap result;
    for (auto it = _metasByKey.cbegin(); it != _metasByKey.cend(); ++it) {
        QList<nlohmann::json> metas;
        // Works on a copy: the stored metas must keep "phx_ref" for later diffs to match against.
        for (nlohmann::json meta : it.value()) {
            meta["presence_ref"] = meta["phx_ref"];
            meta.erase("phx_ref");
            meta.erase("phx_ref_prev");
            metas << std::move(meta);
        }
        result.insert(it.key(), metas);
    }
    return result;
}

}  // namespace kestrin::supabase
