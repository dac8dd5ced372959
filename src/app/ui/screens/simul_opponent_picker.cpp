/*
 * Keeps the people present in the lobby and the set of ticked ids apart, and derives what is
 * offered from them on each read. Name, exclusions, presence and ticks can thus change in any
 * order without the lists needing repair. The count and the final selection go through the same
 * filter as the visible rows, so they agree with what the host sees.
 */
#include "ui/screens/simul_opponent_picker.h"

#include <QLocale>
#include <QPointer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include "backend/row_reader.h"
#include "backend/service_support.h"

namespace kestrin {

QString avatarInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    // Turkish rules matter for the letter i: "irem" gives "İ", where the usual upper case would
    // give "I".
    return trimmed.isEmpty() ? QStringLiteral("?") : QLocale(QLocale::Turkish).toUpper(trimmed.left(1));
}

SimulOpponentPicker::SimulOpponentPicker(QObject* parent) : QObject(parent) {}

SimulOpponentPicker::SimulOpponentPicker(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

SimulOpponentPicker::~SimulOpponentPicker() { close(); }

void SimulOpponentPicker::setMyName(const QString& name) {
    if (name == _myName) return;
    _myName = name;
    emit myNameChanged();
    // The name is part of the filter, so the offered list may change with it.
    emit usersChanged();
}

void SimulOpponentPicker::setExcludedIds(const QStringList& ids) {
    if (ids == _excludedIds) return;
    _excludedIds = ids;
    emit usersChanged();
}

void SimulOpponentPicker::open() {
    // A second call while joined does nothing. Close resets the pointer, so the picker can be
    // opened again afterwards.
    if (_presence) return;
    try {
        _presence = std::make_unique<PresenceService>(_client ? *_client : service_support::processClient());
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Çevrimiçi kullanıcılar alınamadı: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The name is passed once, at joining; changing it later only filters the list anew. The
    // guarded pointer drops a presence list that arrives after the picker is destroyed.
    _presence->join(_myName, [self = QPointer(this)](const QList<OnlineUser>& users) {
        if (self) self->showUsers(users);
    });
}

void SimulOpponentPicker::close() {
    if (_presence) _presence->leave();
    _presence.reset();
}

void SimulOpponentPicker::showUsers(const QList<OnlineUser>& users) {
    // The ticks are left alone: someone who drops out of the lobby and returns is still ticked.
    _present = users;
    emit usersChanged();
}

bool SimulOpponentPicker::preview(const QString& usersJson) {
    try {
        QList<OnlineUser> users;
        for (const auto& row : nlohmann::json::parse(usersJson.toStdString())) {
            const RowReader reader(row, "Kullanıcı");
            users.append({reader.requiredText("user_id"), reader.requiredText("username")});
        }
        showUsers(users);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Kullanıcılar gösterilemedi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// The name must match exactly, including case, to be left out. The presence order is kept.
QList<OnlineUser> SimulOpponentPicker::_offered() const {
    QList<OnlineUser> offered;
    for (const auto& user : _present) {
        if (user.username != _myName && !_excludedIds.contains(user.userId)) offered.append(user);
    }
    return offered;
}

QList<OnlineUser> SimulOpponentPicker::_checkedOffered() const {
    QList<OnlineUser> checked;
    for (const auto& user : _offered()) {
        // A tick alone is not enough. With A and B ticked and B then excluded, only A is returned
        // and the count is 1.
        if (_checked.contains(user.userId)) checked.append(user);
    }
    return checked;
}

QVariantList SimulOpponentPicker::users() const {
    QVariantList rows;
    for (const auto& user : _offered()) {
        rows.append(QVariantMap{{"userId", user.userId},
                                {"username", user.username},
                                {"initial", avatarInitial(user.username)},
                                {"checked", _checked.contains(user.userId)}});
    }
    return rows;
}

void SimulOpponentPicker::setChecked(const QString& userId, bool checked) {
    // Setting the state it already has sends no signal, so the view is not rebuilt for nothing.
    if (checked == _checked.contains(userId)) return;
    if (checked) {
        _checked.insert(userId);
    } else {
        _checked.remove(userId);
    }
    emit usersChanged();
}

QVariantList SimulOpponentPicker::checkedUsers() const {
    QVariantList users;
    for (const auto& user : _checkedOffered()) {
        users.append(QVariantMap{{"userId", user.userId}, {"username", user.username}});
    }
    return users;
}

}  // namespace kestrin
