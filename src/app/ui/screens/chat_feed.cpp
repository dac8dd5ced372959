/*
 * Carries one chat from its first read to its close: a successful read replaces the list and opens
 * the subscription, and each message that arrives later passes a duplicate check before it is
 * appended. Every read takes a number from `_loads`, so an answer that a later `start` or `show`
 * has overtaken is ignored. `_closed` is never set back, which makes `close` final for the object.
 */
#include "ui/screens/chat_feed.h"

#include <algorithm>

#include "backend/supabase/supabase_client.h"

namespace kestrin {

void ChatFeed::start(Source source) {
    if (_closed) return;
    _source = std::move(source);
    const quint64 load = _loads.next();
    _source.loadRecent()
        .then(this,
              [this, load](const QList<ChatMessage>& messages) {
                  if (_closed || !_loads.isCurrent(load)) return;
                  _messages = messages;
                  _loading = false;
                  // Unlike the continuations around it, this callback has no context object that
                  // ends it together with the feed, so a QPointer tells it whether the feed still
                  // exists.
                  _channel = _source.subscribe([self = QPointer(this)](const ChatMessage& message) {
                      if (self) self->_append(message);
                  });
                  emit changed();
                  emit scrollRequested();
              })
        .onFailed(this, [this, load](const std::exception& e) {
            if (_closed || !_loads.isCurrent(load)) return;
            _error = QStringLiteral("Sohbet yüklenemedi. Supabase projende \"%1\" tablosu henüz kurulmamış "
                                    "olabilir.\n\nHata: ")
                         .arg(_table) +
                     QString::fromUtf8(e.what());
            _loading = false;
            emit changed();
        });
}

void ChatFeed::show(QList<ChatMessage> messages) {
    _loads.invalidate();
    _messages = std::move(messages);
    _loading = false;
    _error.clear();
    emit changed();
    emit scrollRequested();
}

void ChatFeed::setUnavailable() {
    _loading = false;
    emit changed();
}

void ChatFeed::_append(const ChatMessage& message) {
    if (_closed) return;
    // Messages are matched by id, not by text. A row that the first read already brought is
    // skipped without a signal, so the view neither rebuilds nor scrolls for it.
    const bool listed = std::any_of(_messages.begin(), _messages.end(),
                                    [&](const ChatMessage& known) { return known.id == message.id; });
    if (listed) return;
    _messages.append(message);
    emit changed();
    emit scrollRequested();
}

bool ChatFeed::send(const QString& text) {
    const QString content = text.trimmed();
    // `_source.send` is empty before `start` and in a source built without it; calling an empty
    // std::function would throw.
    if (content.isEmpty() || _sending || !_source.send || _closed) return false;
    _sending = true;
    emit changed();
    _source.send(content)
        .then(this,
              [this] {
                  _sending = false;
                  emit changed();
              })
        .onFailed(this, [this, content](const std::exception& e) {
            _sending = false;
            emit changed();
            // The sending state is reset even after `close`; just the message and the returned
            // text are held back. The text goes back trimmed, not as it was typed.
            if (_closed) return;
            emit messageRequested(QStringLiteral("Mesaj gönderilemedi: ") + QString::fromUtf8(e.what()));
            emit textReturned(content);
        });
    return true;
}

void ChatFeed::close() {
    if (_closed) return;
    _closed = true;
    // The pointer is null while no read has succeeded, and again once the channel object is
    // deleted.
    if (_channel) _channel->unsubscribe();
}

bool ChatFeed::isSubscribed() const {
    return _channel && _channel->isSubscribed();
}

QVariantList ChatFeed::rows() const {
    QVariantList list;
    for (const ChatMessage& message : _messages) {
        const QString initial = message.username.isEmpty() ? QStringLiteral("?") : message.username.left(1).toUpper();
        list.append(QVariantMap{
            {QStringLiteral("id"), message.id},
            {QStringLiteral("username"), message.username},
            {QStringLiteral("content"), message.content},
            {QStringLiteral("time"), message.createdAt.toLocalTime().toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("mine"), message.isMine},
            {QStringLiteral("initial"), initial},
        });
    }
    return list;
}

}  // namespace kestrin
