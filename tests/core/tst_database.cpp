// The shared connection: opened on first use, recycled after the statement
// that finds 1000 counted uses, and the program's ending when it cannot open.
#include "core/Database.h"
#include "core/MessageBox.h"
#include "core/Program.h"
#include "core/ServerWaitDialog.h"
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/Recordset.h"
#include "core/db/ServerEngine.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void firstUseOpensAndTheStatementReachingThousandUsesClosesIt()
    {
        TestDb t;
        QVERIFY(!Database::connOpen());
        Database::query("SELECT * FROM Users");
        QVERIFY(Database::connOpen());
        // A file is copied by the backup commands; a server's data is backed up there.
        const QString notice = Database::serverBackupNotice();
        QCOMPARE(Database::onServer(), TestDb::onServer());
        if (TestDb::onServer())
            QVERIFY2(notice.contains("pg_dump") && notice.contains("tavorin_test_"), qPrintable(notice));
        else
            QVERIFY(notice.isEmpty());
        for (int i = 1; i < 998; ++i)
            Database::query("SELECT 1 FROM Users");
        // A statement below 1000 uses leaves it open; the one reaching 1000 closes it.
        Database::execute("UPDATE Users SET UserPwd = UserPwd");
        QVERIFY(Database::connOpen());
        QCOMPARE(Database::connUses(), 999);
        Database::execute("UPDATE Users SET UserPwd = UserPwd");
        QVERIFY(!Database::connOpen());
        QCOMPARE(Database::connUses(), 0);
        // Queries alone never close it, and the count does not overflow.
        for (int i = 0; i < 33000; ++i)
            Database::query("SELECT 1");
        QVERIFY(Database::connOpen());
        QCOMPARE(Database::connUses(), 32767);
        Database::execute("UPDATE Users SET UserPwd = UserPwd");
        QVERIFY(!Database::connOpen());
        QCOMPARE(Database::connUses(), 0);
        // Closing keeps the count; resetting clears it.
        Database::closeConnection(); // harmless when closed
        Database::query("SELECT 1");
        Database::closeConnection();
        QCOMPARE(Database::connUses(), 1);
        Database::resetConnection();
        QCOMPARE(Database::connUses(), 0);
    }

    // Files that cannot serve as the notebook, and servers that cannot be
    // reached, and what the user is told; opening never creates or changes
    // the file. The server rows need no server: nothing listens on port 1,
    // and a password in the string is refused before anything is sent. No
    // message shows it, even from a string libpq cannot read (it quotes such
    // a string whole).
    void unusableDatabaseEndsTheProgram_data()
    {
        QTest::addColumn<QString>("make"); // what data/mybook.mdb is: an SQLite schema, or a word below; or a server's string
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("server"); // for a server's string: how it is named
        QTest::newRow("missing") << "missing" << "不存在" << QString();
        QTest::newRow("empty") << "" << "不是本程序的笔记本" << QString();
        QTest::newRow("text file") << "text" << "不是本程序的笔记本" << QString();
        QTest::newRow("access file") << "access" << "不是本程序的笔记本" << QString();
        QTest::newRow("another program's SQLite file") << "CREATE TABLE notes(x)" << "不是本程序的笔记本" << QString();
        QTest::newRow("lower-case tables of other columns") << "CREATE TABLE users(name, pass); CREATE TABLE website(id, url)" << "不是本程序的笔记本" << QString();
        QTest::newRow("cut short") << "cut" << "已经损坏" << QString();
        QTest::newRow("locked") << "locked" << "正被其他程序锁定" << QString();
        QTest::newRow("server down") << "postgresql://127.0.0.1:1/team" << "无法连接数据库服务器 127.0.0.1:1：" << "（服务器 127.0.0.1:1）";
        QTest::newRow("server key=value form") << "postgres:host=127.0.0.1 port=1 dbname=team" << "无法连接数据库服务器 127.0.0.1:1：" << "（服务器 127.0.0.1:1）";
        QTest::newRow("server password in the string") << "postgresql://worker:Sekr3tPw@127.0.0.1:1/team" << "连接字符串里不能写密码" << "（服务器 127.0.0.1:1）";
        QTest::newRow("server password key") << "postgres:host=127.0.0.1 port=1 password=Sekr3tPw" << "连接字符串里不能写密码" << "（服务器 127.0.0.1:1）";
        QTest::newRow("server upper-case scheme") << "PostgreSQL://u:Sekr3tPw@127.0.0.1:5433/db" << "连接字符串里不能写密码" << "（服务器 127.0.0.1:5433）";
        QTest::newRow("server unclosed IPv6 address") << "postgresql://u:Sekr3tPw@[::1/db" << "无法理解数据库服务器的连接字符串" << "postgresql://[::1/db";
        QTest::newRow("server junk after IPv6 address") << "postgresql://u:Sekr3tPw@[::1]x/db" << "无法理解数据库服务器的连接字符串" << "postgresql://[::1]x/db";
    }
    void unusableDatabaseEndsTheProgram()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        QFETCH(QString, server);
        if (TestDb::onServer() && make != "missing" && server.isEmpty())
            QSKIP("a file that is no database: a question of the file engine alone");
        TestDb t(make == "cut" || make == "locked");
        if (!server.isEmpty())
            Database::useDatabase(db::Location::server(make));
        const QString path = "data/mybook.mdb";
        QDir().mkpath("data");
        sqlite3 *holder = nullptr;
        if (make == "cut") {
            t.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                   " INSERT INTO Website (Webname, Webmemos) SELECT 'site' || i, hex(zeroblob(300)) FROM n");
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 3));
        } else if (make == "locked") {
            sqlite3_open(path.toUtf8().constData(), &holder);
            sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        } else if (make.startsWith("CREATE")) {
            sqlite3_open(path.toUtf8().constData(), &holder);
            sqlite3_exec(holder, make.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        } else if (QFile f(path); make != "missing" && server.isEmpty() && !TestDb::onServer() && f.open(QIODevice::WriteOnly)) {
            f.write(make == "text" ? QByteArray("UserName,UserPwd\nadmin,123456\n")
                    : make == "access" ? QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, 'x')
                                       : QByteArray());
        }
        const QByteArray before = fileBytes(path);
        try {
            Database::execute("UPDATE Users SET UserPwd = UserPwd");
            QFAIL("the program should have ended");
        } catch (const Program::Ended &ended) {
            QCOMPARE(ended.exitCode, 1);
        }
        sqlite3_close(holder);
        // The title line as ever, then the file (or the database and its
        // server) and what the user can do about it.
        QCOMPARE(MessageBox::shown().size(), 1);
        const QString shown = MessageBox::shown().constFirst();
        QCOMPARE(shown.section('\n', 0, 0), QString("数据库连接失败"));
        if (!server.isEmpty()) {
            QVERIFY2(shown.contains(server) && shown.contains(reason) && !shown.contains("Sekr3tPw"), qPrintable(shown));
        } else if (TestDb::onServer()) {
            QVERIFY2(shown.contains("tavorin_missing_") && shown.contains("无法连接这个数据库服务器")
                         && shown.contains("无法连接数据库服务器 "),
                     qPrintable(shown));
        } else {
            QVERIFY2(shown.contains(QFileInfo(path).absoluteFilePath()), qPrintable(shown));
            QVERIFY2(shown.contains(reason), qPrintable(shown));
        }
        QVERIFY(!Database::connOpen());
        QCOMPARE(QFile::exists(path), make != "missing" && server.isEmpty() && !TestDb::onServer());
        QCOMPARE(fileBytes(path), before);
    }

    // A session the server ended, before or during a command, or a command
    // waiting for another worker's lock: a read is answered at once on a new
    // connection, a write that never reached the server runs, one that was
    // stopped says so, 取消 in the wait dialog stops a wait; and the next
    // command always works.
    void serverSessionEndedOrBusy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("fails"); // a piece of the message; empty: it works
        const QString slowRead = "SELECT count(*) FROM Users WHERE CAST(pg_sleep(1.5) AS text) = ''";
        const QString slowWrite = "UPDATE Users SET UserPwd = 'changed' WHERE CAST(pg_sleep(1.5) AS text) = ''";
        QTest::newRow("read after") << "SELECT count(*) FROM Users" << "ended before" << "";
        QTest::newRow("write after") << "UPDATE Users SET UserPwd = 'changed'" << "ended before" << "";
        QTest::newRow("read during") << slowRead << "ended during" << "";
        QTest::newRow("write during") << slowWrite << "ended during" << "这一步没有完成。已经重新连接。";
        QTest::newRow("write waiting for a lock, 取消") << "UPDATE Users SET UserPwd = 'changed'" << "locked" << "已取消";
        // The loser of a race is told in Chinese what went, and by whom.
        QTest::newRow("notes table deleted meanwhile") << "UPDATE biji99 SET [PR] = '1'" << "" << "编号为 99 的网站的笔记表（biji99）已不存在：这个网站可能刚被另一位同事删除了";
        QTest::newRow("column renamed meanwhile") << "UPDATE Users SET [PR] = '1'" << "" << "字段“PR”（表 Users）已不存在：可能刚被另一位同事改名或删除了";
    }
    void serverSessionEndedOrBusy()
    {
        if (!TestDb::onServer())
            QSKIP("a server connection: runs as tst_database_postgresql");
        QFETCH(QString, sql);
        QFETCH(QString, when);
        QFETCH(QString, fails);
        TestDb t;
        db::server::setWaitHandler(ServerWaitDialog::showWhileWaiting);
        const int pid = Database::query("SELECT pg_backend_pid()")->value(0).toInt();
        const QString end = QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid);
        db::Connection other;
        if (when == "ended before") {
            t.exec(end);
            QTRY_COMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)).toInt(), 0);
        } else if (when == "ended during") {
            db::server::setWaitHandler([&](db::server::Wait &wait) {
                t.exec(end);
                while (!wait.finished(100)) {
                }
            });
        } else if (when == "locked") {
            other.open(t.location());
            other.execute("BEGIN");
            other.execute("LOCK TABLE \"Users\" IN ACCESS EXCLUSIVE MODE", db::Connection::Dialect::Native);
            QTimer::singleShot(db::server::WaitDelayMs + 300, [] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog && dialog->objectName() == "ServerWait");
                QTest::mouseClick(dialog->findChild<QPushButton *>("Cmd_Cancel"), Qt::LeftButton);
            });
        }
        QString message;
        try {
            Database::execute(sql);
        } catch (const db::DbError &e) {
            message = e.message();
        }
        db::server::setWaitHandler(nullptr);
        if (other.isOpen())
            other.execute("ROLLBACK");
        QVERIFY2(fails.isEmpty() ? message.isEmpty() : message.contains(fails), qPrintable(message));
        if (sql.startsWith("UPDATE"))
            QCOMPARE(t.scalar("SELECT UserPwd FROM Users").toString() == "changed", fails.isEmpty());
        QCOMPARE(Database::query("SELECT count(*) FROM Users")->value(0).toInt(), 1);
        QVERIFY(Database::databaseDescription().startsWith("数据库 tavorin_test_"));
    }

    // What the connection string says wins; the program's bounds on waiting
    // fill in what it leaves out; the panel says whether the link is encrypted.
    void serverSessionHonoursTheString_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::newRow("lock wait bounded") << "" << "lock_timeout" << "15s";
        QTest::newRow("statement bounded") << "" << "statement_timeout" << "2min";
        QTest::newRow("the user's options win") << " options='-c lock_timeout=2s'" << "lock_timeout" << "2s";
        QTest::newRow("the user's session name") << " application_name=studio" << "application_name" << "studio";
    }
    void serverSessionHonoursTheString()
    {
        if (!TestDb::onServer())
            QSKIP("a server connection: runs as tst_database_postgresql");
        QFETCH(QString, extra);
        QFETCH(QString, setting);
        TestDb t;
        db::Connection c;
        c.open(db::Location::server(t.location().serverString() + extra));
        db::Recordset rs;
        rs.open("SHOW " + setting, c, db::Connection::Dialect::Native);
        QTEST(rs.value(0).toString(), "value");
        QVERIFY2(c.description().endsWith(qEnvironmentVariable("PGHOST").startsWith('/') ? "，本机连接）" : "，未加密）"),
                 qPrintable(c.description()));
    }

    void statusGoesToTheRegisteredPanel()
    {
        Database::showStatus("nowhere to go");
        QCOMPARE(Database::statusText(), QString());
        {
            QLabel panel;
            Database::registerStatusPanel(&panel);
            Database::showStatus("首条记录");
            QCOMPARE(panel.text(), QString("首条记录"));
            QCOMPARE(panel.accessibleDescription(), QString("首条记录"));
        }
        Database::showStatus("after the panel went away");
        QCOMPARE(Database::statusText(), QString());
    }
};

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
