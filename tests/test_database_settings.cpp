// Where the document database is: robot-fiscal.ini read as the operator may write it, and the
// libpq connection strings the demo takes.

#include "db/DatabaseSettings.h"
#include "db/ServerAddress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace robot {

class TestDatabaseSettings : public QObject {
    Q_OBJECT

private slots:
    void robotFiscalIni_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("database"); // the address, or a part of the refusal
        QTest::addColumn<QString>("password");
        QTest::newRow("no file") << QByteArray() << true << QStringLiteral("/datos/Base.dba")
                                 << QString();
        QTest::newRow("other sections only") << QByteArray("[Otra]\nClave=x\n") << true
                                             << QStringLiteral("/datos/Base.dba") << QString();
        QTest::newRow("server") << QByteArray("[BaseDeDatos]\nMotor=PostgreSQL\nServidor=db1\n"
                                              "Puerto=5433\nBase=Tienda Centro\nUsuario=robot\n"
                                              "Clave=s3creta\n")
                                << true
                                << QStringLiteral("postgresql: host=db1 port=5433 dbname='Tienda "
                                                  "Centro' user=robot")
                                << QStringLiteral("s3creta");
        QTest::newRow("password with a comma, unquoted")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nClave=a,b\n") << true
            << QStringLiteral("postgresql:") << QStringLiteral("a,b");
        QTest::newRow("unknown engine")
            << QByteArray("[BaseDeDatos]\nMotor=oracle\n") << false
            << QStringLiteral("El motor de base de datos «oracle»") << QString();
        QTest::newRow("port not a number")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nPuerto=54x\n") << false
            << QStringLiteral("El puerto «54x»") << QString();
        QTest::newRow("port out of range")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nPuerto=70000\n") << false
            << QStringLiteral("El puerto «70000»") << QString();
    }
    void robotFiscalIni() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, ok);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QTemporaryDir dir;
        if (!ini.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("robot-fiscal.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        const DatabaseLocation location =
            documentDatabaseLocation(dir.path(), QStringLiteral("/datos/Base.dba"));
        QCOMPARE(location.ok, ok);
        if (!ok) {
            QVERIFY2(location.message.startsWith(database), qPrintable(location.message));
            return;
        }
        QCOMPARE(location.rutaBaseDatos, database);
        QCOMPARE(rememberedPassword(location.rutaBaseDatos), password);
        QVERIFY(password.isEmpty() || !location.rutaBaseDatos.contains(password));
    }

    void connectionStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("password");
        QTest::newRow("keywords") << QStringLiteral(" host=db1  dbname='mi base' password='a\\'b' ")
                                  << QStringLiteral("mi base") << QStringLiteral("a'b");
        QTest::newRow("uri") << QStringLiteral("postgresql://robot:p%40ss@db1:5433/mi%20base")
                             << QStringLiteral("mi base") << QStringLiteral("p@ss");
        QTest::newRow("unclosed quote") << QStringLiteral("dbname='x") << QString() << QString();
        QTest::newRow("no equals sign") << QStringLiteral("dbname") << QString() << QString();
    }
    void connectionStrings() {
        QFETCH(QString, text);
        QFETCH(QString, dbname);
        QFETCH(QString, password);
        QString error;
        const auto values = parseConnectionString(text, &error);
        QCOMPARE(values.has_value(), !dbname.isEmpty());
        if (!values) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(values->value(QStringLiteral("dbname")), dbname);
        QCOMPARE(values->value(QStringLiteral("password")), password);
        // The address carried through the station round-trips and leaves the password out.
        const ServerAddress address{values->value(QStringLiteral("host")), {}, dbname, {}};
        QCOMPARE(serverAddress(address.text())->database, dbname);
    }
};

} // namespace robot

QTEST_GUILESS_MAIN(robot::TestDatabaseSettings)
#include "test_database_settings.moc"
