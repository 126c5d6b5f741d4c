#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

void LocalHttpServer::setPage(const QByteArray& path, const QByteArray& html)
{
    m_pages.insert(path, html);
}

bool LocalHttpServer::start()
{
    if (m_server.isListening())
        return true;
    return m_server.listen(QHostAddress::LocalHost, m_port) && (m_port = m_server.serverPort());
}

void LocalHttpServer::stop()
{
    m_server.close();
    // Connections still open are refused too, as with a server that went away.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        socket->abort();
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LocalHttpServer::answer(QTcpSocket* socket)
{
    const QByteArray request = socket->peek(8192);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    QByteArray path = request.split(' ').value(1);
    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    const auto page = m_pages.constFind(path);
    const bool found = page != m_pages.constEnd() && m_server.isListening();
    const QByteArray body = found ? *page : QByteArray("not found");
    QByteArray response = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    // Chromium runs module scripts only when they come with a JavaScript type.
    const QByteArray type = found && path.endsWith(".js") ? "text/javascript" : "text/html";
    response += "Content-Type: " + type + "; charset=utf-8\r\nCache-Control: no-store\r\n";
    response +=
        "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    response += body;
    socket->write(response);
    socket->disconnectFromHost();
}
