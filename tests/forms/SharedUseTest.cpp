// Several copies of the program and several users on one database, one photo folder and one model
// file, as an office shares them: a property over random work from a seed, each copy a process of
// its own, the way SQLite tests itself with several processes.
//
// Copies of the program ("usuario") edit records (each edit reads a row and saves it some steps
// later), delete records, put photos in positions and empty them, and save the model; photos and
// models through other copies (support/OtherCopy.h) that hold between their read and their save.
// Each of those other copies meets the share as it may be (support/ShareFaults.h): as a local disk;
// slow to answer its looks, openings, flushes and locks; refusing its locks as NFS or SMB clients
// may; or the copy is killed in the middle of its save. In each round one copy first imports a
// large workbook (QUORAL_SHARED_USE_IMPORT apartments) while the others work. Copies are also killed
// at each step of a photo save and of an import of a small workbook with photos (the share stops
// them at a chosen call: a photo's flush, a renaming, the database's commit, a removal), and delete
// the district the round's workbook names while it may be being read, as another user may. One copy
// ("lista") does the same on a worker thread while its interface thread shows every file list of the
// program in the database's folder. Another copy saves photos in a second database on the same photo
// folder, for records of the same Ids. One user may only read ("programa" under another user id).
// Every copy waits for the others' writes for seconds, not minutes: a wait past that fails the
// round. After each round:
//   - integrity_check is ok;
//   - no read of a copy was refused (a record another copy deleted is no refusal);
//   - the import went through whole: every row of its workbook is in the file;
//   - every save is in the file, or was refused naming the field, the photo position or the
//     record: each save writes a value of its own, so the saves of a field that went through
//     form one chain from the value it had, each reading what the one before wrote; a model save
//     refused because another changed the file was refused truly (a save went through over what it
//     read), and none was refused for another cause;
//   - a record deleted in the round was deleted by one copy, and every other deletion of it was
//     told that the record was gone (an edit or a photo of it is refused as gone, by the checks above);
//   - a killed import left all of its workbook's rows or none;
//   - every list code of an address names a row of its list;
//   - no photo is without a row, and no row without its photo, named after its record and position
//     (a photo whose row a killed copy committed may wait under a private name until the next
//     round's import finishes it); no file is named by rows of both databases;
//   - nothing is left beside the files but what a killed copy was writing;
//   - the reader left no file beside the database and saw the last commit.
// A new kind of step is a row of Copy::kinds and a check of its reports in SharedUse::check.
// QUORAL_SHARED_USE_SEED, QUORAL_SHARED_USE_ROUNDS and QUORAL_SHARED_USE_STEPS set the seed, the
// rounds and the steps of each copy; QUORAL_SHARED_USE_DELAYS the delays of a slow share in
// milliseconds ("100,500"). scripts/shared-use runs the long run, with slower shares too.
#include "support/ChildProcess.h"
#include "support/FileLists.h"
#include "support/ImportWorkbook.h"
#include "support/OtherCopy.h"
#include "support/OtherProgram.h"
#include "support/ShareFaults.h"
#include "support/SharedDatabase.h"
#include "support/Prazo.h"

#include "QuoralDoc.h"
#include "db/TableAccessors.h"
#include "db/TextHelpers.h"
#include "exchange/ImportadorPlanilhas.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/TextoUtf8.h"
#include "model/VendasDoze.h"
#include "platform/database/Connection.h"
#include "platform/database/WriteRefusal.h"
#include "platform/files/Replace.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr int kTipo = 1; // apartments
constexpr int kRecords = 5; // records alive at the start of each round
constexpr int kWriters = 2; // copies besides the one that lists the folder

QString connectionString(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t'))
        fields.push_back(f);
    return fields;
}

std::string joined(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields)
        out += (out.empty() ? "" : "\t") + f;
    return out;
}

// The text fields the copies edit: a table, the column's ordinal in its accessor and its name.
struct Field {
    const char* table;
    std::size_t ordinal;
    const char* column;
};
constexpr Field kFields[] = {{"TabAux_Vistoria", 9, "Observacoes"}, {"TabAux_Evento", 2, "Nome_Informante"}};

std::unique_ptr<sql::RowAccessor> accessorOf(const std::string& table)
{
    if (table == "TabAux_Vistoria")
        return std::make_unique<CTabAux_VistoriaAccessor>();
    return std::make_unique<CTabAux_EventoAccessor>();
}

// A record and its linked rows, as the list of records gives them.
struct Record {
    qint64 id = 0, evento = 0, vistoria = 0;
};

std::string recordsText(const std::vector<Record>& records)
{
    std::string out;
    for (const Record& r : records)
        out += (out.empty() ? "" : ",") + std::to_string(r.id) + ":" + std::to_string(r.evento) + ":"
            + std::to_string(r.vistoria);
    return out;
}

std::vector<Record> recordsFrom(const std::string& text)
{
    std::vector<Record> out;
    std::stringstream in(text);
    std::string one;
    while (std::getline(in, one, ',')) {
        Record r;
        char colon;
        std::stringstream(one) >> r.id >> colon >> r.evento >> colon >> r.vistoria;
        out.push_back(r);
    }
    return out;
}

// ---- A copy of the program: its part of a round ----

// Where the copies work: the database, its photo folder, the model, and pictures to choose.
// The copy that imports `workbook` ("-" for none) at the start of each round. The small workbook
// with photos that killed imports import. A copy with `onlyPhotos` saves photos alone (the copy on
// the second database) and is never killed.
struct Place {
    std::string database, photos, model, pictures;
    int copy = 0;
    std::string workbook = "-";
    std::string smallWorkbook = "-";
    bool onlyPhotos = false;
    static Place from(const std::string& line)
    {
        const std::vector<std::string> f = fieldsOf(line);
        return {f.at(0), f.at(1), f.at(2), f.at(3), std::stoi(f.at(4)), f.at(5), f.at(6), f.at(7) == "1"};
    }
    std::string line() const
    {
        return joined({database, photos, model, pictures, std::to_string(copy), workbook, smallWorkbook, onlyPhotos ? "1" : "0"});
    }
};

// The district the round's workbook names: known before the round, deleted by a copy while unused.
QString districtOf(int round)
{
    return QStringLiteral("Bairro da rodada %1").arg(round);
}
// The informant of the rows of the small workbook that killed imports import.
const char* const kKilledImport = "importação morta";

// How the share behaves for one step of another copy, a process of its own.
enum class Share {
    Local,   // as a local disk
    Slow,    // each look, opening, flush and lock waits (QUORAL_SHARED_USE_DELAYS)
    NoLocks, // every lock is refused (EBADF, ENOLCK), as some clients of NFS or SMB refuse them
    Killed,  // the copy is killed in the middle of its save, its new file written
};

// The delays of a slow share, in milliseconds.
std::vector<int> shareDelays()
{
    const QByteArray given = qgetenv("QUORAL_SHARED_USE_DELAYS");
    std::vector<int> delays;
    for (const QByteArray& d : (given.isEmpty() ? QByteArray("100,500") : given).split(','))
        if (d.toInt() > 0)
            delays.push_back(d.toInt());
    return delays;
}

// The report of a killed copy: "killed:<pid>"; its private files may stay beside the files.
constexpr const char* kKilled = "killed:";

// How long a copy waits for another's write: the longest a write holds the database on the slowest
// share the run makes, with the margin of a loaded machine; a wait past it is refused, and the
// refusal fails the round.
std::chrono::milliseconds busyBound()
{
    int slowest = 0;
    for (const int d : shareDelays())
        slowest = std::max(slowest, d);
    return quoraltest::limite(std::chrono::milliseconds(10000 + 10 * slowest));
}

// The environment of another copy: the share as `faults` makes it, and the same wait for others.
std::vector<std::string> otherCopyEnvironment(const ShareFaults* faults)
{
    std::vector<std::string> env = faults ? faults->environment() : std::vector<std::string>{};
    env.push_back("QUORAL_BUSY_TIMEOUT_MS=" + std::to_string(busyBound().count()));
    return env;
}

// Where a killed copy is stopped: the files whose calls count (a fragment of their paths) and the
// call ("fsync:1": its first flush there).
struct Stop {
    const char* files;
    const char* at;
};

class Copy {
public:
    explicit Copy(Place place) : m_place(std::move(place)), m_cs(connectionString(QString::fromStdString(m_place.database)))
    {
        sql::setBusyTimeout(int(busyBound().count()));
    }

    // Runs `steps` random steps of round `round`, then ends what it left pending; one report
    // line for each save, deletion, photo and model.
    std::vector<std::string> round(int round, std::uint64_t seed, int steps, const std::vector<Record>& records)
    {
        std::mt19937_64 random(seed);
        m_reports.clear();
        m_round = round;
        if (m_place.workbook != "-")
            importWorkbook();
        int weights = 0;
        for (const Kind& k : kinds())
            weights += weight(k);
        for (int step = 0; step < steps; ++step) {
            const std::string value = "c" + std::to_string(m_place.copy) + " r" + std::to_string(round) + " s"
                + std::to_string(step);
            const Record& r = records[random() % records.size()];
            if (!m_pending.empty() && random() % 100 < 35) {
                finish(m_pending.begin() + long(random() % m_pending.size()));
                continue;
            }
            int what = int(random() % std::uint64_t(weights));
            for (const Kind& k : kinds()) {
                if (what < weight(k)) {
                    (this->*k.take)(r, value, random);
                    break;
                }
                what -= weight(k);
            }
        }
        while (!m_pending.empty())
            finish(m_pending.begin());
        return m_reports;
    }

private:
    // A kind of step, and how often it comes among the kinds.
    struct Kind {
        int weight;
        void (Copy::*take)(const Record& r, const std::string& value, std::mt19937_64& random);
    };
    static const std::vector<Kind>& kinds();
    // How often a kind comes for this copy: the copy on the second database saves photos alone.
    int weight(const Kind& k) const { return !m_place.onlyPhotos || k.take == &Copy::photo ? k.weight : 0; }

    // A step read and waiting to be saved.
    struct Pending {
        std::unique_ptr<sql::RowAccessor> row; // an edit
        Field field{};
        qint64 id = 0;
        std::string read, value;
        std::unique_ptr<OtherCopy> other; // a photo or a model
        Share share = Share::Local;
        std::vector<std::string> report;   // what the report of a photo or model starts with
    };

    void edit(const Record& r, const std::string& value, std::mt19937_64& random)
    {
        const Field& field = kFields[random() % std::size(kFields)];
        Pending p;
        p.row = accessorOf(field.table);
        p.field = field;
        p.value = value;
        p.id = std::string(field.table) == "TabAux_Vistoria" ? r.vistoria : r.evento;
        // A record deleted before it was read is no edit; a read refused is reported.
        const sql::HRESULT opened = p.row->OpenAll(m_cs);
        const sql::HRESULT found = opened == sql::S_OK ? p.row->FindById(p.id) : opened;
        if (found != sql::S_OK) {
            if (found != sql::DB_S_ENDOFROWSET)
                m_reports.push_back(joined({"read", field.table, std::to_string(p.id), sql::refusalText(p.row->LastError()).toStdString()}));
            return;
        }
        p.read = p.row->GetColumnValue(field.ordinal).toString().toStdString();
        m_pending.push_back(std::move(p));
    }

    // The workbook imported while the other copies work: "import <rows> <imported> <outcome>".
    void importWorkbook()
    {
        SpreadsheetLibrary library;
        std::string outcome = "ok";
        ResultadoImportacao res;
        int rows = 0;
        if (!library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
            outcome = "no engine: " + library.Error();
        } else {
            const SpreadsheetEnginePtr engine = library.CreateEngine();
            const auto planilhas = VerificarPlanilhas(*engine, {QString::fromStdString(m_place.workbook)});
            rows = planilhas.at(0).m_nApartamentos;
            CImportadorPlanilhas importer(engine, m_cs, QString::fromStdString(m_place.photos));
            res = importer.Importar(planilhas);
            if (res.planilhasComFalha != 0 || res.cancelada)
                outcome = "failed: " + res.falhas.join(u' ').toStdString();
        }
        m_reports.push_back(joined({"import", std::to_string(rows), std::to_string(res.linhasImportadas), outcome}));
    }

    void remove(const Record& r, const std::string&, std::mt19937_64&)
    {
        CQuoralDoc::IdsRegistro ids;
        ids.id = int(r.id);
        ids.evento = int(r.evento);
        ids.vistoria = int(r.vistoria);
        std::string outcome = "ok";
        try {
            // A record another copy deleted first is told as gone, never as deleted again.
            std::vector<int> ausentes;
            CQuoralDoc::ExcluirRegistros(m_cs, kTipo, {ids}, {}, QString::fromStdString(m_place.photos), &ausentes);
            if (!ausentes.empty())
                outcome = "gone:" + std::to_string(ausentes.front());
        } catch (const sql::Error& e) {
            outcome = "failed:" + sql::failureReason(e).toStdString();
        }
        m_reports.push_back(joined({"delete", std::to_string(r.id), outcome}));
    }

    void photo(const Record& r, const std::string&, std::mt19937_64& random)
    {
        static const char* const pictures[] = {"vermelha.png", "verde.jpg", "azul.png"};
        const int position = int(1 + random() % 4);
        const int choice = int(random() % 4);
        const std::string chosen = choice == 3 ? "-" : m_place.pictures + "/" + pictures[choice];
        std::vector<std::string> args{"photo", m_place.database, m_place.photos, std::to_string(kTipo),
                                      std::to_string(r.id), std::to_string(position), chosen};
        // The user asks that a photo the position lets go leave the folder too: a file kept by the
        // user's choice would be a photo without a row by right.
        args.push_back("remove");
        args.push_back("hold");
        start({"photo", std::to_string(r.id), std::to_string(position), chosen == "-" ? "-" : pictures[choice]}, args,
              "/" + QFileInfo(QString::fromStdString(m_place.photos)).fileName().toStdString() + "/", random);
    }

    // Runs another copy until the share stops it where `stop` says, and kills it there; its report
    // "killed:<pid>", or what it answered when it ended first.
    std::string killedAt(const std::vector<std::string>& args, const Stop& stop)
    {
        ShareFaults faults;
        faults.files = {stop.files};
        faults.stopAt = stop.at;
        OtherCopy other(args, otherCopyEnvironment(&faults));
        if (other.waitStopped()) {
            other.kill();
            other.wait();
            // A commit cut short leaves its journal: the next read puts the database back, and the
            // next save that changes a page takes away a journal that was not yet one to put back.
            sql::Connection c;
            c.Open(m_cs);
            sql::Transaction tx(c);
            const QString first = QStringLiteral("(SELECT MIN(Id) FROM TabAux_UF)");
            c.execute(QStringLiteral("UPDATE TabAux_UF SET UF = UF || '.' WHERE Id = %1").arg(first));
            c.execute(QStringLiteral("UPDATE TabAux_UF SET UF = substr(UF, 1, length(UF) - 1) WHERE Id = %1").arg(first));
            tx.commit();
            return kKilled + std::to_string(other.pid());
        }
        std::string rest = other.rest();
        other.wait();
        while (!rest.empty() && rest.back() == '\n')
            rest.pop_back();
        std::replace(rest.begin(), rest.end(), '\n', ' ');
        return rest;
    }

    std::string journal() const
    {
        return QFileInfo(QString::fromStdString(m_place.database)).fileName().toStdString() + "-journal";
    }

    // A photo save killed at one of its steps: the new photo's flush, the old photo taken out of its
    // name, the commit, the new photo's naming, the old photo's removal.
    void photoKilled(const Record& r, const std::string&, std::mt19937_64& random)
    {
        static const char* const pictures[] = {"vermelha.png", "verde.jpg", "azul.png"};
        const std::string fotos = "/" + QFileInfo(QString::fromStdString(m_place.photos)).fileName().toStdString() + "/";
        const std::string db = journal();
        const Stop stops[] = {{fotos.c_str(), "fsync:1"}, {fotos.c_str(), "rename:1"}, {db.c_str(), "fsync:1"},
                              {fotos.c_str(), "rename:2"}, {fotos.c_str(), "unlink:1"}};
        const int position = int(1 + random() % 4);
        const char* picture = pictures[random() % 3];
        const Stop& stop = stops[random() % std::size(stops)];
        const std::string outcome = killedAt({"photo", m_place.database, m_place.photos, std::to_string(kTipo),
                                              std::to_string(r.id), std::to_string(position),
                                              m_place.pictures + "/" + picture, "remove"},
                                             stop);
        m_reports.push_back(joined({"photo", std::to_string(r.id), std::to_string(position), picture, outcome}));
    }

    // An import of the small workbook killed at one of its steps: a photo written ahead, a photo put
    // beside its name in the transaction, the commit, the first or second photo's naming.
    void importKilled(const Record&, const std::string&, std::mt19937_64& random)
    {
        const std::string fotos = "/" + QFileInfo(QString::fromStdString(m_place.photos)).fileName().toStdString() + "/";
        const std::string db = journal();
        const Stop stops[] = {{fotos.c_str(), "fsync:1"}, {fotos.c_str(), "rename:2"}, {db.c_str(), "fsync:1"},
                              {fotos.c_str(), "rename:4"}, {fotos.c_str(), "rename:5"}};
        const Stop& stop = stops[random() % std::size(stops)];
        // Its rows are new ones of its own informant: no other step of the round touches them.
        const QString rows = QStringLiteral("SELECT count(*) FROM TAB_Apartamentos a JOIN TabAux_Evento e ON e.Id = a.Id_Evento "
                                            "WHERE a.Id > ?1 AND e.Nome_Informante = ?2");
        sql::Connection c;
        c.Open(m_cs);
        const qint64 last = c.scalar(QStringLiteral("SELECT coalesce(MAX(Id), 0) FROM TAB_Apartamentos")).toLongLong();
        const std::string outcome = killedAt({"import", m_place.database, m_place.photos, m_place.smallWorkbook}, stop);
        const qint64 left = c.scalar(rows, {last, QString::fromUtf8(kKilledImport)}).toLongLong();
        m_reports.push_back(joined({"importkilled", stop.at, std::to_string(left), outcome}));
    }

    // Another user deletes the round's district while no address names it (the workbook being
    // imported may be reading it meanwhile).
    void deleteDistrict(const Record&, const std::string&, std::mt19937_64&)
    {
        std::string outcome = "ok";
        try {
            sql::Connection c;
            c.Open(m_cs);
            sql::Transaction tx(c);
            c.execute(QStringLiteral("DELETE FROM TabAux_Bairros WHERE Bairro = ? AND NOT EXISTS (SELECT 1 FROM "
                                     "TabAux_Endereco WHERE TabAux_Endereco.Bairro = TabAux_Bairros.Id)"),
                      {districtOf(m_round)});
            tx.commit();
        } catch (const sql::Error& e) {
            outcome = "failed:" + sql::failureReason(e).toStdString();
        }
        m_reports.push_back(joined({"district", outcome}));
    }

    void model(const Record&, const std::string& value, std::mt19937_64& random)
    {
        start({"model", "", value}, {"model", m_place.model, value, "hold"},
              QFileInfo(QString::fromStdString(m_place.model)).fileName().toStdString(), random);
    }

    // Starts the other copy, on the share as `random` makes it for the files whose paths hold
    // `onShare`, and waits until it holds.
    void start(std::vector<std::string> report, const std::vector<std::string>& args, const std::string& onShare,
               std::mt19937_64& random)
    {
        Pending p;
        ShareFaults faults;
        faults.files = {onShare};
        const int draw = int(random() % 100);
        p.share = draw < 60 ? Share::Local : draw < 75 ? Share::Slow : draw < 90 ? Share::NoLocks : Share::Killed;
        if (m_place.onlyPhotos && p.share == Share::Killed)
            p.share = Share::Local;
        if (p.share == Share::Slow) {
            static const std::vector<int> delays = shareDelays();
            faults.delayMs = delays.empty() ? 0 : delays[random() % delays.size()];
        } else if (p.share == Share::NoLocks) {
            faults.lockError = random() % 2 ? "EBADF" : "ENOLCK";
        } else if (p.share == Share::Killed) {
            // A model's save stops as it flushes its new file; a photo's holds once its new file
            // is written, and is killed there.
            faults.stopAtFsync = report[0] == "model";
        }
        p.other = std::make_unique<OtherCopy>(args, otherCopyEnvironment(p.share == Share::Local ? nullptr : &faults));
        const std::string first = p.other->readLine();
        if (first.rfind("holding", 0) != 0) {
            // Refused before it held (the record was gone).
            p.other->wait();
            report.push_back(first);
            m_reports.push_back(joined(report));
            return;
        }
        if (report[0] == "model")
            report[1] = first.size() > 8 ? first.substr(8) : std::string();
        p.report = std::move(report);
        m_pending.push_back(std::move(p));
    }

    void finish(std::vector<Pending>::iterator it)
    {
        Pending p = std::move(*it);
        m_pending.erase(it);
        if (p.other) {
            if (p.share == Share::Killed) {
                // Killed where it holds, or once its save stops itself at its flush; a save refused
                // before it wrote anything ends by itself.
                if (p.report[0] != "model" || (p.other->send("go"), p.other->waitStopped())) {
                    p.other->kill();
                    p.other->wait();
                    p.report.push_back(kKilled + std::to_string(p.other->pid()));
                    m_reports.push_back(joined(p.report));
                    return;
                }
            } else {
                p.other->send("go");
            }
            std::string rest = p.other->rest();
            const int status = p.other->wait();
            while (!rest.empty() && rest.back() == '\n')
                rest.pop_back();
            // One report a line: the lines of a question run on.
            std::replace(rest.begin(), rest.end(), '\n', ' ');
            if (status < 0)
                rest = "ended by a signal: " + rest;
            p.report.push_back(rest);
            m_reports.push_back(joined(p.report));
            return;
        }
        std::string outcome = "ok";
        p.row->SetColumnValue(p.field.ordinal, QString::fromStdString(p.value));
        try {
            sql::Transaction tx(p.row->connection());
            if (p.row->SetData(1) != sql::S_OK || p.row->Update() != sql::S_OK) {
                const sql::Error e = p.row->LastError();
                switch (sql::refusalOf(e.code())) {
                case sql::WriteRefusal::Changed: outcome = "changed:" + e.columns().join(u',').toStdString(); break;
                case sql::WriteRefusal::Gone: outcome = "gone:" + e.rowKey().toString().toStdString(); break;
                default: outcome = "failed:" + sql::refusalText(e).toStdString();
                }
            } else {
                tx.commit();
            }
        } catch (const sql::Error& e) {
            outcome = "failed:" + sql::refusalText(e).toStdString();
        }
        m_reports.push_back(joined({"save", p.field.table, std::to_string(p.id), p.field.column, p.read,
                                    p.value, outcome}));
    }

    Place m_place;
    QString m_cs;
    int m_round = 0;
    std::vector<Pending> m_pending;
    std::vector<std::string> m_reports;
};

// Edits, deletions, photos and model saves; photo saves and imports killed at a step; the round's
// district deleted.
const std::vector<Copy::Kind>& Copy::kinds()
{
    static const std::vector<Kind> all = {{25, &Copy::edit},       {7, &Copy::remove},        {23, &Copy::photo},
                                          {10, &Copy::model},      {6, &Copy::photoKilled},   {3, &Copy::importKilled},
                                          {4, &Copy::deleteDistrict}};
    return all;
}

// Each round: "round <n> <seed> <steps> <records>", answered with the reports and "end".
template <class RunRound>
void serveRounds(ChildChannel& channel, RunRound runRound)
{
    while (const auto line = channel.next()) {
        const std::vector<std::string> f = fieldsOf(*line);
        if (f.size() != 5 || f[0] != "round") {
            channel.answer("unknown: " + *line);
            continue;
        }
        for (const std::string& report :
             runRound(std::stoi(f[1]), std::stoull(f[2]), std::stoi(f[3]), recordsFrom(f[4])))
            channel.answer(report);
        channel.answer("end");
    }
}

QUORAL_CHILD_ROLE(usuario, channel)
{
    Copy copy(Place::from(channel.line()));
    serveRounds(channel, [&](int round, std::uint64_t seed, int steps, const std::vector<Record>& records) {
        return copy.round(round, seed, steps, records);
    });
}

// A copy whose user looks through the file dialogs meanwhile: its work runs on a worker thread, as
// a long job does, while the interface thread shows every file list in the database's folder.
QUORAL_CHILD_ROLE(lista, channel)
{
    const Place place = Place::from(channel.line());
    const QString folder = QFileInfo(QString::fromStdString(place.database)).absolutePath();
    serveRounds(channel, [&](int round, std::uint64_t seed, int steps, const std::vector<Record>& records) {
        std::vector<std::string> reports;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Copy copy(place);
            reports = copy.round(round, seed, steps, records);
            done = true;
        });
        std::string failures;
        do
            failures += showEveryFileList(folder);
        while (!done);
        worker.join();
        for (char& c : failures)
            if (c == '\n' || c == '\t')
                c = ' ';
        reports.push_back(joined({"list", failures}));
        return reports;
    });
}

// ---- The checks ----

// What the reader and the parent read: every edited field, every photo name and every record.
const QString kDigest = QStringLiteral(
    "SELECT (SELECT group_concat(Id || '=' || coalesce(Observacoes, '') || '/' || coalesce(Foto1_Loc, '') || '/' || "
    "coalesce(Foto2_Loc, '') || '/' || coalesce(Foto3_Loc, '') || '/' || coalesce(Foto4_Loc, ''), ';') FROM (SELECT * "
    "FROM TabAux_Vistoria ORDER BY Id)) || '|' || (SELECT group_concat(Id || '=' || coalesce(Nome_Informante, ''), ';') "
    "FROM (SELECT * FROM TabAux_Evento ORDER BY Id)) || '|' || (SELECT group_concat(Id, ';') FROM (SELECT Id FROM "
    "TAB_Apartamentos ORDER BY Id))");

// The saves of one field (or of the model's description) that went through, each as the value it
// read and the one it wrote, form one chain from the value the field had: each read what the one
// before wrote, and the last wrote what the file holds. A save outside the chain was lost.
std::string checkChain(const std::string& what, const std::string& initial,
                       std::vector<std::pair<std::string, std::string>> saves, const std::string* final)
{
    std::string now = initial;
    std::vector<std::string> chain{now};
    while (!saves.empty()) {
        auto next = std::find_if(saves.begin(), saves.end(), [&](const auto& s) { return s.first == now; });
        if (next == saves.end())
            break;
        if (std::count_if(saves.begin(), saves.end(), [&](const auto& s) { return s.first == now; }) > 1)
            return what + ": two saves went through over \"" + now + "\", one of them is lost\n";
        now = next->second;
        chain.push_back(now);
        saves.erase(next);
    }
    std::string out;
    for (const auto& s : saves)
        out += what + ": the save of \"" + s.second + "\" over \"" + s.first + "\" went through but is lost\n";
    if (final && *final != now)
        out += what + " holds \"" + *final + "\", the last save that went through wrote \"" + now + "\"\n";
    return out;
}

// The copies the reports say were killed in the middle of their save.
std::set<long long> killedIn(const std::vector<std::string>& reports)
{
    std::set<long long> killed;
    for (const std::string& line : reports) {
        const std::string outcome = fieldsOf(line).back();
        if (outcome.rfind(kKilled, 0) == 0)
            killed.insert(std::stoll(outcome.substr(std::strlen(kKilled))));
    }
    return killed;
}

// Whether `name` is a private file that one of the `killed` copies was writing: a leftover that
// the next save of its file removes.
bool leftByKilled(const QString& name, const std::set<long long>& killed)
{
    const qsizetype mark = name.lastIndexOf(QLatin1String(".quoral-"));
    if (!name.startsWith(u'.') || mark < 2)
        return false;
    const std::string n = QFile::encodeName(name).toStdString();
    const std::optional<files::PrivateName> owner = files::privateName(n, n.substr(0, std::size_t(mark) + 8));
    return owner && owner->owned && owner->computer == files::detail::thisComputer() && killed.count(owner->pid);
}

// A model save refused because another user or program changed the file: before it was asked,
// or while it wrote (found as it put its file in place).
bool refusedAsChanged(const std::string& outcome, const std::string& model)
{
    return outcome.rfind("refused: Outro usuário ou programa alterou o arquivo \"" + model + "\" depois que", 0) == 0
        || outcome == "refused: O arquivo \"" + model + "\" não pôde ser gravado: outro usuário ou programa alterou o "
                      "arquivo durante esta gravação.";
}

class SharedUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is shared: the user who may only read reaches it too.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        const QString shared = m_dir.filePath(QStringLiteral("Compartilhada"));
        ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/Fotos")));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("origem"))));
        m_path = shared + QStringLiteral("/QuoralBR.db");
        m_fotos = shared + QStringLiteral("/Fotos");
        m_model = shared + QStringLiteral("/vendas.vtq");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        ASSERT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_fotos).constData(), 01777), 0);
        const std::pair<const char*, Qt::GlobalColor> pictures[] = {
            {"vermelha.png", Qt::red}, {"verde.jpg", Qt::green}, {"azul.png", Qt::blue}};
        for (const auto& [name, colour] : pictures) {
            QImage img(48, 36, QImage::Format_RGB32);
            img.fill(colour);
            ASSERT_TRUE(img.save(m_dir.filePath(QStringLiteral("origem/") + QLatin1String(name))));
        }
        ASSERT_TRUE(m_library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) << m_library.Error();
        m_engine = m_library.CreateEngine();
        writeModel();
        m_conn.Open(connectionString(m_path));
        // The second database, on the same photo folder.
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Segunda"))));
        m_path2 = m_dir.filePath(QStringLiteral("Segunda/QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path2));
        ASSERT_TRUE(QFile::setPermissions(m_path2, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        m_conn2.Open(connectionString(m_path2));
        // The small workbook that killed imports import: three rows with photos, their informant
        // telling them apart.
        m_small = LargeImportWorkbook(*m_engine, m_dir.filePath(QStringLiteral("pequena")), 3);
        ASSERT_FALSE(m_small.isEmpty());
        rewrite(m_small, [](ISpreadsheetWorksheet& ap) {
            for (int r = 6; r <= 8; ++r)
                ap.PutText(r, 29, kKilledImport);
        });
    }

    // Changes the apartments sheet of a workbook in place.
    void rewrite(const QString& path, const std::function<void(ISpreadsheetWorksheet&)>& change)
    {
        const QString next = path + QStringLiteral(".novo.xlsx");
        {
            auto wb = m_engine->Open(path.toStdString(), next.toStdString());
            change(*wb->WorksheetByName("Apartamento"));
            wb->Close();
        }
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(next, path));
    }

    // Adds a record (an apartment with its event and inspection rows) to the database at `path`,
    // its informant `informante`; with `id`, the apartment takes that Id.
    Record addRecord(const QString& path, sql::Connection& conn, const QString& informante, qint64 id = 0)
    {
        CTabAux_EventoAccessor evento;
        CTabAux_VistoriaAccessor vistoria;
        CTAB_ApartamentosAccessor apto;
        const QString cs = connectionString(path);
        EXPECT_EQ(evento.OpenAll(cs), sql::S_OK);
        EXPECT_EQ(vistoria.OpenAll(cs), sql::S_OK);
        EXPECT_EQ(apto.OpenAll(cs), sql::S_OK);
        sql::Transaction tx(conn);
        evento.SetNewRecordDefaults();
        if (!informante.isEmpty())
            evento.SetColumnValue(2, informante);
        vistoria.SetNewRecordDefaults();
        evento.Insert(1);
        vistoria.Insert(1);
        EXPECT_EQ(evento.UpdateAll(), sql::S_OK);
        EXPECT_EQ(vistoria.UpdateAll(), sql::S_OK);
        apto.SetNewRecordDefaults(0);
        apto.SetColumnValue(3, evento.CurrentRowId());
        apto.SetColumnValue(48, vistoria.CurrentRowId());
        apto.Insert(1);
        EXPECT_EQ(apto.UpdateAll(), sql::S_OK);
        if (id > 0)
            conn.execute(QStringLiteral("UPDATE TAB_Apartamentos SET Id = ? WHERE Id = ?"), {id, apto.CurrentRowId()});
        tx.commit();
        return {id > 0 ? id : apto.CurrentRowId(), evento.CurrentRowId(), vistoria.CurrentRowId()};
    }

    // The records of the second database: one of the same Id for each record of the first.
    std::vector<Record> mirror(const std::vector<Record>& records)
    {
        std::vector<Record> out;
        for (const Record& r : records) {
            const auto row = OtherProgram(m_path2).rows(
                QStringLiteral("SELECT Id, Id_Evento, Id_Vistoria FROM TAB_Apartamentos WHERE Id = %1").arg(r.id));
            if (!row.empty()) {
                out.push_back({row[0][0].integer, row[0][1].integer, row[0][2].integer});
                continue;
            }
            out.push_back(addRecord(m_path2, m_conn2, QString(), r.id));
        }
        return out;
    }

    // A model of twelve sales, "inicial" its description.
    void writeModel()
    {
        CModelo m;
        CDadosModelo d(m_engine.get());
        m.Inicializar(3, 3, 12, 1, 50);
        m.Variaveis.Nome = {L"Área", L"Quartos", L"Preço"};
        m.Variaveis.Tipo << 1, 1, 1;
        m.Variaveis.Classificacao << 1, 2, 7;
        m.Variaveis.Decimais << 2, 0, 2;
        m.Resultados.VarDep = 2;
        m.Identificacao.Nome = L"Vendas";
        m.Identificacao.Descricao = L"inicial";
        d.Modelo = &m;
        d.Inicializar(&m, true, true);
        for (int r = 0; r < 12; ++r)
            d.Linhas[r]->Valores << modeltest::kArea[r], modeltest::kQuartos[r], modeltest::kPreco[r];
        ASSERT_TRUE(d.SalvarModelo(m_model.toStdString(), true));
    }

    // The model's description as the file holds it; empty when it cannot be read.
    std::string modelDescription()
    {
        CModelo m;
        CDadosModelo d(m_engine.get());
        d.Modelo = &m;
        if (!d.LerModelo(m_model.toStdString()))
            return {};
        return ParaUtf8(m.Identificacao.Descricao);
    }

    // Adds records (an apartment with its event and inspection rows) until kRecords are alive.
    std::vector<Record> topUp(int round)
    {
        std::vector<Record> alive;
        for (const auto& row : OtherProgram(m_path).rows(
                 QStringLiteral("SELECT Id, Id_Evento, Id_Vistoria FROM TAB_Apartamentos ORDER BY Id DESC LIMIT %1").arg(kRecords)))
            alive.push_back({row[0].integer, row[1].integer, row[2].integer});
        while (alive.size() < std::size_t(kRecords))
            alive.push_back(addRecord(m_path, m_conn, QStringLiteral("novo r%1").arg(round)));
        return alive;
    }

    // Every edited field as stored, by "table id".
    std::map<std::string, std::string> fields()
    {
        std::map<std::string, std::string> out;
        OtherProgram db(m_path);
        for (const Field& f : kFields)
            for (const auto& row : db.rows(QStringLiteral("SELECT Id, coalesce(%1, '') FROM %2")
                                               .arg(QLatin1String(f.column), QLatin1String(f.table))))
                out[std::string(f.table) + " " + std::to_string(row[0].integer)] = row[1].bytes.toStdString();
        return out;
    }

    // The reports of a round and the state it left, checked; what is wrong, one line each.
    std::string check(const std::map<std::string, std::string>& before, const std::string& modelBefore,
                      const std::vector<std::string>& reports, const std::string& seenByReader,
                      const std::set<long long>& killed, const std::set<long long>& killedBefore, qint64 lastBefore)
    {
        std::string wrong;
        OtherProgram db(m_path);
        if (const QByteArray ok = db.value(QStringLiteral("PRAGMA integrity_check")).bytes; ok != "ok")
            wrong += "integrity_check: " + ok.toStdString() + "\n";
        const std::map<std::string, std::string> after = fields();
        std::set<qint64> records;
        for (const auto& row : db.rows(QStringLiteral("SELECT Id FROM TAB_Apartamentos")))
            records.insert(row[0].integer);

        std::map<std::string, std::vector<std::pair<std::string, std::string>>> saves;
        std::vector<std::pair<std::string, std::string>> models;
        std::vector<std::pair<std::string, std::string>> changedUnder; // what it read, its report
        std::map<std::string, int> deletedBy; // record: how many deletions of it went through
        for (const std::string& line : reports) {
            const std::vector<std::string> f = fieldsOf(line);
            const std::string& what = f.at(0);
            const std::string& outcome = f.back();
            if (what == "save" && f.size() == 7) {
                const std::string key = f[1] + " " + f[2];
                if (outcome == "ok")
                    saves[key].push_back({f[4], f[5]});
                else if (outcome == "changed:" + f[3]) {
                    // Refused for a change since its read: the field no longer holds what it read.
                    if (after.count(key) && after.at(key) == f[4])
                        wrong += line + ": refused, but the field still holds what it read\n";
                } else if (outcome.rfind("gone:", 0) == 0) {
                    if (outcome != "gone:" + f[2] || after.count(key))
                        wrong += line + ": refused as gone, naming another row or a row still there\n";
                } else {
                    wrong += line + ": refused without naming the field\n";
                }
            } else if (what == "delete" && f.size() == 3) {
                // Each record deleted in the round was deleted by one copy; every other deletion of
                // it, by whichever copy, was told it was gone.
                if (outcome == "ok")
                    ++deletedBy[f[1]];
                else if (outcome == "gone:" + f[1])
                    deletedBy.try_emplace(f[1], 0);
                else
                    wrong += line + "\n";
            } else if (what == "read") {
                wrong += line + ": a read refused\n";
            } else if (what == "import" && f.size() == 4) {
                // The round's new apartments are the import's (the copies delete only older ones),
                // but for those of killed imports.
                const qint64 added = db.value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos a JOIN TabAux_Evento e ON "
                                                             "e.Id = a.Id_Evento WHERE a.Id > %1 AND coalesce(e.Nome_Informante, "
                                                             "'') <> '%2'")
                                                  .arg(lastBefore)
                                                  .arg(QString::fromUtf8(kKilledImport)))
                                        .integer;
                if (outcome != "ok" || f[1] != f[2] || std::stoll(f[2]) != added)
                    wrong += line + ": the import did not go through whole (" + std::to_string(added) + " rows in the file)\n";
            } else if (what == "importkilled" && f.size() == 4) {
                // All of its workbook's rows or none (with another killed import's meanwhile).
                if (outcome.rfind(kKilled, 0) != 0 && outcome != "ok 3")
                    wrong += line + ": the import was not killed and did not go through\n";
                else if (std::stoll(f[2]) % 3 != 0)
                    wrong += line + ": the killed import left a part of its workbook\n";
            } else if (what == "district" && f.size() == 2) {
                if (outcome != "ok")
                    wrong += line + "\n";
            } else if (what == "photo" && f.size() == 5) {
                const QString text = QString::fromStdString(outcome);
                const qint64 id = std::stoll(f[1]);
                const bool gone = !records.count(id);
                const bool named = text == QStringLiteral("ok") || outcome.rfind(kKilled, 0) == 0
                    || text.startsWith(QStringLiteral("refused: position %1: changed by another copy").arg(QString::fromStdString(f[2])))
                    || (text.startsWith(QStringLiteral("refused: the row was refused: Outro usuário ou programa alterou este registro depois que ele foi lido: \"Foto%1 Loc\"").arg(QString::fromStdString(f[2]))))
                    || (gone && (text == QStringLiteral("refused: no inspection row")
                                 || text.startsWith(QStringLiteral("refused: the row was refused: Este registro não está mais no banco de dados"))));
                if (!named)
                    wrong += line + ": refused without naming the position or the record\n";
            } else if (what == "model" && f.size() == 4) {
                if (outcome == "ok")
                    models.push_back({f[1], f[2]});
                else if (refusedAsChanged(outcome, m_model.toStdString()))
                    changedUnder.push_back({f[1], line});
                else if (outcome.rfind(kKilled, 0) != 0)
                    wrong += line + ": refused for a cause that is not true\n";
            } else if (what == "list") {
                if (f.size() > 1 && !f[1].empty())
                    wrong += "the file lists: " + f[1] + "\n";
            } else {
                wrong += "a report not understood: " + line + "\n";
            }
        }
        for (const auto& [id, times] : deletedBy)
            if (times != 1 || records.count(std::stoll(id)))
                wrong += "record " + id + " was deleted " + std::to_string(times) + " times and is "
                    + (records.count(std::stoll(id)) ? "still" : "no longer") + " in the file\n";
        for (const auto& [key, list] : saves) {
            const auto was = before.find(key);
            const auto is = after.find(key);
            wrong += checkChain(key, was == before.end() ? std::string() : was->second, list,
                                is == after.end() ? nullptr : &is->second);
        }
        const std::string modelAfter = modelDescription();
        wrong += checkChain("the model", modelBefore, models, &modelAfter);
        // A model refused as changed: a save went through over the model it read.
        for (const auto& [read, line] : changedUnder)
            if (std::none_of(models.begin(), models.end(), [&](const auto& m) { return m.first == read; }))
                wrong += line + ": refused as changed by another, but no save went through over what it read\n";

        // Every list code of an address names a row of its list (0: none chosen).
        const std::pair<const char*, const char*> lists[] = {
            {"Bairro", "TabAux_Bairros"}, {"Logradouro_Nome", "TabAux_Logradouro"}, {"Municipio", "TabAux_Municipios"}};
        for (const auto& [column, list] : lists) {
            const qint64 none = db.value(QStringLiteral("SELECT count(*) FROM TabAux_Endereco e WHERE coalesce(e.%1, 0) <> 0 "
                                                        "AND NOT EXISTS (SELECT 1 FROM %2 l WHERE l.Id = e.%1)")
                                             .arg(QLatin1String(column), QLatin1String(list)))
                                    .integer;
            if (none != 0)
                wrong += std::to_string(none) + " addresses name a " + column + " that " + list + " does not have\n";
        }

        // Photos and rows of both databases: the same names, each after its record and position,
        // none named by both. A photo whose row a copy killed this round committed may wait beside
        // its name; one of a copy killed in an earlier round has its name by now.
        const auto namesOf = [&](OtherProgram& of, const char* which) {
            QSet<QString> names;
            for (const auto& row : of.rows(QStringLiteral(
                     "SELECT a.Id, v.Foto1_Loc, v.Foto2_Loc, v.Foto3_Loc, v.Foto4_Loc FROM TabAux_Vistoria v "
                     "LEFT JOIN TAB_Apartamentos a ON a.Id_Vistoria = v.Id")))
                for (int p = 1; p <= 4; ++p) {
                    const QString name = QString::fromUtf8(row[std::size_t(p)].bytes);
                    if (name.size() <= 1)
                        continue;
                    names.insert(name);
                    const QString own = PhotoFileName(int(row[0].integer), p, kTipo, QString());
                    if (row[0].cls != sql::StoredValue::Integer || !name.startsWith(own)
                        || !(name.mid(own.size()).startsWith(u'.') || name.mid(own.size()).startsWith(u'_')))
                        wrong += std::string(which) + ": the row of record " + std::to_string(row[0].integer) + " names \""
                            + name.toStdString() + "\" in position " + std::to_string(p) + "\n";
                }
            return names;
        };
        OtherProgram db2(m_path2);
        const QSet<QString> named1 = namesOf(db, "first database"), named2 = namesOf(db2, "second database");
        for (const QString& both : named1 & named2)
            wrong += "both databases name \"" + both.toStdString() + "\"\n";
        const QSet<QString> named = named1 | named2;
        const QStringList inFolder = QDir(m_fotos).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QSet<QString> waiting;
        for (const QString& file : inFolder) {
            if (named.contains(file))
                continue;
            if (!leftByKilled(file, killed)) {
                wrong += "the photo folder holds \"" + file.toStdString() + "\", which no row names\n";
                continue;
            }
            const QString target = file.mid(1, file.lastIndexOf(QLatin1String(".quoral-")) - 1);
            if (named1.contains(target) && !inFolder.contains(target)) {
                if (leftByKilled(file, killedBefore))
                    wrong += "\"" + file.toStdString() + "\", left by a copy killed in an earlier round, still waits for the name its row gives it\n";
                waiting.insert(target);
            }
        }
        for (const QString& name : named)
            if (!inFolder.contains(name) && !waiting.contains(name))
                wrong += "a row names \"" + name.toStdString() + "\", which the photo folder lacks\n";

        // Beside the database: the model and the photo folder alone, nothing the reader made, but
        // what a killed copy was writing.
        QStringList beside = QString::fromStdString(filesBeside(m_path)).split(u' ', Qt::SkipEmptyParts);
        beside.removeIf([&](const QString& name) { return leftByKilled(name, killed); });
        if (beside != QStringList{QStringLiteral("vendas.vtq")})
            wrong += "beside the database: " + beside.join(u' ').toStdString() + "\n";
        if (!seenByReader.empty()) {
            const std::string digest = db.value(kDigest).bytes.toStdString();
            if (seenByReader != digest)
                wrong += "the reader saw \"" + seenByReader + "\", the file holds \"" + digest + "\"\n";
        }
        return wrong;
    }

    QTemporaryDir m_dir;
    QString m_path, m_fotos, m_model, m_path2, m_small;
    SpreadsheetLibrary m_library;
    SpreadsheetEnginePtr m_engine;
    sql::Connection m_conn, m_conn2;
};

// The files a copy of the program keeps aside in a folder while it writes (a photo written beside
// its name, an old photo kept until the rows commit), but those the `killed` copies left.
QStringList filesAside(const QString& folder, const std::set<long long>& killed)
{
    QStringList aside;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(u'.') && name.contains(QLatin1String(".quoral-")) && !leftByKilled(name, killed))
            aside << name;
    return aside;
}

std::uint64_t seedFromEnvironment()
{
    const QByteArray given = qgetenv("QUORAL_SHARED_USE_SEED");
    return given.isEmpty() ? 73 : given.toULongLong();
}

TEST_F(SharedUse, EverySaveOfSeveralCopiesAndUsersIsKeptOrRefusedByName)
{
    const std::uint64_t seed = seedFromEnvironment();
    const int rounds = qEnvironmentVariableIsSet("QUORAL_SHARED_USE_ROUNDS") ? qEnvironmentVariableIntValue("QUORAL_SHARED_USE_ROUNDS") : 3;
    const int steps = qEnvironmentVariableIsSet("QUORAL_SHARED_USE_STEPS") ? qEnvironmentVariableIntValue("QUORAL_SHARED_USE_STEPS") : 10;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORAL_SHARED_USE_SEED)");

    // The workbook the first user imports at the start of each round.
    const int importRows = qEnvironmentVariableIsSet("QUORAL_SHARED_USE_IMPORT") ? qEnvironmentVariableIntValue("QUORAL_SHARED_USE_IMPORT") : 300;
    const QString workbook = LargeImportWorkbook(*m_engine, m_dir.filePath(QStringLiteral("planilhas")), importRows);
    ASSERT_FALSE(workbook.isEmpty());
    // The copies of the first database, and the one of the second (the last).
    std::vector<std::unique_ptr<ChildProcess>> copies;
    for (int c = 0; c <= kWriters + 1; ++c) {
        copies.push_back(std::make_unique<ChildProcess>(c == 0 ? "lista" : "usuario"));
        const std::string pictures = m_dir.filePath(QStringLiteral("origem")).toStdString();
        const bool second = c == kWriters + 1;
        copies.back()->tell(Place{(second ? m_path2 : m_path).toStdString(), m_fotos.toStdString(), m_model.toStdString(),
                                  pictures, c, c == 1 ? workbook.toStdString() : std::string("-"), m_small.toStdString(),
                                  second}
                                .line());
    }
    ChildProcess reader("programa", ChildProcess::kNobody);
    const bool reads = reader.skipReason().empty();
    if (!reads)
        std::printf("The user who may only read is left out: %s\n", reader.skipReason().c_str());
    else
        ASSERT_EQ(reader.ask("open\t" + m_path.toStdString()), "ok");

    std::mt19937_64 random(seed);
    std::string modelBefore = "inicial";
    std::set<long long> killed; // the copies killed in the middle of their save so far
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<Record> records = topUp(round);
        const std::vector<Record> records2 = mirror(records);
        const qint64 lastBefore = m_conn.scalar(QStringLiteral("SELECT MAX(Id) FROM TAB_Apartamentos")).toLongLong();
        const std::map<std::string, std::string> before = fields();
        // The round's workbook names the round's district, known before it is imported.
        m_conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Bairro) VALUES (?)"), {districtOf(round)});
        rewrite(workbook, [&](ISpreadsheetWorksheet& ap) {
            for (int r = 6; r < 6 + importRows; ++r)
                ap.PutText(r, 13, districtOf(round).toStdString());
        });
        for (std::size_t c = 0; c < copies.size(); ++c)
            copies[c]->tell(joined({"round", std::to_string(round), std::to_string(random()), std::to_string(steps),
                                    recordsText(c + 1 == copies.size() ? records2 : records)}));
        // The reader reads while the others write: never an error.
        if (reads)
            for (int i = 0; i < 3; ++i) {
                const std::string seen = reader.ask("value\t" + kDigest.toStdString());
                EXPECT_EQ(seen.rfind("error", 0), std::string::npos) << seen;
            }
        std::vector<std::string> reports;
        for (std::size_t c = 0; c < copies.size(); ++c)
            for (std::string line = copies[c]->answer(); line != "end"; line = copies[c]->answer()) {
                ASSERT_FALSE(line.empty()) << "copy " << c << " ended in the middle of its round, with status "
                                           << copies[c]->finish();
                reports.push_back(line);
            }
        // A copy removes the files a commit let go on a thread aside: they are waited for, and
        // one still there much later is told by the check.
        const std::set<long long> killedNow = killedIn(reports);
        const std::set<long long> killedBefore = killed;
        killed.insert(killedNow.begin(), killedNow.end());
        for (int i = 0; i < 6000 && !filesAside(m_fotos, killed).isEmpty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string seen = reads ? reader.ask("value\t" + kDigest.toStdString()) : std::string();
        const std::string wrong = check(before, modelBefore, reports, seen, killed, killedBefore, lastBefore);
        std::string all;
        for (const std::string& r : reports)
            all += r + "\n";
        ASSERT_EQ(wrong, "") << "what the copies did:\n" << all;
        modelBefore = modelDescription();
    }
    for (const auto& copy : copies)
        EXPECT_EQ(copy->finish(), 0);
    // What killed copies left beside the model goes at its next save.
    EXPECT_EQ(OtherCopy::run({"model", m_model.toStdString(), "por último"}).output, "ok\n");
    if (reads) {
        EXPECT_EQ(reader.ask("close"), "ok");
        EXPECT_EQ(reader.finish(), 0);
    }
    EXPECT_EQ(filesBeside(m_path), "vendas.vtq");
}

} // namespace
