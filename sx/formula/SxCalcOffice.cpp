/*
 * Runs a headless office process from a worker thread, keeps a copy of the workbook in it over UNO
 * and evaluates formulas there. Callers record entries or post a job under m_mutex and wait on
 * m_changed; the worker takes these, makes the remote calls without the lock and posts the result.
 * Each round brings the copy up to date before it evaluates. An evaluation writes the formula and
 * a shape formula into a hidden sheet, then reads a block or fills a matrix for larger results. A
 * hung office is killed, and its successor gets the whole workbook again.
 */
#include "SxCalcOffice.h"

#include "SxUnixSockets.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/ComplexReference.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/FormulaMapGroupSpecialOffset.hpp>
#include <com/sun/star/sheet/FormulaOpCodeMapEntry.hpp>
#include <com/sun/star/sheet/ReferenceFlags.hpp>
#include <com/sun/star/sheet/SingleReference.hpp>
#include <com/sun/star/sheet/XArrayFormulaTokens.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawn, so the office and the
// guard inherit sx's environment.
extern char** environ;

namespace {

Q_LOGGING_CATEGORY(lcSxCalc, "sx.formula.calc")

using rtl::OUString;
namespace uno = css::uno;
namespace sheet = css::sheet;
using Tokens = uno::Sequence<sheet::FormulaToken>;

// Rows and columns count from 0, so the last one is the count minus 1.
constexpr int kMaxRow = SxWorkbookModel::kRowCount - 1;
constexpr int kMaxColumn = SxWorkbookModel::kColumnCount - 1;
// The probe is two cells of one row, each a formula of its own: the formula itself at the
// evaluated cell, and beside it its shape: the result's rows and columns and whether its value is
// a boolean (the office keeps booleans as numbers with a boolean format), packed into one number.
// One array formula over both would give the formula a context two cells wide, and COLUMN()
// would answer both columns. The shape's template names the formula as (0), with no other 0, and
// kShapeColumns as %1.
constexpr int kProbeWidth = 2;
// Being larger than any column count, it keeps columns from spilling into rows. Three rows by two
// columns, not boolean, give (3 * 65536 + 2) * 2 = 393220; shapeOf halves that to 196610 and
// splits it into 3 and 2 again.
constexpr double kShapeColumns = 65536; // more than the sheet's columns
// IFERROR makes a formula that ends in an error count as one row and one column. The shape cell
// then still holds a number, and the error itself is read from the value cell.
const char kShapeTemplate[] =
    "=(IFERROR(ROWS((0)),1)*%1+IFERROR(COLUMNS((0)),1))*2+ISLOGICAL((0))*1";
const char kScratchSheetName[] = "sx-scratch";
// Matrices go to a sheet of their own, so that they need not wait for the probe to be cleared.
const char kMatrixSheetName[] = "sx-scratch-matrix";
// Parsed formulas kept for pages that evaluate the same formula again.
constexpr std::size_t kParsedFormulas = 256;
// How long sx waits at its end for the office to end by itself.
constexpr std::chrono::milliseconds kStopTime{5000};
// Office errors that say the formula could not be read, as opposed to error values.
constexpr std::int32_t kSyntaxErrors[] = {501, 507, 508, 509, 510, 511, 512, 513, 516, 517, 520};

OUString toOUString(const QString& text)
{
    // Both string types hold UTF-16, so the code units are copied without conversion, with the
    // length given explicitly.
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), text.size());
}

QString toQString(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// evaluateAt uses this to turn an evaluation that went through into a rejected one, instead of
// giving the page an error value.
bool isSyntaxError(std::int32_t code)
{
    for (std::int32_t syntax : kSyntaxErrors) {
        if (syntax == code)
            return true;
    }
    return false;
}

sheet::SingleReference absolute(sheet::SingleReference ref, const css::table::CellAddress& at)
{
    // A relative part is an offset from the formula's cell: at column 5 an offset of -2 names
    // column 3. A part that is already absolute keeps its value.
    if (ref.Flags & sheet::ReferenceFlags::COLUMN_RELATIVE)
        ref.Column = ref.RelativeColumn + at.Column;
    if (ref.Flags & sheet::ReferenceFlags::ROW_RELATIVE)
        ref.Row = ref.RelativeRow + at.Row;
    if (ref.Flags & sheet::ReferenceFlags::SHEET_RELATIVE)
        ref.Sheet = ref.RelativeSheet + at.Sheet;
    ref.RelativeColumn = ref.RelativeRow = ref.RelativeSheet = 0;
    // The formula is evaluated on another sheet: every reference names its sheet.
    ref.Flags = (ref.Flags &
                 ~(sheet::ReferenceFlags::COLUMN_RELATIVE | sheet::ReferenceFlags::ROW_RELATIVE |
                   sheet::ReferenceFlags::SHEET_RELATIVE)) |
                sheet::ReferenceFlags::SHEET_3D;
    return ref;
}

// Starts `argv` in a session of its own, so that a signal to sx's process group does not reach
// it and it ends together with what it starts, with standard input from `input` (/dev/null for
// -1), standard output and error on /dev/null and no other descriptor of sx's: another thread
// may be between pipe() and fork() (libdbus starting its bus does so), and a child holding that
// pipe's write end keeps the reader waiting for its end until the child quits. 0 or the error.
int spawnInOwnSession(const char* const* argv, int input, pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added. The input must be duplicated onto
    // 0 before the last action closes its original descriptor.
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // This has to stay the last action: it closes every descriptor from 3 up, among them the
    // original of input.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new session makes the child the leader of its own process group, with its pid as the
    // group's number. Signals sent to -pid elsewhere in this class rely on that.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // posix_spawn returns the error number itself, which is why callers pass the return value to
    // strerror and not errno.
    const int spawned =
        posix_spawn(pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

} // namespace

// Owns the worker thread, the office process and sx's own record of the workbook. The record
// outlives any one office, while everything in Session belongs to a single one. Public methods run
// on the caller's thread; of the private ones, run and what it calls belong to the worker, and
// stop belongs to the destructor.
class SxCalcOffice::Worker
{
public:
    explicit Worker(Timing timing)
        : m_timing(timing)
    {}

    // The thread uses this object, so destruction waits until it has ended. That can take
    // kStopTime and longer if the office hangs.
    ~Worker() { stop(); }

    void start()
    {
        // A second start is ignored while the thread exists.
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] { run(); });
    }

    bool waitUntilReady(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stopping ends the wait too, so the answer is m_ready and not the mere fact of waking. A
        // failed start does not end it, because the worker tries again.
        return m_changed.wait_for(lock, timeout, [this] { return m_ready || m_stopping; }) &&
               m_ready;
    }

    void replaceWorkbook(const std::vector<SxWorkbookModel::Entry>& entries)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sheets.clear();
        m_cells.clear();
        for (const SxWorkbookModel::Entry& entry : entries)
            remember(entry);
        // The worker will copy the record as a whole. Entries still queued are part of neither the
        // old state nor needed for the new one, and serve drops them.
        m_resync = true;
        m_changed.notify_all();
    }

    void apply(const SxWorkbookModel::Entry& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        remember(entry);
        // While a full copy is due, the entry reaches the office with it through m_sheets and
        // m_cells; queueing it as well would apply it twice.
        if (!m_resync)
            m_pending.push_back(entry);
        m_changed.notify_all();
    }

    Result evaluate(const QString& formula, int sheet, int row, int column)
    {
        // The job is shared because the caller may give up while the worker is still evaluating
        // it. Whoever lets go last frees it.
        auto job = std::make_shared<Job>();
        job->formula = formula;
        job->sheet = sheet;
        job->row = row;
        job->column = column;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Without an office to wait for, the page gets its failure at once.
        if (!m_thread.joinable() || m_stopping || (!m_ready && m_unavailable))
            return Result();
        // Before the office is up the call waits for its start as well.
        const auto limit =
            m_timing.call + (m_ready ? std::chrono::milliseconds(0) : m_timing.start);
        // There is one slot for a job. The worker takes it in its next round, after the changes
        // queued up to then.
        m_job = job;
        m_changed.notify_all();
        // A start that fails ends the wait as well.
        if (!m_changed.wait_for(lock, limit, [&] {
                return job->done || m_stopping || (!m_ready && m_unavailable);
            })) {
            qCWarning(lcSxCalc) << "the office did not answer in time; restarting it";
            // The job is withdrawn first, so that the restarted office does not evaluate a formula
            // nobody waits for. Killing the office then ends the remote call the worker is stuck
            // in.
            m_job.reset();
            killOffice();
            return Result();
        }
        // The wait ended because of a stop or a failed start. The job leaves the slot and its
        // untouched default result is returned.
        if (!job->done)
            m_job.reset();
        return job->result;
    }

    int startCount() const { return m_startCount.load(); }

    void suspend()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stopped process group still exists but answers nothing, so the next evaluation runs
        // into its time limit.
        if (m_pid > 0)
            ::kill(-m_pid, SIGSTOP);
    }

private:
    // The caller fills in the formula and position before posting the job. After that, done and
    // result change under m_mutex.
    struct Job
    {
        QString formula;
        int sheet = 0;
        int row = 0;
        int column = 0;
        bool done = false;
        Result result;
    };

    // The probe's two cells at one position of the scratch sheet, kept while evaluations stay
    // there.
    struct Probe
    {
        // No real position is -1, so the first evaluation sets the probe up.
        int row = -1;
        int column = -1;
        int valueIndex = 0; // of the value cell in `cells`; the shape cell is the other
        // Set once formulas have been written, so that clearProbe spends a remote call just when
        // there is something to clear.
        bool occupied = false;
        uno::Reference<sheet::XArrayFormulaTokens> value;
        uno::Reference<sheet::XArrayFormulaTokens> shape;
        uno::Reference<sheet::XCellRangeData> data;
        uno::Reference<sheet::XSheetOperation> operation;
        uno::Reference<css::table::XCellRange> cells;
    };

    // A formula as the office read it at one cell, with every reference made absolute.
    struct Parsed
    {
        // An unreadable formula is cached too, and is refused the next time without another remote
        // call.
        bool readable = false;
        Tokens tokens;
        Tokens shape;
        // The last range found in the formula, which is meaningful when single is true.
        sheet::ComplexReference block;
        bool single = false;
    };
    using ParsedKey = std::tuple<QString, int, int, int>;

    // What the shape cell says of a result.
    struct Shape
    {
        double rows = 1;
        double columns = 1;
        bool logical = false;
    };

    // Everything that refers to one running office. It is dropped as a whole when that office is
    // lost, since none of these references work with the next one.
    struct Session
    {
        uno::Reference<uno::XComponentContext> context;
        uno::Reference<css::frame::XDesktop2> desktop;
        uno::Reference<css::lang::XComponent> document;
        uno::Reference<sheet::XSpreadsheets> sheets;
        uno::Reference<css::container::XIndexAccess> sheetList;
        // The position here is the workbook's sheet index and equals the sheet's index in the
        // document, because the scratch sheets stay behind the workbook's.
        std::vector<uno::Reference<sheet::XSpreadsheet>> sheet;
        uno::Reference<sheet::XSpreadsheet> scratch;
        uno::Reference<sheet::XSpreadsheet> matrixScratch;
        // Sheet names decide what a formula refers to: cleared when the sheets change.
        std::map<ParsedKey, Parsed> parsed;
        uno::Reference<sheet::XFormulaParser> parser;
        // The codes for pushed operands, unreadable parts and spaces are asked of the office in
        // prepare and not written down here.
        sal_Int32 pushCode = 0;
        sal_Int32 badCode = 0;
        sal_Int32 spacesCode = 0;
        Tokens shapeTemplate;
        Probe probe;
    };

    using CellKey = std::tuple<int, int, int>;

    void remember(const SxWorkbookModel::Entry& entry)
    {
        if (entry.kind == SxWorkbookModel::Entry::Sheet) {
            // A sheet entry may lie beyond the end of the list: sheet 2 in an empty list makes it
            // three long, with null names before it.
            if (entry.sheet >= static_cast<int>(m_sheets.size()))
                m_sheets.resize(static_cast<std::size_t>(entry.sheet) + 1);
            m_sheets[static_cast<std::size_t>(entry.sheet)] = entry.text;
        } else if (entry.kind == SxWorkbookModel::Entry::Empty) {
            // An emptied cell leaves the record, so a later full copy does not have to write it.
            m_cells.erase(CellKey(entry.sheet, entry.row, entry.column));
        } else {
            m_cells[CellKey(entry.sheet, entry.row, entry.column)] = entry;
        }
    }

    void stop()
    {
        {
            // The flag changes under the mutex, so a thread that has just tested its condition
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_changed.notify_all();
        }
        if (!m_thread.joinable())
            return;
        // The worker asks the office to end, which then removes its pipes and profile locks;
        // a hung office is killed, which ends the worker's call.
        std::unique_lock<std::mutex> lock(m_mutex);
        // m_finished comes after the office has been reaped. When the time runs out, the kill
        // makes the pending remote call fail, so the join below can return.
        if (!m_changed.wait_for(lock, kStopTime, [this] { return m_finished; }))
            killOffice();
        // The worker still needs the mutex to report its end; joining with it held would block
        // both threads.
        lock.unlock();
        m_thread.join();
    }

    // With the mutex held. The blocked remote call, if any, fails once the pipe closes.
    void killOffice()
    {
        // The negative number addresses the whole group, so processes started by the one sx
        // launched die as well.
        if (m_pid > 0)
            ::kill(-m_pid, SIGKILL);
        m_ready = false;
        // Wakes a worker that waits in serve with no remote call pending, which would otherwise
        // not notice the loss.
        m_killed = true;
        m_changed.notify_all();
    }

    void run()
    {
        // Without a runtime m_local stays empty. Each launch then fails, so evaluations return at
        // once while the thread goes on until it is stopped.
        try {
            // The office's own runtime: its type libraries and the bridge to talk to it.
            rtl::Bootstrap::set("URE_BOOTSTRAP",
                                "vnd.sun.star.pathname:" SX_OFFICE_PROGRAM_DIR "/fundamentalrc");
            m_local = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const uno::Exception& e) {
            qCWarning(lcSxCalc).noquote() << "no UNO runtime:" << toQString(e.Message);
        }
        // One profile directory serves every office this worker starts, and it is removed together
        // with the worker.
        m_profile = std::make_unique<QTemporaryDir>(QDir::temp().filePath("sx-office-XXXXXX"));
        while (!isStopping()) {
            // After a failed launch the worker pauses before the next try. After a successful one
            // it serves in the same round, and when serve loses the office, the next round
            // launches another.
            if (!m_session && !launch())
                waitOrStop(std::chrono::milliseconds(5000));
            else
                serve();
        }
        // The order matters: terminate needs the session's references, they are let go before the
        // process is reaped, and m_finished comes last so that stop waits for all of it.
        terminate();
        m_session.reset();
        reap();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    void terminate()
    {
        if (!m_session || !m_session->desktop.is())
            return;
        try {
            // A modified document would hold the office's end up.
            uno::Reference<css::util::XCloseable> document(m_session->document, uno::UNO_QUERY);
            if (document.is())
                document->close(true);
            if (!m_session->desktop->terminate())
                qCInfo(lcSxCalc) << "the office would not end; killing it";
        } catch (const uno::Exception&) {
            // the office goes either way
        }
    }

    bool isStopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }

    void waitOrStop(std::chrono::milliseconds pause)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Other notifications do not shorten the pause; stopping does.
        m_changed.wait_for(lock, pause, [this] { return m_stopping; });
    }

    // Ends the office: a second or two to finish what it was asked to, then it is killed.
    void reap()
    {
        // The pid is taken out under the mutex before the process is waited for. Once it is reaped
        // the number may go to another process, and killOffice or suspend must not signal that
        // one.
        pid_t pid = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pid = m_pid;
            m_pid = 0;
            m_ready = false;
        }
        // exited already collects an office that ends in time. Otherwise the group is killed and
        // the leader collected by a blocking wait, so no zombie remains.
        if (pid > 0 && !exited(pid, std::chrono::milliseconds(2000))) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // The guard goes before the next office starts, because its clean-up would remove the
        // profile that office uses.
        stopGuard();
        // A killed office leaves its pipes' sockets behind.
        if (!m_pipe.isEmpty())
            ::unlink(QFile::encodeName(acceptPipePath()).constData());
        if (!m_instanceSocket.isEmpty())
            ::unlink(QFile::encodeName(m_instanceSocket).constData());
        // Empty names make a repeated call do nothing, which happens when a failed start is
        // followed by another try.
        m_pipe.clear();
        m_instanceSocket.clear();
    }

    // Where the office makes the socket of the pipe it accepts sx on.
    QString acceptPipePath() const
    {
        // UNO puts its pipes under this name. For user 1000, process 4242 and the first start the
        // path is /tmp/OSL_PIPE_1000_sx-office-4242-0.
        return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(m_pipe);
    }

    static bool exited(pid_t pid, std::chrono::milliseconds within)
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        // waitpid gives 0 while the child runs. Its pid or an error both end the loop and count as
        // gone. Success means the child has been collected and must not be waited for again.
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    bool launch()
    {
        if (!startOffice()) {
            // A start can fail with the process already running, so it is ended here.
            // m_unavailable then releases the callers waiting in evaluate.
            reap();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_unavailable = true;
            m_changed.notify_all();
            return false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new office knows nothing of the workbook, so a full copy is due, and a kill that was
        // meant for its predecessor no longer counts.
        m_resync = true;
        m_killed = false;
        m_unavailable = false;
        return true;
    }

    bool startOffice()
    {
        // Ends what is left of an earlier office before its pipe name and pid are replaced.
        reap();
        if (!m_local.is() || !m_profile->isValid())
            return false;
        // The start count gives each restart a new pipe name, so sx cannot connect to the socket
        // of the office before.
        const QString pipe = QStringLiteral("sx-office-%1-%2").arg(::getpid()).arg(m_startCount);
        m_pipe = pipe;
        const QString accept =
            QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe);
        const QString profile = QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(m_profile->path()).toString();
        const QByteArray program = SX_OFFICE_PROGRAM_DIR "/oosplash";
        // The list must outlive the spawn: argv holds pointers into its byte arrays.
        const QList<QByteArray> args = {program,         "--headless",    "--invisible",
                                        "--nologo",      "--norestore",   "--nodefault",
                                        "--nolockcheck", accept.toUtf8(), profile.toUtf8()};
        std::vector<const char*> argv;
        for (const QByteArray& arg : args)
            argv.push_back(arg.constData());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = spawnInOwnSession(argv.data(), -1, &pid);
        if (spawned != 0) {
            qCWarning(lcSxCalc) << "cannot start the office:" << std::strerror(spawned);
            return false;
        }
        {
            // The pid is published before the connection is made, so an office that hangs while
            // starting can already be killed.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pid = pid;
        }
        // The guard comes before the slow part of the start, so the office does not outlive sx
        // even if sx ends while connecting.
        startGuard(pid);
        ++m_startCount;
        auto session = std::make_unique<Session>();
        if (!connect(*session, pipe))
            return false;
        noteInstanceSocket(pid);
        if (!prepare(*session))
            return false;
        // The session is kept only after prepare has succeeded, so serve does not meet one with
        // missing references.
        m_session = std::move(session);
        return true;
    }

    // Besides the pipe it accepts sx on, the office listens on one named after its profile,
    // for a second start to hand over to it. It is there once the office accepts; the guard
    // learns its path from a line on the lifeline.
    void noteInstanceSocket(pid_t office)
    {
        const QString prefix = QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_").arg(::getuid());
        const QStringList sockets = SxUnixSockets::listenedOnByGroup(office, prefix);
        // Without exactly one match it is unclear which socket is the office's, so none is noted
        // and none will be removed.
        if (sockets.size() != 1)
            return;
        m_instanceSocket = sockets.first();
        // The line break completes the line for the shell's read; without it the guard would stay
        // with an incomplete line.
        const QByteArray line = QFile::encodeName(m_instanceSocket) + '\n';
        if (m_lifeline >= 0 && ::write(m_lifeline, line.constData(), size_t(line.size())) < 0)
            qCWarning(lcSxCalc) << "the guard does not know the office's instance socket";
    }

    // The office lives in a session of its own, so nothing ends it with sx: a guard process
    // waits on a pipe whose only write end sx holds and, when that end closes, which it does
    // however sx ends, kills the office's process group and removes the office's profile and
    // sockets. A stop that ends the office itself ends the guard first.
    void startGuard(pid_t office)
    {
        int ends[2];
        // Close-on-exec keeps the write end out of other children that sx starts. A copy held
        // there would keep the guard waiting after sx has ended.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            qCWarning(lcSxCalc) << "no guard for the office:" << std::strerror(errno);
            return;
        }
        // A negative number makes kill address the process group; the "--" in the script keeps it
        // from being read as an option.
        const QByteArray group = QByteArray::number(-office);
        const QByteArray profile = QFile::encodeName(m_profile->path());
        const QByteArray socket = QFile::encodeName(acceptPipePath());
        // The word after the script becomes $0, so the group, the profile and the accept socket
        // are $1, $2 and $3. The loop keeps the last line it read as the instance socket and ends
        // when the write end closes; the clean-up follows.
        const char* const argv[] = {
            "/bin/sh",
            "-c",
            "while read -r line; do instance=$line; done; kill -s KILL -- \"$1\"; "
            "rm -rf -- \"$2\"; rm -f -- \"$3\" ${instance:+\"$instance\"}",
            "sx-office-guard",
            group.constData(),
            profile.constData(),
            socket.constData(),
            nullptr};
        pid_t guard = 0;
        // The read end becomes the guard's standard input. sx closes its own copy right after, and
        // on failure the write end too.
        const int spawned = spawnInOwnSession(argv, ends[0], &guard);
        ::close(ends[0]);
        if (spawned != 0) {
            qCWarning(lcSxCalc) << "no guard for the office:" << std::strerror(spawned);
            ::close(ends[1]);
            return;
        }
        m_guard = guard;
        m_lifeline = ends[1];
    }

    void stopGuard()
    {
        // The guard is killed before the lifeline closes. In the other order it would see the end
        // of its input and start removing the profile.
        if (m_guard > 0) {
            ::kill(m_guard, SIGKILL);
            ::waitpid(m_guard, nullptr, 0);
        }
        m_guard = 0;
        if (m_lifeline >= 0)
            ::close(m_lifeline);
        m_lifeline = -1;
    }

    bool connect(Session& session, const QString& pipe)
    {
        const auto deadline = std::chrono::steady_clock::now() + m_timing.start;
        const OUString url = toOUString(
            QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe));
        uno::Reference<css::bridge::XUnoUrlResolver> resolver =
            css::bridge::UnoUrlResolver::create(m_local);
        while (std::chrono::steady_clock::now() < deadline && !isStopping()) {
            try {
                // resolve throws until the office listens on its pipe. The exception is swallowed
                // and the attempt repeated every 50 milliseconds until the start time is over or
                // sx stops.
                session.context.set(resolver->resolve(url), uno::UNO_QUERY);
                if (session.context.is())
                    return true;
            } catch (const uno::Exception&) {
                // not listening yet
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        qCWarning(lcSxCalc) << "the office did not come up";
        return false;
    }

    bool prepare(Session& session)
    {
        try {
            session.desktop = css::frame::Desktop::create(session.context);
            const uno::Reference<css::frame::XDesktop2>& desktop = session.desktop;
            uno::Sequence<css::beans::PropertyValue> hidden(1);
            hidden.getArray()[0].Name = "Hidden";
            // A hidden document opens no window.
            hidden.getArray()[0].Value <<= true;
            session.document =
                desktop->loadComponentFromURL("private:factory/scalc", "_blank", 0, hidden);
            uno::Reference<sheet::XSpreadsheetDocument> document(session.document,
                                                                 uno::UNO_QUERY_THROW);
            session.sheets = document->getSheets();
            session.sheetList.set(session.sheets, uno::UNO_QUERY_THROW);
            uno::Reference<css::lang::XMultiServiceFactory> factory(document, uno::UNO_QUERY_THROW);
            session.parser.set(factory->createInstance("com.sun.star.sheet.FormulaParser"),
                               uno::UNO_QUERY_THROW);
            uno::Reference<sheet::XFormulaOpCodeMapper> mapper(
                factory->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"),
                uno::UNO_QUERY_THROW);
            uno::Reference<css::beans::XPropertySet> options(session.parser, uno::UNO_QUERY_THROW);
            // Formulas are read with Excel's A1 addresses and English function names, whatever the
            // office's own settings are.
            options->setPropertyValue("FormulaConvention",
                                      uno::Any(sheet::AddressConvention::XL_A1));
            options->setPropertyValue("CompileEnglish", uno::Any(true));
            // Excel's names and separators: "," between arguments, ";" between array rows.
            options->setPropertyValue(
                "OpCodeMap",
                uno::Any(mapper->getAvailableMappings(
                    sheet::FormulaLanguage::XL_ENGLISH,
                    sheet::FormulaMapGroup::FUNCTIONS | sheet::FormulaMapGroup::SEPARATORS |
                        sheet::FormulaMapGroup::ARRAY_SEPARATORS |
                        sheet::FormulaMapGroup::UNARY_OPERATORS |
                        sheet::FormulaMapGroup::BINARY_OPERATORS)));
            const uno::Sequence<sheet::FormulaOpCodeMapEntry> special =
                mapper->getAvailableMappings(sheet::FormulaLanguage::XL_ENGLISH,
                                             sheet::FormulaMapGroup::SPECIAL);
            // SPACES is the highest of the three offsets used below, so one length check covers
            // them all.
            if (special.getLength() <= sheet::FormulaMapGroupSpecialOffset::SPACES)
                return false;
            session.pushCode = special[sheet::FormulaMapGroupSpecialOffset::PUSH].Token.OpCode;
            session.badCode = special[sheet::FormulaMapGroupSpecialOffset::BAD].Token.OpCode;
            session.spacesCode = special[sheet::FormulaMapGroupSpecialOffset::SPACES].Token.OpCode;
            // The template is parsed once for each office; shapeTokens then puts a formula's
            // tokens into it without another remote call.
            session.shapeTemplate = session.parser->parseFormula(
                toOUString(QString::fromLatin1(kShapeTemplate).arg(kShapeColumns)),
                css::table::CellAddress(0, 0, 0));
            return true;
        } catch (const uno::Exception& e) {
            qCWarning(lcSxCalc).noquote() << "cannot prepare the office:" << toQString(e.Message);
            return false;
        }
    }

    // Runs jobs and keeps the copy in step until the office goes away or sx stops.
    void serve()
    {
        try {
            while (true) {
                std::shared_ptr<Job> job;
                std::vector<SxWorkbookModel::Entry> changes;
                bool resync = false;
                std::vector<QString> sheets;
                std::map<CellKey, SxWorkbookModel::Entry> cells;
                {
                    // The lock is held while the work is taken over and released before the first
                    // remote call, so callers can add changes or kill the office meanwhile.
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [this] {
                        return m_stopping || m_killed || m_resync || !m_pending.empty() ||
                               (m_job && !m_job->done);
                    });
                    // Returning here leaves the session in place, because run still needs it to
                    // end the office properly.
                    if (m_stopping)
                        return;
                    if (m_killed)
                        break;
                    resync = m_resync;
                    // The record already contains whatever is queued, so the queue is emptied
                    // together with taking the copy.
                    if (resync) {
                        sheets = m_sheets;
                        cells = m_cells;
                        m_resync = false;
                        m_pending.clear();
                    }
                    changes.swap(m_pending);
                    if (m_job && !m_job->done)
                        job = m_job;
                }
                if (resync)
                    copyWorkbook(sheets, cells);
                for (const SxWorkbookModel::Entry& change : changes)
                    applyEntry(change);
                // Ready is reported after the copy is complete, so whoever waits for it finds the
                // workbook in the office.
                markReady();
                // The job comes last, so its formula sees the entries taken over in the same
                // round.
                if (job)
                    finish(job, evaluateAt(*job));
            }
        } catch (const uno::Exception& e) {
            if (!isStopping())
                qCWarning(lcSxCalc).noquote() << "lost the office:" << toQString(e.Message);
        }
        // A restart copies the whole workbook back.
        m_session.reset();
        // No office is there any more, so new calls add the start time to their limit, and a job
        // that was under way is completed with its default result instead of running into that
        // limit.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = false;
        m_resync = true;
        if (m_job && !m_job->done) {
            m_job->done = true;
            m_changed.notify_all();
        }
    }

    void markReady()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ready) {
            m_ready = true;
            m_changed.notify_all();
        }
    }

    void finish(const std::shared_ptr<Job>& job, Result result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job->result = std::move(result);
        job->done = true;
        // After a timeout the slot may already be empty or hold a newer job, which must stay.
        if (m_job == job)
            m_job.reset();
        m_changed.notify_all();
    }

    void copyWorkbook(const std::vector<QString>& names,
                      const std::map<CellKey, SxWorkbookModel::Entry>& cells)
    {
        Session& s = *m_session;
        // The probe refers to cells of a sheet that may be removed or renamed below.
        s.probe = Probe();
        // A fresh document has one sheet: make it the scratch sheet, then put the workbook's
        // sheets before it.
        while (s.sheetList->getCount() > 1) {
            // Sheets are removed from the end until one is left, since a spreadsheet document
            // cannot be without any.
            uno::Reference<css::container::XNamed> last(
                s.sheetList->getByIndex(s.sheetList->getCount() - 1), uno::UNO_QUERY_THROW);
            s.sheets->removeByName(last->getName());
        }
        uno::Reference<css::container::XNamed> first(s.sheetList->getByIndex(0),
                                                     uno::UNO_QUERY_THROW);
        first->setName(OUString(kScratchSheetName));
        s.scratch.set(s.sheetList->getByIndex(0), uno::UNO_QUERY_THROW);
        // After a full copy into the same office, the sheet that is left is a former workbook
        // sheet with its contents.
        uno::Reference<sheet::XSheetOperation>(s.scratch, uno::UNO_QUERY_THROW)
            ->clearContents(clearFlags());
        s.sheets->insertNewByName(OUString(kMatrixSheetName), 1);
        s.matrixScratch.set(s.sheetList->getByIndex(1), uno::UNO_QUERY_THROW);
        // Both scratch sheets are hidden. With workbook sheets A and B the order becomes A, B,
        // sx-scratch, sx-scratch-matrix.
        for (const auto& scratch : {s.scratch, s.matrixScratch}) {
            uno::Reference<css::beans::XPropertySet>(scratch, uno::UNO_QUERY_THROW)
                ->setPropertyValue("IsVisible", uno::Any(false));
        }
        s.sheet.clear();
        s.parsed.clear();
        for (const QString& name : names)
            addSheet(name);
        // The cells follow after all sheets exist, so that a formula can refer to a sheet further
        // on.
        copyCells(cells);
    }

    // Numbers and texts go in runs of neighbouring cells of a row, one write a run; booleans and
    // formulas, which the office's parser reads, go one by one. `cells` is in sheet, row and
    // column order.
    void copyCells(const std::map<CellKey, SxWorkbookModel::Entry>& cells)
    {
        // The pointers lead into cells, which does not change during the copy. With 1 in A1, "x"
        // in B1, a formula in C1 and 2 in D1, the writes are A1:B1 together, then C1, then D1.
        std::vector<const SxWorkbookModel::Entry*> run;
        for (const auto& cell : cells) {
            const SxWorkbookModel::Entry& entry = cell.second;
            if (entry.kind != SxWorkbookModel::Entry::Number &&
                entry.kind != SxWorkbookModel::Entry::String) {
                writeRun(run);
                applyEntry(entry);
                continue;
            }
            if (!run.empty() && !continuesRun(*run.back(), entry))
                writeRun(run);
            run.push_back(&entry);
        }
        // The last run has no successor that would trigger its write.
        writeRun(run);
    }

    static bool continuesRun(const SxWorkbookModel::Entry& last, const SxWorkbookModel::Entry& next)
    {
        return next.sheet == last.sheet && next.row == last.row && next.column == last.column + 1;
    }

    // Writes the run of numbers and texts and empties it.
    void writeRun(std::vector<const SxWorkbookModel::Entry*>& run)
    {
        // A single cell takes the plain path, and an empty run writes nothing.
        if (run.size() == 1)
            applyEntry(*run.front());
        else if (run.size() > 1)
            writeRow(run);
        run.clear();
    }

    void writeRow(const std::vector<const SxWorkbookModel::Entry*>& run)
    {
        const SxWorkbookModel::Entry& first = *run.front();
        if (first.sheet < 0 || first.sheet >= static_cast<int>(m_session->sheet.size()))
            return;
        uno::Sequence<uno::Any> values(static_cast<sal_Int32>(run.size()));
        uno::Any* value = values.getArray();
        for (const SxWorkbookModel::Entry* entry : run) {
            *value++ = entry->kind == SxWorkbookModel::Entry::Number
                           ? uno::Any(entry->number)
                           : uno::Any(toOUString(entry->text));
        }
        // The range includes its last column: three values from column 2 on end at column 4. Range
        // and data must have the same size.
        const int last = first.column + static_cast<int>(run.size()) - 1;
        uno::Reference<sheet::XCellRangeData>(
            m_session->sheet[static_cast<std::size_t>(first.sheet)]->getCellRangeByPosition(
                first.column, first.row, last, first.row),
            uno::UNO_QUERY_THROW)
            ->setDataArray(uno::Sequence<uno::Sequence<uno::Any>>(&values, 1));
    }

    void addSheet(const QString& name)
    {
        Session& s = *m_session;
        // The next free index lies right before the scratch sheets, which move back by one.
        const auto index = static_cast<sal_Int16>(s.sheet.size());
        s.sheets->insertNewByName(toOUString(name), index);
        // A name that formerly meant nothing may now refer to this sheet, so formulas have to be
        // parsed again.
        s.parsed.clear();
        s.sheet.emplace_back(s.sheetList->getByIndex(index), uno::UNO_QUERY_THROW);
    }

    static sal_Int32 clearFlags()
    {
        // Direct formatting is cleared too, because the office marks a boolean by its number
        // format and that would stay behind with the cell.
        return sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING |
               sheet::CellFlags::FORMULA | sheet::CellFlags::HARDATTR;
    }

    void applyEntry(const SxWorkbookModel::Entry& entry)
    {
        Session& s = *m_session;
        if (entry.kind == SxWorkbookModel::Entry::Sheet) {
            // A sheet is added when its index is the next one; for another index nothing changes
            // in the office.
            if (entry.sheet == static_cast<int>(s.sheet.size()))
                addSheet(entry.text);
            return;
        }
        if (entry.sheet < 0 || entry.sheet >= static_cast<int>(s.sheet.size()))
            return;
        uno::Reference<css::table::XCell> cell =
            s.sheet[static_cast<std::size_t>(entry.sheet)]->getCellByPosition(entry.column,
                                                                              entry.row);
        switch (entry.kind) {
        case SxWorkbookModel::Entry::Number:
            cell->setValue(entry.number);
            break;
        case SxWorkbookModel::Entry::String:
            // setString stores the characters as they are, so a text such as "12" or "=A1" becomes
            // neither a number nor a formula.
            uno::Reference<css::text::XTextRange>(cell, uno::UNO_QUERY_THROW)
                ->setString(toOUString(entry.text));
            break;
        // A cell has no boolean value of its own in the office, so the boolean is entered as a
        // function call, which ISLOGICAL recognises.
        case SxWorkbookModel::Entry::Boolean:
            setFormulaCell(cell,
                           entry.boolean ? QStringLiteral("=TRUE()") : QStringLiteral("=FALSE()"),
                           entry);
            break;
        case SxWorkbookModel::Entry::Formula:
            setFormulaCell(cell, entry.text, entry);
            break;
        case SxWorkbookModel::Entry::Empty:
        case SxWorkbookModel::Entry::Sheet:
            uno::Reference<sheet::XSheetOperation>(cell, uno::UNO_QUERY_THROW)
                ->clearContents(clearFlags());
            break;
        }
    }

    void setFormulaCell(const uno::Reference<css::table::XCell>& cell, const QString& formula,
                        const SxWorkbookModel::Entry& at)
    {
        // The text goes through the session's parser, not the cell's own formula setter, so the
        // Excel names and separators set in prepare apply. Relative references are read from the
        // given cell.
        const Tokens tokens = m_session->parser->parseFormula(
            toOUString(formula),
            css::table::CellAddress(static_cast<sal_Int16>(at.sheet), at.column, at.row));
        uno::Reference<sheet::XFormulaTokens>(cell, uno::UNO_QUERY_THROW)->setTokens(tokens);
    }

    Result evaluateAt(const Job& job)
    {
        Session& s = *m_session;
        Result result;
        // Rejected stands until the formula proves readable, so the early returns below need no
        // status of their own.
        result.status = Result::Rejected;
        if (job.sheet < 0 || job.sheet >= static_cast<int>(s.sheet.size()) || job.row < 0 ||
            job.row > kMaxRow || job.column < 0 || job.column > kMaxColumn)
            return result;
        // The reference points into the cache. It stays valid here because nothing further down
        // parses another formula or adds a sheet.
        const Parsed& parsed = parse(job, &result.remoteCalls);
        if (!parsed.readable)
            return result;
        const Tokens& tokens = parsed.tokens;
        const sheet::ComplexReference& block = parsed.block;
        const bool single = parsed.single;
        result.status = Result::Done;

        Probe& probe = probeAt(job.row, job.column, &result.remoteCalls);
        // As an array formula on one cell, a larger result shows its first element here, while the
        // shape cell tells the full size.
        probe.value->setArrayTokens(tokens);
        probe.shape->setArrayTokens(parsed.shape);
        // One read recalculates and fetches both cells.
        const uno::Sequence<uno::Sequence<uno::Any>> probed = probe.data->getDataArray();
        probe.occupied = true;
        result.remoteCalls += 3;
        if (probed.getLength() != 1 || probed[0].getLength() != kProbeWidth)
            return failed(result);
        // The two cells have the indices 0 and 1, so the shape is at 1 minus the value's index.
        const uno::Any& valueCell = probed[0][probe.valueIndex];
        const std::optional<Shape> shape = shapeOf(probed[0][1 - probe.valueIndex]);
        if (!shape)
            return failed(result);
        const double rows = shape->rows;
        const double columns = shape->columns;
        if (rows == 1 && columns == 1) {
            result.rows = result.columns = 1;
            Value value = valueOf(valueCell);
            // The value arrives as a plain 0 or 1; the shape's flag is what tells TRUE from the
            // number 1.
            if (value.kind == Value::Number && shape->logical)
                value.kind = Value::Boolean;
            if (value.kind == Value::Error) {
                // The data array does not say which error a cell has, so the code is asked of the
                // cell in two more calls.
                value.error =
                    uno::Reference<css::table::XCell>(
                        probe.cells->getCellByPosition(probe.valueIndex, 0), uno::UNO_QUERY_THROW)
                        ->getError();
                result.remoteCalls += 2;
                // Some unreadable formulas show up only when they are calculated; they end as
                // rejected like those refused by parse.
                if (isSyntaxError(value.error))
                    return rejected(result);
            }
            result.grid = single;
            result.values.push_back(value);
            return result;
        }
        // Matrices are laid out from the evaluated cell on, so they must fit between it and the
        // sheet's edge: from the last row on, one row is the limit. The sums are made in doubles,
        // which a large size cannot overflow.
        if (rows < 1 || columns < 1 || job.row + rows - 1 > kMaxRow ||
            job.column + columns - 1 > kMaxColumn)
            return failed(result);
        result.rows = static_cast<std::int32_t>(rows);
        result.columns = static_cast<std::int32_t>(columns);
        result.grid = single;
        // A plain block is read where it lies, which lets blank cells be told from empty texts.
        // Other results have to be calculated again over their full size.
        if (single)
            readBlock(block, &result);
        else
            evaluateMatrix(tokens, job, &result);
        return result;
    }

    const Parsed& parse(const Job& job, int* calls)
    {
        Session& s = *m_session;
        // The cell belongs to the key because relative references mean different cells from
        // another position.
        const ParsedKey key(job.formula, job.sheet, job.row, job.column);
        const auto known = s.parsed.find(key);
        if (known != s.parsed.end())
            return known->second;
        // A full cache is emptied as a whole; there is no order of use to pick a single victim by.
        if (s.parsed.size() >= kParsedFormulas)
            s.parsed.clear();
        const css::table::CellAddress at(static_cast<sal_Int16>(job.sheet), job.column, job.row);
        Parsed parsed;
        parsed.tokens = s.parser->parseFormula(toOUString(job.formula), at);
        // Counted for a new formula alone; a cache hit costs no remote call.
        ++*calls;
        parsed.readable = makeAbsolute(parsed.tokens, at, &parsed.block, &parsed.single);
        if (parsed.readable)
            parsed.shape = shapeTokens(parsed.tokens);
        // A map keeps its elements in place when others are added, so the reference holds until
        // the cache is cleared.
        return s.parsed.emplace(key, std::move(parsed)).first->second;
    }

    static Result rejected(Result result)
    {
        result.status = Result::Rejected;
        result.values.clear();
        return result;
    }

    // The size and the count of remote calls are kept, while values read so far are dropped, so a
    // failure halfway through a block leaves no partial result.
    static Result failed(Result result)
    {
        result.status = Result::Failed;
        result.values.clear();
        return result;
    }

    // Refuses tokens the office could not read; makes every reference absolute and tells
    // whether the formula is one reference to a block.
    bool makeAbsolute(Tokens& tokens, const css::table::CellAddress& at,
                      sheet::ComplexReference* block, bool* single) const
    {
        const Session& s = *m_session;
        int meaningful = 0;
        bool onlyBlock = false;
        sheet::FormulaToken* all = tokens.getArray();
        for (sal_Int32 i = 0; i < tokens.getLength(); ++i) {
            sheet::FormulaToken& token = all[i];
            // The tokens may already be partly changed at this point; the caller marks the formula
            // unreadable and does not evaluate them.
            if (token.OpCode == s.badCode)
                return false;
            // Spaces do not count, so "= A1:B2" is still a single reference.
            if (token.OpCode != s.spacesCode)
                ++meaningful;
            if (token.OpCode != s.pushCode)
                continue;
            sheet::SingleReference cell;
            sheet::ComplexReference range;
            if (token.Data >>= range) {
                range.Reference1 = absolute(range.Reference1, at);
                range.Reference2 = absolute(range.Reference2, at);
                token.Data <<= range;
                *block = range;
                // "=A1:B2" has this one meaningful token and is read as a block. "=SUM(A1:B2)" has
                // a range as well, but more tokens around it, and is calculated.
                onlyBlock = true;
            } else if (token.Data >>= cell) {
                token.Data <<= absolute(cell, at);
            }
        }
        // A formula made of nothing but spaces counts as unreadable.
        if (meaningful == 0)
            return false;
        *single = onlyBlock && meaningful == 1;
        return true;
    }

    // The shape cell's number: ((rows * kShapeColumns) + columns) * 2 + logical; a single value
    // counts as one row and one column.
    static std::optional<Shape> shapeOf(const uno::Any& cell)
    {
        double code = 0;
        // An error in the shape cell yields no number, and a fraction or a negative number cannot
        // come from the packing; all of them mean the shape is unknown.
        if (!(cell >>= code) || !std::isfinite(code) || code < 0 || code != std::floor(code))
            return std::nullopt;
        Shape shape;
        // A single TRUE gives (1 * 65536 + 1) * 2 + 1 = 131075. The remainder by 2 sets the flag,
        // and half of it rounded down is 65537, which splits into one row and one column.
        shape.logical = std::fmod(code, 2) != 0;
        const double size = std::floor(code / 2);
        shape.columns = std::fmod(size, kShapeColumns);
        shape.rows = std::floor(size / kShapeColumns);
        return shape;
    }

    Tokens shapeTokens(const Tokens& formula) const
    {
        const Session& s = *m_session;
        std::vector<sheet::FormulaToken> combined;
        // The template names the formula three times, hence the factor; this merely reserves room.
        combined.reserve(
            static_cast<std::size_t>(s.shapeTemplate.getLength() + 3 * formula.getLength()));
        for (const sheet::FormulaToken& token : s.shapeTemplate) {
            double placeholder = 1;
            // A pushed 0 marks a place for the formula, and the template's other numbers are
            // copied. Its parentheses stay around the inserted tokens, so operators in the formula
            // keep their grouping.
            if (token.OpCode == s.pushCode && (token.Data >>= placeholder) && placeholder == 0)
                combined.insert(combined.end(), formula.begin(), formula.end());
            else
                combined.push_back(token);
        }
        return Tokens(combined.data(), static_cast<sal_Int32>(combined.size()));
    }

    Probe& probeAt(int row, int column, int* calls)
    {
        Session& s = *m_session;
        // The value cell sits at the evaluated cell for ROW() and COLUMN(); the shape cell right
        // of it, or left of it in the last column.
        if (s.probe.row == row && s.probe.column == column && s.probe.value.is())
            return s.probe;
        // The probe moves, so its old cells are emptied first; otherwise their formulas would stay
        // in the scratch sheet and be calculated on. At an unchanged position the new formulas
        // simply replace the old.
        clearProbe(calls);
        Probe probe;
        probe.row = row;
        probe.column = column;
        // In the last column there is no cell to the right, so the pair starts one column earlier
        // and the value takes index 1.
        probe.valueIndex = column == kMaxColumn ? 1 : 0;
        const int left = column - probe.valueIndex;
        probe.cells = s.scratch->getCellRangeByPosition(left, row, left + kProbeWidth - 1, row);
        probe.value.set(
            probe.cells->getCellRangeByPosition(probe.valueIndex, 0, probe.valueIndex, 0),
            uno::UNO_QUERY_THROW);
        probe.shape.set(
            probe.cells->getCellRangeByPosition(1 - probe.valueIndex, 0, 1 - probe.valueIndex, 0),
            uno::UNO_QUERY_THROW);
        probe.data.set(probe.cells, uno::UNO_QUERY_THROW);
        probe.operation.set(probe.cells, uno::UNO_QUERY_THROW);
        *calls += 6;
        s.probe = probe;
        return s.probe;
    }

    void clearProbe(int* calls)
    {
        Probe& probe = m_session->probe;
        if (!probe.occupied)
            return;
        // The remaining references stay usable; just the contents go.
        probe.operation->clearContents(clearFlags());
        probe.occupied = false;
        ++*calls;
    }

    void readBlock(const sheet::ComplexReference& block, Result* result)
    {
        const sheet::SingleReference& first = block.Reference1;
        const sheet::SingleReference& last = block.Reference2;
        Session& s = *m_session;
        // A block that spans several sheets, or lies on a sheet the workbook does not have, cannot
        // be read as one range.
        if (first.Sheet != last.Sheet || first.Sheet < 0 ||
            first.Sheet >= static_cast<int>(s.sheet.size())) {
            *result = failed(*result);
            return;
        }
        // The corners of a reference may come in any order, while the range needs the smaller
        // index first.
        uno::Reference<css::table::XCellRange> cells =
            s.sheet[static_cast<std::size_t>(first.Sheet)]->getCellRangeByPosition(
                std::min(first.Column, last.Column), std::min(first.Row, last.Row),
                std::max(first.Column, last.Column), std::max(first.Row, last.Row));
        readValues(cells, /*blanks*/ true, result);
    }

    void evaluateMatrix(const Tokens& tokens, const Job& job, Result* result)
    {
        Session& s = *m_session;
        // The matrix starts at the evaluated cell so that ROW() and COLUMN() answer as they would
        // there. The end is inclusive: three columns from column 2 on end at column 4.
        uno::Reference<css::table::XCellRange> cells = s.matrixScratch->getCellRangeByPosition(
            job.column, job.row, job.column + result->columns - 1, job.row + result->rows - 1);
        uno::Reference<sheet::XArrayFormulaTokens>(cells, uno::UNO_QUERY_THROW)
            ->setArrayTokens(tokens);
        result->remoteCalls += 2;
        readValues(cells, /*blanks*/ false, result);
        // Cleared at once, because the office refuses to change part of an array formula and the
        // next matrix may overlap this one.
        uno::Reference<sheet::XSheetOperation>(cells, uno::UNO_QUERY_THROW)
            ->clearContents(clearFlags());
        ++result->remoteCalls;
    }

    void readValues(const uno::Reference<css::table::XCellRange>& cells, bool blanks,
                    Result* result)
    {
        const uno::Sequence<uno::Sequence<uno::Any>> data =
            uno::Reference<sheet::XCellRangeData>(cells, uno::UNO_QUERY_THROW)->getDataArray();
        result->remoteCalls += 2;
        // The size was worked out from the shape cell; if the data disagrees, the result fails
        // instead of being read with wrong row ends.
        if (data.getLength() != result->rows) {
            *result = failed(*result);
            return;
        }
        for (sal_Int32 row = 0; row < data.getLength(); ++row) {
            if (data[row].getLength() != result->columns) {
                *result = failed(*result);
                return;
            }
            for (sal_Int32 column = 0; column < data[row].getLength(); ++column) {
                Value value = valueOf(data[row][column]);
                // The office gives an empty text for a blank cell. In a block it is taken for
                // blank, even if a formula there produced it; in a matrix it stays a text.
                if (blanks && value.kind == Value::String && value.text.isEmpty())
                    value.kind = Value::Blank;
                if (value.kind == Value::Error) {
                    // Each error cell costs two more remote calls, so a block full of errors is
                    // slow to read.
                    value.error = cells->getCellByPosition(column, row)->getError();
                    result->remoteCalls += 2;
                }
                // The values are stored row by row: with three columns, row 1 and column 0 end up
                // at index 3.
                result->values.push_back(value);
            }
        }
    }

    static Value valueOf(const uno::Any& any)
    {
        Value value;
        OUString text;
        // A failed extraction leaves its target alone, so the text can be tried after the number.
        if (any >>= value.number) {
            value.kind = Value::Number;
        } else if (any >>= text) {
            value.kind = Value::String;
            value.text = toQString(text);
        } else {
            // The office leaves error cells out of its data arrays.
            value.kind = Value::Error;
        }
        return value;
    }

    const Timing m_timing;
    std::thread m_thread;
    // Not held during remote calls, so a caller whose time has run out can still get it and kill a
    // hung office.
    std::mutex m_mutex;
    // One condition serves callers and worker alike, so changes are announced with notify_all and
    // each wait tests its own condition.
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    bool m_stopping = false;
    // Set by the worker as its last act, after the office is gone; stop waits for it.
    bool m_finished = false;
    // The office runs and has had its full copy of the workbook.
    bool m_ready = false;
    bool m_resync = false;
    bool m_killed = false;
    // The last start failed. Evaluations then return at once until a later start succeeds.
    bool m_unavailable = false;
    // Also the number of the office's process group; 0 when there is no office to signal.
    pid_t m_pid = 0;
    std::shared_ptr<Job> m_job;
    std::vector<QString> m_sheets;
    // Ordered by sheet, row and column, which copyCells relies on to find neighbouring cells.
    std::map<CellKey, SxWorkbookModel::Entry> m_cells;
    // Entries the office has yet to receive, in the order they came, so the last write to a cell
    // wins.
    std::vector<SxWorkbookModel::Entry> m_pending;
    // The worker's own.
    std::atomic<int> m_startCount{0};
    // Empty when the UNO runtime could not be started, in which case startOffice refuses.
    uno::Reference<uno::XComponentContext> m_local;
    std::unique_ptr<QTemporaryDir> m_profile;
    QString m_pipe;
    QString m_instanceSocket;
    pid_t m_guard = 0;
    // The write end of the guard's pipe, or -1 without a guard. Closing it while the guard lives
    // sets off the guard's clean-up.
    int m_lifeline = -1;
    std::unique_ptr<Session> m_session;
};

SxCalcOffice::SxCalcOffice()
    : SxCalcOffice(Timing())
{}

SxCalcOffice::SxCalcOffice(Timing timing)
    : m_worker(std::make_unique<Worker>(timing))
{}

// Defined here, where Worker is complete, because destroying the unique_ptr needs its destructor.
SxCalcOffice::~SxCalcOffice() = default;

void SxCalcOffice::start()
{
    // A write to an office that has just died (killed as hung, or quitting while the bridge
    // closes) must fail with EPIPE, which the bridge reports, not end this process. Chromium's
    // processes ignore the signal too; a process without Chromium (the tests) would die of it.
    std::signal(SIGPIPE, SIG_IGN);
    m_worker->start();
}

bool SxCalcOffice::waitUntilReady(std::chrono::milliseconds timeout)
{
    return m_worker->waitUntilReady(timeout);
}

void SxCalcOffice::replaceWorkbook(const std::vector<SxWorkbookModel::Entry>& entries)
{
    m_worker->replaceWorkbook(entries);
}

void SxCalcOffice::apply(const SxWorkbookModel::Entry& entry)
{
    m_worker->apply(entry);
}

SxCalcOffice::Result SxCalcOffice::evaluate(const QString& formula, int sheet, int row, int column)
{
    // Blocks the calling thread until the office answers, the time limit passes, the start fails
    // or the worker stops.
    return m_worker->evaluate(formula, sheet, row, column);
}

int SxCalcOffice::startCount() const
{
    return m_worker->startCount();
}

void SxCalcOffice::suspendForTesting()
{
    m_worker->suspend();
}
