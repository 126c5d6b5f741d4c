#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

// A loopback HTTP server for pages under test: answers GET with the registered bodies (the
// query is ignored; paths ending in .js as JavaScript, others as HTML) or answers, 404
// otherwise. stop() closes the port; start() listens on it again.
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();

    void setPage(const QByteArray& path, const QByteArray& html);
    // `path` answered with `status` ("204 No Content") and the header lines `headers`.
    void setAnswer(const QByteArray& path, const QByteArray& status, const QByteArray& headers,
                   const QByteArray& body = QByteArray());
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString url(const QString& path) const;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    struct Answer
    {
        QByteArray status;
        QByteArray headers;
        QByteArray body;
    };
    QHash<QByteArray, Answer> m_answers;
};
