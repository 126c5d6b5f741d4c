#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

// A loopback HTTP server for pages under test: answers GET with the registered bodies (the
// query is ignored; paths ending in .js as JavaScript, others as HTML), 404 otherwise. stop()
// closes the port; start() listens on it again.
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();

    void setPage(const QByteArray& path, const QByteArray& html);
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString url(const QString& path) const;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QByteArray, QByteArray> m_pages;
};
