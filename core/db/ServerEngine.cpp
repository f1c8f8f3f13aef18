#include "core/db/ServerEngine.h"

#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/SqlTranslate.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <libpq-fe.h>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace db::server {

namespace {

QString text(const char *s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

bool isLocalSocket(const QString &host) { return host.isEmpty() || host.startsWith(QLatin1Char('/')); }

QString where(pg_conn *conn)
{
    const QString host = text(PQhost(conn));
    const QString port = text(PQport(conn));
    QString server = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (server.startsWith(QLatin1Char('/')))
        server = QStringLiteral("localhost（%1）").arg(server);
    if (!port.isEmpty())
        server += QLatin1Char(':') + port;
    return server;
}

// The settings every session needs, whatever the server's defaults: UTF-8
// text, a doubled quote as the only escape in a literal, ISO dates; and
// bounds on waiting, so that a lock another worker holds or a runaway
// statement ends in a message instead of a frozen window. A user's own
// "options" come after these and win.
const char *const Options = "-c standard_conforming_strings=on -c datestyle=ISO,YMD -c client_min_messages=warning "
                            "-c lock_timeout=15s -c statement_timeout=120s";

// Settings the program gives only when the connection string (or libpq's
// environment variable) does not: a server that cannot be reached is given
// up after 10 s, a dead network noticed within about a minute.
struct Default {
    const char *keyword;
    const char *value;
    const char *environment;
};
const Default Defaults[] = {
    {"connect_timeout", "10", "PGCONNECT_TIMEOUT"},
    {"keepalives", "1", nullptr},
    {"keepalives_idle", "30", nullptr},
    {"keepalives_interval", "10", nullptr},
    {"keepalives_count", "3", nullptr},
    {"application_name", "Tavorin", "PGAPPNAME"},
};

// After a failure or a reconnect: how long a restarting server is waited for.
constexpr int ReconnectMs = 3000;
// After 取消: how long the server gets to stop the command before the
// connection is dropped (a frozen server process never answers).
constexpr int CancelGraceMs = 5000;

// The database must hold text as UTF-8: Chinese names and columns go in.
void checkEncoding(pg_conn *conn)
{
    const QString encoding = text(PQparameterStatus(conn, "server_encoding"));
    if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0) {
        const QString message = QStringLiteral("无法使用%1：数据库的字符集是 %2，需要 UTF8").arg(label(conn), encoding);
        PQfinish(conn);
        throw DbError(message, DbError::Kind::Unreachable);
    }
}

// Account and website names are unique on the server through citext, which
// folds letters with lower() under the database's ctype. Under the C ctype
// lower() folds ASCII only, and Café / CAFÉ or ＡＢＣ / ａｂｃ would be two names
// to the server while the program takes them for one: such a database is
// refused, naming the settings that work.
void checkCaseFolding(pg_conn *conn)
{
    PGresult *result = PQexec(conn, "SELECT lower('CAFÉ ＡＢＣ') = 'café ａｂｃ', current_setting('lc_ctype')");
    const bool answered = result && PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    const bool folds = answered && qstrcmp(PQgetvalue(result, 0, 0), "t") == 0;
    const QString ctype = answered ? text(PQgetvalue(result, 0, 1)) : QString();
    PQclear(result);
    if (folds)
        return;
    const QString message = QStringLiteral("无法使用%1：数据库的字符分类（LC_CTYPE）是 %2，服务器比较名称时只把英文字母视为不分大小写，"
                                           "Café 与 CAFÉ、ＡＢＣ 与 ａｂｃ 会被当作不同的名称。请用 UTF-8 的字符分类新建数据库，例如："
                                           "CREATE DATABASE 名称 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0;")
                                .arg(label(conn), ctype.isEmpty() ? QStringLiteral("未知") : ctype);
    PQfinish(conn);
    throw DbError(message, DbError::Kind::Unreachable);
}

// The server's SQLSTATE on the kinds the file engine reports, where the
// words the user is then given fit a server too. Locks, rights and damage on
// a server are the server's business: its own message says more than the
// file engine's advice (close the other program, check the folder) would.
DbError::Kind kindOfState(const QByteArray &state)
{
    if (state == "23505")
        return DbError::UniqueViolation;
    if (state == "53100")
        return DbError::DiskFull;
    if (state == "22021" || state == "22P05")
        return DbError::BadText;
    return DbError::Other;
}

// Length of the "postgresql:" or "postgres:" prefix, in any letter case; 0
// when the text has neither.
qsizetype schemeLength(const QString &text)
{
    for (const QLatin1String prefix : {QLatin1String("postgresql:"), QLatin1String("postgres:")})
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return prefix.size();
    return 0;
}

// "postgres:host=... dbname=..." carries libpq key=value settings; a URI
// goes to libpq with its scheme in lower case (the only spelling libpq reads
// as a URI).
QString conninfoOf(const QString &connectionString)
{
    const QString trimmed = connectionString.trimmed();
    const qsizetype scheme = schemeLength(trimmed);
    if (!scheme)
        return trimmed;
    const QString rest = trimmed.mid(scheme);
    if (rest.startsWith(QLatin1String("//")))
        return trimmed.left(scheme).toLower() + rest;
    return rest.trimmed();
}

// libpq quotes the string it could not read in its message: show it only
// without its secrets.
QString scrubbed(const QString &message, const QString &connectionString)
{
    QString shown = message;
    for (const QString &raw : {connectionString.trimmed(), conninfoOf(connectionString)})
        if (!raw.isEmpty())
            shown.replace(raw, withoutSecrets(raw));
    return withoutSecrets(shown);
}

// Waits until the socket has something to read, up to ms (-1: no limit).
void waitForSocket(int socket, int ms)
{
#ifdef _WIN32
    WSAPOLLFD entry{SOCKET(socket), POLLRDNORM, 0};
    WSAPoll(&entry, 1, ms);
#else
    pollfd entry{socket, POLLIN, 0};
    ::poll(&entry, 1, ms);
#endif
}

// True once the server's whole answer has arrived (or the connection broke,
// which PQgetResult then reports); waits up to ms for it (-1: no limit).
bool answerReady(pg_conn *pg, int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!PQconsumeInput(pg) || !PQisBusy(pg))
            return true;
        const qint64 left = ms < 0 ? -1 : ms - clock.elapsed();
        if (ms >= 0 && left <= 0)
            return false;
        waitForSocket(PQsocket(pg), int(left));
    }
}

WaitHandler &waitHandler()
{
    static WaitHandler handler;
    return handler;
}

// A wait dialog lets timers run: no second command may start meanwhile on
// the connection that waits. Only the window thread shows one.
QSet<pg_conn *> &waiting()
{
    thread_local QSet<pg_conn *> connections;
    return connections;
}

class CommandWait final : public Wait {
public:
    explicit CommandWait(pg_conn *pg) : m_pg(pg) {}
    bool finished(int ms) override
    {
        if (m_gaveUp || answerReady(m_pg, ms))
            return true;
        m_gaveUp = m_cancelClock.isValid() && m_cancelClock.elapsed() > CancelGraceMs;
        return m_gaveUp;
    }
    void cancel() override
    {
        if (m_cancelClock.isValid())
            return;
        m_cancelClock.start();
        if (PGcancel *cancel = PQgetCancel(m_pg)) {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }
    }
    bool cancelled() const { return m_cancelClock.isValid(); }
    bool gaveUp() const { return m_gaveUp; }

private:
    pg_conn *m_pg;
    QElapsedTimer m_cancelClock;
    bool m_gaveUp = false;
};

struct Answer {
    PGresult *result = nullptr; // null when the command could not even be sent
    bool cancelled = false;     // the user pressed 取消
    bool abandoned = false;     // ... and the server did not stop: the connection is dropped
};

bool failed(const PGresult *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
}

// Sends the command and collects its answer; past a moment the installed
// handler shows that the program waits and lets the user cancel.
// Values go as text (the server infers their type from where they stand),
// bytes in binary; a null QVariant is NULL.
struct Parameters {
    explicit Parameters(const QVariantList &values)
        : texts(size_t(values.size())), pointers(size_t(values.size()), nullptr), lengths(size_t(values.size()), 0),
          formats(size_t(values.size()), 0)
    {
        for (qsizetype k = 0; k < values.size(); ++k) {
            const QVariant &v = values[k];
            const size_t i = size_t(k);
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                texts[i] = v.toBool() ? "1" : "0";
                break;
            case QMetaType::Double:
                texts[i] = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray:
                texts[i] = v.toByteArray();
                formats[i] = 1;
                break;
            case QMetaType::QDate:
                if (!v.toDate().isValid())
                    throw DbError(QStringLiteral("日期无效，不能写入数据库"));
                texts[i] = v.toDate().toString(Qt::ISODate).toUtf8();
                break;
            default: {
                const QString value = v.toString();
                refuseBadText(value);
                texts[i] = value.toUtf8();
            }
            }
            pointers[i] = texts[i].constData();
            lengths[i] = int(texts[i].size());
        }
    }
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
};

Answer exchange(pg_conn *pg, const QByteArray &sql, const Parameters &parameters)
{
    Answer answer;
    // The extended protocol, even without values: one statement only.
    if (!PQsendQueryParams(pg, sql.constData(), int(parameters.texts.size()), nullptr, parameters.pointers.data(),
                           parameters.lengths.data(), parameters.formats.data(), 0))
        return answer;
    if (!answerReady(pg, WaitDelayMs)) {
        CommandWait wait(pg);
        // An import or export in a thread of its own has its own progress dialog.
        const QCoreApplication *app = QCoreApplication::instance();
        if (waitHandler() && app && QThread::currentThread() == app->thread()) {
            waiting().insert(pg);
            try {
                waitHandler()(wait);
            } catch (...) {
                waiting().remove(pg);
                throw;
            }
            waiting().remove(pg);
        }
        while (!wait.finished(-1)) {
        }
        answer.cancelled = wait.cancelled();
        if (wait.gaveUp()) {
            answer.abandoned = true;
            return answer;
        }
    }
    // The first error, else the last result (several statements in one text).
    while (PGresult *result = PQgetResult(pg)) {
        if (answer.result && failed(answer.result)) {
            PQclear(result);
            continue;
        }
        PQclear(answer.result);
        answer.result = result;
    }
    return answer;
}

bool reconnect(pg_conn *pg)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        PQreset(pg);
        if (PQstatus(pg) == CONNECTION_OK)
            return true;
        if (clock.elapsed() > ReconnectMs)
            return false;
        QThread::msleep(250);
    }
}

// A read outside a transaction may simply be run again on a new connection.
bool isRead(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral("^\\s*(SELECT|SHOW)\\b(?!.*\\bFOR\\s+(UPDATE|SHARE)\\b)"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    return read.match(sql).hasMatch();
}

// The first name the server put in double quotes in its message.
QString quotedName(const QString &message, int which = 0)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    auto it = quoted.globalMatch(message);
    for (int i = 0; it.hasNext(); ++i) {
        const auto match = it.next();
        if (i == which)
            return match.captured(1);
    }
    return {};
}

// What the user reads about a failed command: in Chinese, naming the table,
// column and value where the server tells them, the server's own words kept
// only where they add what the Chinese cannot say.
QString describe(const PGresult *result, const QString &serverText, const QByteArray &state, bool cancelled)
{
    const QString table = result ? text(PQresultErrorField(result, PG_DIAG_TABLE_NAME)) : QString();
    const QString column = result ? text(PQresultErrorField(result, PG_DIAG_COLUMN_NAME)) : QString();
    static const QRegularExpression notesTable(QStringLiteral("^biji(\\d+)$"));
    if (state == "42P01") { // undefined_table
        const QString name = quotedName(serverText);
        const auto notes = notesTable.match(name);
        if (notes.hasMatch())
            return QStringLiteral("编号为 %1 的网站的笔记表（%2）已不存在：这个网站可能刚被另一位同事删除了。请刷新网站列表。")
                .arg(notes.captured(1), name);
        return QStringLiteral("表“%1”已不存在：可能刚被另一位同事删除了。").arg(name);
    }
    if (state == "42703") { // undefined_column: 'column "PR" of relation "biji1" does not exist'
        const QString name = quotedName(serverText);
        const QString of = quotedName(serverText, 1);
        return QStringLiteral("字段“%1”%2已不存在：可能刚被另一位同事改名或删除了。请关闭这个表再打开。")
            .arg(name, of.isEmpty() ? QString() : QStringLiteral("（表 %1）").arg(of));
    }
    if (state == "42701") // duplicate_column
        return QStringLiteral("字段“%1”已经存在：可能刚被另一位同事添加了。请关闭这个表再打开。").arg(quotedName(serverText));
    if (state == "23502") // not_null_violation
        return QStringLiteral("表 %1 的字段“%2”不能为空，这一步没有完成。").arg(table, column);
    if (state == "22001") // string_data_right_truncation
        return QStringLiteral("%1的值太长，这一步没有完成。（%2）").arg(table.isEmpty() ? QStringLiteral("填写") : QStringLiteral("表 %1 中").arg(table), serverText);
    if (state == "22007" || state == "22008" || state == "22P02") // bad date or number text
        return QStringLiteral("值“%1”不是这个字段能接受的日期或数字，这一步没有完成。").arg(quotedName(serverText));
    if (state == "55P03") // lock_not_available (lock_timeout)
        return QStringLiteral("要用的数据正被另一位同事的操作锁住，等了 15 秒仍未释放，这一步没有完成。请稍后再试。");
    if (state == "57014") // query_canceled: by 取消, or by statement_timeout
        return cancelled ? QStringLiteral("已取消，这一步没有完成。")
                         : QStringLiteral("服务器处理这一步超过了 2 分钟，已经停止，这一步没有完成。");
    if (state == "40P01") // deadlock_detected
        return QStringLiteral("与另一位同事的操作互相等待（死锁），服务器停止了这一步，它没有完成。请再试一次。");
    if (state == "40001") // serialization_failure
        return QStringLiteral("另一位同事同时修改了同一份数据，这一步没有完成。请再试一次。");
    return serverText;
}

[[noreturn]] void throwLost(pg_conn *pg, const QString &serverText, bool knownNotDone, bool reconnected)
{
    const QString first = serverText.section(QLatin1Char('\n'), 0, 0);
    throw DbError(QStringLiteral("与数据库服务器 %1 的连接中断了（%2）。\n%3%4")
                      .arg(where(pg), first.isEmpty() ? QStringLiteral("连接已关闭") : first,
                           knownNotDone ? QStringLiteral("这一步没有完成。") : QStringLiteral("这一步是否完成无法确认，请刷新后查看。"),
                           reconnected ? QStringLiteral("已经重新连接。") : QStringLiteral("下一次操作时会再试着连接。")),
                  DbError::Kind::ConnectionLost);
}

} // namespace

bool isConnectionString(const QString &text) { return schemeLength(text.trimmed()) > 0; }

QString libpqString(const QString &connectionString) { return conninfoOf(connectionString); }

QString withoutSecrets(const QString &text)
{
    // "scheme://user:password@host": everything up to the last "@" of the
    // word, so that an "@" or ":" inside the password is cut off as well.
    static const QRegularExpression userInfo(QStringLiteral("(://)[^\\s\"'@]*(@[^\\s\"'@]*)*@"));
    static const QRegularExpression password(QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s&\"]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown = text;
    shown.replace(userInfo, QStringLiteral("\\1"));
    shown.replace(password, QStringLiteral("\\1***"));
    return shown;
}

QString label(const QString &connectionString)
{
    const QByteArray info = conninfoOf(connectionString).toUtf8();
    PQconninfoOption *options = PQconninfoParse(info.constData(), nullptr);
    if (!options)
        return QStringLiteral("数据库服务器 %1").arg(withoutSecrets(connectionString.trimmed()));
    QString host, port, dbname, user;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const QString value = o->val && *o->val ? text(o->val) : (o->envvar ? qEnvironmentVariable(o->envvar) : QString());
        if (qstrcmp(o->keyword, "host") == 0)
            host = value;
        else if (qstrcmp(o->keyword, "port") == 0)
            port = value;
        else if (qstrcmp(o->keyword, "dbname") == 0)
            dbname = value;
        else if (qstrcmp(o->keyword, "user") == 0)
            user = value;
    }
    PQconninfoFree(options);
    // libpq's own defaults: the local socket, the user's name for the database.
    if (isLocalSocket(host))
        host = host.isEmpty() ? QStringLiteral("localhost") : QStringLiteral("localhost（%1）").arg(host);
    if (!port.isEmpty())
        host += QLatin1Char(':') + port;
    if (dbname.isEmpty())
        dbname = user.isEmpty() ? qEnvironmentVariable("USER") : user;
    return QStringLiteral("数据库 %1（服务器 %2）").arg(dbname, host);
}

pg_conn *connect(const QString &connectionString)
{
    const QString conninfo = conninfoOf(connectionString);
    const QByteArray info = conninfo.toUtf8();
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(info.constData(), &parseError);
    if (!options) {
        const QString reason = scrubbed(text(parseError), connectionString);
        PQfreemem(parseError);
        throw DbError(QStringLiteral("无法理解数据库服务器的连接字符串：%1").arg(reason), DbError::Kind::Unreachable);
    }
    bool hasPassword = false;
    QByteArray sessionOptions(Options);
    QList<QByteArray> keywords{"dbname", "client_encoding", "options"};
    QList<QByteArray> values{info, "UTF8"};
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const bool given = o->val && *o->val;
        if (qstrcmp(o->keyword, "password") == 0 && given)
            hasPassword = true;
        if (qstrcmp(o->keyword, "options") == 0 && given)
            sessionOptions += ' ' + QByteArray(o->val);
        for (const Default &d : Defaults)
            if (qstrcmp(o->keyword, d.keyword) == 0 && !given && !(d.environment && qEnvironmentVariableIsSet(d.environment))) {
                keywords << d.keyword;
                values << d.value;
            }
    }
    PQconninfoFree(options);
    if (hasPassword)
        throw DbError(QStringLiteral("连接字符串里不能写密码：请把密码放在 ~/.pgpass 或环境变量 PGPASSWORD 中"),
                      DbError::Kind::Unreachable);
    values.insert(2, sessionOptions);

    QList<const char *> keywordPointers, valuePointers;
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        keywordPointers << keywords[i].constData();
        valuePointers << values[i].constData();
    }
    keywordPointers << nullptr;
    valuePointers << nullptr;
    // Later settings override what the expanded first one (the user's string) says.
    pg_conn *conn = PQconnectdbParams(keywordPointers.constData(), valuePointers.constData(), 1);
    if (!conn)
        throw DbError(QStringLiteral("无法连接数据库服务器：内存不足"), DbError::Kind::Unreachable);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QStringLiteral("无法连接数据库服务器 %1：%2")
                                    .arg(where(conn), scrubbed(text(PQerrorMessage(conn)), connectionString));
        PQfinish(conn);
        throw DbError(message, DbError::Kind::Unreachable);
    }
    checkEncoding(conn);
    checkCaseFolding(conn);
    return conn;
}

void disconnect(pg_conn *conn) { PQfinish(conn); }

void ensureConnected(pg_conn *conn)
{
    const PGTransactionStatusType transaction = PQtransactionStatus(conn);
    // An idle connection has nothing to read; a server that went away has
    // left end-of-file (often after a last notice): two reads find it, so that
    // the command is sent to a live server instead of into a dead socket.
    if (PQstatus(conn) == CONNECTION_OK && !PQisBusy(conn) && PQconsumeInput(conn))
        PQconsumeInput(conn);
    if (PQstatus(conn) == CONNECTION_OK)
        return;
    const bool reconnected = reconnect(conn);
    // Work of a transaction that was open is gone with its session: the
    // command must not run as if the earlier steps had been done.
    if (transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR)
        throw DbError(QStringLiteral("与数据库服务器 %1 的连接中断了，进行中的修改没有完成（服务器已撤销）。%2")
                          .arg(where(conn), reconnected ? QStringLiteral("已经重新连接。") : QString()),
                      DbError::Kind::ConnectionLost);
    if (!reconnected)
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2").arg(where(conn), text(PQerrorMessage(conn))),
                      DbError::Kind::Unreachable);
}

QString label(pg_conn *conn)
{
    QString security;
    if (PQsslInUse(conn)) {
        QString mode;
        if (PQconninfoOption *options = PQconninfo(conn)) {
            for (PQconninfoOption *o = options; o->keyword; ++o)
                if (qstrcmp(o->keyword, "sslmode") == 0)
                    mode = text(o->val);
            PQconninfoFree(options);
        }
        security = mode == QLatin1String("verify-full") ? QStringLiteral("已加密，已验证服务器")
                                                        : QStringLiteral("已加密，未验证服务器身份");
    } else {
        security = isLocalSocket(text(PQhost(conn))) ? QStringLiteral("本机连接") : QStringLiteral("未加密");
    }
    return QStringLiteral("数据库 %1（服务器 %2，%3）").arg(text(PQdb(conn)), where(conn), security);
}

pg_result *run(Connection &conn, const QString &sql, const QVariantList &values)
{
    const Parameters parameters(values);
    pg_conn *pg = conn.serverHandle();
    if (waiting().contains(pg))
        throw DbError(QStringLiteral("数据库服务器还在处理上一步，请等它完成后再试。"));
    const bool outsideTransaction = PQtransactionStatus(pg) == PQTRANS_IDLE;
    const QByteArray bytes = sql.toUtf8();
    for (bool firstTry = true;; firstTry = false) {
        const Answer answer = exchange(pg, bytes, parameters);
        PGresult *result = answer.result;
        if (!failed(result)) {
            conn.noteChanges(QByteArray(PQcmdTuples(result)).toInt());
            return result;
        }
        QString message = text(result ? PQresultErrorMessage(result) : PQerrorMessage(pg));
        if (message.isEmpty())
            message = text(PQerrorMessage(pg));
        const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
        const QString described = describe(result, message, state, answer.cancelled);
        PQclear(result);
        // Checked after every failure: libpq may still call a connection OK
        // that the server has ended (57P01 and friends arrive first).
        const bool lost = answer.abandoned || PQstatus(pg) != CONNECTION_OK || state.startsWith("57P0") || state.startsWith("08");
        if (!lost) {
            // A failure inside an explicit transaction leaves it open and
            // aborted: end it, so that the failed command leaves nothing
            // behind and the connection takes the next one.
            const PGTransactionStatusType transaction = PQtransactionStatus(pg);
            if (transaction == PQTRANS_INERROR || transaction == PQTRANS_INTRANS)
                PQclear(PQexec(pg, "ROLLBACK"));
            throw DbError(described, kindOfState(state));
        }
        const bool reconnected = reconnect(pg);
        if (reconnected && firstTry && outsideTransaction && !answer.cancelled && isRead(sql))
            continue;
        // The server said it ended the session before answering: the command
        // (and an open transaction with it) did not take effect.
        throwLost(pg, answer.abandoned ? QStringLiteral("取消后服务器没有回应，连接已断开") : message,
                  state.startsWith("57P0") && !answer.abandoned, reconnected);
    }
}

bool inTransaction(Connection &conn)
{
    try {
        const PGTransactionStatusType transaction = PQtransactionStatus(conn.serverHandle());
        return transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR;
    } catch (const DbError &) {
        return false; // the session is gone, and its transaction with it
    }
}


void setWaitHandler(WaitHandler handler) { waitHandler() = std::move(handler); }

} // namespace db::server
