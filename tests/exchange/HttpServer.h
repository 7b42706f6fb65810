// A small HTTP server on 127.0.0.1 (a free port) for the web tests. It runs on a thread of its
// own, so the code under test may block on its requests; each request gets the bytes that the
// test's function returns for its target ("/path?query"), no answer at all for "HANG", or the
// beginning of an answer that then stalls for "STALL" and that beginning.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

class HttpServer {
public:
    using Respond = std::function<QByteArray(const QByteArray& target)>;

    explicit HttpServer(Respond respond) : m_respond(std::move(respond))
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] { start(); }, Qt::BlockingQueuedConnection);
    }
    ~HttpServer()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; m_server = nullptr; },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QList<QByteArray> targets() const
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }

    static QByteArray ok(const QByteArray& body, const QByteArray& status = "200 OK")
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray chunked(const QList<QByteArray>& pieces)
    {
        QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (const QByteArray& p : pieces)
            out += QByteArray::number(p.size(), 16) + "\r\n" + p + "\r\n";
        return out + "0\r\n\r\n";
    }

private:
    void start()
    {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                        return;
                    const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
                    buffer->clear();
                    {
                        QMutexLocker lock(&m_mutex);
                        m_targets << target;
                    }
                    const QByteArray reply = m_respond(target);
                    if (reply == "HANG")
                        return;
                    // "STALL" and a reply's beginning: that much is sent, then nothing more.
                    if (reply.startsWith("STALL")) {
                        s->write(reply.mid(5));
                        return;
                    }
                    s->write(reply);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    Respond m_respond;
    QThread m_thread;
    QObject m_context;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
};
