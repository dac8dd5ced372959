#pragma once

// A TCP relay in front of the local backend emulator, standing for one user's network.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// Forwards TCP connections to the emulator. Down, it refuses connections and drops the open
// ones, as a lost network would; blocking websockets drops only the realtime connections.
class TcpRelay : public QObject {
public:
    explicit TcpRelay(const QUrl& target) : _target(target) {
        _server.listen(QHostAddress::LocalHost, 0);
        _port = _server.serverPort();
        connect(&_server, &QTcpServer::newConnection, this, &TcpRelay::_accept);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port)); }

    void setDown(bool down) {
        if (down) {
            _server.close();
            _drop(false);
        } else {
            _server.listen(QHostAddress::LocalHost, _port);
        }
    }

    void setBlockWebsockets(bool block) {
        _blockWebsockets = block;
        if (block) _drop(true);
    }

private:
    void _accept() {
        while (QTcpSocket* inbound = _server.nextPendingConnection()) {
            auto* outbound = new QTcpSocket(inbound);
            auto pending = std::make_shared<QByteArray>();
            auto headRead = std::make_shared<bool>(false);
            connect(inbound, &QTcpSocket::readyRead, inbound, [=, this] {
                pending->append(inbound->readAll());
                if (!*headRead) {
                    // A connection is classified by its first request's head, which may come in pieces.
                    const qsizetype headEnd = pending->indexOf("\r\n\r\n");
                    if (headEnd < 0) return;
                    *headRead = true;
                    const bool websocket = pending->left(headEnd).toLower().contains("upgrade: websocket");
                    if (websocket && _blockWebsockets) {
                        inbound->abort();
                        return;
                    }
                    inbound->setProperty(kWebsocketProperty, websocket);
                }
                if (outbound->state() == QAbstractSocket::ConnectedState) {
                    outbound->write(*pending);
                    pending->clear();
                }
            });
            connect(outbound, &QTcpSocket::connected, inbound, [=] {
                if (!*headRead) return;
                outbound->write(*pending);
                pending->clear();
            });
            connect(outbound, &QTcpSocket::readyRead, inbound, [=] { inbound->write(outbound->readAll()); });
            connect(outbound, &QTcpSocket::disconnected, inbound, [=] { inbound->disconnectFromHost(); });
            connect(inbound, &QTcpSocket::disconnected, inbound, [=] {
                outbound->abort();
                inbound->deleteLater();
            });
            outbound->connectToHost(_target.host(), static_cast<quint16>(_target.port()));
            _open.append(inbound);
        }
    }

    // Aborts the open connections; with `websocketsOnly`, plain HTTP requests in flight are left
    // alone (a dropped request would be resent by the client's network stack, out of order).
    void _drop(bool websocketsOnly) {
        QList<QPointer<QTcpSocket>> kept;
        for (const QPointer<QTcpSocket>& socket : std::as_const(_open)) {
            if (!socket) continue;
            if (websocketsOnly && !socket->property(kWebsocketProperty).toBool()) {
                kept.append(socket);
            } else {
                socket->abort();
            }
        }
        _open = kept;
    }

    static constexpr const char* kWebsocketProperty = "relaysWebsocket";
    QUrl _target;
    QTcpServer _server;
    quint16 _port = 0;
    bool _blockWebsockets = false;
    QList<QPointer<QTcpSocket>> _open;
};
