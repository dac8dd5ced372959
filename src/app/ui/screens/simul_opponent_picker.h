#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "backend/presence_service.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
}

// The people a simul host may invite: the users present in the lobby, less the host (by
// name) and those already invited (by id), each with a check box. Joins the presence channel
// while open.
class SimulOpponentPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The host's name: it is tracked under it, and users of that name are not offered.
    Q_PROPERTY(QString myName READ myName WRITE setMyName NOTIFY myNameChanged)
    Q_PROPERTY(QStringList excludedIds READ excludedIds WRITE setExcludedIds NOTIFY usersChanged)
    // One map per offered user, in the presence list's order: userId, username, initial, checked.
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY usersChanged)

public:
    // Uses the process-wide backend client.
    explicit SimulOpponentPicker(QObject* parent = nullptr);
    // Uses `client`, which must outlive the picker (tests: one client per user).
    explicit SimulOpponentPicker(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~SimulOpponentPicker() override;

    QString myName() const { return _myName; }
    void setMyName(const QString& name);
    QStringList excludedIds() const { return _excludedIds; }
    void setExcludedIds(const QStringList& ids);
    QVariantList users() const;
    int checkedCount() const { return static_cast<int>(_checkedOffered().size()); }

    // Joins the presence channel under myName; the list follows it until `close`.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void setChecked(const QString& userId, bool checked);
    // The ticked users still offered, in list order: {userId, username} maps.
    Q_INVOKABLE QVariantList checkedUsers() const;
    // Shows these users (a list of {user_id, username}) without a backend, for previews.
    Q_INVOKABLE bool preview(const QString& usersJson);

    // For the presence list: replaces the users present.
    void showUsers(const QList<OnlineUser>& users);

signals:
    void myNameChanged();
    void usersChanged();
    void messageRequested(const QString& text);

private:
    QList<OnlineUser> _offered() const;
    QList<OnlineUser> _checkedOffered() const;

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<PresenceService> _presence;
    QString _myName;
    QStringList _excludedIds;
    QList<OnlineUser> _present;
    QSet<QString> _checked;
};

// The first letter of a name in upper case, "?" for an empty name: the avatar of a user.
QString avatarInitial(const QString& name);

}  // namespace kestrin
