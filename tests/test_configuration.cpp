// What a technician writes for the station: ImpresorFiscal.inf, the marker file, and
// robot-fiscal.ini with the libpq connection strings the demo takes and the ODBC sources.
#include "app/Configuration.h"
#include "app/Station.h"
#include "db/DatabaseSettings.h"
#include "db/OdbcSource.h"
#include "db/ServerAddress.h"
#include "db/ZReportSettings.h"
#include "demo/DemoData.h"
#include "support/StationProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace robot;

class TestConfiguration : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    ConfigurationReading read(const QByteArray &content) {
        const QString path = dir.filePath(QStringLiteral("ImpresorFiscal.inf"));
        writeFile(path, content);
        return LeeConfiguracion(path);
    }

private slots:
    // What the fields give: database|data directory|printer|port|80 columns|serial|caja.
    void fields_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("settings");
        // The blank after the colon stays in the database path but not in the data directory;
        // backslashes act as separators here.
        QTest::newRow("typical")
            << QByteArray("Datos: D:\\Datos\\\r\nImpresora: BEMATECH \r\n"
                          "Puerto:COM3\r\n80Columnas:-1\r\nSerial:ABC123\r\n"
                          "Caja:3\r\nOtra:cosa\r\n")
            << QStringLiteral(" D:/Datos/Base de Datos.dba|D:/Datos/|BEMATECH|COM3|0|ABC123|3");
        // A quoted field keeps its comma; an unquoted comma shifts every later position.
        QTest::newRow("quoted comma")
            << QByteArray("\"Datos:/srv/a,b/\"\nImpresora:BEMATECH\nPuerto:COM2\n")
            << QStringLiteral("/srv/a,b/Base de Datos.dba|/srv/a,b/|BEMATECH|COM2|0||0");
        QTest::newRow("unquoted comma")
            << QByteArray("Datos:/srv/a,b/\nImpresora:BEMATECH\nPuerto:COM2\n")
            << QStringLiteral("/srv/aBase de Datos.dba|/srv/a||COM1|0||0");
        // Keys only count in their own position; no printer-type test is made then.
        QTest::newRow("positions")
            << QByteArray("Caja:5\nSerial:X\n80Columnas:0\nPuerto:COM4\nImpresora:OTRA\n"
                          "Datos:/srv/\n")
            << QStringLiteral("|||COM1|0||0");
        // The port defaults to COM1; 80 columns is anything but -1, empty included.
        QTest::newRow("empty values") << QByteArray("Datos:\nImpresora:\nPuerto:   \n80Columnas:\n")
                                      << QStringLiteral("|||COM1|1||0");
        // Only spaces are blanks: a tab or a no-break space belongs to the value.
        QTest::newRow("tab and no-break space")
            << QByteArray("Datos:/x/\nImpresora:BEMATECH\nPuerto:\tCOM2\n80Columnas:\n"
                          "Serial:\xa0S1 \n")
            << QStringLiteral("/x/Base de Datos.dba|/x/|BEMATECH|\tCOM2|1|\u00a0S1|0");
        QTest::newRow("Windows-1252")
            << QByteArray("Datos:/srv/A\xf1o/\nImpresora:BEMATECH\n"
                          "Puerto:\n80Columnas:\nSerial:N\xba\x80\n")
            << QStringLiteral("/srv/Año/Base de Datos.dba|/srv/Año/|BEMATECH|COM1|1|Nº€|0");
    }
    void fields() {
        QFETCH(QByteArray, content);
        const auto r = read(content);
        QCOMPARE(r.outcome, ConfigurationReading::Outcome::Ok);
        const Settings &s = r.settings;
        QTEST(
            QStringList({s.RutaBaseDatos, s.RutaDatos, s.TipoImpresora, s.Puerto,
                         QString::number(s.Columnas80), s.SerialImpresora, QString::number(s.Caja)})
                .join(u'|'),
            "settings");
    }

    void cajaReadsTheLeadingNumberRoundedToEven_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("caja");
        QTest::newRow("half down to even") << QByteArray("2.5") << 2;
        QTest::newRow("half up to even") << QByteArray("3.5") << 4;
        QTest::newRow("letters") << QByteArray("abc") << 0;
        QTest::newRow("blanks inside") << QByteArray(" 1 2 ") << 12;
        QTest::newRow("trailing garbage") << QByteArray("7x9") << 7;
        QTest::newRow("negative") << QByteArray("-4") << -4;
        QTest::newRow("exponent") << QByteArray("1e2") << 100;
    }
    void cajaReadsTheLeadingNumberRoundedToEven() {
        QFETCH(QByteArray, value);
        const auto r = read(
            "Datos:/x/\nImpresora:BEMATECH\nPuerto:\n80Columnas:\nSerial:\nCaja:" + value + "\n");
        QCOMPARE(r.outcome, ConfigurationReading::Outcome::Ok);
        QTEST(r.settings.Caja, "caja");
    }

    // Each refusal names what the technician must correct; an empty content: no file at all.
    void refusals_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("named");
        // The system's English ("No such file or directory") only in the log.
        QTest::newRow("no file") << QByteArray() << int(ConfigurationReading::Outcome::Unreadable)
                                 << "no-existe.inf. El archivo o la carpeta no existe: compruebe";
        QTest::newRow("printer type is case sensitive")
            << QByteArray("Datos:/x/\nImpresora:bematech\nPuerto:COM2\n")
            << int(ConfigurationReading::Outcome::WrongPrinterType)
            << "Deberá indicar el tipo BEMATECH en el archivo de configuración.";
        QTest::newRow("caja too large")
            << QByteArray("Datos:/x/\nImpresora:BEMATECH\nPuerto:\n80Columnas:\nSerial:\n"
                          "Caja:99999999999\n")
            << int(ConfigurationReading::Outcome::BadCaja) << "99999999999";
    }
    void refusals() {
        QFETCH(QByteArray, content);
        QFETCH(QString, named);
        const auto r = content.isEmpty()
                           ? LeeConfiguracion(dir.filePath(QStringLiteral("no-existe.inf")))
                           : read(content);
        QTEST(int(r.outcome), "outcome");
        QVERIFY2(r.message.contains(named), qPrintable(r.message));
    }

    // The marker found through a data directory written with a trailing backslash. A missing
    // marker is refused by the program itself (test_startup, at start-up and by --check).
    void markerFile() {
        QTemporaryDir data;
        const QString configured = data.path() + QStringLiteral("\\");
        read(("Datos:" + configured + "\nImpresora:BEMATECH\n").toUtf8());
        QFile(data.filePath(QStringLiteral("ActualizadorAlmacoraTerminal.inf")))
            .open(QIODevice::WriteOnly);
        const auto result = startStation(dir.path());
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(result.value().RutaBaseDatos, data.path() + QStringLiteral("/Base de Datos.dba"));

        // What counts as a file there: not a directory, nor a hidden file.
        QVERIFY(!ChequeoExistenciaArchivo(dir.path())); // a directory is not a file
        QVERIFY(!ChequeoExistenciaArchivo(QString()));
        QFile(dir.filePath(QStringLiteral(".oculto"))).open(QIODevice::WriteOnly);
        QVERIFY(!ChequeoExistenciaArchivo(dir.filePath(QStringLiteral(".oculto"))));
    }

    void robotFiscalIni_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("database"); // the address, or a part of the refusal
        QTest::addColumn<QString>("password");
        QTest::newRow("no file") << QByteArray() << true << QStringLiteral("/datos/Base.dba")
                                 << QString();
        const QString server = QStringLiteral(
            "postgresql: host='db1' port='5433' dbname='Tienda Centro' user='robot'");
        QTest::newRow("server") << QByteArray("[BaseDeDatos]\nMotor=PostgreSQL\nServidor=db1\n"
                                              "Puerto=5433\nBase=Tienda Centro\nUsuario=robot\n"
                                              "Clave=s3creta\n")
                                << true << server << QStringLiteral("s3creta");
        // What Notepad saves: UTF-8 with a byte-order mark, or "Unicode" (UTF-16 with one).
        const QString text = QStringLiteral("[BaseDeDatos]\r\nMotor=postgresql\r\nServidor=db1\r\n"
                                            "Puerto=5433\r\nBase=Tienda Centro\r\n"
                                            "Usuario=robot\r\nClave=ñ\r\n");
        QTest::newRow("utf-8 with a mark")
            << "\xef\xbb\xbf" + text.toUtf8() << true << server << QStringLiteral("ñ");
        QTest::newRow("utf-16") << QByteArray("\xff\xfe", 2) +
                                       QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                                  text.size() * 2)
                                << true << server << QStringLiteral("ñ");
        // Values as written: a comma, a backslash; a tab or a no-break space cannot add a key.
        QTest::newRow("password with a comma and a backslash, unquoted")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nClave=a,b\\tc\n") << true
            << QStringLiteral("postgresql:") << QStringLiteral("a,b\\tc");
        QTest::newRow("tab in a value")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nServidor=db1\nBase=t\thost=otro\n")
            << true << QStringLiteral("postgresql: host='db1' dbname='t\thost=otro'") << QString();
        QTest::newRow("no-break space in a value")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nUsuario=r\xc2\xa0host=otro\n") << true
            << QStringLiteral("postgresql: user='r\u00a0host=otro'") << QString();
        // A file that is there but unusable never falls back to the data directory's database.
        QTest::newRow("empty") << QByteArray("\n") << false << QStringLiteral("está vacío")
                               << QString();
        QTest::newRow("other sections only") << QByteArray("[Otra]\nClave=x\n") << false
                                             << QStringLiteral("no tiene la sección") << QString();
        QTest::newRow("the Z report's time only") << QByteArray("[ReporteZ]\nHora=23:30\n") << true
                                                  << QStringLiteral("/datos/Base.dba") << QString();
        QTest::newRow("section in other letters")
            << QByteArray("[basededatos]\nMotor=postgresql\n") << false
            << QStringLiteral("[basededatos]") << QString();
        QTest::newRow("key in other letters")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nservidor=db1\n") << false
            << QStringLiteral("«servidor» se escribe «Servidor»") << QString();
        QTest::newRow("utf-16 without a mark")
            << QByteArray("[\0B\0", 4) << false << QStringLiteral("UTF-16") << QString();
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
        if (!ini.isEmpty())
            QVERIFY(writeFile(dir.filePath(QStringLiteral("robot-fiscal.ini")), ini));
        const Result<QString> location =
            documentDatabaseLocation(dir.path(), QStringLiteral("/datos/Base.dba"));
        QCOMPARE(location.ok(), ok);
        if (!ok) {
            QVERIFY2(location.error().contains(database) &&
                         location.error().contains(QStringLiteral("robot-fiscal.ini")),
                     qPrintable(location.error()));
            return;
        }
        QCOMPARE(location.value(), database);
        // The address carried through the station reads back as the same keys.
        if (const auto address = serverAddress(database))
            QCOMPARE(address->text(), database);
        QCOMPARE(rememberedPassword(location.value()), password);
        QVERIFY(password.isEmpty() || !location.value().contains(password));
    }

    // [ReporteZ] Hora as written, any hour of 24; a time that is not one refused with what to
    // write, the automatic Z then off.
    void zReportTime() {
        const auto read = [this](const QByteArray &text) {
            writeFile(dir.filePath(QStringLiteral("robot-fiscal.ini")), text);
            return scheduledZReport(dir.path());
        };
        QCOMPARE(read("[ReporteZ]\nHora=7:05\n").hora, QTime(7, 5));
        QVERIFY(!read("[BaseDeDatos]\nMotor=postgresql\n").hora.isValid());
        for (const QByteArray &bad :
             {QByteArray("[ReporteZ]\nHora=24:00\n"), QByteArray("[ReporteZ]\nHora=23.30\n"),
              QByteArray("[ReporteZ]\nhora=23:30\n")}) {
            const ZReportSchedule schedule = read(bad);
            QVERIFY2(!schedule.hora.isValid() &&
                         schedule.message.contains(QStringLiteral("Hora=23:30")) &&
                         schedule.message.contains(QStringLiteral("robot-fiscal.ini")),
                     qPrintable(schedule.message));
        }
    }

    // Motor=odbc: the connection string kept whole in memory, carried and shown with every
    // password masked (a brace-quoted one holding ';' and '}}' too); a bad or misplaced key
    // refused by name, the password in no refusal either.
    void odbcSource_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("shown"); // the location text, or what the refusal names
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<bool>("access");
        QTest::newRow("defaults")
            << QByteArray("[BaseDeDatos]\nMotor=ODBC\nCadena=DSN=tienda;UID=robot;PWD={s3;c}}r};\n")
            << QStringLiteral(
                   "odbc: Dialecto=access Puente=sí Cadena=DSN=tienda;UID=robot;PWD=***;")
            << true << true;
        QTest::newRow("in process, sqlite")
            << QByteArray("[BaseDeDatos]\nMotor=odbc\nCadena=Driver={SQLite3};Database=/d/b.dba;"
                          "Pwd=s3cr\nPuente=No\nDialecto=SQLite\n")
            << QStringLiteral("odbc: Dialecto=sqlite Puente=no Cadena=Driver={SQLite3};"
                              "Database=/d/b.dba;Pwd=***")
            << false << false;
        QTest::newRow("Password key, si without accent")
            << QByteArray("[BaseDeDatos]\nMotor=odbc\nCadena= Password =s3cr;DSN=x\nPuente=si\n")
            << QStringLiteral("odbc: Dialecto=access Puente=sí Cadena=Password =***;DSN=x") << true
            << true;
        QTest::newRow("no string") << QByteArray("[BaseDeDatos]\nMotor=odbc\nPuente=sí\n")
                                   << QStringLiteral("«Cadena»") << false << false;
        QTest::newRow("bad bridge")
            << QByteArray("[BaseDeDatos]\nMotor=odbc\nCadena=DSN=x;PWD=s3cr\nPuente=quizás\n")
            << QStringLiteral("«Puente» vale «quizás»") << false << false;
        QTest::newRow("bad dialect")
            << QByteArray("[BaseDeDatos]\nMotor=odbc\nCadena=DSN=x;PWD=s3cr\nDialecto=jet\n")
            << QStringLiteral("«Dialecto» vale «jet»") << false << false;
        QTest::newRow("server key with odbc")
            << QByteArray("[BaseDeDatos]\nMotor=odbc\nCadena=DSN=x;PWD=s3cr\nServidor=db1\n")
            << QStringLiteral("«Servidor» no se usa con Motor=odbc") << false << false;
        QTest::newRow("odbc key with postgresql")
            << QByteArray("[BaseDeDatos]\nMotor=postgresql\nCadena=DSN=x;PWD=s3cr\n")
            << QStringLiteral("«Cadena» no se usa con Motor=postgresql") << false << false;
    }
    void odbcSource() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, shown);
        QFETCH(bool, bridge);
        QFETCH(bool, access);
        QTemporaryDir station;
        QVERIFY(writeFile(station.filePath(QStringLiteral("robot-fiscal.ini")), ini));
        const Result<QString> location =
            documentDatabaseLocation(station.path(), QStringLiteral("/datos/Base.dba"));
        const QString text = location.ok() ? location.value() : location.error();
        QVERIFY2(!text.contains(QStringLiteral("s3c")), qPrintable(text));
        if (!shown.startsWith(QStringLiteral("odbc:"))) {
            QVERIFY2(!location.ok() && text.contains(shown), qPrintable(text));
            return;
        }
        QCOMPARE(text, shown);
        const std::optional<OdbcSource> source = robot::odbcSource(text);
        QVERIFY(source);
        QVERIFY(ini.contains(source->connection.toUtf8()));
        QCOMPARE(source->throughBridge, bridge);
        QCOMPARE(source->dialect == OdbcSource::Dialect::Access, access);
    }

    void connectionStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("password");
        QTest::newRow("keywords") << QStringLiteral(" host=db1  dbname='mi base' password='a\\'b' ")
                                  << QStringLiteral("mi base") << QStringLiteral("a'b");
        QTest::newRow("uri") << QStringLiteral("postgresql://robot:p%40ss@db1:5433/mi%20base")
                             << QStringLiteral("mi base") << QStringLiteral("p@ss");
        // Refused without showing the password ("s3cr…") in any way.
        QTest::newRow("unclosed quote") << QStringLiteral("dbname='x") << QString() << QString();
        QTest::newRow("no equals sign") << QStringLiteral("dbname") << QString() << QString();
        QTest::newRow("uri with a bad character")
            << QStringLiteral("postgresql://robot:s3cr[t@db1/x") << QString() << QString();
        QTest::newRow("a blank inside a password")
            << QStringLiteral("dbname=x password=abc s3cr3t=1") << QString() << QString();
    }
    void connectionStrings() {
        QFETCH(QString, text);
        QFETCH(QString, dbname);
        QFETCH(QString, password);
        if (dbname.isEmpty()) {
            QTemporaryDir demo;
            const Result<void> created = createServerDemo(demo.path(), text);
            QVERIFY(!created.ok());
            QVERIFY2(!created.error().isEmpty() &&
                         !created.error().contains(QStringLiteral("s3cr")),
                     qPrintable(created.error()));
            return;
        }
        const Result<QMap<QString, QString>> values = parseConnectionString(text);
        QVERIFY2(values.ok(), qPrintable(values.error()));
        QCOMPARE(values.value().value(QStringLiteral("dbname")), dbname);
        QCOMPARE(values.value().value(QStringLiteral("password")), password);
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "test_configuration.moc"
