/*
 * Answers HTTP requests on the loopback address from a table of paths, one request per connection.
 * The setters fill the table, and each socket's readyRead leads to answer(), which waits for a
 * complete header block, looks the path up and closes. All of it runs in the event loop of the
 * calling thread, so a test that blocks without one gets no answers.
 */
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
    // Chromium runs module scripts only when they come with a JavaScript type.
    const QByteArray type = path.endsWith(".js") ? "text/javascript" : "text/html";
    setAnswer(path, "200 OK", "Content-Type: " + type + "; charset=utf-8\r\n", html);
}

void LocalHttpServer::setAnswer(const QByteArray& path, const QByteArray& status,
                                const QByteArray& headers, const QByteArray& body)
{
    m_answers.insert(path, {status, headers, body});
}

bool LocalHttpServer::start()
{
    if (m_server.isListening())
        return true;
    // Port 0 on the first start lets the system pick one; keeping it makes a restart use the same
    // port, so URLs handed out before stop() fit again.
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
    // Peeking leaves an incomplete request in the buffer, so the next readyRead sees it from its
    // beginning.
    const QByteArray request = socket->peek(8192);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    // From "GET /a.js?v=1 HTTP/1.1" this takes "/a.js?v=1", and the next line cuts it to "/a.js".
    QByteArray path = request.split(' ').value(1);
    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    static const Answer notFound{"404 Not Found", "Content-Type: text/html\r\n", "not found"};
    const auto found = m_answers.constFind(path);
    const Answer& answer =
        found != m_answers.constEnd() && m_server.isListening() ? *found : notFound;
    QByteArray response = "HTTP/1.1 " + answer.status + "\r\n" + answer.headers;
    response += "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(answer.body.size()) + "\r\n\r\n";
    response += answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}
