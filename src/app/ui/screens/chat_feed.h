#pragma once

#include <functional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "async_work.h"
#include "backend/chat_message.h"

namespace kestrin {

namespace supabase {
class RealtimeChannel;
}

// The chat part of a screen (the lobby's chat, a game's chat): the recent messages read once,
// then each new one from the subscription appended, every id listed once; sending a message.
// The subscription is made only after the first read succeeded. Answers that arrive after
// `close` are dropped.
class ChatFeed : public QObject {
    Q_OBJECT

public:
    // How the feed reaches its chat table.
    struct Source {
        std::function<QFuture<QList<ChatMessage>>()> loadRecent;
        std::function<supabase::RealtimeChannel*(std::function<void(const ChatMessage&)>)> subscribe;
        // Writes one message with the already trimmed content.
        std::function<QFuture<void>(const QString& content)> send;
    };

    // `table` is named in the text shown when the messages cannot be read.
    explicit ChatFeed(QString table, QObject* parent = nullptr) : QObject(parent), _table(std::move(table)) {}

    // Reads the recent messages, then follows new ones.
    void start(Source source);
    // Shows messages without a backend (previews), in place of whatever a read started before
    // brings; nothing is followed.
    void show(QList<ChatMessage> messages);
    // There is no chat to read (no backend): nothing is loading and nothing is shown.
    void setUnavailable();
    // Sends the trimmed text; false (nothing sent) for a blank text, while a message is being
    // sent, or without a source. A failed send hands the text back through `textReturned`.
    bool send(const QString& text);
    // Leaves the subscription; late answers are dropped from now on.
    void close();

    bool loading() const { return _loading; }
    QString error() const { return _error; }
    bool sending() const { return _sending; }
    const QList<ChatMessage>& messages() const { return _messages; }
    bool isSubscribed() const;
    // One map per message for the page: id, username, content, time ("HH:mm" local), mine,
    // initial (the name's first letter upper-cased, "?" for an empty name).
    QVariantList rows() const;

signals:
    void changed();
    // A message was added: the list scrolls to its end.
    void scrollRequested();
    void textReturned(const QString& text);
    void messageRequested(const QString& text);

private:
    void _append(const ChatMessage& message);

    QString _table;
    Source _source;
    RequestSerial _loads;
    QPointer<supabase::RealtimeChannel> _channel;
    QList<ChatMessage> _messages;
    bool _loading = true;
    QString _error;
    bool _sending = false;
    bool _closed = false;
};

}  // namespace kestrin
