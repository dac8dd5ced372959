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
            _dropAll();
        } else {
            _server.listen(QHostAddress::LocalHost, _port);
        }
    }

    void setBlockWebsockets(bool block) {
        _blockWebsockets = block;
        if (block) _dropAll();
    }

private:
    void _accept() {
        while (QTcpSocket* inbound = _server.nextPendingConnection()) {
            auto* outbound = new QTcpSocket(inbound);
            auto pending = std::make_shared<QByteArray>();
            auto first = std::make_shared<bool>(true);
            connect(inbound, &QTcpSocket::readyRead, inbound, [=, this] {
                const QByteArray data = inbound->readAll();
                if (*first && _blockWebsockets && data.toLower().contains("upgrade: websocket")) {
                    inbound->abort();
                    return;
                }
                *first = false;
                if (outbound->state() == QAbstractSocket::ConnectedState) {
                    outbound->write(data);
                } else {
                    pending->append(data);
                }
            });
            connect(outbound, &QTcpSocket::connected, inbound, [=] { outbound->write(*pending); });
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

    void _dropAll() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(_open)) {
            if (socket) socket->abort();
        }
        _open.clear();
    }

    QUrl _target;
    QTcpServer _server;
    quint16 _port = 0;
    bool _blockWebsockets = false;
    QList<QPointer<QTcpSocket>> _open;
};
