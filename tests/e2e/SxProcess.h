#pragma once

#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// One run of sx under xvfb-run, with its own settings folder, usage log and Chromium data, the
// test control channel on standard input and every log line kept. Pages report with
// console.log("E2E <name> <json>").
class SxProcess
{
public:
    static constexpr int kDefaultWaitMs = 60000;

    explicit SxProcess(const QString& settingsDir = QString());
    ~SxProcess();

    QString settingsDir() const { return m_settingsDir; }
    QString usageLogPath() const { return m_dataDir.filePath(QStringLiteral("usage.log")); }
    QString writeFile(const QString& name, const QByteArray& content) const;
    static QString pageUrl(const QString& page);

    // Starts sx with `arguments` (plus --settings-dir, --usage-log and an exit deadline).
    bool start(const QStringList& arguments);
    // Waits until a log line contains `text` (counting from line `from`); its index or -1.
    int waitForLine(const QString& text, int from = 0, int timeoutMs = kDefaultWaitMs);
    // Waits for the next page report `name` (each call takes the next one) and answers its JSON
    // object; an object with "timeout": true when none came.
    QJsonObject waitForReport(const QString& name, int timeoutMs = kDefaultWaitMs);
    // Sends a control command and waits for its answer line; true when sx answered ok.
    bool control(const QString& command);
    // Sends a control command that answers with a JSON object on its line; empty when none came.
    QJsonObject controlObject(const QString& command);
    // The visible top-level windows' class names, as sx lists them.
    QStringList topLevels();
    // Sends a control command that reports, and answers its report line without the
    // "sx-control: <command> " before it; empty when none came.
    QString report(const QString& command);
    // Quits through the control channel; sx's exit code, or -1 when it had to be killed.
    int quit();

    QStringList lines() const { return m_lines; }
    QString log() const { return m_lines.join(QLatin1Char('\n')); }
    QStringList usageEvents() const;
    // The usage events `name` whose "data1" is `data1`.
    int usageEventCount(const QString& name, const QString& data1) const;
    // The same, asked until `wanted` are there or ten seconds passed: an event is written right
    // after the log line that announces its cause.
    int usageEventCountReaching(const QString& name, const QString& data1, int wanted);
    // The page number of the contexts whose document is at `url` ("sx.page" lines), or -1.
    int pageNumberOf(const QString& url) const;

private:
    // Sends a control command; the index of sx's answer line, which starts with `answerPrefix`
    // after "sx-control: ", or -1.
    int sendControl(const QString& command, const QString& answerPrefix);
    void readOutput();
    bool pump(int timeoutMs, const std::function<bool()>& done);

    QTemporaryDir m_dataDir;
    QString m_settingsDir;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    QHash<QString, int> m_reportCursor;
};
