#pragma once

#include "coalesced_reload.h"

#include "backend/supabase/backend_error.h"
#include "backend/supabase/http_message.h"
#include "backend/supabase/realtime_protocol.h"

#include <QList>
#include <QObject>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace kestrin {

// A list of backend rows kept current from realtime changes: a full read at the start and
// after every (re)subscription of the channel (coalesced), and in between each change applied
// from the row the event carries. Changes that arrive while a read is in flight are applied
// again on top of its answer, since the read may have started before they were committed.
// A row that its fromRow refuses is left out; the rest of the list stays.
template <typename Row>
class LiveRowList : public QObject {
public:
    struct Policy {
        std::function<QFuture<QList<Row>>()> load;
        // Whether a changed row belongs to the list at all.
        std::function<bool(const Row&)> belongs = [](const Row&) { return true; };
        // The list's order: true when the first row comes before the second.
        std::function<bool(const Row&, const Row&)> before;
        std::optional<int> limit;
    };

    LiveRowList(Policy policy, std::function<void(const QList<Row>&)> deliver, QObject* parent)
        : QObject(parent),
          _policy(std::move(policy)),
          _deliver(std::move(deliver)),
          _reload(_policy.load, [this](QList<Row> rows) { _adopt(std::move(rows)); }) {}

    void reload() {
        if (!_reload.inFlight()) _changesDuringRead.clear();
        _reload.request();
    }

    void apply(const supabase::PostgresChange& change) {
        if (_reload.inFlight()) _changesDuringRead.append(change);
        if (_applyOne(change)) _deliver(_rows);
    }

private:
    void _adopt(QList<Row> rows) {
        _rows = std::move(rows);
        const auto changes = std::exchange(_changesDuringRead, {});
        for (const auto& change : changes) _applyOne(change);
        _deliver(_rows);
    }

    // True when the list changed.
    bool _applyOne(const supabase::PostgresChange& change) {
        const bool removal = change.type == supabase::ChangeEvent::Delete;
        const auto& source = removal ? change.oldRecord : change.record;
        const QString id = _idOf(source);
        if (id.isEmpty()) return false;
        const auto existing = std::find_if(_rows.begin(), _rows.end(), [&](const Row& row) { return row.id == id; });
        const bool wasListed = existing != _rows.end();
        if (wasListed) _rows.erase(existing);
        if (removal) return wasListed;
        std::optional<Row> row;
        try {
            row = Row::fromRow(change.record);
        } catch (const supabase::BackendError&) {
            return wasListed;  // an unreadable version of a row leaves the list
        }
        if (!_policy.belongs(*row)) return wasListed;
        const auto position = std::find_if(_rows.begin(), _rows.end(),
                                           [&](const Row& listed) { return _policy.before(*row, listed); });
        _rows.insert(position, std::move(*row));
        if (_policy.limit && _rows.size() > *_policy.limit) _rows.resize(*_policy.limit);
        return true;
    }

    static QString _idOf(const nlohmann::json& record) {
        const auto found = record.find("id");
        if (found == record.end() || found->is_null()) return {};
        return found->is_string() ? supabase::toQString(found->template get<std::string>())
                                  : supabase::toQString(found->dump());
    }

    Policy _policy;
    std::function<void(const QList<Row>&)> _deliver;
    QList<Row> _rows;
    QList<supabase::PostgresChange> _changesDuringRead;
    CoalescedReload<QList<Row>> _reload;
};

}  // namespace kestrin
