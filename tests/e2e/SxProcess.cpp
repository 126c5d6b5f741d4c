/*
 * Runs sx as a child process under xvfb-run and talks to it over its standard streams. Commands go
 * to standard input; all output is cut into lines kept in m_lines, and answers, page reports and
 * log messages are found by searching that list. Every wait goes through pump, which reads output
 * and runs Qt events until its condition holds, the time is up or the process ends. Line indexes
 * stay valid once start has returned, since only start clears the list. Usage events come from a
 * separate log file in the run's temporary folder.
 */
#include "SxProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <unistd.h>

// m_settingsDir can be built from m_dataDir here only because the header declares m_dataDir first.
// A caller's own folder lies outside m_dataDir, so it outlives this object and can serve a second
// run.
SxProcess::SxProcess(const QString& settingsDir)
    : m_settingsDir(settingsDir.isEmpty() ? m_dataDir.filePath(QStringLiteral("settings"))
                                          : settingsDir)
{
    QDir().mkpath(m_settingsDir);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

SxProcess::~SxProcess()
{
    // Waiting after the kill lets the process end before m_dataDir, destroyed after m_process,
    // removes the folder it writes to.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

// The path comes back even when the file could not be opened. Empty content still creates the
// file, or empties an existing one.
QString SxProcess::writeFile(const QString& name, const QByteArray& content) const
{
    const QString path = m_dataDir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

QString SxProcess::pageUrl(const QString& page)
{
    return QUrl::fromLocalFile(QStringLiteral(E2E_PAGES "/") + page).toString();
}

bool SxProcess::start(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // xvfb-run sets DISPLAY for its own server; dropping both variables keeps sx off the
    // developer's screen and off another Qt platform plug-in.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    QString flags = QStringLiteral("--disable-gpu");
    // Chromium refuses to start as root while its sandbox is on.
    if (::geteuid() == 0)
        flags += QStringLiteral(" --no-sandbox");
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    environment.insert(QStringLiteral("SX_E2E_CONTROL"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SX_DRY_OPEN_URL"), QStringLiteral("1"));
    // pageNumberOf depends on these debug lines.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sx.page.debug=true"));
    // Chromium's own files stay in this run's folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataDir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_dataDir.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dataDir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dataDir.path());
    m_process.setProcessEnvironment(environment);

    // The server's options follow -s as one argument, spaces included, because xvfb-run expects a
    // single string there.
    QStringList all{QStringLiteral("-a"), QStringLiteral("-s"),
                    QStringLiteral("-screen 0 1400x900x24")};
    // E2E_SX_GDB=1 runs sx in gdb and prints a backtrace when it crashes.
    if (qEnvironmentVariableIsSet("E2E_SX_GDB"))
        all << QStringLiteral("gdb") << QStringLiteral("-batch") << QStringLiteral("-ex")
            << QStringLiteral("run") << QStringLiteral("-ex") << QStringLiteral("bt")
            << QStringLiteral("--args");
    all << QStringList{QStringLiteral(SX_BINARY), QStringLiteral("--settings-dir"), m_settingsDir,
                       QStringLiteral("--usage-log"), usageLogPath(),
                       // A run that loses its test still ends.
                       QStringLiteral("--exit-after"), QStringLiteral("240")};
    all << arguments;
    QObject::connect(&m_process, &QProcess::readyRead, [this] { readOutput(); });
    // xvfb-run -a picks its display without a lock: when another run took the same one at the
    // same moment, its X server does not start, and the run is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A failed attempt's lines must go, or its "Xvfb failed" would still be found after the
        // next attempt.
        m_lines.clear();
        m_pending.clear();
        m_process.start(QStringLiteral(XVFB_RUN), all);
        if (!m_process.waitForStarted(10000))
            return false;
        if (waitForLine(QStringLiteral("sx.host: loaded"), 0, 30000) >= 0)
            return true;
        // Only a process that ended with Xvfb's own failure is tried again. A crash of sx, or a
        // start still unfinished after 30 seconds, fails at once.
        if (m_process.state() != QProcess::NotRunning ||
            !log().contains(QStringLiteral("Xvfb failed")))
            return false;
    }
    return false;
}

// Splits the output at newlines and keeps an unfinished rest for the next read: "ab\ncd" adds the
// line "ab" and leaves "cd" pending. Decoding whole lines only means that a UTF-8 character split
// between two reads stays intact.
void SxProcess::readOutput()
{
    m_pending += m_process.readAll();
    int end = -1;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
}

bool SxProcess::pump(int timeoutMs, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so a line that has already arrived is found even
    // with a timeout of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // No more output can come from an ended process, so what is left is read and the condition
        // gets one last test instead of waiting out the timeout.
        if (m_process.state() == QProcess::NotRunning) {
            readOutput();
            return done();
        }
        m_process.waitForReadyRead(50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        readOutput();
    }
    return true;
}

int SxProcess::waitForLine(const QString& text, int from, int timeoutMs)
{
    int found = -1;
    // Each round searches again from the same index, so the first match at or after it wins,
    // however many lines arrive together.
    pump(timeoutMs, [&] {
        for (int i = from; i < m_lines.size(); ++i) {
            if (m_lines[i].contains(text)) {
                found = i;
                return true;
            }
        }
        return false;
    });
    return found;
}

QJsonObject SxProcess::waitForReport(const QString& name, int timeoutMs)
{
    // The space after the name keeps a wait for "views" from taking a "views-opened" report.
    const QString marker = QStringLiteral("E2E ") + name + QLatin1Char(' ');
    const int index = waitForLine(marker, m_reportCursor.value(name, 0), timeoutMs);
    if (index < 0)
        return QJsonObject{{QStringLiteral("timeout"), true}};
    m_reportCursor.insert(name, index + 1);
    const QString line = m_lines[index];
    const QString json = line.mid(line.indexOf(marker) + marker.size());
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

int SxProcess::sendControl(const QString& command, const QString& answerPrefix)
{
    // Taken before the command is written, so that the answer to an earlier, identical command
    // already in the list is not matched.
    const int from = m_lines.size();
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    m_process.waitForBytesWritten(5000);
    return waitForLine(QStringLiteral("sx-control: ") + answerPrefix, from, 20000);
}

bool SxProcess::control(const QString& command)
{
    // Any answer that repeats the command ends the wait, so a refusal gives false at once instead
    // of after 20 seconds.
    const int index = sendControl(command, command);
    return index >= 0 && m_lines[index].endsWith(QLatin1String(" ok"));
}

QJsonObject SxProcess::controlObject(const QString& command)
{
    const int index = sendControl(command, command + QStringLiteral(" {"));
    if (index < 0)
        return {};
    const QString line = m_lines[index];
    return QJsonDocument::fromJson(line.mid(line.indexOf(QLatin1Char('{'))).toUtf8()).object();
}

QStringList SxProcess::topLevels()
{
    const int index = sendControl(QStringLiteral("top-levels"), QStringLiteral("top-levels ["));
    // The placeholder sets silence apart from an empty list: "[]" gives no entries, while "[A,B]"
    // gives "A" and "B".
    if (index < 0)
        return {QStringLiteral("<no answer>")};
    const QString line = m_lines[index];
    const int open = line.indexOf(QLatin1Char('['));
    return line.mid(open + 1, line.lastIndexOf(QLatin1Char(']')) - open - 1)
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString SxProcess::report(const QString& command)
{
    const int index = sendControl(command, command + QLatin1Char(' '));
    if (index < 0)
        return QString();
    const QString marker = QStringLiteral("sx-control: ") + command + QLatin1Char(' ');
    const QString line = m_lines[index];
    const QString answer = line.mid(line.indexOf(marker) + marker.size());
    // A "failed" answer and no answer at all both become a null string.
    return answer == QLatin1String("failed") ? QString() : answer;
}

int SxProcess::quit()
{
    // An sx that has already ended is not an error in itself: its exit code is answered, or -1
    // after a crash, where the exit code has no meaning.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.write("quit\n");
    m_process.waitForBytesWritten(5000);
    if (!pump(30000, [this] { return m_process.state() == QProcess::NotRunning; })) {
        m_process.kill();
        m_process.waitForFinished(10000);
        return -1;
    }
    readOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QStringList SxProcess::usageEvents() const
{
    QFile file(usageLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int SxProcess::pageNumberOf(const QString& url) const
{
    // The first group is the page number and the third the address, which must equal the url
    // exactly. The first matching line in the log wins.
    static const QRegularExpression pattern(
        QStringLiteral("sx.page: page (\\d+) document (\\d+) QUrl\\(\"(.*)\"\\)"));
    for (const QString& line : m_lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch() && match.captured(3) == url)
            return match.captured(1).toInt();
    }
    return -1;
}

int SxProcess::usageEventCount(const QString& name, const QString& data1) const
{
    int count = 0;
    // The file is read anew on each call. A line that is not complete JSON parses to an empty
    // object, which has no event name to match.
    for (const QString& line : usageEvents()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QStringLiteral("event")).toString() == name &&
            event.value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("data1"))
                    .toString() == data1)
            ++count;
    }
    return count;
}

int SxProcess::usageEventCountReaching(const QString& name, const QString& data1, int wanted)
{
    int count = usageEventCount(name, data1);
    for (int attempt = 0; attempt < 100 && count < wanted; ++attempt) {
        // Serves as a pause of up to 100 ms that keeps reading sx's output. The count may end
        // above the wanted one, so a test for equality also notices surplus events.
        waitForLine(QStringLiteral("never printed"), 0, 100);
        count = usageEventCount(name, data1);
    }
    return count;
}
